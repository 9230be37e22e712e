#include "AttributedString.h"
#include "ObjectVariant.h"
#include "QtTestPrinters.h"
#include "TSCell.h"
#include "TSDocument.h"
#include "TSExprRangeReference.h"
#include "TSExprReference.h"
#include "TSFunction.h"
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

// The formula bar colours a formula by the node behind each run of its text.
TEST_F(TSParserSheetInput, AFormulaSplitsIntoRunsOfTheNodesThatPrintThem)
{
    auto other = makeRef<TSSheet>(QStringLiteral("Other"));
    document->addSheet(sheet.get());
    document->addSheet(other.get());
    struct Run {
        const char* text;
        const char* kind; // "" none, "ref", "range", "call", "other"
    };
    auto kind = [](const QVariant& value) -> std::string {
        const TSExpression* node = variantObject<TSExpression>(value);
        if (!node)
            return "";
        if (dynamic_cast<const TSExprReference*>(node))
            return "ref";
        if (dynamic_cast<const TSExprRangeReference*>(node))
            return "range";
        if (dynamic_cast<const TSFunction*>(node))
            return "call";
        return "other";
    };
    const struct {
        const char* typed;
        std::vector<Run> runs;
    } cases[] = {
        {"=A1+A1*B2", {{"=", ""}, {"A1", "ref"}, {"+", "other"}, {"A1", "ref"}, {"*", "other"}, {"B2", "ref"}}},
        {"=SUM(A1:B2;Other!C3)*2", {{"=", ""}, {"SUM(", "call"}, {"A1:B2", "range"}, {";", "other"}, {"Other!C3", "ref"},
                                    {")", "call"}, {"*", "other"}, {"2", "other"}}},
        {"=-(B1+50%)", {{"=", ""}, {"-", "other"}, {"(", "other"}, {"B1", "ref"}, {"+", "other"}, {"50", "other"}, {"%", "other"},
                        {")", "other"}}},
        {"12.5", {{"12.5", "other"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        sheet->setCellContent(QString::fromLatin1(c.typed), 4, 4);
        const AttributedString content = sheet->cellAtColumnIndex(4, 4)->attributedContent();
        EXPECT_EQ(content.string(), sheet->cellAtColumnIndex(4, 4)->content());
        std::vector<Run> seen;
        std::vector<std::string> texts;
        for (int at = 0; at < content.length();) {
            AttributedString::Range range;
            const QVariant value = content.attribute(TSExpression::ExpressionAttribute, at, &range, {0, content.length()});
            texts.push_back(content.string().mid(range.location, range.length).toStdString());
            EXPECT_EQ(kind(value), std::string(c.runs.size() > seen.size() ? c.runs[seen.size()].kind : "?")) << texts.back();
            seen.push_back({nullptr, nullptr});
            at = range.end();
        }
        std::vector<std::string> expected;
        for (const Run& run : c.runs)
            expected.emplace_back(run.text);
        EXPECT_EQ(texts, expected);
    }
    EXPECT_TRUE(sheet->cellAtColumnIndex(0, 9) == nullptr || sheet->cellAtColumnIndex(0, 9)->attributedContent().string().isNull());
    document->close();
}
