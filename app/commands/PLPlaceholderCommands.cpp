/*
 * Puts placeholders into the header or footer editor that has the focus in the document's window.
 * Page number and page count go in at once through insertPage, while date and time first run a
 * dialog and insert when it ends. Each path finds its editor through placeholderTarget and does
 * nothing when that gives null.
 */
#include "PLPlaceholderCommands.h"

#include "PLCommandRegistry.h"
#include "PLDocument.h"
#include "PLDocumentWindow.h"
#include "PLHeaderFooterTextView.h"
#include "PLInsertDateAndTimeController.h"
#include "TSPlaceholderString.h"
#include "UserDefaults.h"

#include <QDateTime>
#include <QPointer>
#include <QTextCharFormat>

using V = PLMenuValidation;

namespace {

// The "#" is the text handed over with the placeholder; the kind tells page number and page count
// apart.
void insertPage(PLDocument* document, const QString& kind)
{
    if (PLPlaceholderTextView* target = PLPlaceholderCommands::placeholderTarget(document))
        target->insertPlaceholder(kind, QStringLiteral("#"));
}

} // namespace

void PLPlaceholderCommands::registerCommands(PLCommandRegistry& registry)
{
    // Only while a page header or footer is being edited.
    auto editing = [](const V& v, bool) -> std::optional<V::Item> { return V::enabledIf(v.state().placeholderEditing); };
    // insertDateAndTime is overloaded, so the lambda picks the form that takes a document.
    registry.add("insertDateAndTime", editing, [](PLDocument* d) { insertDateAndTime(d); });
    registry.add("insertPageNumber", editing, insertPageNumber);
    registry.add("insertPageCount", editing, insertPageCount);
}

// Null comes back for a missing document or window, for no focused widget, and for a focused
// widget of another class, which the cast turns away.
PLPlaceholderTextView* PLPlaceholderCommands::placeholderTarget(PLDocument* document)
{
    QWidget* window = document ? document->mainWindow() : nullptr;
    return window ? dynamic_cast<PLHeaderFooterTextView*>(window->focusWidget()) : nullptr;
}

void PLPlaceholderCommands::insertPageNumber(PLDocument* document)
{
    insertPage(document, TSPageNumberPlaceholder);
}

void PLPlaceholderCommands::insertPageCount(PLDocument* document)
{
    insertPage(document, TSPageCountPlaceholder);
}

void PLPlaceholderCommands::insertDateAndTime(PLDocument* document)
{
    // The target is found before the dialog opens and held weakly: a deleted editor reads as null
    // when the dialog ends. A target that is not null also proves that the document and its window
    // exist, so they are used below untested.
    QPointer<PLPlaceholderTextView> target = placeholderTarget(document);
    if (!target)
        return;
    auto* dialog = new PLInsertDateAndTimeController(document->mainWindow());
    document->runSheet(dialog, [dialog, target](int code) {
        // The editor may have gone meanwhile (the sheet switched, the view mode changed).
        if (code == 1 && target && target->isVisible()) {
            target->setFocus();
            insertDateAndTime(target, dialog->dateFormatterStyle(), dialog->timeFormatterStyle(), dialog->automaticallyUpdate());
        }
    });
}

void PLPlaceholderCommands::insertDateAndTime(PLPlaceholderTextView* target, int dateStyle, int timeStyle, int autoUpdate)
{
    // The styles, locale and update flag travel with the text as a property of its character
    // format. The visible text is made from the current time below, so the settings are what
    // remains to format it anew.
    const QVariantMap settings{{TSPlaceholderAttributeName, TSDateTimePlaceholder},
                               {QStringLiteral("date-style"), dateStyle},
                               {QStringLiteral("time-style"), timeStyle},
                               {QStringLiteral("locale-id"), UserDefaults::standard().stringForKey(QStringLiteral("AppleLocale"))},
                               {QStringLiteral("auto-update"), autoUpdate}};
    QTextCharFormat format;
    format.setProperty(PLHeaderFooterTextView::PlaceholderSettingsProperty, settings);
    target->insertPlaceholder(TSDateTimePlaceholder, PLInsertDateAndTimeController::textOf(QDateTime::currentDateTime(), dateStyle, timeStyle), format);
}
