// Cell references typed as formulas: binding to row, column and cell objects, breaking and
// mending with undo, their texts and the parsing helpers.

#include "SheetTestFixture.h"
#include "TSColumn.h"
#include "TSExprEmptyCell.h"
#include "TSExprReference.h"
#include "TSLocale.h"
#include "TSLocaleEntry.h"
#include "TSRow.h"

namespace {

struct References : CellSheetFixture {
    void type(int c, int r, const QString& text)
    {
        sheet->setCellContent(text, c, r);
        endEvent();
    }
    QString shown(int c, int r) const { return sheet->cellStringValueAtColumnIndex(c, r); }
    QString content(int c, int r) const { return sheet->cellContentAtColumnIndex(c, r); }
};

} // namespace

TEST_F(References, TypedFormulaReadsAndFollowsItsCells)
{
    type(0, 0, "3");
    type(0, 1, "4");
    type(2, 9, "=A1+A2");
    EXPECT_EQ(shown(2, 9), "7");
    EXPECT_EQ(content(2, 9), "=A1+A2");

    type(0, 0, "10");
    EXPECT_EQ(shown(2, 9), "14");

    // Rows inserted above move the cells; the formula keeps reading them.
    sheet->insertRowAtIndex(0);
    endEvent();
    EXPECT_EQ(content(2, 10), "=A2+A3");
    EXPECT_EQ(shown(2, 10), "14");
    type(0, 1, "1");
    EXPECT_EQ(shown(2, 10), "5");

    // A moved row takes its cell along: the formula follows it.
    sheet->moveRowFromIndex(1, 5);
    endEvent();
    EXPECT_EQ(content(2, 10), "=A6+A2");
    EXPECT_EQ(shown(2, 10), "5");
    undo.undo();
    EXPECT_EQ(content(2, 10), "=A2+A3");
}

TEST_F(References, DeletedRowShowsRefAndUndoMendsIt)
{
    for (bool emptyTarget : {false, true}) {
        SCOPED_TRACE(emptyTarget ? "target never typed" : "target holds a number");
        sheet->removeAllCells();
        if (!emptyTarget)
            type(0, 0, "3");
        type(0, 1, "4");
        type(2, 2, "=A1+A2");
        EXPECT_EQ(shown(2, 2), emptyTarget ? "4" : "7");

        sheet->removeRowAtIndex(0);
        endEvent();
        EXPECT_EQ(shown(2, 1), "#REF!");
        EXPECT_EQ(content(2, 1), "=A#REF!+A1");

        undo.undo();
        EXPECT_EQ(shown(2, 2), emptyTarget ? "4" : "7");
        EXPECT_EQ(content(2, 2), "=A1+A2");
        undo.redo();
        EXPECT_EQ(shown(2, 1), "#REF!");
        undo.undo();
        EXPECT_EQ(shown(2, 2), emptyTarget ? "4" : "7");

        type(0, 0, "5");
        EXPECT_EQ(shown(2, 2), "9");
    }
}

TEST_F(References, DeletedColumnBreaksTheColumnPart)
{
    type(1, 0, "2");
    type(3, 0, "=B1*10");
    sheet->removeColumnAtIndex(1);
    endEvent();
    EXPECT_EQ(shown(2, 0), "#REF!");
    EXPECT_EQ(content(2, 0), "=#REF!1*10");
    undo.undo();
    EXPECT_EQ(shown(3, 0), "20");
    EXPECT_EQ(content(3, 0), "=B1*10");
}

TEST_F(References, NeverUsedTargetIsMadeAndReadsAsZero)
{
    EXPECT_EQ(cell(4, 9), nullptr);
    Ref<TSExprReference> reference = TSExprReference::create("E10", sheet.get());
    ASSERT_TRUE(reference);
    ASSERT_NE(cell(4, 9), nullptr);
    EXPECT_EQ(reference->reference(), cell(4, 9));
    EXPECT_TRUE(reference->isNumber());
    EXPECT_EQ(reference->doubleValue(), 0.0);
    EXPECT_TRUE(reference->isEmpty());
    EXPECT_TRUE(reference->validReference());

    // Outside the sheet: broken from the start.
    TSExprReference outside(sheet.get(), sheet->maxColumns() + 1, false, 0, false);
    EXPECT_FALSE(outside.validReference());
    EXPECT_THROW(outside.isNumber(), Exception);
    EXPECT_EQ(outside.descriptionWithLocale({}), "#REF!#REF!");
}

TEST_F(References, CoveredPartOfAMergedBlockReadsEmpty)
{
    number(0, 0, 8);
    sheet->mergeCellsFrom({0, 0}, {1, 1}, {0, 0});
    endEvent();
    Ref<TSExprReference> first = TSExprReference::create("A1", sheet.get());
    Ref<TSExprReference> covered = TSExprReference::create("B2", sheet.get());
    EXPECT_EQ(first->doubleValue(), 8.0);
    EXPECT_TRUE(covered->isEmpty());
    EXPECT_EQ(covered->doubleValue(), 0.0);
    EXPECT_FALSE(covered->booleanValue());
    EXPECT_TRUE(covered->stringValueWithLocaleIdentifier(QString()).isNull());
    EXPECT_EQ(covered->checkReference(), TSExprEmptyMergedCell::emptyMergedCellExpression());
}

TEST_F(References, ReplacedCellObjectIsReadThroughOperators)
{
    type(0, 0, "2");
    type(1, 0, "=A1*3");
    auto replacement = makeRef<TSCell>(cell(0, 0)->style());
    sheet->replaceCellObjectAtColumnIndex(0, 0, replacement.get());
    EXPECT_EQ(shown(1, 0), "0");
    type(0, 0, "5");
    EXPECT_EQ(shown(1, 0), "15");
}

TEST_F(References, TextsWithNamesSheetsAndSpokenForm)
{
    auto costs = makeRef<TSSheet>("Costs");
    document->addSheet(costs.get());
    document->addSheet(sheet.get());
    sheet->setColumnName("Price", 1);
    sheet->setRowName("Total", 6);
    const QVariantMap spoken{{TSLocaleType, TSUniversalAccessLocaleType}};
    struct Case {
        const char* typed;
        const char* text;
        const char* spokenText;
    } cases[] = {
        {"$A$1", "$A$1", " absolute A1"},
        {"A$1", "A$1", "A absolute row 1"},
        {"$A1", "$A1", " absolute column A1"},
        {"B3", "Price.3", "Price.3"},
        {"C7", "C.Total", "C.Total"},
        {"B7", "Price.Total", "Price.Total"},
        {"costs!a1", "Costs!A1", "sheet Costs A1"},
        {"sheet1!a1", "A1", "A1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Ref<TSExprReference> reference = TSExprReference::create(c.typed, sheet.get());
        ASSERT_TRUE(reference);
        EXPECT_EQ(reference->descriptionWithLocale({}), c.text);
        EXPECT_EQ(reference->descriptionWithLocale(spoken), c.spokenText);
    }
    EXPECT_EQ(TSExprReference::create("costs!a1", sheet.get())->sheet(), costs.get());
    EXPECT_TRUE(TSExprReference::create("costs!a1", sheet.get())->isSheetReference());
    EXPECT_FALSE(TSExprReference::create("sheet1!a1", sheet.get())->isSheetReference());
    costs->close();
    document->close();
}

TEST(ReferenceSyntax, CreateAndIsReference)
{
    auto sheet = makeRef<TSSheet>("S");
    struct Case {
        const char* text;
        bool isReference;
        bool creates;
    } cases[] = {
        {"A1", true, true},   {"A1)", true, true},    {"A12)", true, true}, {"A1))", false, true},
        {"ABC1", false, false}, {"$1", false, false}, {"$A$1", true, true}, {" b7 ", true, true},
        {"A", false, false},  {"A$", false, false},   {"Z0", true, false}, {"A257", true, false},
        {"AB1", true, false}, {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TSExprReference::isReference(c.text), c.isReference);
        EXPECT_EQ(bool(TSExprReference::create(c.text, sheet.get())), c.creates);
    }
    EXPECT_EQ(TSExprReference::create("x!A1", sheet.get()), nullptr);
    sheet->close();
}
