#include "QtTestPrinters.h"
#include "TSCell.h"
#include "TSCellAddress.h"
#include "TSColor.h"
#include "TSColumn.h"
#include "TSRow.h"
#include "TSTypes.h"

#include <gtest/gtest.h>

TEST(TSCellAddress, EqualityCopyAndDescription)
{
    auto a = makeRef<TSCellAddress>(27, 9);
    auto b = makeRef<TSCellAddress>(27, 9);
    auto c = makeRef<TSCellAddress>(9, 27);
    EXPECT_TRUE(a->isEqual(a.get()));
    EXPECT_TRUE(a->isEqual(b.get()));
    EXPECT_FALSE(a->isEqual(c.get()));
    EXPECT_FALSE(a->isEqual(nullptr));
    EXPECT_TRUE(a->copy()->isEqual(a.get()));
    EXPECT_EQ(a->description(), "AB10");
    EXPECT_EQ(makeRef<TSCellAddress>(25, 0)->description(), "Z1");
    EXPECT_EQ(makeRef<TSCellAddress>(0, 0)->description(), "A1");
    EXPECT_EQ(a->point(), (_TSPoint{27, 9}));
}

TEST(TSColor, ClearColorIsOneSharedOpaqueWhite)
{
    EXPECT_EQ(&TSColor::clearColor(), &TSColor::clearColor());
    EXPECT_EQ(TSColor::clearColor(), QColor(Qt::white));
    EXPECT_EQ(TSZeroSize.width, 0);
    EXPECT_EQ(TSZeroSize.height, 0);
}

TEST(TSColumn, LettersRoundTripOverAllNamedColumns)
{
    for (int i = 0; i <= 701; ++i) {
        const QString letters = TSColumn::stringForIndex(i);
        bool fixed = true;
        EXPECT_EQ(TSColumn::indexForString(letters, &fixed), i) << letters.toStdString();
        EXPECT_FALSE(fixed);
    }
    EXPECT_EQ(TSColumn::stringForIndex(-5), "A");
    EXPECT_EQ(TSColumn::stringForIndex(25), "Z");
    EXPECT_EQ(TSColumn::stringForIndex(26), "AA");
    EXPECT_EQ(TSColumn::stringForIndex(51), "AZ");
    EXPECT_EQ(TSColumn::stringForIndex(52), "BA");
    EXPECT_EQ(TSColumn::stringForIndex(701), "ZZ");
    EXPECT_EQ(TSColumn::stringForIndex(702), "AAA");
}

TEST(TSColumn, IndexForOddTexts)
{
    struct Case {
        QString text;
        int index;
        int fixed; // -1: flag not written
    } cases[] = {
        {QString(), -1, -1},
        {QStringLiteral(""), -1, -1},
        {QStringLiteral("  "), -1, -1},
        {QStringLiteral(" a "), 0, 0},
        {QStringLiteral("\tab\t"), 27, 0},
        {QStringLiteral("$ab"), 27, 1},
        {QStringLiteral("A1"), 0, 0},
        {QStringLiteral("$"), -1, 1},
        {QStringLiteral("1A"), -1, 0},
        {QStringLiteral("AAA"), 702, 0},
        {QStringLiteral("ZZZZZZZZZZZZZZZZZZZZ"), 2147483646, 0}, // saturates, no overflow
    };
    for (const Case& c : cases) {
        bool flag = false;
        const int index = TSColumn::indexForString(c.text, &flag);
        EXPECT_EQ(index, c.index) << c.text.toStdString();
        if (c.fixed >= 0)
            EXPECT_EQ(flag, bool(c.fixed)) << c.text.toStdString();
    }
    EXPECT_EQ(TSColumn::indexForString(QStringLiteral("$B"), nullptr), 1);
}

TEST(TSRow, NumbersAndHiddenHeights)
{
    EXPECT_EQ(TSRow::stringForIndex(-1), "1");
    EXPECT_EQ(TSRow::stringForIndex(0), "1");
    EXPECT_EQ(TSRow::stringForIndex(255), "256");

    auto row = makeRef<TSRow>(20.0f);
    row->setHidden(true);
    EXPECT_EQ(row->height(), 0.0f);
    EXPECT_EQ(row->realHeight(), 20.0f);
    auto copy = makeRef<TSRow>(row.get());
    EXPECT_FALSE(copy->isHidden());
    EXPECT_EQ(copy->height(), 0.0f);
    EXPECT_TRUE(copy->isAutomaticHeight());

    auto column = makeRef<TSColumn>(40.0f);
    column->setHidden(true);
    EXPECT_EQ(column->width(), 0.0f);
    EXPECT_EQ(column->realWidth(), 40.0f);
    auto columnCopy = makeRef<TSColumn>(column.get());
    EXPECT_NE(columnCopy->hashId(), column->hashId());
}

namespace {

struct KeyLog : Observer {
    QStringList log;
    void observeValueForKey(ObservationKey key, Observable*, ObservationPhase phase, void*) override
    {
        log << (phase == ObservationPhase::Will ? "will " : "did ") + key.name();
    }
};

} // namespace

TEST(TSRow, CellStoreAnnouncements)
{
    auto row = makeRef<TSRow>();
    auto column = makeRef<TSColumn>();
    auto other = makeRef<TSColumn>();
    auto cell = makeRef<TSCell>(nullptr);
    KeyLog log;
    row->addObserver(&log, ObservationKey::cellAdded());
    row->addObserver(&log, ObservationKey::cellRemoved());

    row->setCell(cell.get(), column.get());
    row->setCell(cell.get(), column.get());
    EXPECT_EQ(log.log, QStringList{"did cellAdded"});
    EXPECT_EQ(cell->row(), row.get());
    EXPECT_EQ(cell->column(), column.get());
    EXPECT_EQ(row->cellAtColumn(column.get()), cell.get());
    EXPECT_EQ(row->cellAdded(), column.get());

    log.log.clear();
    row->removeCellAtColumn(other.get());
    EXPECT_TRUE(log.log.isEmpty());
    row->removeCellAtColumn(column.get());
    EXPECT_EQ(log.log, QStringList{"did cellRemoved"});
    EXPECT_EQ(cell->row(), nullptr);
    EXPECT_FALSE(row->hasCells());
    row->removeObserver(&log);
}

TEST(TSRow, RenumberingAnnouncesNameOnlyWithoutCustomName)
{
    auto row = makeRef<TSRow>();
    KeyLog log;
    row->addObserver(&log, ObservationKey::index());
    row->addNameObserver(&log);
    row->setIndex(3);
    EXPECT_EQ(log.log, (QStringList{"did index", "did name"}));
    log.log.clear();
    row->setName(QStringLiteral("Total"));
    row->setIndex(4);
    EXPECT_EQ(log.log, (QStringList{"did name", "did index"}));
    row->removeObserver(&log);
}
