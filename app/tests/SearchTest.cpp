/*
 * Drives the search of a document from the outside: text put in the search field starts a run,
 * hits gather in a results model in batches, and searchFinished marks the end of the run. Runs are
 * asynchronous, so a test has to wait for that signal or for isSearching() to turn false before it
 * compares the results with the cells. Stopping and replacing a run, the result pane beside the
 * main view and the stored recent searches are covered too.
 */
#include "AppTestSupport.h"

#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLSearchController.h"
#include "PLSearchResults.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSRow.h"
#include "TSSelection.h"
#include "TSSheet.h"

#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSplitter>
#include <QTableView>
#include <QTest>

namespace {

class SearchTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        changedDefaults.append(PLSearchController::RecentSearchesKey);
        document = newShownDocument(2);
        first = document->document()->sheetAtIndex(0);
        second = document->document()->sheetAtIndex(1);
        search = PLSearchController::of(document);
    }

    // Runs the search to its end; the hits as "location|context".
    QStringList searchFor(const QString& text)
    {
        // The spy stands before setText(), which starts the run, so the end cannot be missed and
        // the end of an earlier run is not counted.
        QSignalSpy finished(search, &PLSearchController::searchFinished);
        search->searchField()->setText(text);
        EXPECT_TRUE(waitFor([&] { return !finished.isEmpty(); }));
        return listed();
    }
    QStringList listed() const
    {
        QStringList out;
        for (int r = 0; r < search->results()->count(); ++r)
            out << search->results()->hit(r)->location + u'|' + search->results()->hit(r)->context;
        return out;
    }

    PLDocument* document = nullptr;
    TSSheet* first = nullptr;
    TSSheet* second = nullptr;
    PLSearchController* search = nullptr;
};

} // namespace

TEST_F(SearchTest, HitsComeInSheetRowAndColumnOrderWithLocationAndBoldContext)
{
    // A1 to A3 get 1, 4 and 7, so A4 shows 12 and can match by its formula text alone. Contents
    // and comments are set by column, then row, both from 0: 1, 1 is B2.
    for (int r = 0; r < 3; ++r)
        first->setCellContent(QString::number(r * 3 + 1), 0, r);
    first->setCellContent(QStringLiteral("=SUM(A1:A3)"), 0, 3);
    first->setCellContent(QStringLiteral("Summary"), 1, 1);
    first->setCellComment(QStringLiteral("a sum, a Sum"), 2, 0); // a cell with only a comment
    first->setCellContent(QStringLiteral("sums"), 3, 1);
    first->setCellComment(QStringLiteral("sum too"), 3, 1); // the value hit ends the cell
    first->setCellContent(QStringLiteral("=A1+1"), 3, 2);
    first->setCellComment(QStringLiteral("Sum here"), 3, 2); // formula misses, comment hits
    second->setCellContent(QStringLiteral("=\"SUM\""), 0, 0); // value and formula: the value only
    // One hit a cell, whichever of its texts match. Rows come before columns: C1 is in the first
    // row and so leads B2, and A4 comes after D3.
    EXPECT_EQ(searchFor(QStringLiteral("sum")), (QStringList{
        QStringLiteral("Sheet1!C1|a sum, a Sum"), QStringLiteral("Sheet1!B2|Summary"), QStringLiteral("Sheet1!D2|sums"),
        QStringLiteral("Sheet1!D3|Sum here"), QStringLiteral("Sheet1!A4|=SUM(A1:A3)"), QStringLiteral("Sheet2!A1|SUM"),
    }));
    // Start and length of each match: in "a sum, a Sum" the second one starts at character 9.
    EXPECT_EQ(search->results()->hit(0)->bold, (QList<QPair<int, int>>{{2, 3}, {9, 3}}));
    EXPECT_EQ(search->results()->hit(4)->bold, (QList<QPair<int, int>>{{1, 3}}));
    const QModelIndex context = search->results()->index(4, 1);
    EXPECT_EQ(context.data().toString(), QStringLiteral("=SUM(A1:A3)"));
    // The model hands a range out as a point, with x the start and y the length.
    EXPECT_EQ(context.data(PLSearchResults::BoldRangesRole).toList().value(0).toPoint(), QPoint(1, 3));

    // The menu's toggles search again at once; the shown value 10 of A4 matches nothing.
    search->toggleSearchInFormulas();
    ASSERT_TRUE(waitFor([&] { return !search->isSearching(); }));
    EXPECT_FALSE(listed().join(u' ').contains(QStringLiteral("A4")));
    // Without comments C1 and D3 go as well, which match nowhere else.
    search->toggleSearchInComments();
    ASSERT_TRUE(waitFor([&] { return !search->isSearching(); }));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("Sheet1!B2|Summary"), QStringLiteral("Sheet1!D2|sums"),
                                     QStringLiteral("Sheet2!A1|SUM")}));
    // Now only the shown sheet is searched, which drops the hit on Sheet2 and leaves B2 and D2.
    search->toggleSearchDocument();
    ASSERT_TRUE(waitFor([&] { return !search->isSearching(); }));
    EXPECT_EQ(listed().size(), 2);
}

TEST_F(SearchTest, HitsAreAppendedInBatchesAndAStoppedSearchShowsNothingMore)
{
    constexpr int rows = 20'000;
    first->setMaxRows(rows + 1);
    for (int r = 0; r < rows; ++r)
        first->setCellContent(QStringLiteral("apple %1").arg(r), 0, r);
    QSignalSpy resets(search->results(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(search->results(), &QAbstractItemModel::rowsInserted);
    EXPECT_EQ(searchFor(QStringLiteral("apple")).size(), rows);
    EXPECT_LE(resets.size(), 1); // at the start of the run, never per hit
    EXPECT_GE(inserted.size(), 1);
    // Fewer than 200 insertions for 20,000 hits, so a batch holds more than 100 on average.
    EXPECT_LT(inserted.size(), rows / 100);
    EXPECT_EQ(search->results()->hit(rows - 1)->location, QStringLiteral("Sheet1!A%1").arg(rows));

    // A second search right after the first: only its own hits ever show, while the cells
    // change under the running one.
    search->searchField()->setText(QStringLiteral("apple 1"));
    for (int r = 0; r < 200; ++r)
        first->setCellContent(QStringLiteral("pear %1").arg(r), 1, r);
    QSignalSpy finished(search, &PLSearchController::searchFinished);
    search->searchField()->setText(QStringLiteral("pear"));
    ASSERT_TRUE(waitFor([&] { return !finished.isEmpty(); }));
    QCoreApplication::processEvents();
    // Leaves time for a batch of the replaced search to turn up late, which would show as a hit
    // without "pear".
    QTest::qWait(2 * PLSearchResults::BatchMs);
    const QStringList hits = listed();
    EXPECT_EQ(hits.size(), 200);
    for (const QString& hit : hits)
        ASSERT_TRUE(hit.contains(QStringLiteral("pear"))) << hit.toStdString();

    // Stopped before its hits were taken: none of them arrives later.
    search->beginSearchWithString(QStringLiteral("apple"));
    search->stopSearch();
    QTest::qWait(3 * PLSearchResults::BatchMs);
    // Hits waiting for the next batch count too: an empty list alone would not show that nothing
    // is still to come.
    EXPECT_EQ(search->results()->count() + search->results()->pendingCount(), 0);
}

TEST_F(SearchTest, ThePaneShowsWhileTheFieldHoldsTextAndAHitSelectsItsCell)
{
    QWidget* main = document->mainView();
    // Remembered because the main view is moved into the splitter while the pane shows and has to
    // return to this same parent.
    QWidget* holder = main->parentWidget();
    // Cells C7 and D9: column 2 with row 6, column 3 with row 8.
    second->setCellContent(QStringLiteral("needle"), 2, 6);
    second->setCellContent(QStringLiteral("needle"), 3, 8);
    ASSERT_EQ(searchFor(QStringLiteral("needle")).size(), 2);
    EXPECT_TRUE(search->isResultPaneShown());
    EXPECT_EQ(main->parentWidget(), search->splitView());
    EXPECT_EQ(search->splitView()->widget(0), search->resultView());
    EXPECT_EQ(search->resultTable()->model()->rowCount(), 2);

    search->resultTable()->selectRow(0);
    EXPECT_EQ(document->currentSheet(), second);
    EXPECT_EQ(document->editView()->selection()->current(), (_TSPoint{2, 6}));

    // A hit whose row went away shows its sheet and selects nothing.
    document->setCurrentSheet(first);
    // The hit still hands out its column and row objects after the row has left the sheet, so
    // selectSheet() must notice that the row is no longer in it.
    const PLSearchHit* gone = search->results()->hit(1);
    second->removeRowAtIndex(8);
    search->selectSheet(gone->sheet.get(), gone->column.get(), gone->row.get());
    EXPECT_EQ(document->currentSheet(), second);
    EXPECT_EQ(document->editView()->selection()->current(), (_TSPoint{2, 6}));

    search->searchField()->clear();
    EXPECT_FALSE(search->isResultPaneShown());
    EXPECT_EQ(main->parentWidget(), holder);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(search->results()->count(), 0);
    // Typing again shows the pane with a list filled anew.
    EXPECT_EQ(searchFor(QStringLiteral("need")).size(), 1);
    EXPECT_TRUE(search->isResultPaneShown());
}

TEST_F(SearchTest, RecentSearchesAreKeptInTheUserDefaults)
{
    QLineEdit* field = search->searchField();
    // "one" comes twice: it moves back to the top and is not listed a second time.
    for (const char* text : {"one", "two", "one"}) {
        field->setText(QString::fromLatin1(text));
        QTest::keyClick(field, Qt::Key_Return);
    }
    EXPECT_EQ(UserDefaults::standard().value(PLSearchController::RecentSearchesKey).toStringList(),
              (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    emit search->searchMenu()->aboutToShow();
    QStringList titles;
    for (QAction* item : search->searchMenu()->actions())
        if (!item->isSeparator())
            titles << item->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Search Document"), QStringLiteral("Search in Values"),
                                   QStringLiteral("Search in Formulas"), QStringLiteral("Search in Comments"),
                                   QStringLiteral("Recent Searches"), QStringLiteral("one"), QStringLiteral("two"),
                                   QStringLiteral("Clear Recent Searches")}));
    search->clearRecentSearches();
    EXPECT_TRUE(search->recentSearches().isEmpty());
}
