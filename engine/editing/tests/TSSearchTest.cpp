#include "EditingFixture.h"
#include "TSColumn.h"
#include "TSRow.h"
#include "TSSearch.h"
#include "TSSearchDelegate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <set>

namespace {

struct Recorder : TSSearchDelegate {
    struct Hit {
        QString sheet;
        int column;
        int row;
        QString value;
        QString content;
        bool operator==(const Hit&) const = default;
    };
    std::vector<Hit> hits;
    int finished = 0;
    std::function<void()> onHit;
    void foundString(const QString&, TSSheet* sheet, TSColumn* column, TSRow* row, const QString& value,
                     const QString& content) override
    {
        hits.push_back({sheet->name(), column ? column->index() : -1, row ? row->index() : -1, value, content});
        if (onHit)
            onHit();
    }
    void searchDidFinish(TSSearch*) override { ++finished; }
};

std::ostream& operator<<(std::ostream& os, const Recorder::Hit& h)
{
    return os << h.sheet.toStdString() << " " << h.column << "," << h.row << " [" << h.value.toStdString() << "] ["
              << h.content.toStdString() << "]";
}

// Runs the event loop until the condition holds or a few seconds passed.
template <typename Condition>
bool pumpUntil(Condition condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return condition();
}

struct Search : EditingFixture {
    Ref<TSSheet> second = makeRef<TSSheet>(QStringLiteral("Sheet2"));
    Search() { second->setDocument(document.get()); }
    ~Search() override { second->close(); }
    void content(TSSheet* s, int c, int r, const QString& t) { s->setCellContent(t, c, r); }
};

} // namespace

TEST_F(Search, ValuesFormulasAndCommentsInSheetRowAndColumnOrder)
{
    content(sheet.get(), 0, 0, QStringLiteral("Apples"));
    content(sheet.get(), 1, 0, QStringLiteral("=\"pie\"&\"Apple\""));    // value and formula hold it: one hit
    content(sheet.get(), 2, 0, QStringLiteral("=LEN(\"apple\")"));       // only the formula
    content(sheet.get(), 0, 1, QStringLiteral("=1+1"));
    sheet->setCellComment(QStringLiteral("an APPLE a day"), 0, 1);       // a formula cell's comment
    sheet->setCellComment(QStringLiteral("apple tree"), 3, 3);           // only a comment
    content(sheet.get(), 0, 4, QStringLiteral("pear"));
    content(sheet.get(), 0, 5, QStringLiteral("apple"));
    content(sheet.get(), 1, 5, QStringLiteral("apple"));
    sheet->mergeCellsFrom({0, 5}, {1, 6}, {0, 5});                       // one hit for the block
    content(second.get(), 0, 0, QStringLiteral("apple"));
    second->mergeCellsFrom({0, 0}, {2, 0}, {0, 0});

    using Hit = Recorder::Hit;
    const QString s1 = QStringLiteral("Sheet1"), s2 = QStringLiteral("Sheet2");
    struct Case {
        bool values, formulas, comments;
        std::vector<Hit> expected;
    };
    const Case cases[] = {
        {true, false, false,
         {{s1, 0, 0, "Apples", {}}, {s1, 1, 0, "pieApple", {}}, {s1, 0, 5, "apple", {}}, {s2, 0, 0, "apple", {}}}},
        {false, true, false, {{s1, 1, 0, {}, "=\"pie\"&\"Apple\""}, {s1, 2, 0, {}, "=LEN(\"apple\")"}}},
        {false, false, true, {{s1, 0, 1, {}, "an APPLE a day"}, {s1, 3, 3, {}, "apple tree"}}},
        {true, true, true,
         {{s1, 0, 0, "Apples", {}},
          {s1, 1, 0, "pieApple", {}},
          {s1, 2, 0, {}, "=LEN(\"apple\")"},
          {s1, 0, 1, {}, "an APPLE a day"},
          {s1, 3, 3, {}, "apple tree"},
          {s1, 0, 5, "apple", {}},
          {s2, 0, 0, "apple", {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.values << c.formulas << c.comments);
        for (bool background : {false, true}) {
            Recorder recorder;
            auto search = TSSearch::searchWithString(QStringLiteral("apple"), {sheet, second}, &recorder);
            search->setSearchInValues(c.values);
            search->setSearchInFormulas(c.formulas);
            search->setSearchInComments(c.comments);
            if (background) {
                search->beginSearchInBackground();
                ASSERT_TRUE(pumpUntil([&] { return recorder.finished == 1; }));
            } else {
                search->beginSearch();
            }
            EXPECT_FALSE(search->isRunning());
            EXPECT_EQ(recorder.hits, c.expected) << "background " << background;
        }
    }
}

TEST_F(Search, ADelegateMayStopTheSearchFromAHit)
{
    for (int r = 0; r < 50; ++r)
        text(0, r, QStringLiteral("hit"));
    Recorder recorder;
    auto search = TSSearch::searchWithString(QStringLiteral("HIT"), {sheet}, &recorder);
    search->setSearchInValues(true);
    recorder.onHit = [&] {
        if (recorder.hits.size() == 3)
            search->stopSearch();
    };
    search->beginSearch();
    EXPECT_EQ(recorder.hits.size(), 3u);
    EXPECT_FALSE(search->isRunning());

    // A search runs again after it ended.
    recorder.hits.clear();
    recorder.onHit = nullptr;
    search->beginSearch();
    EXPECT_EQ(recorder.hits.size(), 50u);
}

// The main thread edits the cells while the worker searches them, then stops the search that
// finds a hit in every cell: nothing arrives afterwards, neither what the worker finds later
// nor what it had queued already.
TEST_F(Search, AStoppedBackgroundSearchSendsNoFurtherHit)
{
    constexpr int rows = 20000;
    sheet->setMaxRows(rows);
    for (int r = 0; r < rows; ++r)
        number(0, r, 1);
    Recorder recorder;
    auto search = TSSearch::searchWithString(QStringLiteral("1"), {sheet}, &recorder);
    search->setSearchInValues(true);
    search->beginSearchInBackground();
    for (int r = rows - 1; r >= rows - 2000; r -= 7) {
        content(sheet.get(), 0, r, QStringLiteral("=%1+1").arg(r));
        sheet->setCellComment(QStringLiteral("1"), 1, r);
        if (r % 3 == 0)
            sheet->removeCellAtColumnIndex(0, r - 1);
    }
    // Stopped as the first hit comes in: on a fast machine the worker may be through the
    // whole sheet by then, its end already on its way.
    std::size_t atStop = 0;
    recorder.onHit = [&] {
        if (atStop == 0) {
            search->stopSearch();
            atStop = recorder.hits.size();
        }
    };
    ASSERT_TRUE(pumpUntil([&] { return !recorder.hits.empty(); }));
    EXPECT_EQ(atStop, 1u);
    EXPECT_FALSE(search->isRunning());
    for (int r = 0; r < 500; ++r)
        number(0, r, 11);
    search->waitUntilDone();
    QThread::msleep(20);
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.hits.size(), atStop);
    EXPECT_EQ(recorder.finished, 0);
}

// The worker reads only the snapshot, which the main thread takes in slices between its
// edits: each cell is reported as it was when its slice was taken, once, in row order. The
// main thread edits, removes and recalculates cells meanwhile.
TEST_F(Search, EditingWhileTheWorkerSearchesGivesEachCellAsItsSliceFoundIt)
{
    constexpr int rows = 5000;
    sheet->setMaxRows(rows + 1);
    for (int r = 0; r < rows; ++r)
        content(sheet.get(), 0, r, QStringLiteral("=%1+0").arg(r % 10 == 7 ? 7 : 1));
    Recorder recorder;
    auto search = TSSearch::searchWithString(QStringLiteral("7"), {sheet}, &recorder);
    search->setSearchInValues(true);
    search->setSearchInFormulas(true);
    search->beginSearchInBackground();
    std::set<int> removed;
    for (int r = 0; r < rows; r += 3) {
        number(0, r, 7);
        if (r % 9 == 0) {
            sheet->removeCellAtColumnIndex(0, r + 1);
            removed.insert(r + 1);
        }
        if (r % 300 == 0)
            QCoreApplication::processEvents();
    }
    sheet->setCellComment(QStringLiteral("7"), 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return recorder.finished == 1; }));
    std::set<int> found;
    int previous = -1;
    for (const Recorder::Hit& hit : recorder.hits) {
        EXPECT_TRUE(hit.row % 10 == 7 || hit.row % 3 == 0) << hit;
        EXPECT_EQ(hit.value, QStringLiteral("7")) << hit;
        EXPECT_GT(hit.row, previous) << hit;
        previous = hit.row;
        found.insert(hit.row);
    }
    // What held 7 all along is found.
    for (int r = 7; r < rows; r += 10) {
        if (r % 3 != 0 && !removed.count(r)) {
            EXPECT_TRUE(found.count(r)) << r;
        }
    }
}

// Releasing a search whose worker runs stops it and waits for it; a new run drops the old
// one's queued hits.
TEST_F(Search, ReleasingOrRestartingARunningSearchIsSafe)
{
    sheet->setMaxRows(10000);
    for (int r = 0; r < 10000; ++r)
        text(0, r, QStringLiteral("x"));
    Recorder recorder;
    {
        auto search = TSSearch::searchWithString(QStringLiteral("x"), {sheet}, &recorder);
        search->setSearchInValues(true);
        search->beginSearchInBackground();
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorder.hits.empty());

    auto search = TSSearch::searchWithString(QStringLiteral("x"), {sheet}, &recorder);
    search->setSearchInValues(true);
    search->beginSearchInBackground();
    search->beginSearchInBackground();
    ASSERT_TRUE(pumpUntil([&] { return recorder.finished == 1; }));
    EXPECT_EQ(recorder.hits.size(), 10000u);
}
