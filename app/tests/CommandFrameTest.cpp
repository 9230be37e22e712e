#include "AppTestSupport.h"

#include "PLApplication.h"
#include "PLCommandRegistry.h"
#include "PLDocumentWindow.h"
#include "PLEditTextField.h"
#include "PLEditView.h"
#include "PLFontManager.h"
#include "PLFormulaColors.h"
#include "PLFunctionCommands.h"
#include "PLInspectorController.h"
#include "PLMainMenu.h"
#include "PLMenuValidation.h"
#include "PLRangeMarkers.h"
#include "PLSheetSizeController.h"
#include "TSCell.h"
#include "TSDocument.h"
#include "TSImageObject.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "UndoManager.h"

#include <QAction>
#include <QImage>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTextCursor>
#include <functional>
#include <set>

namespace {

class CommandFrameTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        setDefault(QStringLiteral("Sheets"), 2);
        document = newShownDocument(900, 700);
        sheet = document->document()->sheetAtIndex(0);
        PLAlert::setAnswererForTesting([this](const PLAlert::Content& content) {
            shown.append(content);
            alerts.append(content.message);
            return alertAnswer;
        });
    }

    QAction* action(const char* command) const { return document->mainWindow()->action(QString::fromLatin1(command)); }
    PLEditView* view() const { return document->editView(); }
    UndoManager* undo() const { return document->undoManager(); }
    // A menu item as the user chooses it, then the end of that turn of the event loop.
    void choose(const char* command) { chooseMenuItem(document, command); }
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        document->noteEventEnded();
    }
    QString content(int column, int row) const { return sheet->cellContentAtColumnIndex(column, row); }

    // Every item of the window's menu bar, submenus included.
    QList<QAction*> menuItems() const
    {
        QList<QAction*> items;
        std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
            for (QAction* a : actions) {
                if (a->isSeparator())
                    continue;
                if (a->menu())
                    walk(a->menu()->actions());
                else
                    items.append(a);
            }
        };
        walk(document->mainWindow()->menuBar()->actions());
        return items;
    }

    PLDocument* document = nullptr;
    TSSheet* sheet = nullptr;
    QList<PLAlert::Content> shown;
};

QColor colorAt(PLTextFieldEditor* field, int position)
{
    QTextCursor cursor(field->document());
    cursor.setPosition(position);
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    const QTextCharFormat format = cursor.charFormat();
    return format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : QColor();
}

} // namespace

// The guarded form: Fill Down of =$A$5 makes A5 read itself.
TEST_F(CommandFrameTest, AFillThatClosesACycleIsTakenBackByTheAlertsUndo)
{
    for (int row = 1; row < 5; ++row)
        sheet->setCellContent(QString::number(row * 10), 0, row);
    sheet->setCellContent(QStringLiteral("=$A$5*50%"), 0, 0);
    document->noteEventEnded();
    view()->setSelectionFrom({0, 0}, {0, 4});

    // An alert closed without its button leaves the fill, under its name.
    alertAnswer = PLAlert::Other;
    choose("fillDown");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].title, QStringLiteral("Can't calculate formula!"));
    // The formula is shown as it stands, its "%" no format directive.
    EXPECT_TRUE(shown[0].message.contains(QStringLiteral("'$A$5*50%'"))) << shown[0].message.toStdString();
    EXPECT_EQ(shown[0].defaultButton, QStringLiteral("Undo"));
    settle();
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Fill Down"));
    // Until the alert's Undo the fill stands.
    EXPECT_EQ(content(0, 2), QStringLiteral("=$A$5*50%"));
    document->undo();
    EXPECT_EQ(content(0, 2), QStringLiteral("20"));

    // Its Undo takes the whole fill back, and nothing is left to redo.
    alertAnswer = PLAlert::Default;
    const std::size_t groups = undo()->undoGroupCount();
    choose("fillDown");
    ASSERT_EQ(shown.size(), 2);
    ASSERT_TRUE(waitFor([&] { return content(0, 4) == QStringLiteral("40"); }));
    for (int row = 1; row < 5; ++row)
        EXPECT_EQ(content(0, row), QString::number(row * 10));
    EXPECT_EQ(content(0, 0), QStringLiteral("=$A$5*50%"));
    EXPECT_EQ(undo()->undoGroupCount(), groups);
    EXPECT_NE(undo()->redoActionName(), QStringLiteral("Fill Down"));
    EXPECT_FALSE(undo()->canRedo());

    // Later commands still register their steps.
    view()->setSelectionTo({3, 3});
    sheet->setCellContent(QStringLiteral("x"), 3, 3);
    document->noteEventEnded();
    choose("deleteAll");
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Delete All at D4"));
}

TEST_F(CommandFrameTest, ACommandThatRegistersNothingLeavesTheUndoNameAndTheContext)
{
    sheet->setCellContent(QStringLiteral("x"), 1, 1);
    document->noteEventEnded();
    view()->setSelectionFrom({1, 1}, {2, 2});
    settle();
    choose("deleteFormat");
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Delete Format at B2:C3"));
    settle();

    int changes = 0;
    QObject scope;
    QObject::connect(&PLInspectorController::sharedInstance(), &PLInspectorController::keyChanged, &scope,
                     [&changes] { ++changes; });
    const std::size_t groups = undo()->undoGroupCount();
    choose("deleteComment");
    settle();
    EXPECT_EQ(undo()->undoGroupCount(), groups);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Delete Format at B2:C3"));
    EXPECT_EQ(changes, 0);

    // A change that registers refreshes the context once, key by key.
    choose("deleteAll");
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Delete All at B2:C3"));
    EXPECT_EQ(changes, 12);
}

TEST_F(CommandFrameTest, InsertingColumnsWarnsOnlyWhenTheLastUsedOneWouldBePushedOut)
{
    sheet->setDynamicSize(false);
    sheet->setMaxColumns(25);
    sheet->setCellContent(QStringLiteral("y"), 24, 0);
    document->noteEventEnded();
    view()->setSelectionTo({1, 0});

    // 24 + 1 = 25: room enough.
    choose("insertColumn");
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(content(25, 0), QStringLiteral("y"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Insert Column"));

    // Now the last used column is 25 of 26.
    alertAnswer = PLAlert::Other;
    choose("insertColumn");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].message, QStringLiteral("You will lose the content in the last column when you insert a new column!"));
    EXPECT_EQ(shown[0].informativeText, QStringLiteral("Resize the sheet when you don't want to lose that content."));
    EXPECT_EQ(shown[0].defaultButton, QStringLiteral("Resize..."));
    EXPECT_EQ(shown[0].alternateButton, QStringLiteral("Insert Column"));
    EXPECT_EQ(shown[0].otherButton, QStringLiteral("Cancel"));
    EXPECT_TRUE(shown[0].defaultEnabled);
    settle();
    EXPECT_EQ(content(25, 0), QStringLiteral("y"));
    // "Resize..." opens the sheet size dialog once the warning has gone, and inserts nothing.
    alertAnswer = PLAlert::Default;
    choose("insertColumn");
    PLSheetSizeController* size = nullptr;
    ASSERT_TRUE(waitFor([&] { return (size = document->mainWindow()->findChild<PLSheetSizeController*>()) != nullptr; }));
    EXPECT_EQ(size->sheet(), sheet);
    EXPECT_EQ(size->columns(), 26);
    size->reject();
    settle();
    EXPECT_EQ(content(25, 0), QStringLiteral("y"));
    EXPECT_EQ(sheet->maxColumns(), 25);

    // Two columns selected: the plural texts; going on inserts and loses the content.
    view()->setSelectionFrom({1, 0}, {2, 0});
    alertAnswer = PLAlert::Alternate;
    choose("insertColumn");
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[2].message, QStringLiteral("You will lose the content in the last columns when you insert new columns!"));
    EXPECT_EQ(shown[2].alternateButton, QStringLiteral("Insert Columns"));
    ASSERT_TRUE(waitFor([&] { return content(25, 0).isEmpty(); }));
    document->noteEventEnded();
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Insert Columns"));

    // A dynamic sheet grows instead.
    shown.clear();
    document->undo();
    sheet->setDynamicSize(true);
    choose("insertColumn");
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(sheet->maxColumns(), 27);
}

// Rows the same way, on their own axis.
TEST_F(CommandFrameTest, InsertingRowsOccupiesTheSelectedRows)
{
    sheet->setDynamicSize(false);
    sheet->setMaxRows(9);
    for (int row = 0; row < 4; ++row)
        sheet->setCellContent(QString::number(row), 0, row);
    document->noteEventEnded();
    view()->setSelectionFrom({1, 1}, {3, 2});
    view()->selection()->setCurrent({3, 2});
    choose("insertRow");
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(content(0, 1), QString());
    EXPECT_EQ(content(0, 3), QStringLiteral("1"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Insert Rows"));
    sheet->setCellContent(QStringLiteral("last"), 0, 8);
    document->noteEventEnded();
    alertAnswer = PLAlert::Other;
    choose("insertRow");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].message, QStringLiteral("You will lose the content in the last rows when you insert new rows!"));
}

// Insert > Cells pushes the cells of the selected rows right (of the selected columns down):
// what it would push past the last column (row) of a fixed-size sheet is asked about first,
// with the warning of the line commands; content elsewhere in those lines does not count.
TEST_F(CommandFrameTest, InsertingCellsWarnsBeforeContentIsPushedPastTheEnd)
{
    struct Case {
        const char* command;
        _TSPoint from, to;
        _TSPoint filled;       // content at the sheet's end
        bool warns;
        const char* message;
    };
    const Case cases[] = {
        {"insertCellsAndShiftCellsRight", {1, 2}, {1, 3}, {25, 3}, true,
         "You will lose the content in the last column when you insert these cells!"},
        {"insertCellsAndShiftCellsRight", {1, 2}, {2, 2}, {24, 2}, true,
         "You will lose the content in the last columns when you insert these cells!"},
        {"insertCellsAndShiftCellsRight", {1, 2}, {1, 3}, {25, 4}, false, nullptr}, // another row
        {"insertCellsAndShiftCellsRight", {1, 2}, {1, 3}, {24, 3}, false, nullptr}, // still fits
        {"insertCellsAndShiftCellsDown", {3, 1}, {3, 1}, {3, 255}, true,
         "You will lose the content in the last row when you insert these cells!"},
        {"insertCellsAndShiftCellsDown", {3, 1}, {4, 2}, {4, 254}, true,
         "You will lose the content in the last rows when you insert these cells!"},
        {"insertCellsAndShiftCellsDown", {3, 1}, {3, 1}, {5, 255}, false, nullptr}, // another column
    };
    sheet->setDynamicSize(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.filled.column) + "," + std::to_string(c.filled.row));
        sheet->setCellContent(QStringLiteral("end"), c.filled.column, c.filled.row);
        document->noteEventEnded();
        view()->setSelectionFrom(c.from, c.to);
        shown.clear();
        alertAnswer = PLAlert::Other;
        choose(c.command);
        settle();
        if (!c.warns) {
            EXPECT_TRUE(shown.isEmpty());
            EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Insert Cells"));
            undoStep(document);
        } else {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0].message, QString::fromLatin1(c.message));
            EXPECT_EQ(shown[0].alternateButton, QStringLiteral("Insert Cells"));
            EXPECT_EQ(shown[0].defaultButton, QStringLiteral("Resize..."));
            EXPECT_EQ(content(c.filled.column, c.filled.row), QStringLiteral("end")) << "Cancel keeps it";
            // Going on inserts and loses it, as the user chose.
            alertAnswer = PLAlert::Alternate;
            choose(c.command);
            ASSERT_TRUE(waitFor([&] { return undo()->undoActionName() == QStringLiteral("Insert Cells"); }));
            document->noteEventEnded();
            undoStep(document);
        }
        EXPECT_EQ(content(c.filled.column, c.filled.row), QStringLiteral("end"));
        sheet->setCellContent(QString(), c.filled.column, c.filled.row);
        document->noteEventEnded();
    }
}

// A merge shows one cell's content: where other cells hold some, the user is asked first.
TEST_F(CommandFrameTest, MergingCellsThatHoldContentAsksFirst)
{
    const auto fill = [&] {
        for (int c = 0; c < 8; ++c)
            sheet->setCellContent(QString(), c, 0);
        sheet->setCellContent(QStringLiteral("Title"), 0, 0);
        sheet->setCellContent(QStringLiteral("2024"), 2, 0);
        document->noteEventEnded();
        view()->setSelectionFrom({0, 0}, {7, 0});
        view()->selection()->setCurrent({3, 0});
    };
    struct Case {
        int answer;
        bool merged;
        const char* anchorShows;
    };
    for (const Case& c : {Case{PLAlert::Other, false, ""}, Case{PLAlert::Alternate, true, ""}, Case{PLAlert::Default, true, "Title 2024"}}) {
        SCOPED_TRACE(c.answer);
        fill();
        shown.clear();
        alertAnswer = c.answer;
        choose("mergeCells");
        settle();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].message, QStringLiteral("The merged cell keeps the content of the current cell only!"));
        EXPECT_EQ(shown[0].defaultButton, QStringLiteral("Keep All Text"));
        EXPECT_EQ(shown[0].alternateButton, QStringLiteral("Merge Anyway"));
        EXPECT_EQ(shown[0].otherButton, QStringLiteral("Cancel"));
        const TSCell* anchor = sheet->cellAtColumnIndex(3, 0);
        EXPECT_EQ(anchor && anchor->isMergedCell(), c.merged);
        if (!c.merged) {
            EXPECT_EQ(content(0, 0), QStringLiteral("Title"));
            continue;
        }
        EXPECT_EQ(anchor->stringValue(), QString::fromLatin1(c.anchorShows));
        EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Merge Cells at A1:H1"));
        // One undo gives back every cell as it was.
        undoStep(document);
        EXPECT_EQ(content(0, 0), QStringLiteral("Title"));
        EXPECT_EQ(content(2, 0), QStringLiteral("2024"));
        EXPECT_EQ(content(3, 0), QString());
    }
    // Only the current cell filled: nothing to ask.
    for (int c = 0; c < 8; ++c)
        sheet->setCellContent(QString(), c, 0);
    sheet->setCellContent(QStringLiteral("Only"), 3, 0);
    document->noteEventEnded();
    view()->setSelectionFrom({0, 0}, {7, 0});
    view()->selection()->setCurrent({3, 0});
    shown.clear();
    choose("mergeCells");
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(sheet->cellAtColumnIndex(0, 0)->isMergedCell());
    EXPECT_EQ(sheet->cellAtColumnIndex(0, 0)->stringValue(), QStringLiteral("Only"));
}

// What a user sees of a locked sheet after one validation pass.
TEST_F(CommandFrameTest, OnALockedSheetEveryEditingItemAndEveryFunctionIsDisabled)
{
    sheet->setCellContent(QStringLiteral("1"), 0, 0);
    view()->setSelectionFrom({0, 0}, {1, 1});
    const QList<QAction*> functions = PLFunctionCommands::functionItems(document->mainWindow()->menuBar());
    ASSERT_EQ(functions.size(), PLFunctionCommands::functionsForCategory(-1).size());
    PLMainMenu::validate(document->mainWindow()->actions(), document);
    for (QAction* item : functions)
        ASSERT_TRUE(item->isEnabled()) << item->text().toStdString();
    for (const char* editing : {"deleteAll", "fillDown", "bold", "insertColumn", "paste", "mergeCells", "showFunctionBrowser"})
        if (std::string(editing) != "paste")
            EXPECT_TRUE(action(editing)->isEnabled()) << editing;

    sheet->setLocked(true);
    settle();
    PLMainMenu::validate(document->mainWindow()->actions(), document);
    // Files, windows, panels, views and moving between sheets go on; nothing that changes
    // the sheet does.
    const std::set<QString> stay = {
        "newDocument", "openDocument", "performClose", "saveDocument", "saveDocumentAs", "export", "printDocument",
        "printCompleteDocument", "printPreview", "terminate", "undo", "showFindPanel", "findNext", "findPrevious",
        "showReplacePanel", "showGuessPanel", "checkSpelling", "showPreferences", "selectAll", "select", "toggleLayout", "toggleGrid",
        "togglePageBreaks", "toggleReferences", "zoomIn", "zoomOut", "zoomActualSize", "splitHorizontally",
        "splitVertically", "freezeHeaders", "nextSheet", "insertSheet", "sheetLocked", "toggleStylesDrawer", "showDocumentWarnings",
        "orderFrontColorPanel", "orderFrontFontPanel", "toggleInspector", "newInspector", "showFormatInspector", "toggleToolbar",
        "runToolbarCustomizationPalette", "performMiniaturize", "performZoom", "arrangeInFront", "showHelp", "visitHomepage",
        "sendBugReport", "checkForUpdates", "orderFrontStandardAboutPanel", ""};
    for (QAction* item : menuItems())
        if (item->isEnabled())
            EXPECT_TRUE(stay.count(item->objectName())) << "enabled on a locked sheet: " << item->objectName().toStdString();
    for (QAction* item : functions)
        EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
}

TEST_F(CommandFrameTest, EveryShortcutOfTheMenusRunsOneCommand)
{
    auto clashes = [this] {
        QMap<QString, QStringList> owners;
        for (QAction* item : menuItems())
            for (const QKeySequence& keys : item->shortcuts())
                owners[keys.toString(QKeySequence::PortableText)].append(item->objectName());
        QStringList found;
        for (auto it = owners.begin(); it != owners.end(); ++it)
            if (it.value().size() > 1)
                found.append(it.key() + QStringLiteral(": ") + it.value().join(u' '));
        return found;
    };
    EXPECT_EQ(clashes(), QStringList());
    view()->setSelectionFrom({1, -1}, {2, sheet->maxRows()});
    PLMainMenu::validate(document->mainWindow()->actions(), document);
    EXPECT_EQ(clashes(), QStringList());
    EXPECT_EQ(action("insertColumn")->shortcut(), QKeySequence(Qt::CTRL | Qt::META | Qt::Key_Plus));
    EXPECT_EQ(action("italic")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
    EXPECT_EQ(action("zoomIn")->shortcut(), QKeySequence(QKeySequence::ZoomIn));
    EXPECT_EQ(action("fontBigger")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_BracketRight));
    EXPECT_EQ(action("toggleInspector")->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I));
}

// A key letter chooses one item of its menu at once; two items with the same letter would
// only take turns at being highlighted.
TEST_F(CommandFrameTest, NoTwoItemsOfAMenuShareAKeyLetter)
{
    auto letterOf = [](const QString& title) -> QChar {
        for (qsizetype i = 0; i + 1 < title.size(); ++i) {
            if (title[i] != u'&')
                continue;
            if (title[i + 1] != u'&')
                return title[i + 1].toLower();
            ++i;
        }
        return {};
    };
    QStringList clashes;
    std::function<void(const QString&, const QList<QAction*>&)> walk = [&](const QString& path, const QList<QAction*>& actions) {
        QMap<QChar, QString> owners;
        for (QAction* a : actions) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            const QChar letter = letterOf(a->text());
            if (!letter.isNull()) {
                if (owners.contains(letter))
                    clashes.append(path + QStringLiteral(": ") + owners[letter] + QStringLiteral(" / ") + a->text());
                owners[letter] = a->text();
            }
            if (a->menu())
                walk(path + u'>' + a->text(), a->menu()->actions());
        }
    };
    // The titles as the menus show them, after validation has titled them.
    sheet->setCellContent(QStringLiteral("1"), 0, 0);
    view()->setSelectionFrom({0, 0}, {1, 1});
    PLMainMenu::validate(document->mainWindow()->actions(), document);
    walk(QStringLiteral("bar"), document->mainWindow()->menuBar()->actions());
    EXPECT_TRUE(clashes.isEmpty()) << clashes.join(u'\n').toStdString();
}

// Each command is registered once, and every item of the menus that has a rule or a run
// answers to a command of that name.
TEST_F(CommandFrameTest, TheRegistryHoldsEachCommandOnceWithItsRule)
{
    std::set<QString> names;
    for (const PLCommandRegistry::Command& command : PLCommandRegistry::shared().commands())
        EXPECT_TRUE(names.insert(command.name).second) << command.name.toStdString();
    for (const char* name : {"fillDown", "insertColumn", "bold", "sheetLocked", "bringForward", "insertFunction", "sort"})
        EXPECT_TRUE(PLCommandRegistry::shared().find(QString::fromLatin1(name))) << name;
    // A command with a run is reachable from the menu and connected.
    EXPECT_TRUE(PLMenuValidation::works(action("fillDown")));
    EXPECT_TRUE(PLMenuValidation::works(action("insertRow")));
    // One still to come stays disabled whatever its rule says.
    view()->setSelectionFrom({0, 0}, {1, 1});
    PLMainMenu::validate(document->mainWindow()->actions(), document);
    for (const PLCommandRegistry::Command& command : PLCommandRegistry::shared().commands()) {
        QAction* item = command.run ? nullptr : document->mainWindow()->action(command.name);
        if (item && !PLMenuValidation::works(item)) {
            EXPECT_FALSE(item->isEnabled()) << command.name.toStdString();
        }
    }
}

TEST_F(CommandFrameTest, TheStateOfAPassSeesTheSelectedGraphicsOfTheRealView)
{
    Ref<TSImageObject> bottom = addImage(sheet, {40, 40, 80, 40});
    Ref<TSImageObject> top = addImage(sheet, {200, 60, 60, 60});
    view()->addSelectedGraphic(top.get(), false);
    PLMenuValidation::State state = PLMenuValidation::stateOf(document);
    EXPECT_EQ(state.graphics, 1);
    EXPECT_FALSE(state.cell);
    EXPECT_TRUE(state.topmostSelected);
    EXPECT_FALSE(state.bottomSelected);
    const PLMenuValidation validation(state);
    EXPECT_FALSE(validation.validate(QStringLiteral("bringForward"), true)->enabled);
    EXPECT_TRUE(validation.validate(QStringLiteral("sendBackward"), true)->enabled);
    EXPECT_EQ(validation.validate(QStringLiteral("deleteGraphic"), false)->title, QStringLiteral("Delete Graphic"));

    view()->addSelectedGraphic(bottom.get(), true);
    state = PLMenuValidation::stateOf(document);
    EXPECT_EQ(state.graphics, 2);
    EXPECT_TRUE(state.bottomSelected);
    EXPECT_TRUE(PLMenuValidation(state).validate(QStringLiteral("distributeGraphicsVertically"), true)->enabled);

    // The graphic form records the graphic selection on both sides of its change.
    document->noteEventEnded();
    document->runGraphic(QStringLiteral("Arrange"), [&](PLEditView* v) { v->selectGraphics({bottom}); });
    document->noteEventEnded();
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Arrange"));
    EXPECT_EQ(view()->selectedGraphics(), (QList<Ref<TSGraphicObject>>{bottom}));
    document->undo();
    EXPECT_EQ(view()->selectedGraphics(), (QList<Ref<TSGraphicObject>>{Ref<TSGraphicObject>(bottom), Ref<TSGraphicObject>(top)}));
    EXPECT_TRUE(view()->selection()->isEmpty());
    document->redo();
    EXPECT_EQ(view()->selectedGraphics(), (QList<Ref<TSGraphicObject>>{bottom}));

    // Selecting only graphics: no cell keys, the graphics, a disabled formula bar.
    document->updateInspector();
    const PLInspectorController& context = PLInspectorController::sharedInstance();
    EXPECT_FALSE(context.styles().has_value());
    EXPECT_FALSE(context.columns().has_value());
    EXPECT_FALSE(context.cellsLocked().has_value());
    EXPECT_EQ(context.style(), nullptr);
    EXPECT_FALSE(context.canMergeCells());
    ASSERT_TRUE(context.graphics().has_value());
    EXPECT_EQ(context.graphics()->size(), 1);
    EXPECT_FALSE(document->editTextField()->isEnabled());
    EXPECT_FALSE(PLFontManager::shared().isEnabled());
}

TEST_F(CommandFrameTest, TheContextHoldsWhatTheWholeSelectionShows)
{
    sheet->setCellContent(QStringLiteral("a"), 0, 0);
    sheet->setCellContent(QStringLiteral("b"), 3, 40);
    sheet->setCellComment(QStringLiteral("note"), 3, 40);
    sheet->setCellLocked(false, 0, 0);
    QFont bold = sheet->styleAtColumnIndex(0, 0)->font();
    bold.setBold(true);
    sheet->setCellFont(bold, 0, 0);
    view()->setSelectionFrom({-1, -1}, {sheet->maxColumns(), sheet->maxRows()});
    document->updateInspector();
    const PLInspectorController& context = PLInspectorController::sharedInstance();
    EXPECT_EQ(context.currentDocument(), document);
    EXPECT_EQ(context.sheet(), sheet);
    ASSERT_TRUE(context.styles() && context.comments() && context.cellsLocked() && context.rows());
    EXPECT_EQ(context.styles()->size(), 2);
    EXPECT_EQ(*context.comments(), (QStringList{QStringLiteral("note"), QString()}));
    EXPECT_EQ(*context.cellsLocked(), (QList<bool>{true, false}));
    EXPECT_EQ(context.rows()->size(), sheet->maxRows() + 1);
    EXPECT_EQ(document->selectedFonts().size(), 2);
    EXPECT_FALSE(context.canMergeCells());
    EXPECT_TRUE(PLFontManager::shared().isEnabled());

    // On a locked sheet an empty position or a locked cell cannot be typed into; an unlocked
    // cell can, but fonts stay as they are.
    sheet->setLocked(true);
    view()->setSelectionTo({5, 5});
    document->updateInspector();
    EXPECT_FALSE(document->editTextField()->isEnabled());
    EXPECT_FALSE(PLFontManager::shared().isEnabled());
    view()->setSelectionTo({0, 0});
    document->updateInspector();
    EXPECT_TRUE(document->editTextField()->isEnabled());
    EXPECT_FALSE(PLFontManager::shared().isEnabled());

    // Setting the same sheet again still tells the panes.
    int sheets = 0;
    QObject scope;
    QObject::connect(&PLInspectorController::sharedInstance(), &PLInspectorController::keyChanged, &scope,
                     [&sheets](PLInspectorController::Key key) { sheets += key == PLInspectorController::Key::Sheet; });
    document->updateInspector();
    EXPECT_EQ(sheets, 1);
    document->close();
    EXPECT_EQ(PLInspectorController::sharedInstance().currentDocument(), nullptr);
    EXPECT_FALSE(PLInspectorController::sharedInstance().styles().has_value());
}

// The formula bar colours each distinct reference and marks those on the shown sheet.
TEST_F(CommandFrameTest, TheFormulaBarColoursReferencesAndMarksThemOnTheSheet)
{
    TSSheet* second = document->document()->sheetAtIndex(1);
    PLTextFieldEditor* bar = document->editTextField();
    auto markers = [this] { return view()->markers().markers(PLDocument::FormulaMarkerKey); };
    auto show = [&](const QString& formula) {
        sheet->setCellContent(formula, 2, 2);
        view()->setSelectionTo({0, 0});
        view()->setSelectionTo({2, 2});
        EXPECT_EQ(bar->stringValue(), sheet->cellContentAtColumnIndex(2, 2));
    };
    const QColor first = PLFormulaColors::colorForReference(0);
    const QColor next = PLFormulaColors::colorForReference(1);
    EXPECT_EQ(first, QColor::fromRgbF(0.1216f * 0.65f, 0.4706f * 0.65f, 0.7059f * 0.65f));

    show(QStringLiteral("=A1+A1*B2"));
    EXPECT_EQ(colorAt(bar, 1), first);
    EXPECT_EQ(colorAt(bar, 2), first);
    EXPECT_EQ(colorAt(bar, 3), QColor());
    EXPECT_EQ(colorAt(bar, 4), first);
    EXPECT_EQ(colorAt(bar, 7), next);
    ASSERT_EQ(markers().size(), 2);
    EXPECT_EQ(markers()[0].range(), (_TSPointRange{{0, 0}, {0, 0}}));
    EXPECT_EQ(markers()[0].color, first);
    EXPECT_EQ(markers()[1].range(), (_TSPointRange{{1, 1}, {1, 1}}));
    EXPECT_EQ(markers()[1].color, next);
    // The sheet tints the marked cells.
    EXPECT_TRUE(view()->markers().tintAt(1, 1).isValid());

    // The twelfth distinct reference takes the first colour again.
    show(QStringLiteral("=A1+B1+C1+D1+E1+F1+G1+H1+I1+J1+K1+L1"));
    EXPECT_EQ(colorAt(bar, 1), first);
    EXPECT_EQ(colorAt(bar, int(bar->stringValue().indexOf(u'L'))), first);
    EXPECT_EQ(colorAt(bar, int(bar->stringValue().indexOf(u'K'))), PLFormulaColors::colorForReference(10));
    EXPECT_EQ(markers().size(), 12);

    // Another sheet's reference is coloured, not marked; function names are dark grey.
    show(QStringLiteral("=SUM(%1!A1;B1:C2)").arg(second->name()));
    const QString text = bar->stringValue();
    EXPECT_EQ(colorAt(bar, 1), QColor::fromRgbF(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f));
    EXPECT_EQ(colorAt(bar, int(text.indexOf(u'!'))), first);
    EXPECT_EQ(colorAt(bar, int(text.indexOf(QStringLiteral("B1")))), next);
    ASSERT_EQ(markers().size(), 1);
    EXPECT_EQ(markers()[0].range(), (_TSPointRange{{1, 0}, {2, 1}}));

    // Without "showReferences": purple references, blue ranges, no markers.
    choose("toggleReferences");
    EXPECT_EQ(action("toggleReferences")->text(), QStringLiteral("Show References"));
    show(QStringLiteral("=A1+B1:C2"));
    EXPECT_EQ(colorAt(bar, 1), QColor::fromRgbF(0.5f, 0.0f, 0.5f));
    EXPECT_EQ(colorAt(bar, 4), QColor::fromRgbF(0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(markers().isEmpty());
    choose("toggleReferences");
    EXPECT_EQ(markers().size(), 2);

    // A constant is shown plain; a cell being edited keeps its text and markers.
    show(QStringLiteral("12"));
    EXPECT_EQ(colorAt(bar, 0), QColor());
    EXPECT_TRUE(markers().isEmpty());
    show(QStringLiteral("=A1"));
    document->editCell();
    ASSERT_TRUE(document->isInputRunning());
    sheet->setCellContent(QStringLiteral("=B2"), 2, 2);
    document->updateInspector();
    EXPECT_EQ(markers().size(), 1);
    EXPECT_EQ(markers()[0].range(), (_TSPointRange{{0, 0}, {0, 0}}));
    EXPECT_FALSE(PLFontManager::shared().isEnabled());
    document->abortInput();
}

// Opening the Format menu retitles the panel items by what they will do; their key letters
// stay, so Alt+O, F, F still reaches Show Fonts.
TEST_F(CommandFrameTest, ThePanelItemsKeepTheirKeyLettersWhenRetitled)
{
    QMenuBar* bar = document->mainWindow()->menuBar();
    for (const char* name : {"formatMenu", "fontMenu", "formatMenu"}) {
        QMenu* menu = bar->findChild<QMenu*>(QString::fromLatin1(name));
        ASSERT_TRUE(menu) << name;
        emit menu->aboutToShow();
        EXPECT_EQ(action("orderFrontFontPanel")->text(), QStringLiteral("Show &Fonts")) << name;
        EXPECT_EQ(action("orderFrontColorPanel")->text(), QStringLiteral("Show &Colors")) << name;
    }
}

// With a graphic selected no cell is current and the selection answers the not-found index:
// every command the menus offer then, in either view mode, ends, leaves a selection that is
// either empty or inside the sheet, and never walks the lines up to that index. Dialogs it
// opens are cancelled, alerts answered with their safe button.
TEST_F(CommandFrameTest, EveryOfferedCommandEndsWithAGraphicSelected)
{
    alertAnswer = PLAlert::Other;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            sheet->setCellContent(QString::number(r + c), c, r);
    document->noteEventEnded();
    QStringList ran;
    for (int mode : {1, 0}) {
        for (const PLCommandRegistry::Command& command : PLCommandRegistry::shared().commands()) {
            // Quitting and closing end the test's document: they are not for this walk.
            if (!command.run || command.name == QStringLiteral("terminate"))
                continue;
            TSSheet* shown = document->currentSheet();
            ASSERT_TRUE(shown);
            Ref<TSImageObject> image = addImage(shown, {30, 30, 60, 40});
            view()->setMode(mode);
            view()->addSelectedGraphic(image.get(), false);
            document->noteEventEnded();
            if (!view()->selection()->isEmpty())
                continue;
            const std::optional<PLMenuValidation::Item> item =
                PLMenuValidation(PLMenuValidation::stateOf(document)).validate(command.name, true);
            if (item && !item->enabled)
                continue;
            SCOPED_TRACE(command.name.toStdString() + " in mode " + std::to_string(mode));
            document->perform([&] { command.run(document); });
            document->noteEventEnded();
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            while (QDialog* dialog = PLApplication::attachedSheet(document->mainWindow())) {
                dialog->reject();
                QCoreApplication::processEvents();
            }
            document->noteEventEnded();
            ran.append(command.name);
            PLEditView* after = view();
            ASSERT_TRUE(after && after->sheet());
            const TSSelection* s = after->selection();
            if (!s->isEmpty()) {
                EXPECT_LE(s->current().column, after->sheet()->maxColumns());
                EXPECT_LE(s->current().row, after->sheet()->maxRows());
            }
            after->unselectGraphics();
            if (document->splitViews() > 0)
                document->closeView();
        }
    }
    EXPECT_TRUE(ran.contains(QStringLiteral("deleteSheet")));
    EXPECT_TRUE(ran.contains(QStringLiteral("splitHorizontally")));
    EXPECT_FALSE(ran.contains(QStringLiteral("freezeHeaders")));
}

// Keys that queue up while the program is busy are all handled in one turn of the event loop,
// before the pass that brings the menu items up to date: a shortcut must still follow the
// selection the keys before it made. Shift+Down (a range from one cell) then Ctrl+D, and
// Delete, Undo and Fill Down all in one turn, as at a loaded machine.
TEST_F(CommandFrameTest, AShortcutInTheSameTurnAsTheSelectionItNeedsRuns)
{
    QWidget* sheetArea = document->mainWindow()->mainView();
    for (int row = 1; row < 20; ++row)
        sheet->setCellContent(QString::number(row), 0, row);
    sheet->setCellContent(QStringLiteral("=A2*2"), 10, 1);
    settle();
    struct Case {
        const char* name;
        bool deleteAndUndoFirst;
    };
    for (const Case& c : {Case{"selection then fill", false}, Case{"delete, undo, selection, fill", true}}) {
        SCOPED_TRACE(c.name);
        for (int row = 2; row < 20; ++row)
            sheet->setCellContent(QString(), 10, row);
        view()->setSelectionTo({10, 1});
        settle();
        // One cell: nothing to fill, so the item is off.
        ASSERT_FALSE(action("fillDown")->isEnabled());
        if (c.deleteAndUndoFirst) {
            view()->setSelectionFrom({0, 0}, {12, 25});
            document->deleteForward();
            EXPECT_EQ(content(0, 3), QString());
            document->undo();
            EXPECT_EQ(content(0, 3), QStringLiteral("3"));
            view()->setSelectionTo({10, 1});
        }
        for (int i = 0; i < 18; ++i)
            QTest::keyClick(sheetArea, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(sheetArea, Qt::Key_D, Qt::ControlModifier);
        EXPECT_EQ(content(10, 5), QStringLiteral("=A6*2"));
        EXPECT_EQ(content(10, 19), QStringLiteral("=A20*2"));
        settle();
        EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Fill Down"));
        EXPECT_TRUE(document->isDocumentEdited());
    }
}
