/*
 * Builds the menu bar of a window and keeps its items in step with the document behind it. build
 * creates the items disabled, keyed by command name in a hash, then fills in missing shortcuts,
 * connects commands to the code they run, and passes the hash to PLDocumentCommands if there is a
 * document. The menu handlers hold copies of that hash, so a menu about to open can call validate,
 * which refreshes enabled states, the undo and redo titles and the list of open documents. Without
 * a document, validate leaves everything as it is.
 */
#include "PLMainMenu.h"

#include "AppController.h"
#include "PLDocument.h"
#include "PLDocumentRegistry.h"
#include "PLColorPanel.h"
#include "PLFontPanel.h"
#include "PLDocumentWindow.h"
#include "PLExportCommands.h"
#include "PLFindController.h"
#include "PLInspectorWindowController.h"
#include "PLPrintCommands.h"
#include "PLRecentDocuments.h"
#include "PLLocalizedFormat.h"
#include "PLMenuValidation.h"
#include "PLDocumentCommands.h"
#include "PLFunctionCommands.h"
#include "UndoManager.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

// One row of a menu table. The command becomes both the action's object name and its key in the
// hash, so it has to be unique across all menus; the title is a string table key in which & marks
// the key letter.
struct Item {
    const char* command; // empty for a separator
    const char* title;
    QKeySequence shortcut;
};

using Items = std::initializer_list<Item>;

// Returns null for a separator, which gets no entry in the hash. The command must not be a null
// pointer, since its first character is read to tell the two apart. A second item with the same
// command would replace the first in the hash and leave it out of reach of enable and validate.
QAction* addItem(QMenu* menu, QHash<QString, QAction*>& actions, const Item& item)
{
    if (!*item.command) {
        menu->addSeparator();
        return nullptr;
    }
    QAction* action = menu->addAction(PLLocalizedString(QString::fromUtf8(item.title)));
    action->setObjectName(QString::fromLatin1(item.command));
    // A standard key that the platform theme does not bind gives an empty sequence; build looks
    // for such items later and sets its fallback.
    if (!item.shortcut.isEmpty())
        action->setShortcut(item.shortcut);
    // Nothing is connected yet: the item stays disabled until enable gives it something to run.
    action->setEnabled(false);
    actions.insert(action->objectName(), action);
    return action;
}

// The object name does not depend on the translation, so a menu can be found in any language, as
// validate does with windowMenu.
QMenu* addMenu(QMenuBar* bar, const char* title, const char* name)
{
    QMenu* menu = bar->addMenu(PLLocalizedString(QString::fromUtf8(title)));
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

QMenu* addSubmenu(QMenu* parent, const char* title, const char* name)
{
    QMenu* menu = parent->addMenu(PLLocalizedString(QString::fromUtf8(title)));
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

// Appends to the end of the menu, so the order of these calls and of addSubmenu is the order on
// screen. Tables in build are therefore split wherever a submenu has to sit between two items.
void addItems(QMenu* menu, QHash<QString, QAction*>& actions, Items items)
{
    for (const Item& item : items)
        addItem(menu, actions, item);
}

QKeySequence ctrl(Qt::Key key)
{
    return QKeySequence(Qt::CTRL | key);
}

QKeySequence ctrlShift(Qt::Key key)
{
    return QKeySequence(Qt::CTRL | Qt::SHIFT | key);
}

// Connects a command that works: it runs through the document's guard, so that nothing it
// raises reaches the event loop.
void enable(const QHash<QString, QAction*>& actions, const char* command, PLDocument* document, std::function<void()> run)
{
    // A name without an item is passed over without a message, so a misspelled command shows up
    // only as an item that does not get connected.
    QAction* action = actions.value(QString::fromLatin1(command));
    if (!action)
        return;
    action->setEnabled(true);
    PLMenuValidation::setWorks(action, true);
    // Each call adds a connection, so enabling one command twice would run both functions on a
    // click. The action is the context object, so the connection ends with it. document is
    // captured as a plain pointer and has to outlive the action; a null one sends the call through
    // AppController::perform instead.
    QObject::connect(action, &QAction::triggered, action, [document, run = std::move(run)] {
        if (document)
            document->perform(run);
        else
            AppController::shared().perform(run);
    });
}

} // namespace

// Makes enable, which is local to this file, available to other code under the same rules: an
// unknown command is ignored and a null document runs through AppController.
void PLMainMenu::connectCommand(const QHash<QString, QAction*>& actions, const char* command, PLDocument* document,
                                std::function<void()> run)
{
    enable(actions, command, document, std::move(run));
}

// These English names serve twice in build: they are looked up for the visible title and kept as
// they are for the submenu's object name. Their order is the order in the Function menu. The list
// is built on the first call and shared after that.
const QStringList& PLMainMenu::functionCategories()
{
    static const QStringList categories = {
        QStringLiteral("Mathematical"), QStringLiteral("Trigonometric"), QStringLiteral("Financial"),
        QStringLiteral("Statistical"), QStringLiteral("Matrix"), QStringLiteral("Date and Time"),
        QStringLiteral("Text"), QStringLiteral("Logical"), QStringLiteral("Spreadsheet"), QStringLiteral("Information"),
    };
    return categories;
}

// The aboutToShow loop has to stay last: it finds only menus that exist by then, and Qt runs the
// handlers of a signal in the order they were connected. validate therefore runs after the
// handlers that fill Open Recent or set panel titles. document may be null, which leaves out the
// commands that need one.
QHash<QString, QAction*> PLMainMenu::build(QMenuBar* bar, PLDocument* document)
{
    QHash<QString, QAction*> actions;

    QMenu* file = addMenu(bar, "&File", "fileMenu");
    addItems(file, actions, {
        {"newDocument", "&New", QKeySequence::New},
        {"openDocument", "&Open...", QKeySequence::Open},
    });
    // The documents of the desktop's recently-used list, brought up to date as File opens.
    QMenu* recent = addSubmenu(file, "Open Recen&t", "openRecentMenu");
    // Filled when File opens rather than when the submenu does, so the list is ready before the
    // user can reach it. The path is captured by reference, so perform has to run the call before
    // it returns.
    QObject::connect(file, &QMenu::aboutToShow, recent, [recent] {
        PLRecentDocuments::fillMenu(recent, [](const QString& path) {
            AppController::shared().perform([&] { PLDocumentRegistry::shared().openDocumentWithContentsOfURL(path, true, nullptr); });
        });
    });
    addItems(file, actions, {
        {"", "", {}},
        {"performClose", "&Close", QKeySequence::Close},
        {"saveDocument", "&Save", QKeySequence::Save},
        {"saveDocumentAs", "Save &As...", QKeySequence::SaveAs},
        {"revertDocumentToSaved", "&Revert to Saved", {}},
        {"", "", {}},
        {"export", "&Export...", ctrl(Qt::Key_E)},
        {"", "", {}},
        {"runPageLayout", "Page Set&up...", ctrlShift(Qt::Key_P)},
        {"printDocument", "&Print...", QKeySequence::Print},
        {"printCompleteDocument", "Print A&ll Sheets...", {}},
        {"printPreview", "Print Pre&view", {}},
    });
    QMenu* printRange = addSubmenu(file, "Print Ran&ge", "printRangeMenu");
    addItems(printRange, actions, {
        {"setPrintRange", "Set", {}},
        {"removePrintRange", "Remove", {}},
        {"showPrintRange", "&Show", {}},
        {"", "", {}},
        {"calcScalingFactor", "&Fit to Page", {}},
    });
    addItems(file, actions, {
        {"", "", {}},
        {"terminate", "&Quit", QKeySequence::Quit},
    });

    QMenu* edit = addMenu(bar, "&Edit", "editMenu");
    // cut, copy, paste and pasteSpecial are named again in the aboutToHide handler further down,
    // so renaming one of them here means changing it there too.
    addItems(edit, actions, {
        {"undo", "&Undo", QKeySequence::Undo},
        {"redo", "&Redo", QKeySequence::Redo},
        {"", "", {}},
        {"cut", "Cu&t", QKeySequence::Cut},
        {"copy", "&Copy", QKeySequence::Copy},
        {"paste", "&Paste", QKeySequence::Paste},
        {"copySpecial", "Cop&y Special...", {}},
        {"pasteSpecial", "Paste Special...", ctrlShift(Qt::Key_V)},
        {"copyStyle", "Copy Style", {}},
        {"pasteStyle", "Paste Style", {}},
    });
    QMenu* clear = addSubmenu(edit, "&Delete", "deleteMenu");
    addItems(clear, actions, {
        {"deleteAll", "&All", {}},
        {"deleteContent", "&Content", QKeySequence::Delete},
        {"deleteFormat", "&Format", {}},
        {"deleteComment", "Co&mment", {}},
        {"", "", {}},
        {"deleteColumn", "Column", {}},
        {"deleteRow", "Row", {}},
        {"deleteCellsAndShiftCellsLeft", "Cells, Shift &Left", {}},
        {"deleteCellsAndShiftCellsUp", "Cells, Shift &Up", {}},
        {"", "", {}},
        {"deleteSheet", "Sheet", {}},
        {"deleteGraphic", "Graphic", {}},
    });
    addItems(edit, actions, {
        {"selectAll", "Select &All", QKeySequence::SelectAll},
        {"select", "&Go To...", ctrl(Qt::Key_G)},
        {"duplicate", "Dupl&icate", {}},
        {"editLinkBackItem", "Edit Linked Graphic", {}},
        {"", "", {}},
    });
    QMenu* find = addSubmenu(edit, "&Find", "findMenu");
    addItems(find, actions, {
        {"showFindPanel", "&Find...", QKeySequence::Find},
        // F3 on every desktop: some themes give Find Next Ctrl+G, which is Go To here.
        {"findNext", "Find &Next", QKeySequence(Qt::Key_F3)},
        {"findPrevious", "Find &Previous", QKeySequence(Qt::SHIFT | Qt::Key_F3)},
        {"showReplacePanel", "&Replace...", ctrl(Qt::Key_H)},
    });
    QMenu* spelling = addSubmenu(edit, "&Spelling", "spellingMenu");
    addItems(spelling, actions, {
        {"showGuessPanel", "&Spelling...", {}},
        {"checkSpelling", "&Check Spelling", {}},
    });
    addItems(edit, actions, {
        {"", "", {}},
        {"showPreferences", "Pr&eferences...", QKeySequence::Preferences},
    });

    QMenu* view = addMenu(bar, "&View", "viewMenu");
    addItems(view, actions, {
        {"toggleLayout", "Show Page &Layout", {}},
        {"toggleGrid", "Hide &Grid", {}},
        {"togglePageBreaks", "Hide Page &Breaks", {}},
        {"toggleReferences", "Hide &References", {}},
        {"", "", {}},
        {"zoomIn", "Zoom &In", QKeySequence::ZoomIn},
        {"zoomOut", "Zoom &Out", QKeySequence::ZoomOut},
        {"zoomActualSize", "&Actual Size", ctrl(Qt::Key_0)},
        {"", "", {}},
        {"splitHorizontally", "Split &Horizontally", {}},
        {"splitVertically", "Split &Vertically", {}},
        {"freezeHeaders", "&Freeze Headers", {}},
        {"closePane", "&Close Pane", {}},
        {"", "", {}},
        {"previousSheet", "&Previous Sheet", QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
        {"nextSheet", "&Next Sheet", QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
        {"", "", {}},
        {"recalculate", "Recalc&ulate", QKeySequence(Qt::Key_F9)},
        {"", "", {}},
        {"toggleInspector", "Show Insp&ector", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I)},
        {"newInspector", "New Inspector", {}},
        {"showFormatInspector", "Show For&mat Inspector", ctrl(Qt::Key_1)},
        {"toggleStylesDrawer", "Show &Styles", ctrl(Qt::Key_T)},
        {"showDocumentWarnings", "Show Document &Warnings", {}},
        {"toggleToolbar", "Hide &Toolbar", {}},
        {"runToolbarCustomizationPalette", "Customi&ze Toolbar...", {}},
    });

    QMenu* insert = addMenu(bar, "&Insert", "insertMenu");
    addItems(insert, actions, {
        {"insertColumn", "&Columns", {}},
        {"insertRow", "&Rows", {}},
        {"insertCellsAndShiftCellsRight", "Cells, Shift Ri&ght", {}},
        {"insertCellsAndShiftCellsDown", "Cells, Shift &Down", {}},
        {"", "", {}},
        {"insertSheet", "&Sheet", {}},
        {"", "", {}},
        {"insertImage", "&Image...", {}},
        {"insertChart", "C&hart", {}},
        {"", "", {}},
    });
    QMenu* function = addSubmenu(insert, "&Function", "functionMenu");
    // The category submenus get no entry in the hash and start disabled. Their items are not in
    // the hash either, which is why validate asks PLFunctionCommands for them separately.
    for (const QString& category : functionCategories()) {
        QMenu* sub = function->addMenu(PLLocalizedString(category));
        sub->setObjectName(category);
        sub->setEnabled(false);
    }
    addItems(function, actions, {
        {"", "", {}},
        {"showFunctionBrowser", "Function &Browser...", {}},
    });
    addItems(insert, actions, {
        {"insertDateAndTime", "Date and &Time...", {}},
        {"insertPageNumber", "Page &Number", {}},
        {"insertPageCount", "Page C&ount", {}},
        {"insertComment", "Co&mment", {}},
    });

    QMenu* format = addMenu(bar, "F&ormat", "formatMenu");
    QMenu* font = addSubmenu(format, "&Font", "fontMenu");
    // The titles of the two panel items hold until Format or Font is first opened; from then on
    // the panels' toggleTitle supplies them.
    addItems(font, actions, {
        {"orderFrontFontPanel", "Show &Fonts", {}},
        {"bold", "&Bold", QKeySequence::Bold},
        {"italic", "&Italic", QKeySequence::Italic},
        {"underline", "&Underline", QKeySequence::Underline},
        {"", "", {}},
        {"fontBigger", "Bi&gger", ctrl(Qt::Key_BracketRight)},
        {"fontSmaller", "&Smaller", ctrl(Qt::Key_BracketLeft)},
        {"", "", {}},
        {"orderFrontColorPanel", "Show &Colors", ctrlShift(Qt::Key_C)},
    });
    QMenu* text = addSubmenu(format, "&Text", "textMenu");
    addItems(text, actions, {
        {"alignLeft", "Align &Left", {}},
        {"alignCenter", "&Center", {}},
        {"alignRight", "Align &Right", {}},
        {"alignJustified", "&Justify", {}},
        {"alignGeneral", "&General", {}},
        {"", "", {}},
        {"alignTop", "Align &Top", {}},
        {"alignMiddle", "Align &Middle", {}},
        {"alignBottom", "Align &Bottom", {}},
        {"", "", {}},
        {"setAutomaticLineBreak", "Automatic Line Brea&k", {}},
    });
    addSubmenu(text, "L&anguage", "languageMenu");
    QMenu* number = addSubmenu(format, "&Number", "numberMenu");
    addItems(number, actions, {
        {"formatGeneral", "&General", {}},
        {"formatNumber", "&Number", {}},
        {"formatCurrency", "&Currency", {}},
        {"formatPercent", "&Percent", {}},
        {"formatScientific", "&Scientific", {}},
        {"formatDate", "&Date and Time", {}},
        {"formatText", "&Text", {}},
    });
    QMenu* borders = addSubmenu(format, "&Border", "borderMenu");
    addItems(borders, actions, {
        {"borderAll", "&All", {}},
        {"borderOutline", "&Outline", {}},
        {"borderInside", "&Inside", {}},
        {"", "", {}},
        {"borderTop", "&Top", {}},
        {"borderBottom", "&Bottom", {}},
        {"borderLeft", "&Left", {}},
        {"borderRight", "&Right", {}},
        {"borderInsideHorizontal", "Inside &Horizontal", {}},
        {"borderInsideVertical", "Inside &Vertical", {}},
        {"", "", {}},
        {"clearCellBorder", "&None", {}},
    });
    // The empty commands at both ends draw the lines that set this group apart from the submenus
    // before and after it.
    addItems(format, actions, {
        {"", "", {}},
        {"mergeCells", "&Merge Cells", {}},
        {"splitMergedCells", "Sp&lit Merged Cells", {}},
        {"toggleCellLocked", "Loc&k Cells", {}},
        {"", "", {}},
    });
    QMenu* column = addSubmenu(format, "&Column", "columnMenu");
    addItems(column, actions, {
        {"setColumnWidth", "&Width...", {}},
        {"setOptimalColumnWidth", "&Optimal Width", {}},
        {"columnHidden", "Hi&de", {}},
        {"columnPageBreak", "&Page Break", {}},
        {"columnName", "&Name...", {}},
    });
    QMenu* row = addSubmenu(format, "&Row", "rowMenu");
    addItems(row, actions, {
        {"setRowHeight", "&Height...", {}},
        {"setAutomaticHeight", "&Automatic Height", {}},
        {"rowHidden", "Hi&de", {}},
        {"rowPageBreak", "&Page Break", {}},
        {"rowName", "&Name...", {}},
    });
    QMenu* sheet = addSubmenu(format, "&Sheet", "sheetMenu");
    addItems(sheet, actions, {
        {"renameSheet", "&Rename...", {}},
        {"duplicateSheet", "&Duplicate", {}},
        {"sheetSize", "&Size...", {}},
        {"sheetDynamicSize", "D&ynamic Size", {}},
        {"sheetLocked", "Locked", {}},
    });
    QMenu* fill = addSubmenu(format, "F&ill", "fillMenu");
    addItems(fill, actions, {
        {"fillDown", "&Down", QKeySequence(Qt::CTRL | Qt::Key_D)},
        {"fillRight", "&Right", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {"fillUp", "&Up", {}},
        {"fillLeft", "&Left", {}},
        {"fillSeries", "&Series...", {}},
    });
    addItems(format, actions, {
        {"", "", {}},
        {"sort", "S&ort...", {}},
        {"autofilter", "&Autofilter", {}},
        {"", "", {}},
        {"newStyle", "Ne&w Style...", {}},
        {"renameStyle", "R&ename Style", {}},
        {"deleteStyle", "&Delete Style", {}},
        {"", "", {}},
    });
    QMenu* arrange = addSubmenu(format, "Arran&ge", "arrangeMenu");
    addItems(arrange, actions, {
        {"bringForward", "Bring &Forward", {}},
        {"bringToFront", "Bring to F&ront", {}},
        {"sendBackward", "Send &Backward", {}},
        {"sendToBack", "Send to Bac&k", {}},
        {"", "", {}},
    });
    QMenu* alignObjects = addSubmenu(arrange, "&Align Objects", "alignObjectsMenu");
    addItems(alignObjects, actions, {
        {"alignGraphicsLeft", "&Left Edges", {}},
        {"alignGraphicsCenter", "&Centers", {}},
        {"alignGraphicsRight", "&Right Edges", {}},
        {"", "", {}},
        {"alignGraphicsTop", "&Top Edges", {}},
        {"alignGraphicsMiddle", "&Middles", {}},
        {"alignGraphicsBottom", "&Bottom Edges", {}},
    });
    QMenu* distribute = addSubmenu(arrange, "&Distribute Objects", "distributeObjectsMenu");
    addItems(distribute, actions, {
        {"distributeGraphicsHorizontally", "&Horizontally", {}},
        {"distributeGraphicsVertically", "&Vertically", {}},
    });
    // A second call on Arrange, so that the flip items land below the two submenus created in
    // between.
    addItems(arrange, actions, {
        {"flipHorizontally", "Flip &Horizontally", {}},
        {"flipVertically", "Flip &Vertically", {}},
    });

    QMenu* window = addMenu(bar, "&Window", "windowMenu");
    addItems(window, actions, {
        {"performMiniaturize", "&Minimize", ctrl(Qt::Key_M)},
        {"performZoom", "&Zoom", {}},
        {"", "", {}},
        {"arrangeInFront", "&Bring All to Front", {}},
        {"", "", {}},
    });
    // Marks where the document list begins. The five fixed entries, separators included, have
    // indexes 0 to 4, so the value is 5 and validate clears from there on. An item appended to
    // this menu later would be deleted at the next refresh, so fixed ones belong above this line.
    window->setProperty("documentListStart", window->actions().size());

    QMenu* help = addMenu(bar, "&Help", "helpMenu");
    addItems(help, actions, {
        {"showHelp", "Plenar &Help", QKeySequence::HelpContents},
        {"", "", {}},
        {"visitHomepage", "Visit Home&page", {}},
        {"sendBugReport", "Send &Bug Report...", {}},
        {"checkForUpdates", "Check for &Updates...", {}},
        {"", "", {}},
        {"orderFrontStandardAboutPanel", "&About Plenar", {}},
    });

    // Where the platform theme names no standard key, the keys every Linux desktop uses.
    const QList<QPair<const char*, QKeySequence>> fallbacks = {
        {"saveDocumentAs", ctrlShift(Qt::Key_S)},
        {"redo", ctrlShift(Qt::Key_Z)},
        {"showPreferences", QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {"showReplacePanel", ctrl(Qt::Key_H)},
        {"terminate", ctrl(Qt::Key_Q)},
    };
    // Only an empty shortcut is filled, so a key from the theme stands. If the theme names none
    // for Save As, for example, it gets Ctrl+Shift+S.
    for (const auto& [command, keys] : fallbacks)
        if (QAction* action = actions.value(QString::fromLatin1(command)); action && action->shortcut().isEmpty())
            action->setShortcut(keys);
    // Redo answers Ctrl+Y as well as Ctrl+Shift+Z, whatever the theme names.
    if (QAction* redo = actions.value(QStringLiteral("redo"))) {
        // setShortcuts replaces the whole list, so the present keys are read first and the missing
        // ones appended. The first key is the one the menu shows, which keeps the theme's choice
        // visible: from Ctrl+Y alone the list becomes Ctrl+Y, Ctrl+Shift+Z.
        QList<QKeySequence> keys = redo->shortcuts();
        for (const QKeySequence& key : {ctrlShift(Qt::Key_Z), ctrl(Qt::Key_Y)})
            if (!keys.contains(key))
                keys.append(key);
        redo->setShortcuts(keys);
    }

    // The commands that work from now on.
    PLDocumentRegistry& controller = PLDocumentRegistry::shared();
    // A null document routes these commands through AppController::perform, so they also work in a
    // bar built without a document.
    enable(actions, "newDocument", nullptr, [] { PLDocumentRegistry::shared().newDocument(); });
    enable(actions, "openDocument", nullptr, [document] {
        PLDocumentRegistry::shared().openDocument(document ? document->mainWindow() : nullptr);
    });
    enable(actions, "terminate", nullptr, [] { AppController::shared().terminate(); });
    enable(actions, "checkForUpdates", nullptr, [] { AppController::shared().checkForUpdates(); });
    enable(actions, "visitHomepage", nullptr, [] { AppController::shared().visitHomepage(); });
    enable(actions, "sendBugReport", nullptr, [] { AppController::shared().sendBugReport(); });
    enable(actions, "orderFrontStandardAboutPanel", nullptr, [document] {
        AppController::shared().showAbout(document ? document->mainWindow() : nullptr);
    });
    enable(actions, "arrangeInFront", nullptr, [] { PLDocumentRegistry::shared().arrangeInFront(); });
    // Without a document these commands are not connected and keep the disabled state that addItem
    // gave them.
    if (document) {
        enable(actions, "performClose", document, [document] { document->performClose(); });
        enable(actions, "saveDocument", document, [document] { document->saveDocument(); });
        enable(actions, "saveDocumentAs", document, [document] { document->saveDocumentAs(); });
        enable(actions, "revertDocumentToSaved", document, [document] { document->revertDocumentToSaved(); });
        enable(actions, "export", document, [document] { PLExportCommands::of(document)->exportDocument(); });
        enable(actions, "printDocument", document, [document] { PLPrintCommands::of(document)->printDocument(); });
        enable(actions, "printCompleteDocument", document, [document] { PLPrintCommands::of(document)->printCompleteDocument(); });
        enable(actions, "printPreview", document, [document] { PLPrintCommands::of(document)->printPreview(true); });
        enable(actions, "undo", document, [document] { document->undo(); });
        enable(actions, "redo", document, [document] { document->redo(); });
        // Validation may disable them while the menu is open; their shortcuts keep working,
        // and each command checks its own state.
        QObject::connect(edit, &QMenu::aboutToHide, edit, [actions] {
            // A disabled QAction ignores its shortcut, so without this a Paste greyed out while
            // Edit was open would keep its key dead after the menu closes.
            for (const char* command : {"cut", "copy", "paste", "pasteSpecial"})
                if (QAction* a = actions.value(QString::fromLatin1(command)))
                    a->setEnabled(true);
        });
        // The find controller is shared, so a command hands over its own document before it calls
        // anything else; otherwise the controller would keep the one set from another window. The
        // same order holds for findNext and findPrevious. Both panel commands open the same
        // window.
        for (const char* panel : {"showFindPanel", "showReplacePanel"})
            enable(actions, panel, document, [document] {
                PLFindController::shared().setCurrentDocument(document);
                PLFindController::shared().showWindow();
            });
        enable(actions, "findNext", document, [document] {
            PLFindController::shared().setCurrentDocument(document);
            PLFindController::shared().findNext();
        });
        enable(actions, "findPrevious", document, [document] {
            PLFindController::shared().setCurrentDocument(document);
            PLFindController::shared().findPrevious();
        });
        enable(actions, "performMiniaturize", document, [document] { document->mainWindow()->showMinimized(); });
        enable(actions, "performZoom", document, [document] {
            QWidget* w = document->mainWindow();
            w->isMaximized() ? w->showNormal() : w->showMaximized();
        });
    }
    Q_UNUSED(controller);
    enable(actions, "toggleInspector", nullptr, [] { AppController::shared().toggleInspector(); });
    enable(actions, "newInspector", nullptr, [] { AppController::shared().newInspector(); });
    enable(actions, "showFormatInspector", nullptr,
           [] { PLInspectorWindowController::showInspectorsWithSelection(PLInspectorWindowController::FormatPane); });
    {
        QAction* toggle = actions.value(QStringLiteral("toggleInspector"));
        QAction* further = actions.value(QStringLiteral("newInspector"));
        // A title such as Show Inspector becomes Show Insp&ector; a text without that word is set
        // unchanged. This handler is connected before the loop at the end, so validate runs after
        // it when View opens.
        QObject::connect(view, &QMenu::aboutToShow, toggle, [toggle, further] {
            // The title changes; its key letter stays.
            toggle->setText(AppController::toggleInspectorTitle().replace(QStringLiteral("Inspector"), QStringLiteral("Insp&ector")));
            // A further panel joins panels that show.
            further->setEnabled(PLInspectorWindowController::isVisible());
        });
    }
    enable(actions, "orderFrontColorPanel", nullptr, [] { PLColorPanel::shared().toggle(); });
    enable(actions, "orderFrontFontPanel", nullptr, [] { PLFontPanel::shared().toggle(); });
    QAction* colors = actions.value(QStringLiteral("orderFrontColorPanel"));
    QAction* fonts = actions.value(QStringLiteral("orderFrontFontPanel"));
    // Both items sit in Font, but the handler also runs when Format opens, so the titles are
    // current before the submenu can be shown.
    for (QMenu* shows : {format, font})
        QObject::connect(shows, &QMenu::aboutToShow, shows, [colors, fonts] {
            // The titles change ("Hide Colors"); their key letters stay.
            if (colors)
                PLMenuValidation::setTitle(colors, PLColorPanel::shared().toggleTitle());
            if (fonts)
                PLMenuValidation::setTitle(fonts, PLFontPanel::shared().toggleTitle());
        });

    if (document)
        PLDocumentCommands::connectMenu(actions, bar, document);

    // Items whose state follows the document are brought up to date as their menu opens.
    for (QMenu* menu : bar->findChildren<QMenu*>())
        QObject::connect(menu, &QMenu::aboutToShow, menu, [actions, document] { validate(actions, document); });
    // The handlers hold copies of the hash, so later inserts into the returned one do not reach
    // them, though both point to the same actions.
    return actions;
}

// Runs each time a menu or submenu of the bar opens, on the whole set of actions and not just
// those of that menu. The general validation comes first, so that what is set below for undo, redo
// and revert has the last word.
void PLMainMenu::validate(const QHash<QString, QAction*>& actions, PLDocument* document)
{
    if (!document)
        return;
    QList<QAction*> items = actions.values();
    if (document->mainWindow())
        items.append(PLFunctionCommands::functionItems(document->mainWindow()->menuBar()));
    PLMenuValidation::validateActions(items, document);
    UndoManager* undo = document->undoManager();
    if (QAction* a = actions.value(QStringLiteral("undo"))) {
        // A missing undo manager counts as nothing to undo: the item is disabled and goes back to
        // its plain title.
        const bool can = undo && undo->canUndo();
        a->setEnabled(can);
        const QString name = can ? undo->undoActionName() : QString();
        // With the action name Typing the untranslated title reads &Undo Typing. The name goes in
        // as an argument, so a percent sign in it stays plain text. Both keys carry the &, so the
        // title keeps a key letter with or without a name.
        a->setText(name.isEmpty() ? PLLocalizedString(QStringLiteral("&Undo")) : PLLocalizedFormat(QStringLiteral("&Undo %@"), name));
    }
    if (QAction* a = actions.value(QStringLiteral("redo"))) {
        const bool can = undo && undo->canRedo();
        a->setEnabled(can);
        const QString name = can ? undo->redoActionName() : QString();
        a->setText(name.isEmpty() ? PLLocalizedString(QStringLiteral("&Redo")) : PLLocalizedFormat(QStringLiteral("&Redo %@"), name));
    }
    // Revert needs both a file to go back to and changes to drop, so a document without a file
    // path has it disabled even when edited.
    if (QAction* a = actions.value(QStringLiteral("revertDocumentToSaved")))
        a->setEnabled(!document->filePath().isEmpty() && document->isDocumentEdited());

    // The window list: one checkable item per open document, the current one checked.
    QMenu* window = document->mainWindow() ? document->mainWindow()->findChild<QMenu*>(QStringLiteral("windowMenu")) : nullptr;
    // Only the window list follows, so state that other menus need has to be set above this
    // return.
    if (!window)
        return;
    // An unset property reads as 0, which would clear the fixed items too, so build stores the
    // value before validate can run.
    const int start = window->property("documentListStart").toInt();
    const QList<QAction*> existing = window->actions();
    // existing is a copy of the list, so its indexes hold while the menu shrinks. With five fixed
    // entries and two documents its size is 7, and the loop takes out 6 and 5, then stops.
    for (int i = int(existing.size()) - 1; i >= start; --i) {
        window->removeAction(existing[i]);
        // removeAction only takes the item off the menu; without the delete, old items would live
        // on as children of the menu and pile up with each refresh.
        delete existing[i];
    }
    for (PLDocument* open : PLDocumentRegistry::shared().documents()) {
        QAction* item = window->addAction(open->displayName());
        // A click flips the mark of a checkable item by itself; rebuilding the list at the next
        // opening puts it back on the current document.
        item->setCheckable(true);
        item->setChecked(open == document);
        // A document may close after the list was filled. QPointer turns null when the document is
        // destroyed, and the click then does nothing.
        QObject::connect(item, &QAction::triggered, item, [guard = QPointer<PLDocument>(open)] {
            if (guard)
                guard->showWindows();
        });
    }
}
