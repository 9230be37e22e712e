/*
 * Checks what a workbook keeps in its user data and how its warnings reach the shared warnings
 * panel. The first two tests follow the styles drawer and reference settings from the defaults
 * into a new workbook, then through saving, reopening and rebuilding. The last two add warnings to
 * a document, show them in the panel and check the table, the selection and the clear button. The
 * panel is one shared object that outlives a test, so it has to let go of a document that is
 * closed or no longer wanted.
 */
#include "AppTestSupport.h"

#include "PLDocumentWarningsController.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSRow.h"
#include "TSSelection.h"
#include "TSSheet.h"

#include <QDockWidget>
#include <QPushButton>
#include <QTableWidget>

namespace {

using WorkbookUserDataTest = AppTest;

} // namespace

TEST_F(WorkbookUserDataTest, ANewWorkbookIsCompletedAsTheDefaultsSay)
{
    PLDocument* plain = PLDocumentRegistry::shared().newDocument();
    QVariantMap data = plain->document()->userData();
    EXPECT_EQ(data.value(QStringLiteral("spotlight")).toInt(), 3);
    EXPECT_TRUE(data.value(QStringLiteral("showReferences")).toBool());
    // With no drawer default set, the keys stay absent and are not stored as false.
    EXPECT_FALSE(data.contains(QStringLiteral("showStylesDrawer")));
    EXPECT_FALSE(data.contains(QStringLiteral("stylesDrawerEdge")));

    // The defaults have to be set before newDocument, which reads them while it completes the user
    // data. The window is checked as well as the map, since the drawer must really open.
    setDefault(QStringLiteral("stylesDrawer open"), true);
    setDefault(QStringLiteral("stylesDrawer edge"), 0);
    PLDocument* drawer = PLDocumentRegistry::shared().newDocument();
    data = drawer->document()->userData();
    EXPECT_TRUE(data.value(QStringLiteral("showStylesDrawer")).toBool());
    EXPECT_EQ(data.value(QStringLiteral("stylesDrawerEdge")).toInt(), 0);
    EXPECT_TRUE(drawer->mainWindow()->isStylesDrawerOpen());
    EXPECT_EQ(drawer->mainWindow()->stylesDrawerEdge(), 0);
}

TEST_F(WorkbookUserDataTest, TheDrawerAndReferencesComeBackAsSaved)
{
    PLDocument* document = PLDocumentRegistry::shared().newDocument();
    document->mainWindow()->setStylesDrawer(true, 0);
    // Two toggles bring the references back to shown, so the value saved has passed through the
    // command and still reads true.
    document->toggleReferences();
    document->toggleReferences();
    PLDocument* reopened = saveAndReopen(document, QStringLiteral("Drawer.plenar"));
    ASSERT_NE(reopened, nullptr);
    const QVariantMap data = reopened->document()->userData();
    EXPECT_TRUE(data.value(QStringLiteral("showReferences")).toBool());
    EXPECT_TRUE(data.value(QStringLiteral("showStylesDrawer")).toBool());
    EXPECT_TRUE(reopened->mainWindow()->isStylesDrawerOpen());
    EXPECT_EQ(reopened->mainWindow()->stylesDrawerEdge(), 0);

    // A stored workbook that never said opens with the drawer closed, whatever the defaults.
    setDefault(QStringLiteral("stylesDrawer open"), true);
    // The map is edited as a local copy and has to be set again before buildUserData can see that
    // the key is gone.
    QVariantMap without = reopened->document()->userData();
    without.remove(QStringLiteral("showStylesDrawer"));
    reopened->document()->setUserData(without);
    reopened->buildUserData();
    EXPECT_FALSE(reopened->document()->userData().value(QStringLiteral("showStylesDrawer")).toBool());
}

TEST_F(WorkbookUserDataTest, WarningsAreLocatedListedChosenAndCleared)
{
    PLDocument* document = PLDocumentRegistry::shared().newDocument();
    TSSheet* first = document->document()->sheetAtIndex(0);
    // The new sheet comes after the one a new workbook starts with, so a warning located on it can
    // be told from one that falls back to the first sheet.
    auto data = makeRef<TSSheet>(QStringLiteral("Data"));
    document->document()->addSheet(data.get());
    // Indices count from zero: column 2 and row 9 are the cell C10 expected in the locations.
    TSColumn* column = data->createColumnAtIndex(2);
    TSRow* row = data->createRowAtIndex(9);
    const QVariantMap message{{QStringLiteral("message"), QStringLiteral("Formula not imported: %@")},
                              {QStringLiteral("arguments"), QVariantList{QStringLiteral("=X(1)")}}};
    document->openDocumentWarningSheet(message, data.get(), column, row);
    // Without a sheet the location has no sheet prefix and reads just C10.
    document->openDocumentWarningSheet(message, nullptr, column, row);
    // Two numeric arguments leave the text as it is, placeholders included, whereas the single
    // string above is filled in.
    document->openDocumentWarningSheet({{QStringLiteral("message"), QStringLiteral("Two %@ %@")},
                                        {QStringLiteral("arguments"), QVariantList{1, 2}}}, data.get(), column, row);
    const QVariantList warnings = document->documentWarnings();
    // A wrong count ends the test here, before the list is indexed.
    ASSERT_EQ(warnings.size(), 3);
    EXPECT_EQ(warnings[0].toMap().value(QStringLiteral("location")).toString(), QStringLiteral("Data!C10"));
    EXPECT_EQ(warnings[0].toMap().value(QStringLiteral("description")).toString(), QStringLiteral("Formula not imported: =X(1)"));
    EXPECT_EQ(warnings[1].toMap().value(QStringLiteral("location")).toString(), QStringLiteral("C10"));
    EXPECT_EQ(warnings[2].toMap().value(QStringLiteral("description")).toString(), QStringLiteral("Two %@ %@"));

    PLDocumentWarningsController& panel = PLDocumentWarningsController::shared();
    panel.showWithDocument(document);
    QTableWidget* table = panel.tableView();
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("Data!C10"));
    // The button follows the selection: with no row chosen it offers to clear everything, and with
    // one chosen only that row.
    EXPECT_EQ(panel.clearButton()->text(), QStringLiteral("Clear All"));

    // Choosing a warning shows its cell; one without a sheet belongs to the first sheet.
    table->selectRow(0);
    EXPECT_EQ(document->currentSheet(), data.get());
    EXPECT_EQ(document->editView()->selection()->current(), (_TSPoint{2, 9}));
    table->selectRow(1);
    EXPECT_EQ(document->currentSheet(), first);
    EXPECT_EQ(panel.clearButton()->text(), QStringLiteral("Clear"));

    // Clearing the last of three rows leaves rows 0 and 1, and the selection moves up to row 1. If
    // nothing were selected, value(0) would give an invalid index whose row is -1, and the check
    // would fail cleanly.
    table->selectRow(2);
    panel.clear();
    EXPECT_EQ(document->documentWarnings().size(), 2);
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->selectionModel()->selectedRows().value(0).row(), 1);
    // With the selection gone, the same call removes all remaining warnings, and the empty table
    // is disabled.
    table->clearSelection();
    panel.clear();
    EXPECT_TRUE(document->documentWarnings().isEmpty());
    EXPECT_FALSE(table->isEnabled());
    // Hides the shared panel and detaches it from this document, so that no later test finds it
    // still attached.
    panel.hide();
    panel.updateWithDocument(nullptr);
}

TEST_F(WorkbookUserDataTest, ClosingTheDocumentEmptiesTheWarningsPanel)
{
    PLDocument* document = PLDocumentRegistry::shared().newDocument();
    // A warning may have a sheet but no column or row, and a message without arguments.
    document->openDocumentWarningSheet({{QStringLiteral("message"), QStringLiteral("Lost")}}, document->document()->sheetAtIndex(0), nullptr, nullptr);
    PLDocumentWarningsController& panel = PLDocumentWarningsController::shared();
    panel.showWithDocument(document);
    ASSERT_EQ(panel.tableView()->rowCount(), 1);
    // From here on only the panel is asked, not the document. The panel must have dropped its
    // pointer and its rows by itself when the document closed.
    document->close();
    EXPECT_EQ(panel.document(), nullptr);
    EXPECT_EQ(panel.tableView()->rowCount(), 0);
    EXPECT_FALSE(panel.tableView()->isEnabled());
}
