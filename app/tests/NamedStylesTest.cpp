/*
 * Drives the named-style library of a workbook through its window, menu actions, commands and undo
 * manager, then compares the library's entries with the styles that cells hold. Cells, entries and
 * the style manager share style objects, so most checks compare pointers: a cell counts as named
 * when it holds the very object an entry holds. The fixture supplies one shown workbook with two
 * sheets and records alert messages, since a refused command reports itself that way. Dialogs and
 * alerts turn up later than the action that causes them, so the tests wait for them. Edits made
 * directly are closed with noteEventEnded() so that the next command forms an undo step of its
 * own.
 */
#include "AppTestSupport.h"

#include "AppController.h"
#include "AttributedString.h"
#include "ObjectVariant.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLMainMenu.h"
#include "PLNamedStyle.h"
#include "PLNamedStyleCommands.h"
#include "PLNewStyleController.h"
#include "PLStyleLibrary.h"
#include "PLStylesTableView.h"
#include "TSCell.h"
#include "TSDocument.h"
#include "TSLine.h"
#include "TSPatternedLine.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "TSStyleManager.h"
#include "UndoManager.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

// Holds what the tests share: the workbook under test, its first sheet and the messages of alerts
// raised so far. `alerts` only grows, so a test that expects a second alert has to clear it first.
class NamedStylesTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Has to be set before the document is created. Several tests reach for sheetAtIndex(1),
        // which needs the second sheet.
        setDefault(QStringLiteral("Sheets"), 2);
        document = newShownDocument(900, 700);
        sheet = document->document()->sheetAtIndex(0);
        // Answers an alert at once instead of leaving it open, and keeps its message. The lambda
        // captures the fixture, so it may be called only while the fixture is alive.
        PLAlert::setAnswererForTesting([this](const PLAlert::Content& content) {
            alerts.append(content.message);
            return PLAlert::Default;
        });
    }
    void TearDown() override
    {
        // The shared controller is not part of the fixture, so a style left on it would reach the
        // next test. It is cleared while the application support of the base class is still up.
        AppController::shared().setNamedStyle(nullptr);
        AppTest::TearDown();
    }

    PLEditView* view() const { return document->editView(); }
    // Callers use the result without a null check, so the command has to be one the main window
    // knows.
    QAction* action(const char* command) const { return document->mainWindow()->action(QString::fromLatin1(command)); }
    bool enabled(const char* command) const
    {
        // The enabled state is brought up to date by validation. Without this call isEnabled()
        // would report what held at an earlier selection.
        PLMainMenu::validate(document->mainWindow()->actions(), document);
        return action(command)->isEnabled();
    }
    // Keeps the order in which the library lists its entries. The tests compare whole lists, so a
    // misplaced entry fails them as well as a missing one.
    static QStringList names(PLDocument* of)
    {
        QStringList out;
        for (const Ref<PLNamedStyle>& entry : PLStyleLibrary::entries(of->document()))
            out << entry->nameText();
        return out;
    }
    // A bold cell with a top line at (column, row) of the sheet.
    static void makeTotal(TSSheet* on, int column, int row)
    {
        on->setCellContent(QStringLiteral("9"), column, row);
        QFont font = on->styleAtColumnIndex(column, row)->font();
        font.setBold(true);
        // Goes before the line is added: the conversion below starts from the style the cell holds
        // by then, and so carries the bold font along.
        on->setCellFont(font, column, row);
        // Reads the cell's style afresh. A style fetched before setCellFont() would lack the bold
        // font, and setting it would undo that step. The Ref keeps the converted style alive until
        // the cell has been given it.
        Ref<TSStyle> lined = on->styleAtColumnIndex(column, row)->convertStyleToTopLine(TSPatternedLine::patternedLineForLineStyle(6, QColor(Qt::black)));
        on->setStyle(lined.get(), column, row, false);
    }
    // Makes the current cell's style an entry of that name as the New Style dialog does.
    void newStyleNamed(const QString& name)
    {
        // The current cell must hold a style without a name. For a named one the action raises an
        // alert instead, no dialog appears and the wait below fails.
        action("newStyle")->trigger();
        PLNewStyleController* dialog = nullptr;
        // The predicate stores the dialog it finds, so the pointer is set once the wait succeeds.
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE(waitFor([&] { return (dialog = document->mainWindow()->findChild<PLNewStyleController*>()) != nullptr; }));
        dialog->nameField()->setText(name);
        // OK is enabled only for a name the dialog accepts, so a name already in use stops here
        // instead of in the wait below.
        ASSERT_TRUE(dialog->okButton()->isEnabled());
        dialog->okButton()->click();
        ASSERT_TRUE(waitFor([&] { return names(document).contains(name); }));
        // Closes the undo step of the new entry, so that the caller's next command is undone
        // separately.
        document->noteEventEnded();
    }

    PLDocument* document = nullptr;
    TSSheet* sheet = nullptr;
    QStringList alerts;
};

} // namespace

TEST_F(NamedStylesTest, ANewWorkbookHasTheDefaultEntryAloneWhichCannotBeRenamedOrDeleted)
{
    const QList<Ref<PLNamedStyle>> entries = PLStyleLibrary::entries(document->document());
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0]->nameText(), QStringLiteral("Default"));
    // The expected colour is built from the same float thirds, so both sides round to the same
    // stored components.
    EXPECT_EQ(entries[0]->name().attributesAtIndex(0).value(QStringLiteral("NSColor")).value<QColor>(), QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3));
    // The same object, not just an equal style: the entry has to follow the default style the
    // workbook really uses.
    EXPECT_EQ(entries[0]->style(), document->document()->styleManager()->defaultStyle());
    view()->setSelectionTo({1, 1});
    for (const char* command : {"renameStyle", "deleteStyle"})
        EXPECT_FALSE(enabled(command)) << command;
    EXPECT_TRUE(enabled("newStyle"));

    // An empty cell holds the default style, which has a name already.
    action("newStyle")->trigger();
    // The alert comes after trigger() has returned. Once it is recorded, the missing dialog
    // checked below means the command was refused, not that it is still on its way.
    ASSERT_TRUE(waitFor([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts, QStringList{QStringLiteral("This style is already defined with the name \"Default\"!")});
    EXPECT_EQ(document->mainWindow()->findChild<PLNewStyleController*>(), nullptr);
}

TEST_F(NamedStylesTest, NewStyleAcceptsOnlyAFreshNameAndUndoTakesTheEntryOut)
{
    // Gives the cell a style of its own. An untouched cell holds the default style, which is
    // named, and the dialog would not open.
    makeTotal(sheet, 1, 1);
    view()->setSelectionTo({1, 1});
    document->noteEventEnded();
    action("newStyle")->trigger();
    PLNewStyleController* dialog = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dialog = document->mainWindow()->findChild<PLNewStyleController*>()) != nullptr; }));
    // Names are compared by case: "Default" is taken, yet "default" is accepted. "Total" has to
    // stay last, because the OK click after the loop uses the name left in the field.
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {{"", false}, {"Default", false}, {"default", true}, {"Total", true}};
    for (const auto& c : cases) {
        dialog->nameField()->setText(QString::fromUtf8(c.name));
        EXPECT_EQ(dialog->okButton()->isEnabled(), c.accepted) << c.name;
    }
    dialog->okButton()->click();
    ASSERT_TRUE(waitFor([&] { return names(document).size() == 2; }));
    document->noteEventEnded();
    EXPECT_EQ(names(document), (QStringList{QStringLiteral("Default"), QStringLiteral("Total")}));
    // The new entry takes the cell's own style object, so the cell is named from then on without
    // being changed.
    EXPECT_EQ(PLStyleLibrary::entryForName(document->document(), QStringLiteral("Total"))->style(), sheet->styleAtColumnIndex(1, 1));
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Create New Style"));

    // Now the cell's style is named.
    alerts.clear();
    // The earlier alerts were cleared, so a non-empty list can only come from this second attempt.
    action("newStyle")->trigger();
    ASSERT_TRUE(waitFor([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts.first(), QStringLiteral("This style is already defined with the name \"Total\"!"));

    // The refused attempt above leaves no undo step behind: this single undo reaches the creation
    // of the entry.
    undoStep(document);
    EXPECT_EQ(names(document), QStringList{QStringLiteral("Default")});
}

TEST_F(NamedStylesTest, RedefineConvertsTheCellsOfEverySheetAndOneUndoRestoresThem)
{
    makeTotal(sheet, 1, 1);
    view()->setSelectionTo({1, 1});
    newStyleNamed(QStringLiteral("Total"));
    TSStyle* total = sheet->styleAtColumnIndex(1, 1);
    TSSheet* second = document->document()->sheetAtIndex(1);
    // The same style goes to a second cell here and to a cell of the other sheet, so that a
    // redefinition limited to the current cell or sheet would be noticed.
    sheet->setStyle(total, 3, 5, false);
    second->setStyle(total, 0, 0, false);
    // Differs from Total in the top inset alone. An inset of 6 therefore tells the redefined style
    // from the earlier one, while both are bold.
    Ref<TSStyle> other = total->convertStyleToTopInset(6.0f);
    sheet->setStyle(other.get(), 2, 2, false);
    // Read back from the cell, not taken from `other`, because the checks below compare with the
    // object the cell holds.
    TSStyle* otherHeld = sheet->styleAtColumnIndex(2, 2);
    document->noteEventEnded();

    // The current cell's style, unnamed, becomes Total's.
    view()->setSelectionTo({2, 2});
    // Row 0 is Default and row 1 is Total. The new look comes from the current cell (2, 2), the
    // row only says which entry receives it.
    PLNamedStyleCommands::redefineStyleAtIndex(document, 1);
    document->noteEventEnded();
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Redefine Style"));
    TSStyle* redefined = PLStyleLibrary::entryForName(document->document(), QStringLiteral("Total"))->style();
    // The entry takes over the object of cell (2, 2) and makes no copy, so that cell now counts as
    // a Total cell too.
    EXPECT_EQ(redefined, otherHeld);
    // The first tuple fixes the element type; the braced rows after it are converted to it.
    for (auto [on, c, r] : {std::tuple{sheet, 1, 1}, {sheet, 3, 5}, {second, 0, 0}})
        EXPECT_EQ(on->styleAtColumnIndex(c, r), redefined) << c << "," << r;
    // A cell that held another style than Total is left alone.
    EXPECT_EQ(sheet->styleAtColumnIndex(0, 0), sheet->defaultStyle());

    undoStep(document);
    TSStyle* back = PLStyleLibrary::entryForName(document->document(), QStringLiteral("Total"))->style();
    // The entry's style is compared by its inset, not by pointer with `total`, so undo may bring
    // back another object of the same look.
    EXPECT_EQ(back->topInset(), total->topInset());
    EXPECT_NE(back, redefined);
    for (auto [on, c, r] : {std::tuple{sheet, 1, 1}, {sheet, 3, 5}, {second, 0, 0}}) {
        EXPECT_EQ(on->styleAtColumnIndex(c, r), back) << c << "," << r;
        EXPECT_TRUE(on->styleAtColumnIndex(c, r)->font().bold());
    }
    // This cell supplied the style and was not converted, so undoing the conversion must not touch
    // it.
    EXPECT_EQ(sheet->styleAtColumnIndex(2, 2), otherHeld);
    document->redo();
    EXPECT_EQ(second->styleAtColumnIndex(0, 0), PLStyleLibrary::entryForName(document->document(), QStringLiteral("Total"))->style());
    // Redo reaches the second sheet as well, with the inset of 6 taken from cell (2, 2).
    EXPECT_EQ(second->styleAtColumnIndex(0, 0)->topInset(), 6.0f);
}

TEST_F(NamedStylesTest, RedefiningTheDefaultEntryChangesTheWorkbooksDefaultStyle)
{
    makeTotal(sheet, 1, 1);
    view()->setSelectionTo({1, 1});
    // Row 0 is the Default entry. It cannot be renamed or deleted, but it can be redefined.
    PLNamedStyleCommands::redefineStyleAtIndex(document, 0);
    document->noteEventEnded();
    // Cell (7, 7) was never written on either sheet, so a bold font there can come only from the
    // default style.
    for (TSSheet* each : {sheet, document->document()->sheetAtIndex(1)})
        EXPECT_TRUE(each->styleAtColumnIndex(7, 7)->font().bold());
    // Entry and style manager have to change together, otherwise empty cells would no longer match
    // the Default row.
    EXPECT_EQ(PLStyleLibrary::entries(document->document())[0]->style(), document->document()->styleManager()->defaultStyle());
}

TEST_F(NamedStylesTest, RenameDeleteAndOutOfRangeRowsWithUndo)
{
    makeTotal(sheet, 1, 1);
    view()->setSelectionTo({1, 1});
    newStyleNamed(QStringLiteral("Total"));
    PLNamedStyle* total = PLStyleLibrary::entryForName(document->document(), QStringLiteral("Total"));
    // Kept for the check after the deletion, when the entry can no longer be asked for it.
    TSStyle* style = total->style();

    PLNamedStyleCommands::renameStyle(document, total, QStringLiteral("Sum"));
    document->noteEventEnded();
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Rename Style"));
    EXPECT_EQ(names(document), (QStringList{QStringLiteral("Default"), QStringLiteral("Sum")}));
    undoStep(document);
    EXPECT_EQ(names(document), (QStringList{QStringLiteral("Default"), QStringLiteral("Total")}));

    // With two entries the valid rows are 0 and 1. So -1 lies before the first, 2 is the first
    // past the end and 7 is far beyond; each is ignored.
    for (int index : {-1, 2, 7})
        PLNamedStyleCommands::deleteStyleAtIndex(document, index);
    EXPECT_EQ(names(document).size(), 2);
    PLNamedStyleCommands::deleteStyleAtIndex(document, 1);
    document->noteEventEnded();
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Delete Style"));
    EXPECT_EQ(names(document), QStringList{QStringLiteral("Default")});
    // The cells keep their look; only the name is gone.
    EXPECT_EQ(sheet->styleAtColumnIndex(1, 1), style);
    undoStep(document);
    EXPECT_EQ(names(document), (QStringList{QStringLiteral("Default"), QStringLiteral("Total")}));
    // Looks the entry up by the cell's style, which shows that undo restores the tie between cell
    // and entry and not only the name.
    EXPECT_EQ(PLStyleLibrary::entryForStyle(document->document(), sheet->styleAtColumnIndex(1, 1))->nameText(), QStringLiteral("Total"));
}

TEST_F(NamedStylesTest, PasteStyleIntoAnotherWorkbookAddsAnEntryOfItsOwn)
{
    makeTotal(sheet, 1, 1);
    view()->setSelectionTo({1, 1});
    newStyleNamed(QStringLiteral("Total"));
    action("copyStyle")->trigger();

    PLDocument* other = newShownDocument(900, 700);
    // Column 0, rows 0 to 2. Counted from one this is A1:A3, the range the undo name gives.
    other->editView()->setSelectionFrom({0, 0}, {0, 2});
    other->noteEventEnded();
    chooseMenuItem(other, "pasteStyle");
    EXPECT_EQ(other->undoManager()->undoActionName(), QStringLiteral("Style at A1:A3"));
    EXPECT_EQ(names(other), (QStringList{QStringLiteral("Default"), QStringLiteral("Total")}));
    PLNamedStyle* pasted = PLStyleLibrary::entryForName(other->document(), QStringLiteral("Total"));
    PLNamedStyle* source = PLStyleLibrary::entryForName(document->document(), QStringLiteral("Total"));
    // The two workbooks must not share an entry, or a rename in one would show in the other, as
    // the rename further down checks.
    EXPECT_NE(pasted, source);
    TSSheet* target = other->document()->sheetAtIndex(0);
    EXPECT_EQ(target->styleAtColumnIndex(0, 2), pasted->style());
    // Adding the style gives back the entry's own object, so the manager of the receiving workbook
    // and the entry agree on it.
    EXPECT_EQ(other->document()->styleManager()->addStyle(pasted->style()).get(), pasted->style());
    EXPECT_TRUE(pasted->style()->font().bold());

    PLNamedStyleCommands::renameStyle(other, pasted, QStringLiteral("Sum"));
    EXPECT_EQ(source->nameText(), QStringLiteral("Total"));

    // A second paste of the same name leaves the library alone; an unnamed style adds nothing.
    other->editView()->setSelectionTo({4, 4});
    // The entry pasted earlier is called Sum by now, so Total is free again in this workbook and
    // the paste adds it. The paste after this one finds the name in place.
    chooseMenuItem(other, "pasteStyle");
    EXPECT_EQ(names(other), (QStringList{QStringLiteral("Default"), QStringLiteral("Sum"), QStringLiteral("Total")}));
    chooseMenuItem(other, "pasteStyle");
    EXPECT_EQ(names(other).size(), 3);
    target->setCellContent(QStringLiteral("x"), 6, 6);
    // A conversion that no entry stands for. Its inset of 4 is looked for in the target cell at
    // the end: the look is pasted although the library stays at three entries.
    target->setStyle(target->styleAtColumnIndex(6, 6)->convertStyleToTopInset(4.0f).get(), 6, 6, false);
    other->editView()->setSelectionTo({6, 6});
    chooseMenuItem(other, "copyStyle");
    other->editView()->setSelectionTo({7, 7});
    chooseMenuItem(other, "pasteStyle");
    EXPECT_EQ(names(other).size(), 3);
    EXPECT_EQ(target->styleAtColumnIndex(7, 7)->topInset(), 4.0f);
}

TEST_F(NamedStylesTest, TheLibraryIsSavedAndReadBackBoundToTheWorkbooksStyles)
{
    makeTotal(sheet, 1, 1);
    view()->setSelectionTo({1, 1});
    newStyleNamed(QStringLiteral("Total"));
    // A second cell with the same style, to check that both cells and the entry still share one
    // object after reading.
    sheet->setStyle(sheet->styleAtColumnIndex(1, 1), 2, 3, false);
    PLDocument* reopened = saveAndReopen(document, QStringLiteral("styles.plenar"));
    ASSERT_TRUE(reopened);
    EXPECT_EQ(names(reopened), (QStringList{QStringLiteral("Default"), QStringLiteral("Total")}));
    TSDocument* model = reopened->document();
    PLNamedStyle* total = PLStyleLibrary::entryForName(model, QStringLiteral("Total"));
    TSSheet* read = model->sheetAtIndex(0);
    // Equal looks would not do here: if the entry came back with a copy of its own, the cells
    // would have lost their name.
    EXPECT_EQ(read->styleAtColumnIndex(1, 1), total->style());
    EXPECT_EQ(read->styleAtColumnIndex(2, 3), total->style());
    EXPECT_EQ(PLStyleLibrary::entries(model)[0]->style(), model->styleManager()->defaultStyle());
    // The attributes of the name, here its grey, have to survive saving along with the text.
    EXPECT_EQ(PLStyleLibrary::entries(model)[0]->name().attributesAtIndex(0).value(QStringLiteral("NSColor")).value<QColor>(),
              QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3));
}

TEST_F(NamedStylesTest, SettingUpALoadedLibraryRebindsDefaultAndDropsEntriesNamingNoCell)
{
    auto model = makeRef<TSDocument>();
    TSStyleManager* manager = model->styleManager();
    // `held` is known to the manager, while `fresh` is made below without being added. The stored
    // entries use both, to show how each kind is treated.
    Ref<TSStyle> held = manager->addStyle(manager->defaultStyle()->convertStyleToTopInset(3.0f).get());
    Ref<TSStyle> fresh = manager->defaultStyle()->convertStyleToTopInset(9.0f);
    // Default is stored with the wrong style on purpose, and the third entry with a copy of
    // `held`.
    const QVariantList stored{
        objectVariant(makeRef<PLNamedStyle>(AttributedString(QStringLiteral("Default")), fresh.get()).get()),
        objectVariant(makeRef<PLNamedStyle>(AttributedString(QStringLiteral("Kept")), held.get()).get()),
        // Equal to a held style but another object: it would name nothing.
        objectVariant(makeRef<PLNamedStyle>(AttributedString(QStringLiteral("Copy")), TSStyle::styleWithStyle(held.get()).get()).get()),
        objectVariant(makeRef<PLNamedStyle>(AttributedString(QStringLiteral("New")), fresh.get()).get()),
    };
    model->setUserData({{PLStyleLibrary::UserDataKey, stored}});
    // Reads the stored list from the user data, so that data has to be in place first.
    PLStyleLibrary::prepare(model.get());
    const QList<Ref<PLNamedStyle>> entries = PLStyleLibrary::entries(model.get());
    // Four entries go in and three remain. The copy is dropped because the manager already has an
    // equal style; `fresh` equals none there, so New stays.
    ASSERT_EQ(entries.size(), 3);
    // The Default entry was stored with `fresh` and is bound to the manager's default style
    // regardless.
    EXPECT_EQ(entries[0]->style(), manager->defaultStyle());
    EXPECT_EQ(entries[1]->nameText(), QStringLiteral("Kept"));
    EXPECT_EQ(entries[1]->style(), held.get());
    EXPECT_EQ(entries[2]->nameText(), QStringLiteral("New"));
    // The manager hands back `fresh` itself, so a cell given this style would match the entry New.
    EXPECT_EQ(manager->addStyle(fresh.get()).get(), fresh.get());
}

TEST_F(NamedStylesTest, StyleForNewSheetsIsStoredAndUndoRestoresItsAbsence)
{
    makeTotal(sheet, 1, 1);
    view()->setSelectionTo({1, 1});
    newStyleNamed(QStringLiteral("Total"));
    // Starts from no stored value, because the undo below has to bring back exactly that state.
    UserDefaults::standard().removeValue(TSUserDefaultsDefaultStyle);
    PLNamedStyleCommands::useStyleAtIndexForNewSheets(document, 1);
    document->noteEventEnded();
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Style for new Sheets"));
    // Total has a top line and the usual default has none, so hasLines() tells which of them is in
    // force.
    EXPECT_TRUE(TSStyle::defaultStyle()->hasLines());
    // Sheets that exist keep their default.
    EXPECT_FALSE(sheet->defaultStyle()->hasLines());
    undoStep(document);
    // Undo removes the value instead of storing the former default in its place.
    EXPECT_FALSE(UserDefaults::standard().value(TSUserDefaultsDefaultStyle).isValid());
    document->redo();
    EXPECT_TRUE(TSStyle::defaultStyle()->hasLines());
    // The redo stored the style again. It is taken out so that sheets made by later tests do not
    // start with it.
    UserDefaults::standard().removeValue(TSUserDefaultsDefaultStyle);
}

TEST_F(NamedStylesTest, TheDrawerFollowsTheCellAndAppliesAChosenRow)
{
    PLStylesTableView* table = document->mainWindow()->stylesTable();
    ASSERT_TRUE(table);
    document->mainWindow()->setStylesDrawer(true, 2);
    makeTotal(sheet, 1, 1);
    view()->setSelectionTo({1, 1});
    newStyleNamed(QStringLiteral("Total"));
    EXPECT_EQ(table->model()->rowCount(), 2);
    EXPECT_EQ(table->model()->index(1, 0).data().toString(), QStringLiteral("Total"));

    // The refresh selects the row of the current cell's style and records nothing.
    document->updateInspector();
    // Row 1 is Total. Selecting it from code must not count as a user's choice, which would apply
    // the style and register a change.
    EXPECT_EQ(table->selectedRow(), 1);
    EXPECT_FALSE(document->changeRegistered());
    view()->setSelectionTo({5, 5});
    document->updateInspector();
    EXPECT_EQ(table->selectedRow(), 0);
    // The range holds a Total cell among default ones. No single row fits a mixed selection, hence
    // -1.
    view()->setSelectionFrom({1, 1}, {5, 5});
    document->updateInspector();
    EXPECT_EQ(table->selectedRow(), -1);
    document->noteEventEnded();

    // A user's choice applies the row's style to the selection.
    view()->setSelectionFrom({3, 2}, {3, 4});
    document->updateInspector();
    // Closes whatever came before, so that the choice of the row is the only content of the step
    // undone below.
    document->noteEventEnded();
    table->selectRow(1);
    document->noteEventEnded();
    TSStyle* total = PLStyleLibrary::entryForName(document->document(), QStringLiteral("Total"))->style();
    for (int r = 2; r <= 4; ++r)
        EXPECT_EQ(sheet->styleAtColumnIndex(3, r), total) << r;
    // Column 3 is D and rows 2 to 4 are 3 to 5 counted from one, which gives D3:D5.
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Style at D3:D5"));
    undoStep(document);
    EXPECT_EQ(sheet->styleAtColumnIndex(3, 3), sheet->defaultStyle());
}

TEST_F(NamedStylesTest, TheRowMenuAndTheMainMenuValidateByTheSelectedAndTheClickedRow)
{
    PLStylesTableView* table = document->mainWindow()->stylesTable();
    makeTotal(sheet, 1, 1);
    view()->setSelectionTo({1, 1});
    newStyleNamed(QStringLiteral("Total"));
    sheet->setCellContent(QStringLiteral("x"), 6, 6);
    sheet->setStyle(sheet->styleAtColumnIndex(6, 6)->convertStyleToTopInset(4.0f).get(), 6, 6, false);
    document->noteEventEnded();
    // Turns a row menu into one digit per item, 1 for enabled, with separators skipped. Four items
    // with Redefine alone enabled read "1000".
    auto items = [&](int row) {
        QString enabled;
        QMenu* menu = table->menuForRow(row);
        for (QAction* item : menu->actions())
            if (!item->isSeparator())
                enabled += item->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return enabled;
    };
    // Redefine needs a cell whose style has no name, so that no row is selected. Rename and the
    // style for new documents need the clicked row to be the selected one, and Rename also refuses
    // Default. Delete looks at the clicked row alone: with Default selected, a click on Total
    // gives "0010". The main menu knows no clicked row and goes by the selected one.
    const struct {
        _TSPoint cell;
        int row;
        const char* expected; // Redefine, Rename, Delete, Style for new Documents
        bool mainMenu;        // Rename and Delete in the main menu
    } cases[] = {
        {{1, 1}, 1, "0111", true},  // Total selected, its own row
        {{1, 1}, 0, "0000", true},  // Total selected, the Default row
        {{5, 5}, 1, "0010", false}, // Default selected, Total's row
        {{5, 5}, 0, "0001", false}, // Default selected, its own row: no rename or delete
        {{6, 6}, 1, "1010", false}, // an unnamed style: no row selected
        {{6, 6}, 0, "1000", false},
    };
    for (const auto& c : cases) {
        view()->setSelectionTo(c.cell);
        // Moves the table's selected row to the new cell's style. The row menu depends on it and
        // would otherwise be checked against the previous case.
        document->updateInspector();
        SCOPED_TRACE(testing::Message() << c.cell.column << "," << c.cell.row << " row " << c.row);
        EXPECT_EQ(items(c.row), QString::fromLatin1(c.expected));
        EXPECT_EQ(enabled("renameStyle"), c.mainMenu);
        EXPECT_EQ(enabled("deleteStyle"), c.mainMenu);
    }
    // Redefine from the row menu of an unnamed cell redefines the clicked row.
    view()->setSelectionTo({6, 6});
    document->updateInspector();
    QMenu* menu = table->menuForRow(1);
    // Redefine is the first item, the same order the expected strings above rely on.
    menu->actions().first()->trigger();
    document->noteEventEnded();
    // Cell (1, 1) was not selected. It takes the inset of 4 from cell (6, 6) because it holds
    // Total's style.
    EXPECT_EQ(sheet->styleAtColumnIndex(1, 1)->topInset(), 4.0f);
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Redefine Style"));

    // With graphics instead of cells the rows take no clicks and no row menu opens.
    PLNamedStyleCommands::showSelectedStyles(document, {}, nullptr);
    EXPECT_FALSE(table->isEnabled());
    EXPECT_EQ(table->menuForRow(1), nullptr);
}
