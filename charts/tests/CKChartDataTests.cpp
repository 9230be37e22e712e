#include "CKChartData.h"
#include "CKChartTestSupport.h"
#include "Exception.h"

#include <gtest/gtest.h>

namespace {
// Counts the announcements of one key.
class Counter : public Observer {
public:
    Counter(Observable& object, ObservationKey key) : m_object(object), m_key(key) { object.addObserver(this, key); }
    ~Counter() override { m_object.removeObserver(this); }
    void observeValueForKey(ObservationKey key, Observable*, ObservationPhase phase, void*) override
    {
        if (key == m_key && phase == ObservationPhase::Did)
            ++count;
    }
    int count = 0;

private:
    Observable& m_object;
    ObservationKey m_key;
};
} // namespace

TEST(CKChartData, NewGridIsEmpty)
{
    CKChartData grid;
    EXPECT_EQ(grid.size(), (_CKSize{0, 0}));
    EXPECT_EQ(grid.minimumValue(), 0.0);
    EXPECT_EQ(grid.maximumValue(), 0.0);
    EXPECT_EQ(grid.sumForDataAbsolute(false), 0.0);
    EXPECT_EQ(grid.sumForRow(0, false), 0.0);
    EXPECT_EQ(grid.sumForColumn(0, true), 0.0);
    EXPECT_TRUE(grid.labelForColumn(0).isNull());
    EXPECT_TRUE(grid.columnLabels().isEmpty());
    EXPECT_TRUE(grid.title().isNull());
    EXPECT_FALSE(grid.valueAtColumn(0, 0));
}

TEST(CKChartData, SetSizeResetsValuesOnlyWhenItChanges)
{
    CKChartData grid(_CKSize{3, 2});
    EXPECT_EQ(grid.valueAtColumn(2, 1), CKValue(0.0));
    grid.setValue(5.0, 1, 1);
    grid.setLabel(QStringLiteral("B"), 1);
    grid.setTitle(QStringLiteral("T"));

    grid.setSize(_CKSize{3, 2});
    EXPECT_EQ(grid.valueAtColumn(1, 1), CKValue(5.0));

    grid.setSize(_CKSize{3, 3});
    EXPECT_EQ(grid.valueAtColumn(1, 1), CKValue(0.0));
    EXPECT_EQ(grid.valueAtColumn(2, 2), CKValue(0.0));
    EXPECT_EQ(grid.labelForColumn(1), QStringLiteral("B"));
    EXPECT_EQ(grid.title(), QStringLiteral("T"));
}

TEST(CKChartData, SumsAndExtremes)
{
    // One row 3, -2, missing; a second row -1, 4, 0.
    auto grid = makeGrid({{3, -2, gap}, {-1, 4, 0}});
    EXPECT_DOUBLE_EQ(grid->sumForRow(0, false), 1.0);
    EXPECT_DOUBLE_EQ(grid->sumForRow(0, true), 5.0);
    EXPECT_DOUBLE_EQ(grid->sumForColumn(1, false), 2.0);
    EXPECT_DOUBLE_EQ(grid->sumForColumn(1, true), 6.0);
    EXPECT_DOUBLE_EQ(grid->sumForColumn(2, true), 0.0);
    EXPECT_DOUBLE_EQ(grid->sumForDataAbsolute(false), 4.0);
    EXPECT_DOUBLE_EQ(grid->sumForDataAbsolute(true), 10.0);
    EXPECT_DOUBLE_EQ(grid->minimumValue(), -2.0);
    EXPECT_DOUBLE_EQ(grid->maximumValue(), 4.0);
    // Outside the grid sums are 0.
    EXPECT_EQ(grid->sumForRow(2, false), 0.0);
    EXPECT_EQ(grid->sumForColumn(-1, false), 0.0);

    // Extremes always include 0.
    EXPECT_EQ(makeGrid({{2, 7}})->minimumValue(), 0.0);
    EXPECT_EQ(makeGrid({{-2, -7}})->maximumValue(), 0.0);
    EXPECT_EQ(makeGrid({{-2, -7}})->minimumValue(), -7.0);
}

TEST(CKChartData, SetValueAnnouncesOnlyRealChanges)
{
    CKChartData grid(_CKSize{2, 1});
    grid.setValue(1, 0, 0);
    Counter values(grid, CKChartData::valuesKey());
    grid.setValue(1.0, 0, 0);
    EXPECT_EQ(values.count, 0);
    grid.setValue(CKValue(), 0, 0);
    EXPECT_EQ(values.count, 1);
    EXPECT_FALSE(grid.valueAtColumn(0, 0));
    grid.setValue(CKValue(), 0, 0);
    EXPECT_EQ(values.count, 1);
    grid.setValue(2.5, 1, 0);
    EXPECT_EQ(values.count, 2);
    EXPECT_EQ(grid.valueAtColumn(1, 0), CKValue(2.5));
}

TEST(CKChartData, IndexesOutsideTheGrid)
{
    CKChartData grid(_CKSize{2, 2});
    for (auto [c, r] : {std::pair{2, 0}, {0, 2}, {-1, 0}, {0, -1}}) {
        EXPECT_FALSE(grid.valueAtColumn(c, r)) << c << "," << r;
        try {
            grid.setValue(1.0, c, r);
            ADD_FAILURE() << "no exception for " << c << "," << r;
        } catch (const Exception& e) {
            EXPECT_EQ(e.name(), Exception::RangeError);
        }
    }
}

TEST(CKChartData, LabelsPadWithMissingEntries)
{
    CKChartData grid(_CKSize{4, 1});
    Counter labels(grid, CKChartData::labelsKey());
    grid.setLabel(QStringLiteral("B"), 2);
    ASSERT_EQ(grid.columnLabels().size(), 3);
    EXPECT_TRUE(grid.columnLabels().at(0).isNull());
    EXPECT_TRUE(grid.columnLabels().at(1).isNull());
    EXPECT_EQ(grid.columnLabels().at(2), QStringLiteral("B"));
    EXPECT_TRUE(grid.labelForColumn(3).isNull());
    EXPECT_EQ(labels.count, 1);

    grid.setLabel(QStringLiteral("B"), 2);
    EXPECT_EQ(labels.count, 1);
    grid.setLabel(QStringLiteral("X"), 4);
    grid.setLabel(QStringLiteral("X"), -1);
    EXPECT_EQ(labels.count, 1);
    EXPECT_EQ(grid.columnLabels().size(), 3);

    // An empty text is a label; clearing it to the missing marker is a change.
    grid.setLabel(QStringLiteral(""), 0);
    EXPECT_EQ(labels.count, 2);
    EXPECT_FALSE(grid.labelForColumn(0).isNull());
    grid.setLabel(QString(), 0);
    EXPECT_EQ(labels.count, 3);
    EXPECT_TRUE(grid.labelForColumn(0).isNull());
}

TEST(CKChartData, SetDataMakesRowsFitTheSize)
{
    CKChartData grid(_CKSize{3, 2});
    // A short row, an overlong row and an extra row.
    grid.setData({{1.0}, {2.0, 3.0, 4.0, 5.0}, {9.0, 9.0, 9.0}});
    EXPECT_EQ(grid.valueAtColumn(0, 0), CKValue(1.0));
    EXPECT_FALSE(grid.valueAtColumn(1, 0));
    EXPECT_FALSE(grid.valueAtColumn(2, 0));
    EXPECT_EQ(grid.valueAtColumn(2, 1), CKValue(4.0));
    EXPECT_FALSE(grid.valueAtColumn(3, 1));
    EXPECT_DOUBLE_EQ(grid.sumForDataAbsolute(false), 10.0);
    const auto rows = grid.data();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].size(), 3u);

    grid.setData({});
    EXPECT_DOUBLE_EQ(grid.sumForDataAbsolute(false), 0.0);
    EXPECT_FALSE(grid.valueAtColumn(0, 0));
}

TEST(CKChartData, RefusesAbsurdSizes)
{
    CKChartData grid;
    EXPECT_THROW(grid.setSize(_CKSize{1 << 20, 1 << 20}), Exception);
    EXPECT_EQ(grid.size(), (_CKSize{0, 0}));
    grid.setSize(_CKSize{-3, 2});
    EXPECT_EQ(grid.size(), (_CKSize{0, 2}));
}
