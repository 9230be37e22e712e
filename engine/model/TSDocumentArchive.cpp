// The workbook's part of the native package's keyed archive. Cells are not in it: they
// travel in the package's cell content.

#include "TSDocument.h"

#include "Exception.h"
#include "TSDocumentArchiving.h"
#include "TSResourceManager.h"
#include "TSSheet.h"
#include "TSSheetNames.h"
#include "TSStyleManager.h"

#include <QDebug>
#include <QSet>

#include <cmath>

namespace {

const QString KeyIgnoredWords = QStringLiteral("ignoredWords");
const QString KeySheets = QStringLiteral("sheets");
const QString KeyUserData = QStringLiteral("userData");
const QString KeyStyleManager = QStringLiteral("styleManager");
const QString KeyResourceManager = QStringLiteral("resourceManager");
const QString KeySettings = QStringLiteral("settings");
const QString KeyDateOffset = QStringLiteral("dateOffset");

// The settings a package keeps: the date offset, when it is a number a date can be made of.
// An offset beyond some ten thousand years is none of a workbook's.
QVariantMap storedSettings(const QVariant& archived)
{
    QVariantMap settings = TSDocument::createSettings();
    const QVariant offset = archived.toMap().value(KeyDateOffset);
    switch (offset.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        break;
    default:
        return settings;
    }
    const double seconds = offset.toDouble();
    if (std::isfinite(seconds) && std::fabs(seconds) < 3.2e11)
        settings.insert(KeyDateOffset, seconds);
    return settings;
}

thread_local const TSDocument* archiving = nullptr;

} // namespace

bool TSDocumentArchiving::isArchiving(const TSDocument* document)
{
    return document && document == archiving;
}

void TSDocument::encodeWithCoder(KeyedArchiver& coder) const
{
    const TSDocument* outer = archiving;
    archiving = this;
    struct Restore {
        const TSDocument* outer;
        ~Restore() { archiving = outer; }
    } restore{outer};
    if (hasUniqueIdentifier()) {
        const QStringList words = ignoredWords();
        if (!words.isEmpty())
            coder.encodePropertyList(words, KeyIgnoredWords);
    }
    coder.encodeObject(m_resourceManager.get(), KeyResourceManager);
    QList<const Codable*> sheets;
    sheets.reserve(m_sheets.size());
    for (const Ref<TSSheet>& sheet : m_sheets)
        sheets.append(sheet.get());
    coder.encodeObjectArray(sheets, KeySheets);
    coder.encodePropertyList(m_userData, KeyUserData);
    coder.encodeObject(m_styleManager.get(), KeyStyleManager);
    // The date system: serial days count from the day the workbook was made with.
    coder.encodePropertyList(QVariantMap{{KeyDateOffset, m_dateOffset}}, KeySettings);
}

void TSDocument::initWithCoder(KeyedUnarchiver& coder)
{
    // The resources come before the graphics that show them.
    if (coder.containsValueForKey(KeyResourceManager)) {
        if (Ref<TSResourceManager> manager{coder.decodeObjectOfClass<TSResourceManager>(KeyResourceManager)})
            setResourceManager(manager.get());
    }
    // The style manager comes before the sheets, whose default styles it interns.
    if (coder.containsValueForKey(KeyStyleManager)) {
        if (Ref<TSStyleManager> manager{coder.decodeObjectOfClass<TSStyleManager>(KeyStyleManager)})
            setStyleManager(manager.get());
    }
    if (coder.containsValueForKey(KeyUserData)) {
        const QVariant userData = coder.decodePropertyList(KeyUserData);
        if (userData.isValid() && userData.metaType() != QMetaType::fromType<QVariantMap>())
            throw Exception(KeyedUnarchiver::ExceptionName, QStringLiteral("The workbook's user data is not a dictionary"));
        m_userData = userData.toMap();
    }
    // Before the sheets: their cells' dates count from it.
    if (coder.containsValueForKey(KeySettings))
        setSettings(storedSettings(coder.decodePropertyList(KeySettings)));
    QList<Ref<TSSheet>> sheets;
    QSet<const TSSheet*> listed;
    for (Codable* object : coder.decodeObjectArray(KeySheets)) {
        auto* sheet = dynamic_cast<TSSheet*>(object);
        if (!sheet)
            throw Exception(KeyedUnarchiver::ExceptionName, QStringLiteral("An archived sheet is not a sheet"));
        // The same sheet twice would be one sheet shown as two.
        if (listed.contains(sheet))
            throw Exception(KeyedUnarchiver::ExceptionName, QStringLiteral("An archived sheet is listed twice"));
        listed.insert(sheet);
        sheets.append(Ref<TSSheet>(sheet));
    }
    // Two sheets of one name would make the cell content of the second fill the first. The
    // names taken so far are kept apart, so that many sheets cost no look at every other.
    TSSheetNames names;
    m_sheets.reserve(m_sheets.size() + sheets.size());
    for (const Ref<TSSheet>& sheet : m_sheets)
        names.add(sheet->name());
    for (const Ref<TSSheet>& sheet : sheets) {
        sheet->setDocument(this);
        const QString valid = names.validated(sheet->name());
        if (sheet->name().isNull() || sheet->name() != valid)
            sheet->setStoredName(valid);
        names.add(valid);
        m_sheets.append(sheet);
    }
    if (coder.containsValueForKey(KeyIgnoredWords)) {
        QStringList words;
        for (const QVariant& word : coder.decodePropertyList(KeyIgnoredWords).toList())
            if (word.metaType() == QMetaType::fromType<QString>())
                words.append(word.toString());
        setIgnoredWords(words);
    }
}

namespace {
const bool documentRegistered = [] {
    KeyedUnarchiver::registerClass(QStringLiteral("TSDocument"), []() -> Codable* { return new TSDocument; });
    return true;
}();
} // namespace
