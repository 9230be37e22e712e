/*
 * Keeps a document's list of named styles in its user data under UserDataKey. entries and
 * setEntries convert between that stored list and typed references, and the lookups read it
 * through entries. prepare creates the list or brings it in line with the style manager, so that
 * an entry can be matched by its style object.
 */
#include "PLStyleLibrary.h"

#include "AttributedString.h"
#include "ObjectVariant.h"
#include "PLLocalizedFormat.h"
#include "PLNamedStyle.h"
#include "TSDocument.h"
#include "TSStyle.h"
#include "TSStyleManager.h"

#include <QColor>
#include <QVariantList>

QList<Ref<PLNamedStyle>> PLStyleLibrary::entries(const TSDocument* document)
{
    QList<Ref<PLNamedStyle>> out;
    if (!document)
        return out;
    for (const QVariant& value : document->userData().value(UserDataKey).toList())
        if (PLNamedStyle* entry = variantObject<PLNamedStyle>(value))
            out.append(Ref<PLNamedStyle>(entry));
    return out;
}

void PLStyleLibrary::setEntries(TSDocument* document, const QList<Ref<PLNamedStyle>>& entries)
{
    QVariantList list;
    list.reserve(entries.size());
    for (const Ref<PLNamedStyle>& entry : entries)
        list.append(objectVariant(entry.get()));
    // The map is changed as a copy and set back whole, so the other user data survives.
    QVariantMap userData = document->userData();
    userData.insert(UserDataKey, list);
    document->setUserData(userData);
}

AttributedString PLStyleLibrary::defaultName()
{
    const QColor darkGray = QColor::fromRgbF(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);
    return AttributedString(PLLocalizedString(QStringLiteral("Default")), {{QStringLiteral("NSColor"), darkGray}});
}

void PLStyleLibrary::prepare(TSDocument* document)
{
    TSStyleManager* manager = document->styleManager();
    if (!document->userData().contains(UserDataKey)) {
        setEntries(document, {makeRef<PLNamedStyle>(defaultName(), manager->defaultStyle())});
        return;
    }
    QList<Ref<PLNamedStyle>> list = entries(document);
    const QString defaultText = PLLocalizedString(QStringLiteral("Default"));
    // Backwards, so that removeAt does not shift the entries still to be visited.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        PLNamedStyle* entry = list[i].get();
        // The default entry is found by its localised name and gets the manager's default style
        // whatever it held, so it skips the removal below.
        if (entry->nameText() == defaultText) {
            entry->setStyle(manager->defaultStyle());
            continue;
        }
        // An entry without a style, or whose style the workbook holds as another object,
        // would name no cell.
        if (!entry->style() || manager->addStyle(entry->style()).get() != entry->style())
            list.removeAt(i);
    }
    setEntries(document, list);
}

// Compares addresses, not attributes: an equal style in another object finds nothing. The plain
// pointer returned carries no reference for the caller.
PLNamedStyle* PLStyleLibrary::entryForStyle(const TSDocument* document, const TSStyle* style)
{
    if (!style)
        return nullptr;
    for (const Ref<PLNamedStyle>& entry : entries(document))
        if (entry->style() == style)
            return entry.get();
    return nullptr;
}

// The match is exact and case-sensitive; of two entries with one name, the first in the list wins.
PLNamedStyle* PLStyleLibrary::entryForName(const TSDocument* document, const QString& name)
{
    for (const Ref<PLNamedStyle>& entry : entries(document))
        if (entry->nameText() == name)
            return entry.get();
    return nullptr;
}
