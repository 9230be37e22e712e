#include "PLDocumentCommands.h"

#include "AppController.h"
#include "FontConversion.h"
#include "NotificationCenter.h"
#include "PLColorPanel.h"
#include "PLDocument.h"
#include "PLDocumentController.h"
#include "PLEditView.h"
#include "PLFormulaController.h"
#include "PLLocalizedFormat.h"
#include "PLMainMenu.h"
#include "PLMenuValidation.h"
#include "PLPreferencesController.h"
#include "PLSpellingCommands.h"
#include "PLTextField.h"
#include "TSColumn.h"
#include "TSFunctionRegistry.h"
#include "TSRow.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "UndoManager.h"

#include <QAction>
#include <QColor>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

namespace {

TSSelection* selectionOf(PLDocument* document)
{
    PLEditView* view = document ? document->editView() : nullptr;
    if (!view || !view->sheet() || !view->selection() || view->selection()->isEmpty())
        return nullptr;
    return view->selection();
}

// Runs a selection command as one undo step that also brings back the selection.
void onSelection(PLDocument* document, const QString& actionName, const std::function<void(TSSelection*)>& command)
{
    TSSelection* selection = selectionOf(document);
    if (!selection)
        return;
    document->perform([document, selection, actionName, command] {
        document->snapshotCellSelection();
        command(selection);
        if (UndoManager* undo = document->undoManager(); undo && undo->groupingLevel() > 0)
            undo->setActionName(PLLocalizedString(actionName));
    });
}

// The state the command's item has now, so that a toggle sets the opposite: taken afresh,
// since the item may not have been validated for the current selection.
bool isOn(PLDocument* document, const char* command)
{
    const std::optional<PLMenuValidation::Item> item
        = PLMenuValidation(PLMenuValidation::stateOf(document)).validate(QString::fromLatin1(command), true);
    return item && item->state == PLMenuValidation::On;
}

struct SelectionCommand {
    const char* command;
    const char* undoName;
    void (*run)(TSSelection* selection, bool on);
};

const SelectionCommand selectionCommands[] = {
    {"deleteAll", "Delete All", [](TSSelection* s, bool) { s->deleteAll(); }},
    {"deleteFormat", "Delete Format", [](TSSelection* s, bool) { s->deleteFormat(); }},
    {"deleteComment", "Delete Comment", [](TSSelection* s, bool) { s->deleteComment(); }},
    {"deleteColumn", "Delete Columns", [](TSSelection* s, bool) { s->deleteColumns(); }},
    {"deleteRow", "Delete Rows", [](TSSelection* s, bool) { s->deleteRows(); }},
    {"deleteCellsAndShiftCellsLeft", "Delete Cells", [](TSSelection* s, bool) { s->deleteCellsAndShiftCellsLeft(); }},
    {"deleteCellsAndShiftCellsUp", "Delete Cells", [](TSSelection* s, bool) { s->deleteCellsAndShiftCellsUp(); }},
    {"insertCellsAndShiftCellsRight", "Insert Cells", [](TSSelection* s, bool) { s->insertCellsAndShiftCellsRight(); }},
    {"insertCellsAndShiftCellsDown", "Insert Cells", [](TSSelection* s, bool) { s->insertCellsAndShiftCellsDown(); }},
    {"duplicate", "Duplicate", [](TSSelection* s, bool) { s->duplicate(); }},
    {"fillDown", "Fill Down", [](TSSelection* s, bool) { s->fillDown(); }},
    {"fillUp", "Fill Up", [](TSSelection* s, bool) { s->fillUp(); }},
    {"fillRight", "Fill Right", [](TSSelection* s, bool) { s->fillRight(); }},
    {"fillLeft", "Fill Left", [](TSSelection* s, bool) { s->fillLeft(); }},
    {"mergeCells", "Merge Cells", [](TSSelection* s, bool) { s->mergeCells(); }},
    {"splitMergedCells", "Split Merged Cells", [](TSSelection* s, bool) { s->splitMergedCells(); }},
    {"toggleCellLocked", "Locked", [](TSSelection* s, bool on) { s->setCellLocked(!on); }},
    {"setAutomaticLineBreak", "Automatic Line Break", [](TSSelection* s, bool on) { s->setCellAutomaticLineBreak(!on); }},
    {"columnHidden", "Hide Columns", [](TSSelection* s, bool on) { s->setColumnHidden(!on); }},
    {"columnPageBreak", "Page Break", [](TSSelection* s, bool on) { s->setColumnPageBreak(!on); }},
    {"rowHidden", "Hide Rows", [](TSSelection* s, bool on) { s->setRowHidden(!on); }},
    {"rowPageBreak", "Page Break", [](TSSelection* s, bool on) { s->setRowPageBreak(!on); }},
    {"setAutomaticHeight", "Automatic Height", [](TSSelection* s, bool on) { s->setAutomaticRowHeight(!on); }},
    {"alignLeft", "Alignment", [](TSSelection* s, bool) { s->setCellHorizontalAlignment(0); }},
    {"alignRight", "Alignment", [](TSSelection* s, bool) { s->setCellHorizontalAlignment(1); }},
    {"alignCenter", "Alignment", [](TSSelection* s, bool) { s->setCellHorizontalAlignment(2); }},
    {"alignJustified", "Alignment", [](TSSelection* s, bool) { s->setCellHorizontalAlignment(3); }},
    {"bold", "Font", [](TSSelection* s, bool on) {
         FontConversion conversion;
         (on ? conversion.removeTraits : conversion.addTraits) = FontConversion::Bold;
         s->convertCellFont(conversion);
     }},
    {"italic", "Font", [](TSSelection* s, bool on) {
         FontConversion conversion;
         (on ? conversion.removeTraits : conversion.addTraits) = FontConversion::Italic;
         s->convertCellFont(conversion);
     }},
};

} // namespace

QList<int> PLDocumentCommands::functionCategoryMasks()
{
    using R = TSFunctionRegistry;
    return {R::Mathematics, R::Trigonometry, R::Financial, R::Statistics, R::MatrixAndLookup,
            R::DateAndTime, R::Text, R::Logical, R::Spreadsheet, R::Information};
}

QStringList PLDocumentCommands::functionsForCategory(int mask)
{
    QStringList names;
    const TSFunctionTable table = TSFunctionRegistry::functionTableWithLocale({});
    for (auto it = table.begin(); it != table.end(); ++it)
        if (mask < 0 || (it.value()->functionCategory() & mask))
            names.append(it.key());
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

void PLDocumentCommands::insertFunctionWithName(PLDocument* document, const QString& name)
{
    if (!document || !selectionOf(document))
        return;
    document->insertFunctionWithName(name);
}

void PLDocumentCommands::copyStyle(PLDocument* document)
{
    TSSelection* selection = selectionOf(document);
    if (!selection)
        return;
    const _TSPoint current = selection->current();
    TSStyle* style = selection->sheet()->styleAtColumnIndex(current.column, current.row);
    AppController::shared().setNamedStyle(style);
}

void PLDocumentCommands::pasteStyle(PLDocument* document)
{
    Ref<TSStyle> style(AppController::shared().namedStyle());
    if (!style)
        return;
    onSelection(document, QStringLiteral("Paste Style"), [style](TSSelection* selection) { selection->setStyle(style.get()); });
}

void PLDocumentCommands::applyColor(PLDocument* document, const QColor& color, bool text)
{
    onSelection(document, text ? QStringLiteral("Text Color") : QStringLiteral("Background Color"),
                [color, text](TSSelection* selection) {
                    if (text)
                        selection->setCellForegroundColor(color);
                    else
                        selection->setCellBackgroundColor(color);
                });
}

void PLDocumentCommands::connectMenu(const QHash<QString, QAction*>& actions, QMenuBar* bar, PLDocument* document)
{
    for (const SelectionCommand& entry : selectionCommands) {
        QAction* action = actions.value(QString::fromLatin1(entry.command));
        if (!action)
            continue;
        PLMainMenu::connectCommand(actions, entry.command, document, [document, entry] {
            const bool on = isOn(document, entry.command);
            onSelection(document, QString::fromLatin1(entry.undoName), [&entry, on](TSSelection* s) { entry.run(s, on); });
        });
    }
    PLMainMenu::connectCommand(actions, "showFunctionBrowser", document,
                               [document] { PLFormulaController::sharedInstance()->showWindow(document); });
    PLMainMenu::connectCommand(actions, "showGuessPanel", document,
                               [document] { PLSpellingCommands::of(document)->checkSpellingWithPanel(); });
    PLMainMenu::connectCommand(actions, "checkSpelling", document,
                               [document] { PLSpellingCommands::of(document)->checkSpellingWithoutPanel(); });
    PLMainMenu::connectCommand(actions, "showPreferences", nullptr, [] {
        PLPreferencesController* preferences = PLPreferencesController::shared();
        preferences->show();
        preferences->raise();
        preferences->activateWindow();
    });
    PLMainMenu::connectCommand(actions, "copyStyle", document, [document] { copyStyle(document); });
    PLMainMenu::connectCommand(actions, "pasteStyle", document, [document] { pasteStyle(document); });

    // A colour from the shared panel goes to the document whose window is in front.
    QPointer<PLDocument> guard(document);
    QObject::connect(&PLColorPanel::shared(), &PLColorPanel::colorChanged, document, [guard](const QColor& color) {
        if (guard && PLDocumentController::shared().currentDocument() == guard)
            applyColor(guard, color, PLColorPanel::shared().isTextColor());
    });

    // The ten function submenus: each item types its function into the cell input.
    const QList<int> masks = functionCategoryMasks();
    for (int i = 0; i < masks.size() && i < PLMainMenu::functionCategories().size(); ++i) {
        auto* menu = bar->findChild<QMenu*>(PLMainMenu::functionCategories()[i]);
        if (!menu)
            continue;
        for (const QString& name : functionsForCategory(masks[i])) {
            QAction* item = menu->addAction(name);
            item->setObjectName(QStringLiteral("insertFunction"));
            item->setData(name);
            PLMenuValidation::setWorks(item, true);
            QObject::connect(item, &QAction::triggered, document, [guard, name] {
                if (guard)
                    guard->perform([&] { insertFunctionWithName(guard, name); });
            });
        }
        menu->setEnabled(!menu->isEmpty());
    }

    // Shortcuts act while the menus are closed, so the items follow the selection: one pass
    // per turn of the event loop, however many changes it brought.
    auto* pending = new QTimer(bar);
    pending->setSingleShot(true);
    pending->setInterval(0);
    QObject::connect(pending, &QTimer::timeout, bar, [actions, guard] {
        if (!guard)
            return;
        const PLMenuValidation::ClosedMenusPass closed;
        PLMainMenu::validate(actions, guard);
        // The clipboard commands check their own state when they run: the clipboard may
        // change in another program, so their shortcuts stay on while the menus are closed.
        for (const char* command : {"cut", "copy", "paste", "pasteSpecial"})
            if (QAction* a = actions.value(QString::fromLatin1(command)); a && PLMenuValidation::works(a))
                a->setEnabled(true);
    });
    NotificationCenter::defaultCenter().addObserver(pending, TSSelection::SelectionChanged, nullptr,
                                                    [guard, pending = QPointer<QTimer>(pending)](const Notification& n) {
        if (!guard || !pending || !guard->editView() || n.object != guard->editView()->selection())
            return;
        QMetaObject::invokeMethod(pending, qOverload<>(&QTimer::start), Qt::QueuedConnection);
    });
    QObject::connect(pending, &QObject::destroyed, [key = static_cast<const void*>(pending)] {
        NotificationCenter::defaultCenter().removeObserver(key);
    });
}
