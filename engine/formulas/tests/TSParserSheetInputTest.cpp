#include "QtTestPrinters.h"
#include "TSCell.h"
#include "TSDocument.h"
#include "TSLocale.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <gtest/gtest.h>

namespace {

// A sheet of a workbook in the internal locale, with undo, closed at the end.
class TSParserSheetInput : public ::testing::Test {
protected:
    TSParserSheetInput()
    {
        document->setLocale(TSLocale::internalLocale());
        document->setUndoManager(&undo);
        sheet->setDocument(document.get());
    }
    ~TSParserSheetInput() override { sheet->close(); }

    UndoManager undo;
    Ref<TSDocument> document = makeRef<TSDocument>();
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
};

} // namespace

TEST_F(TSParserSheetInput, TypedTextBecomesValuesAndFormulas)
{
    sheet->setCellContent(QStringLiteral("12.5"), 0, 0);
    sheet->setCellContent(QStringLiteral("=1+2*3"), 1, 0);
    sheet->setCellContent(QStringLiteral("abc"), 2, 0);
    sheet->setCellContent(QStringLiteral("=10/0"), 3, 0);
    EXPECT_TRUE(sheet->cellAtColumnIndex(0, 0)->isNumber());
    EXPECT_EQ(sheet->cellAtColumnIndex(0, 0)->doubleValue(), 12.5);
    EXPECT_EQ(sheet->cellAtColumnIndex(1, 0)->doubleValue(), 7.0);
    EXPECT_EQ(sheet->cellAtColumnIndex(1, 0)->content(), "=1+2*3");
    EXPECT_TRUE(sheet->cellAtColumnIndex(2, 0)->isString());
    EXPECT_EQ(sheet->cellAtColumnIndex(3, 0)->stringValue(), "#DIV/0!");
}

TEST_F(TSParserSheetInput, ChainsOfSignsEvaluateAndPrintAsTyped)
{
    sheet->setCellContent(QStringLiteral("4"), 0, 1);
    const struct {
        const char* typed;
        double value;
    } cases[] = {
        {"=--1", 1.0},        {"=---1", -1.0},  {"=----1", 1.0}, {"=-+-1", 1.0},
        {"=--A2", 4.0},       {"=---A2", -4.0}, {"=1---1", 0.0}, {"=--(2+1)", 3.0},
        {"=2*--3", 6.0},      {"=--SUM(A2)", 4.0},
    };
    for (const auto& c : cases) {
        sheet->setCellContent(QString::fromLatin1(c.typed), 0, 0);
        const TSCell* cell = sheet->cellAtColumnIndex(0, 0);
        EXPECT_FALSE(cell->isError()) << c.typed;
        EXPECT_EQ(cell->doubleValue(), c.value) << c.typed;
        EXPECT_EQ(cell->content(), QString::fromLatin1(c.typed)) << c.typed;
    }
}
