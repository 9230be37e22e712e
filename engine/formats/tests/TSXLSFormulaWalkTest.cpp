// Every sample workbook walks through its records with every formula token array (FORMULA,
// SHRFMLA, ARRAY and NAME records) parsed into a tree; refusals are answers, never a crash.

#include "Exception.h"
#include "SharedData.h"
#include "TSDocument.h"
#include "TSExpression.h"
#include "TSLocale.h"
#include "TSSheet.h"
#include "TSXLSCellRecords.h"
#include "TSXLSFormulaParser.h"
#include "TSXLSGlobalsHandler.h"
#include "TSXLSReader.h"
#include "TSXLSSheetHandler.h"
#include "UndoManager.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <iostream>
#include <map>

namespace {

struct Tally {
    int parsed = 0;
    std::map<QString, int> refusals;
    QStringList texts;

    void count(const TSXLSFormulaParser& parser, QByteArrayView tokens, QByteArrayView extra, TSSheet* sheet, int column, int row)
    {
        QString reason;
        Ref<TSExpression> tree = parser.parseTokens(tokens, extra, {TSXLSBofRecord::BIFF8, sheet, column, row}, &reason);
        if (tree) {
            // Printed as a cell shows it.
            texts << tree->descriptionWithLocale(sheet->document()->locale());
            EXPECT_FALSE(texts.back().isEmpty());
            ++parsed;
        } else {
            ++refusals[reason];
        }
    }
};

struct Globals : TSXLSGlobalsHandler {
    TSXLSFormulaParser& parser;
    std::vector<TSXLSBoundsheetRecord> sheets;
    std::vector<TSXLSNameRecord> names;

    explicit Globals(TSXLSFormulaParser& parser) : parser(parser) {}
    void handleBoundsheet(const TSXLSBoundsheetRecord& record) override { sheets.push_back(record); }
    void handleSupbook(const TSXLSSupbookRecord& record) override { parser.addSupbook(record); }
    void handleExternName(const TSXLSExternNameRecord& record) override { parser.addExternName(record); }
    void handleExternSheet(const TSXLSExternSheetRecord& record) override { parser.setExternSheet(record); }
    void handleName(const TSXLSNameRecord& record) override
    {
        parser.addName(record);
        names.push_back(record);
    }
};

struct Formulas : TSXLSSheetHandler {
    const TSXLSFormulaParser& parser;
    TSSheet* sheet;
    Tally& tally;
    QStringList dropped;

    Formulas(const TSXLSFormulaParser& parser, TSSheet* sheet, Tally& tally) : parser(parser), sheet(sheet), tally(tally) {}

    void handleRecord(const TSXLSRecord& record) override
    {
        if (record.code() != TSXLSRecordCode::Array)
            return;
        const TSXLSArrayRecord array(record);
        tally.count(parser, array.formulaData(), array.formulaExtraData(), sheet, array.firstColumnIndex(), array.firstRowIndex());
    }
    void handleDroppedRecord(const TSXLSRecord& record, const Exception& exception) override
    {
        dropped << QStringLiteral("0x%1: %2").arg(record.code(), 4, 16, QLatin1Char('0')).arg(exception.reason());
    }
    void handleFormula(const TSXLSFormulaRecord& record) override
    {
        const QByteArrayView tokens = record.formulaData();
        // A link to a shared or array formula, which its own record holds.
        if (!tokens.isEmpty() && tokens[0] == 0x01)
            return;
        tally.count(parser, tokens, record.formulaExtraData(), sheet, record.columnIndex(), record.rowIndex());
    }
    void handleSharedFormula(const TSXLSSharedFormulaRecord& record) override
    {
        // The block's corners.
        tally.count(parser, record.formulaData(), record.formulaExtraData(), sheet, record.firstColumnIndex(), record.firstRowIndex());
        tally.count(parser, record.formulaData(), record.formulaExtraData(), sheet, record.lastColumnIndex(), record.lastRowIndex());
    }
};

} // namespace

TEST(TSXLSFormulaWalk, SampleWorkbooksParseTheirFormulas)
{
    PLENAR_SKIP_WITHOUT_SHARED_DATA("data/xls");
    const QDir folder(plenartest::sharedData(QStringLiteral("data/xls")));
    const QStringList files = folder.entryList({QStringLiteral("*.xls")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    // A formula of some of the workbooks, as the engine prints it.
    const std::map<QString, const char*> samples = {
        {QStringLiteral("SimpleWithFormula.xls"), "CONCATENATE(A1;A2)"},
        {QStringLiteral("ImRealFunctionTestCaseData.xls"), "IMREAL(\"3+4i\")"}, // an add-in function
        {QStringLiteral("MatchFunctionTestCaseData.xls"), "MATCH(\"G\"&\"*?\"&E16;H3:H8;F16)"},
        {QStringLiteral("ReferencePtg.xls"), "A32769"}, // rows past the signed 16-bit range
        {QStringLiteral("FormatChoiceTests.xls"), "TEXT(C2;B2;TRUE)"},
    };
    Tally all;
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        TSXLSReader reader(file.readAll());
        ASSERT_EQ(reader.status(), TSXLSReader::Status::Ok);

        TSXLSFormulaParser parser;
        Globals globals(parser);
        ASSERT_TRUE(reader.readGlobals(globals));

        UndoManager undo;
        auto document = makeRef<TSDocument>();
        document->setLocale(TSLocale::internalLocale());
        document->setUndoManager(&undo);
        std::vector<Ref<TSSheet>> sheets;
        for (const TSXLSBoundsheetRecord& boundsheet : globals.sheets) {
            sheets.push_back(makeRef<TSSheet>(boundsheet.sheetName()));
            document->addSheet(sheets.back().get());
        }
        ASSERT_FALSE(sheets.empty());

        Tally tally;
        for (const TSXLSNameRecord& record : globals.names) {
            if (!record.formulaData().isEmpty())
                tally.count(parser, record.formulaData(), record.formulaExtraData(), sheets.front().get(), 0, 0);
        }
        for (size_t i = 0; i < sheets.size(); ++i) {
            Formulas handler(parser, sheets[i].get(), tally);
            reader.readSheet(globals.sheets[i], handler);
            EXPECT_TRUE(handler.dropped.isEmpty()) << handler.dropped.join(QLatin1Char('\n')).toStdString();
        }
        std::cout << qPrintable(name) << ": " << tally.parsed << " parsed";
        for (const auto& [reason, count] : tally.refusals) {
            std::cout << "; " << count << " x " << qPrintable(reason);
            all.refusals[reason] += count;
        }
        std::cout << '\n';
        const auto found = samples.find(name);
        if (found != samples.end()) {
            EXPECT_TRUE(tally.texts.contains(QString::fromUtf8(found->second))) << found->second;
        }
        all.parsed += tally.parsed;
        for (const Ref<TSSheet>& sheet : sheets)
            sheet->close();
        document->close();
    }
    EXPECT_GT(all.parsed, 0);
    // Refusals of a damaged token stream would mean the parser lost its place in a sound file.
    for (const auto& [reason, count] : all.refusals) {
        EXPECT_FALSE(reason.contains(QLatin1String("cut short")) || reason.contains(QLatin1String("lacks"))
                     || reason.contains(QLatin1String("leave")) || reason.contains(QLatin1String("Unknown")))
            << count << " x " << qPrintable(reason);
    }
}
