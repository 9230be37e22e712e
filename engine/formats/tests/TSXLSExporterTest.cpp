// The Excel exporter's program text, formula tokens and number-format codes, and the export
// run through perl with Spreadsheet::WriteExcel (skipped where perl or the module is missing).

#include "PrintInfo.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSCurrencyFormatter.h"
#include "TSCustomDateFormatter.h"
#include "TSDateFormatter.h"
#include "TSDocument.h"
#include "TSExprBoolean.h"
#include "TSExprDate.h"
#include "TSExprError.h"
#include "TSExprList.h"
#include "TSExprNone.h"
#include "TSExprNumber.h"
#include "TSFunctionRegistry.h"
#include "TSNumberFormatter.h"
#include "TSPatternedLine.h"
#include "TSPercentFormatter.h"
#include "TSRow.h"
#include "TSScientificFormatter.h"
#include "TSSheet.h"
#include "TSStandardFormatter.h"
#include "TSStyle.h"
#include "TSTextFormatter.h"
#include "TSLoaderProtocol.h"
#include "TSXLSExporter.h"
#include "TSXLSFunction.h"
#include "TSXLSLoader.h"

#include "PeerTools.h"
#include "XLSExportSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <iostream>

using xlsexport::Workbook;

namespace {

// Each value is narrowed to one char, so 0xC0 keeps its bit pattern even where char is signed.
// Taking ints lets the tests put computed values such as sum >> 8 or 0x20 * areaClass in the list
// without casts.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(char(v));
    return out;
}

// Copies the double's eight bytes in the host's own order, so 1.0 gives 00 00 00 00 00 00 F0 3F on
// a little-endian machine. The expected tokens therefore match the file's byte order only on such
// hosts.
QByteArray doubleBytes(double value)
{
    QByteArray out(8, '\0');
    std::memcpy(out.data(), &value, 8);
    return out;
}

// Builds a new exporter for each call, so add-in names gathered by one formula don't number those
// of the next; tests that need the shared numbering keep an exporter of their own. The cell must
// exist, because its pointer is used unchecked. A refused formula comes back as the text "failed",
// which lets a comparison show the refusal instead of an empty array.
QByteArray tokensOf(TSSheet* sheet, int column, int row, QString* reason = nullptr)
{
    TSXLSExporter exporter(sheet->document(), nullptr);
    QByteArray tokens;
    const bool written = exporter.tokensForFormula(sheet->cellAtColumnIndex(column, row)->expression(), &tokens, reason);
    return written ? tokens : QByteArray("failed");
}

} // namespace

// --- Formula tokens

TEST(TSXLSExporterTokens, OperatorsReferencesAndConstants)
{
    // Three sheets put "Three" at index 2, so the sheet number in its reference token can't be
    // confused with a zero byte.
    Workbook book({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    TSSheet* sheet = book.sheet(0);
    sheet->setCellContent(QStringLiteral("=1+2*3"), 0, 0);
    sheet->setCellContent(QStringLiteral("=B3"), 1, 0);
    sheet->setCellContent(QStringLiteral("=Three!$B$3"), 2, 0);
    sheet->setCellContent(QStringLiteral("=-(A1)"), 3, 0);
    sheet->setCellContent(QStringLiteral("=\"a\"&5%"), 4, 0);
    sheet->setCellContent(QStringLiteral("=A1<>2"), 5, 0);

    const QByteArray one = bytes({0x1F}) + doubleBytes(1.0);
    const QByteArray two = bytes({0x1F}) + doubleBytes(2.0);
    const QByteArray three = bytes({0x1F}) + doubleBytes(3.0);
    // Tokens stand in postfix order: the three operands first, then 0x05 for the multiplication
    // and 0x03 for the addition, which is how precedence survives without brackets.
    EXPECT_EQ(tokensOf(sheet, 0, 0), one + two + three + bytes({0x05, 0x03}));
    // B3 is row 2 and column 1, both counted from 0 and written low byte first. The 0xC0 in the
    // column's high byte marks row and column as relative.
    EXPECT_EQ(tokensOf(sheet, 1, 0), bytes({0x44, 0x02, 0x00, 0x01, 0xC0}));
    // With a sheet name the token is 0x5A and carries the sheet index 2 before row 2 and column 1.
    // The dollar signs make both parts absolute, so the high byte of the column is 0 here, not
    // 0xC0.
    EXPECT_EQ(tokensOf(sheet, 2, 0), bytes({0x5A, 0x02, 0x00, 0x02, 0x00, 0x01, 0x00}));
    // The brackets have a token of their own, 0x15, after their content and before the minus
    // sign's 0x13. They don't change the value, but without the token the formula would come back
    // as -A1.
    EXPECT_EQ(tokensOf(sheet, 3, 0), bytes({0x44, 0x00, 0x00, 0x00, 0xC0, 0x15, 0x13}));
    // A text is 0x17, its length in characters, a flag of 1 for two bytes per character, then the
    // characters, so 'a' is followed by a zero byte. The percent sign is an operator, 0x14,
    // applied to 5.0 and not folded to 0.05.
    EXPECT_EQ(tokensOf(sheet, 4, 0), bytes({0x17, 0x01, 0x01, 'a', 0x00, 0x1F}) + doubleBytes(5.0) + bytes({0x14, 0x08}));
    EXPECT_EQ(tokensOf(sheet, 5, 0), bytes({0x44, 0x00, 0x00, 0x00, 0xC0}) + two + bytes({0x0E}));
}

TEST(TSXLSExporterTokens, EveryOperatorHasItsByte)
{
    Workbook book({QStringLiteral("One")});
    TSSheet* sheet = book.sheet(0);
    const struct {
        const char* formula;
        int token;
    } cases[] = {
        {"=1+2", 0x03}, {"=1-2", 0x04}, {"=1*2", 0x05},  {"=1/2", 0x06},  {"=1^2", 0x07},  {"=1&2", 0x08},
        {"=1<2", 0x09}, {"=1<=2", 0x0A}, {"=1=2", 0x0B}, {"=1>=2", 0x0C}, {"=1>2", 0x0D}, {"=1<>2", 0x0E},
    };
    // The operands 1 and 2 are the same in every case, so the last byte is the only difference
    // between the expected arrays.
    const QByteArray operands = bytes({0x1F}) + doubleBytes(1.0) + bytes({0x1F}) + doubleBytes(2.0);
    int row = 0;
    for (const auto& c : cases) {
        sheet->setCellContent(QString::fromLatin1(c.formula), 0, row);
        EXPECT_EQ(tokensOf(sheet, 0, row), operands + bytes({c.token})) << c.formula;
        ++row;
    }
}

TEST(TSXLSExporterTokens, FunctionsTakeTheirEntrysClassesAndCounts)
{
    Workbook book({QStringLiteral("One")});
    TSSheet* sheet = book.sheet(0);
    // The formulas sit in D4 and D5, outside A1:B2, so neither refers to itself.
    sheet->setCellContent(QStringLiteral("=SUM(A1:B2)"), 3, 3);
    sheet->setCellContent(QStringLiteral("=ABS(A1)"), 3, 4);

    // The number is both the index into the function table and the value written to the file; an
    // unknown name gives -1, so it is checked before the table is read with it.
    const int sum = TSXLSExporter::tokenForFunction(QStringLiteral("SUM"));
    ASSERT_GE(sum, 0);
    const TSXLSFunction* entry = TSXLSFunction::functionAtIndex(sum);
    // The class the table asks for shifts the operand's token in steps of 0x20: the area token
    // 0x25 becomes 0x45 for class 1 and 0x65 for class 2.
    const int areaClass = int(entry->classTypeForArgumentAtIndex(0));
    // An area stores first row, last row, first column, last column, two bytes each: 0, 1, then 0
    // and 1 with the relative flags 0xC0. SUM takes a varying number of arguments, so 0x42 is
    // followed by the count 1 and then the function number, low byte first.
    EXPECT_EQ(tokensOf(sheet, 3, 3), bytes({0x25 + 0x20 * areaClass, 0, 0, 1, 0, 0, 0xC0, 1, 0xC0, 0x42, 1, sum & 0xFF, sum >> 8}));

    const int abs = TSXLSExporter::tokenForFunction(QStringLiteral("ABS"));
    ASSERT_TRUE(TSXLSFunction::functionAtIndex(abs)->isFixedParameter());
    const int argumentClass = int(TSXLSFunction::functionAtIndex(abs)->classTypeForArgumentAtIndex(0));
    // A function with a fixed number of arguments uses 0x41 and has no count byte; the function
    // number follows directly. That is why the table entry is first required to be a fixed one.
    EXPECT_EQ(tokensOf(sheet, 3, 4), bytes({0x24 + 0x20 * argumentClass, 0, 0, 0, 0xC0, 0x41, abs & 0xFF, abs >> 8}));
    EXPECT_EQ(TSXLSExporter::tokenForFunction(QStringLiteral("NOSUCHFUNCTION")), -1);
}

TEST(TSXLSExporterTokens, TextsOfMoreThan255CharactersHaveNoTokenForm)
{
    // Cut, the text would make another formula of it: the formula fails, and its cell keeps
    // its value with a warning.
    Workbook book({QStringLiteral("One")});
    TSSheet* sheet = book.sheet(0);
    sheet->setCellContent(QStringLiteral("=\"%1\"").arg(QString(255, u'x')), 0, 0);
    sheet->setCellContent(QStringLiteral("=LEN(\"%1\")").arg(QString(256, u'x')), 0, 1);
    const QByteArray tokens = tokensOf(sheet, 0, 0);
    // Three bytes of head (token, length, flag) and two bytes for each of the 255 characters make
    // 513. The length has a single byte, so 255 is the longest text it can state.
    ASSERT_EQ(tokens.size(), 3 + 2 * 255);
    // Where char is signed the length byte reads as -1, so it is cast before the comparison.
    EXPECT_EQ(quint8(tokens[1]), 255);
    QString reason;
    EXPECT_EQ(tokensOf(sheet, 0, 1, &reason), QByteArray("failed"));
    EXPECT_TRUE(reason.contains(QLatin1String("255"))) << reason.toStdString();
}

TEST(TSXLSExporterTokens, AddInFunctionsErrorValuesAndEmptyArguments)
{
    Workbook book({QStringLiteral("One"), QStringLiteral("Two")});
    TSSheet* sheet = book.sheet(0);
    sheet->setCellContent(QStringLiteral("=EOMONTH(A1;1)"), 0, 0);
    sheet->setCellContent(QStringLiteral("=BESSELJ(2;1)+EOMONTH(A1;0)"), 0, 1);
    // Error values and a gap among the arguments, as a file's formula holds them.
    auto call = [&](const char* name, const QList<TSExpression*>& arguments, int row) {
        // The node is built through the registry's factory and put into the cell directly, so the
        // formula parser has no say in what the argument list holds.
        auto list = makeRef<TSExprList>();
        for (TSExpression* argument : arguments)
            list->addExpression(argument);
        const Ref<TSExpression> node = TSFunctionRegistry::functionWithIntName(QString::fromLatin1(name))->factory()(list.get());
        sheet->setCellExpression(node.get(), 0, row, false);
    };
    call("SUM", {TSExprBrokenReference::sharedInstance(), TSExprNotAvailable::sharedInstance(), TSExprDivisionNull::sharedInstance()}, 2);
    // The number is held by a temporary that lives until the end of this statement, so the raw
    // pointer in the list stays valid for the whole call.
    call("IF", {TSExprBoolean::booleanTrue(), TSExprNone::noneExpression(), TSExprNumber::numberWithDouble(1).get()}, 3);
    sheet->setCellContent(QStringLiteral("=ABS(1;2)"), 0, 4);
    // One exporter serves all rows of this test, because the numbers of the add-in names depend on
    // the formulas converted before. Converting the rows in another order would change the
    // expected bytes.
    TSXLSExporter exporter(book.document.get(), nullptr);
    auto tokens = [&](int row) {
        // Inside this lambda the array hides the helper function of the same name; the helper is
        // usable again after it.
        QByteArray bytes;
        QString reason;
        EXPECT_TRUE(exporter.tokensForFormula(sheet->cellAtColumnIndex(0, row)->expression(), &bytes, &reason))
            << reason.toStdString();
        return bytes;
    };
    const QByteArray one = bytes({0x1F}) + doubleBytes(1.0);
    const QByteArray two = bytes({0x1F}) + doubleBytes(2.0);
    // The name (entry 2, after the two sheets; name 1), the arguments in reference class, then
    // the add-in call with one argument more.
    EXPECT_EQ(tokens(0), bytes({0x39, 2, 0, 1, 0, 0, 0, 0x24, 0, 0, 0, 0xC0}) + one + bytes({0x42, 3, 0xFF, 0x00}));
    // BESSELJ is new here and gets name 2, while EOMONTH keeps the 1 it got from the first
    // formula. Each call counts 3 arguments, the name and its two operands, and carries the number
    // 0x00FF; the 0x03 at the end adds the two results.
    EXPECT_EQ(tokens(1), bytes({0x39, 2, 0, 2, 0, 0, 0}) + two + one + bytes({0x42, 3, 0xFF, 0x00, 0x39, 2, 0, 1, 0, 0, 0, 0x24, 0, 0, 0, 0xC0, 0x1F})
                             + doubleBytes(0.0) + bytes({0x42, 3, 0xFF, 0x00, 0x03}));
    // The list is in order of first use and without repeats, and the name number in the tokens is
    // the position in it counted from 1.
    EXPECT_EQ(exporter.addInFunctionNames(), QStringList({QStringLiteral("EOMONTH"), QStringLiteral("BESSELJ")}));

    const int sum = TSXLSExporter::tokenForFunction(QStringLiteral("SUM"));
        const int sumClass = int(TSXLSFunction::functionAtIndex(sum)->classTypeForArgumentAtIndex(0));
    // The broken reference is an operand token, 0x2A shifted by SUM's argument class, with four
    // zero bytes in place of row and column. The other two are 0x1C with an error code: 0x2A for
    // not available, 0x07 for division by zero. The 0x2A thus occurs in two different roles.
    EXPECT_EQ(tokens(2), bytes({0x2A + 0x20 * sumClass, 0, 0, 0, 0, 0x1C, 0x2A, 0x1C, 0x07, 0x42, 3, sum & 0xFF, sum >> 8}));
    const int ifNumber = TSXLSExporter::tokenForFunction(QStringLiteral("IF"));
    // True is 0x1D with a 1, and the gap is written as its own token 0x16. It counts as an
    // argument, so IF states 3; dropping it would move the 1 into the place of the second
    // argument.
    EXPECT_EQ(tokens(3), bytes({0x1D, 1, 0x16}) + one + bytes({0x42, 3, ifNumber & 0xFF, ifNumber >> 8}));
    // A built-in function with a count the engine refuses is still the file's call.
    const int abs = TSXLSExporter::tokenForFunction(QStringLiteral("ABS"));
    QString reason;
    QByteArray absTokens;
    // ABS takes one argument in the table, so two can't be expressed by a token without a count,
    // and the reason names the function and the count found.
    EXPECT_FALSE(exporter.tokensForFormula(sheet->cellAtColumnIndex(0, 4)->expression(), &absTokens, &reason));
    EXPECT_TRUE(reason.contains(QLatin1String("ABS with 2 arguments"))) << reason.toStdString();
    EXPECT_GE(abs, 0);
    // A failed formula declares no name.
    EXPECT_EQ(exporter.addInFunctionNames().size(), 2);
}

TEST(TSXLSExporterTokens, CeilingAndFloorWithoutModeSwitchOnTheSign)
{
    Workbook book({QStringLiteral("One")});
    TSSheet* sheet = book.sheet(0);
    // A call without a mode and one with mode 0 are expected to give the same shape, the branches
    // swapped between CEILING and FLOOR; the mode itself appears in neither result.
    sheet->setCellContent(QStringLiteral("=CEILING(A1;2)"), 1, 0);
    sheet->setCellContent(QStringLiteral("=FLOOR(A1;2;0)"), 2, 0);
    sheet->setCellContent(QStringLiteral("=CEILING(A1;2;1)"), 3, 0);

    // 0x21 is the fixed-count call in class 0. The class passed in is that of the place the call
    // stands in, so the same function gets different bytes in a branch of IF and at the top of a
    // formula.
    auto call = [](const char* name, int tokenClass) {
        const int number = TSXLSExporter::tokenForFunction(QString::fromLatin1(name));
        return bytes({0x21 + 0x20 * tokenClass, number & 0xFF, number >> 8});
    };
    const int ifNumber = TSXLSExporter::tokenForFunction(QStringLiteral("IF"));
    const TSXLSFunction* ifEntry = TSXLSFunction::functionAtIndex(ifNumber);
    // Arguments 1 and 2 of IF are its two branches, counted from 0 after the condition; the calls
    // inside them take the class the table gives for those places.
    const int thenClass = int(ifEntry->classTypeForArgumentAtIndex(1));
    const int elseClass = int(ifEntry->classTypeForArgumentAtIndex(2));
    const int ceiling = TSXLSExporter::tokenForFunction(QStringLiteral("CEILING"));
    // The class is read from CEILING's entry and used for the operands of both functions, so the
    // expected bytes hold only while FLOOR's entry asks for the same class.
    const int argumentClass = int(TSXLSFunction::functionAtIndex(ceiling)->classTypeForArgumentAtIndex(0));
    const QByteArray a1 = bytes({0x24 + 0x20 * argumentClass, 0, 0, 0, 0xC0});
    const QByteArray two = bytes({0x1F}) + doubleBytes(2.0);
    // This is A1<0: the cell as a value, 0x44, then 0.0, then the less-than operator 0x09. With -3
    // in A1 the first branch counts, with 3 the second.
    const QByteArray condition = bytes({0x44, 0, 0, 0, 0xC0, 0x1F}) + doubleBytes(0.0) + bytes({0x09});
    const QByteArray ifToken = bytes({0x42, 3, ifNumber & 0xFF, ifNumber >> 8});
    // CEILING(A1;2) is written as IF(A1<0;FLOOR(A1;2);CEILING(A1;2)), the inner calls as they are.
    EXPECT_EQ(tokensOf(sheet, 1, 0), condition + a1 + two + call("FLOOR", thenClass) + a1 + two
                                         + call("CEILING", elseClass) + ifToken);
    EXPECT_EQ(tokensOf(sheet, 2, 0), condition + a1 + two + call("CEILING", thenClass) + a1 + two
                                         + call("FLOOR", elseClass) + ifToken);
    // With mode 1 the call only loses its mode.
    EXPECT_EQ(tokensOf(sheet, 3, 0), a1 + two + call("CEILING", 1));
    // The workbook keeps its formula.
    EXPECT_EQ(sheet->cellAtColumnIndex(3, 0)->content(), QStringLiteral("=CEILING(A1;2;1)"));
}

TEST(TSXLSExporterTokens, NodesWithoutTokenFormFailTheWholeFormula)
{
    Workbook book({QStringLiteral("One")});
    TSSheet* sheet = book.sheet(0);
    // This formula has an unknown function as well as a text of 300 characters, and the reason
    // expected below is the text's. The failure of one operand fails the sum as a whole.
    sheet->setCellContent(QStringLiteral("=NOSUCHFUNCTION(1)+LEN(\"%1\")").arg(QString(300, u'x')), 0, 0);
    sheet->setCellContent(QStringLiteral("=IV1+IW1"), 1, 0);
    QString reason;
    EXPECT_EQ(tokensOf(sheet, 0, 0, &reason), QByteArray("failed"));
    EXPECT_TRUE(reason.contains(QLatin1String("300 characters"))) << reason.toStdString();
    // IV is column index 255, the last of the 256 Excel columns, and IW is 256. The sheet is
    // widened and the formula entered again, so that IW1 is a cell of the sheet and the refusal
    // comes from the export's limit.
    sheet->setMaxColumns(300);
    sheet->setCellContent(QStringLiteral("=IV1+IW1"), 1, 0);
    EXPECT_EQ(tokensOf(sheet, 1, 0, &reason), QByteArray("failed"));
    // 200 numbers of 9 bytes each pass Excel's 1800 token bytes.
    QStringList terms;
    for (int i = 0; i < 200; ++i)
        terms.append(QString::number(i));
    // The numbers alone take exactly 1800 bytes; the 199 additions between them bring the formula
    // to 1999.
    sheet->setCellContent(u'=' + terms.join(u'+'), 2, 0);
    EXPECT_EQ(tokensOf(sheet, 2, 0, &reason), QByteArray("failed"));
    EXPECT_TRUE(reason.contains(QLatin1String("1800"))) << reason.toStdString();
}

// --- Number-format codes

TEST(TSXLSExporterFormats, CodesOfTheFormatterKinds)
{
    Workbook book({QStringLiteral("One")});
    TSXLSExporter exporter(book.document.get(), nullptr);
    // A format is either a built-in index or a code of its own. Both are turned into text, the
    // index as two lowercase hex digits, so one table can hold the expected results of both kinds.
    auto code = [&](TSFormatter* formatter) {
        const TSXLSExporter::NumberFormat format = exporter.excelFormatForFormatter(formatter);
        return format.isBuiltIn() ? QString::asprintf("0x%02x", format.builtInIndex) : format.code;
    };
    // The third argument picks how negative values look, as the expected codes show: 1 gives a red
    // section with a minus sign, 17 red without the sign, 49 red in brackets and 48 brackets
    // without red. A fourth argument of 1 turns the optional zeros into #, as in "#.##".
    auto currency = makeRef<TSCurrencyFormatter>(2, true, 49, 0);
    currency->setCurrencySymbol(QStringLiteral("EUR"));
    auto affixed = makeRef<TSNumberFormatter>(1, false, 0, 0, QStringLiteral("ca. "), QStringLiteral(" kg"));
    auto dashed = makeRef<TSNumberFormatter>(3, false, 1, 0, QString(), QString());

    // The table holds references, so the formatters made inside it live until the loop is done.
    // Date patterns change letter by letter: months and minutes both end as m, quoted text goes
    // from single to double quotes, a becomes AM/PM, [#] becomes [h], and fractions of a second
    // become zeros. Percent with two decimals and no grouping maps to built-in 0x0a, while one
    // decimal with grouping needs a code.
    const struct {
        Ref<TSFormatter> formatter;
        const char* code;
    } cases[] = {
        {makeRef<TSNumberFormatter>(2, true, 17, 0, QString(), QString()), "#,##0.00;[Red]#,##0.00"},
        {currency, "[$EUR]#,##0.00;[Red]\\([$EUR]#,##0.00\\)"},
        {affixed, "\"ca. \"0.0\" kg\""},
        {dashed, "0.000;[Red]-0.000"},
        {makeRef<TSNumberFormatter>(2, false, 48, 1, QString(), QString()), "#.##;\\(#.##\\)"},
        {makeRef<TSScientificFormatter>(0, false, 0, 0), "0E+00"},
        {makeRef<TSScientificFormatter>(3, false, 0, 0), "0.000E+00"},
        {makeRef<TSPercentFormatter>(1, true, 0, 0), "#,##0.0%"},
        {TSCustomDateFormatter::formatterWithFormatString(QStringLiteral("EEEE, d. MMMM yyyy")), "dddd, d. mmmm yyyy"},
        {TSCustomDateFormatter::formatterWithFormatString(QStringLiteral("hh:mm a")), "hh:mm AM/PM"},
        {TSCustomDateFormatter::formatterWithFormatString(QStringLiteral("EEE dd.MM.yy 'at' HH:mm")), "ddd dd.mm.yy \"at\" HH:mm"},
        {TSCustomDateFormatter::formatterWithFormatString(QStringLiteral("[#]:mm:ss.SS")), "[h]:mm:ss.00"},
        {TSDateFormatter::formatterWithDateStyle(2, 0), "0x0e"},
        {Ref<TSFormatter>(TSTextFormatter::formatter()), "0x31"},
        {makeRef<TSPercentFormatter>(2, false, 0, 0), "0x0a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(code(c.formatter.get()), QString::fromUtf8(c.code)) << c.code;
}

// --- Literals and tables

TEST(TSXLSExporterLiterals, TextsReachTheProgramOnlyAsLiterals)
{
    // In a single-quoted perl string only the apostrophe and the backslash need escaping, so the
    // input's one of each comes out with a backslash before it and nothing else changes.
    EXPECT_EQ(TSXLSExporter::perlString(QStringLiteral("it's a\\b")), QStringLiteral("'it\\'s a\\\\b'"));
    // The text goes out as hex of its UTF-16 units, high byte first: A is 0041 and é is 00e9. No
    // character of the text itself appears in the program, so nothing needs escaping.
    EXPECT_EQ(TSXLSExporter::perlUnicodeString(QStringLiteral("A\u00e9")), QStringLiteral("pack(\"H*\",\"004100e9\")"));
    EXPECT_EQ(TSXLSExporter::perlTokenString(bytes({0x1F, 0xC0})), QStringLiteral("pack(\"H*\",\"1fc0\")"));
    EXPECT_EQ(TSXLSExporter::perlNumber(0.1), QStringLiteral("0.1"));
    // Negative zero loses its sign and is written as plain 0.
    EXPECT_EQ(TSXLSExporter::perlNumber(-0.0), QStringLiteral("0"));
    EXPECT_EQ(TSXLSExporter::perlNumber(1e300), QStringLiteral("1e+300"));
    // The seven characters Excel forbids in sheet names are dropped, not replaced, so different
    // names can become equal; making them distinct again is a separate step of the export.
    EXPECT_EQ(TSXLSExporter::excelSheetName(QStringLiteral("a:b\\c/d?e*f[g]h")), QStringLiteral("abcdefgh"));
    EXPECT_EQ(TSXLSExporter::excelSheetName(QString(40, u'n')), QString(31, u'n'));
}

TEST(TSXLSExporterLiterals, ColoursPapersLinesAndErrors)
{
    Workbook book({QStringLiteral("One")});
    TSXLSExporter exporter(book.document.get(), nullptr);
    EXPECT_EQ(exporter.indexForColor(QColor(255, 0, 0)), 2);
    // Only an exact match has an index; a near colour isn't rounded to a neighbour but gives -1.
    EXPECT_EQ(exporter.indexForColor(QColor(1, 2, 3)), -1);
    EXPECT_EQ(exporter.paperSizeIndexForSize(QSizeF(595.26, 841.8677)), 9);
    // Width and height are swapped here and still give 9, so the lookup doesn't depend on the
    // orientation.
    EXPECT_EQ(exporter.paperSizeIndexForSize(QSizeF(841.8677, 595.26)), 9);
    EXPECT_EQ(exporter.paperSizeIndexForSize(QSizeF(100, 100)), -1);
    EXPECT_EQ(TSXLSExporter::mapPlenarLineStyle(nullptr), 0);
    // The entry for style s is at s - 1: style 1 maps to 7, style 6 to 1. The thirteen values are
    // all different, so no two line styles fall together in the file; 0 is kept for no line.
    const int expected[] = {7, 11, 9, 4, 3, 1, 12, 13, 10, 8, 2, 5, 6};
    for (int style = 1; style <= 13; ++style)
        EXPECT_EQ(TSXLSExporter::mapPlenarLineStyle(TSPatternedLine::patternedLineForLineStyle(style, Qt::black)),
                  expected[style - 1]);
}

// --- The program

TEST(TSXLSExporterProgram, SmallWorkbookMatchesTheGoldenText)
{
    Workbook book({QStringLiteral("Plan"), QStringLiteral("Other sheet"), QStringLiteral("It's here")});
    xlsexport::fillSmallWorkbook(book.document.get());
    TSXLSExporter exporter(book.document.get(), nullptr);
    // The whole text is compared, so anything in the program that varied between runs, such as a
    // path or the time, would make this test fail.
    const QString program = exporter.perlProgram();
    const QString goldenPath = QStringLiteral(PLENAR_SOURCE_DIR "/engine/formats/tests/data/xls/export-program.pl");
    // With the variable set the expected file is overwritten first and then compared with what was
    // just written, so such a run proves nothing about the program; the change to the file has to
    // be read by a person. The inner block closes the file before it is opened again for reading.
    if (qEnvironmentVariableIsSet("PLENAR_UPDATE_GOLDEN")) {
        QFile out(goldenPath);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(program.toUtf8());
    }
    QFile golden(goldenPath);
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(program, QString::fromUtf8(golden.readAll()));
}

TEST(TSXLSExporterProgram, MergedUnlockedQuotedCellsUseDerivedFormatsDefinedOnce)
{
    Workbook book({QStringLiteral("One")});
    TSSheet* sheet = book.sheet(0);
    // The leading apostrophe makes this a quoted text, not the number 123, and that adds the q to
    // the format's name. The second cell gets the same three properties, so the counts of 1 below
    // show that it shares the formats of the first.
    sheet->setCellContent(QStringLiteral("'123"), 0, 0);
    sheet->mergeCellsFrom({0, 0}, {1, 1}, {0, 0});
    sheet->setCellLocked(false, 0, 0);
    sheet->setCellContent(QStringLiteral("'7"), 3, 3);
    sheet->mergeCellsFrom({3, 3}, {4, 4}, {3, 3});
    sheet->setCellLocked(false, 3, 3);
    TSXLSExporter exporter(book.document.get(), nullptr);
    const QString program = exporter.perlProgram();
    // Records of the sheet's contents: a new format ("F"), its copy of another ("C") and its
    // settings ("S"); cells by kind, sheet, row, column and format.
    const QRegularExpression::PatternOption lines = QRegularExpression::MultilineOption;
    // The suffixes grow step by step, m for merged, ml for unlocked as well, mlq for quoted as
    // well. The anchors keep the counts apart: without the $ the first pattern would also find the
    // ml and mlq records.
    EXPECT_EQ(program.count(QRegularExpression(QStringLiteral("^F\t\\d+m$"), lines)), 1) << program.toStdString();
    EXPECT_EQ(program.count(QRegularExpression(QStringLiteral("^F\t\\d+ml$"), lines)), 1);
    EXPECT_EQ(program.count(QRegularExpression(QStringLiteral("^F\t\\d+mlq$"), lines)), 1);
    EXPECT_EQ(program.count(QRegularExpression(QStringLiteral("^S\t\\d+ml\tset_locked\t0$"), lines)), 1);
    EXPECT_EQ(program.count(QRegularExpression(QStringLiteral("^S\t\\d+mlq\tset_quoted$"), lines)), 1);
    // 003100320033 is "123" as UTF-16 hex, so the apostrophe isn't part of the text but lives in
    // the quoted format.
    EXPECT_TRUE(program.contains(QRegularExpression(QStringLiteral("^u\t0\t0\t0\t\\d+mlq\t003100320033$"), lines)));
    EXPECT_EQ(program.count(QRegularExpression(QStringLiteral("^m\t"), lines)), 2);
    EXPECT_TRUE(program.contains(QStringLiteral("\nm\t0\t0\t0\t1\t1\n")));
}

TEST(TSXLSExporterProgram, DatesAreSerialNumbersOfTheWorkbooksDateSystem)
{
    Workbook book({QStringLiteral("One")});
    TSSheet* sheet = book.sheet(0);
    // The time is given in UTC, so the expected fraction of a day doesn't change with the
    // machine's time zone.
    const QDateTime early(QDate(1900, 3, 1), QTime(12, 0), Qt::UTC);
    sheet->setCellExpression(TSExprDate::dateWithCalendarDate(early).get(), 0, 0, false);
    TSXLSExporter exporter(book.document.get(), nullptr);
    QString program = exporter.perlProgram();
    EXPECT_TRUE(program.contains(QStringLiteral("$workbook->set_1904();")));
    // From 1 March 1900 to 1 January 1904 are 1401 days, so midnight is -1401 in the 1904 system
    // and noon half a day later is -1400.5. Dates before the start become negative numbers.
    EXPECT_TRUE(program.contains(QRegularExpression(QStringLiteral("\nn\t0\t0\t0\t\\d+\t-1400.5\n")))) << program.toStdString();
    EXPECT_FALSE(program.contains(QStringLiteral("write_date_time")));

    // The map is a copy, so the changed offset takes effect only through setSettings.
    QVariantMap settings = book.document->settings();
    // This is 36892 days of 86400 seconds, and 36892 is the serial number of 1 January 2001 in the
    // 1900 system.
    settings.insert(QStringLiteral("dateOffset"), 3187468800.0);
    book.document->setSettings(settings);
    // The same exporter is run again, so the date system has to be read anew for each program and
    // not kept from the first run.
    program = exporter.perlProgram();
    EXPECT_FALSE(program.contains(QStringLiteral("set_1904")));
    // In the 1900 system 1 March is day 61, as its calendar counts a 29 February 1900 that never
    // was; noon adds the .5.
    EXPECT_TRUE(program.contains(QRegularExpression(QStringLiteral("\nn\t0\t0\t0\t\\d+\t61.5\n"))));
}

TEST(TSXLSExporterProgram, WhatDoesNotFitIsReported)
{
    Workbook book({QStringLiteral("Wide")});
    TSSheet* sheet = book.sheet(0);
    sheet->setMaxColumns(300);
    sheet->setMaxRows(70000);
    sheet->setCellContent(QStringLiteral("1"), 0, 0);
    // Column index 256 and row index 65536 are the first beyond Excel's 256 columns and 65536
    // rows. The sheet's own limits are raised above so that it can hold both cells.
    sheet->setCellContent(QStringLiteral("2"), 256, 0);
    sheet->setCellContent(QStringLiteral("3"), 0, 65536);
    sheet->setCellContent(QStringLiteral("=LEN(\"%1\")").arg(QString(300, u'x')), 1, 0);
    TSXLSExporter exporter(book.document.get(), nullptr);
    const QString program = exporter.perlProgram();
    EXPECT_FALSE(program.contains(QStringLiteral("\t0\t0\t256\t")));
    EXPECT_FALSE(program.contains(QStringLiteral("\t0\t65536\t0\t")));
    // The two cells outside share one warning for their sheet, and the formula in B1 has one of
    // its own, which comes first. Without a receiver for warnings the exporter is asked for its
    // list.
    ASSERT_EQ(exporter.warnings().size(), 2) << exporter.warnings().join(u'\n').toStdString();
    EXPECT_TRUE(exporter.warnings()[0].contains(QLatin1String("B1"))) << exporter.warnings()[0].toStdString();
    EXPECT_TRUE(exporter.warnings()[1].contains(QLatin1String("'Wide' has 2 cells")));
    EXPECT_TRUE(exporter.warnings()[1].contains(QLatin1String("IW1")));
    // The formula's current value is written in its place.
    EXPECT_TRUE(program.contains(QRegularExpression(QStringLiteral("\nn\t0\t0\t1\t\\d*\t300\n"))));
}

// --- Running perl

TEST(TSXLSExporterRun, CraftedFormatsAndSheetNamesRunNothing)
{
    if (!xlsexport::perlWithModule())
        GTEST_SKIP() << "perl with Spreadsheet::WriteExcel is missing";
    QTemporaryDir folder;
    // This file exists only if one of the embedded commands ran, so its absence at the end is the
    // result being tested.
    const QString sentinel = folder.filePath(QStringLiteral("sentinel"));
    const QString command = QStringLiteral("system('touch %1');").arg(sentinel);
    // Names that differ within Excel's 31 characters.
    const QStringList names = {
        QStringLiteral("1');%1#").arg(command),
        QStringLiteral("2\\');%1#").arg(command),
        QStringLiteral("3\");%1#").arg(command),
    };
    Workbook book(names);
    TSSheet* sheet = book.sheet(0);
    // A date pattern that would close the literal and call the shell.
    const QString crafted = QStringLiteral("0x0e);%1#").arg(command);
    sheet->setCellContent(QStringLiteral("12"), 0, 0);
    sheet->setCellFormat(TSCustomDateFormatter::formatterWithFormatString(crafted).get(), 0, 0);
    sheet->setCellContent(QStringLiteral("x');%1#").arg(command), 1, 0);
    // The prefix starts with a double quote because affixes stand in double quotes within a format
    // code; the apostrophe after it is for the perl string around the code.
    auto prefixed = makeRef<TSNumberFormatter>(0, false, 0, 0, QStringLiteral("\"');%1#").arg(command), QString());
    sheet->setCellContent(QStringLiteral("3"), 3, 0);
    sheet->setCellFormat(prefixed.get(), 3, 0);
    auto currency = makeRef<TSCurrencyFormatter>(2, true, 0, 0);
    currency->setCurrencySymbol(QStringLiteral("');%1#").arg(command));
    sheet->setCellContent(QStringLiteral("4"), 4, 0);
    sheet->setCellFormat(currency.get(), 4, 0);
    QFont font(QStringLiteral("Arial');%1#").arg(command));
    sheet->setCellFont(font, 2, 0);
    sheet->setCellContent(QStringLiteral("2"), 2, 0);

    const QString path = folder.filePath(QStringLiteral("out.xls"));
    QVariantMap error;
    // The export has to succeed, too: a program that perl refused to compile would also leave no
    // sentinel, and the next check would then mean nothing.
    EXPECT_TRUE(book.document->exportToPath(path, TSXLSDocumentType, &error)) << error.value("reason").toString().toStdString();
    EXPECT_FALSE(QFileInfo::exists(sentinel));
    EXPECT_GT(QFileInfo(path).size(), 0);
}

// The records after the program are data: a record of a kind or a format setting the reader
// does not list stops the export instead of calling anything.
TEST(TSXLSExporterRun, RecordsDoOnlyWhatTheReaderLists)
{
    if (!xlsexport::perlWithModule())
        GTEST_SKIP() << "perl with Spreadsheet::WriteExcel is missing";
    QTemporaryDir folder;
    const QString sentinel = folder.filePath(QStringLiteral("sentinel"));
    // The program ends with two good records after __END__, which perl offers through its DATA
    // handle. Text appended to it is therefore read as further records and not as code.
    const QString program = QStringLiteral("use strict;\nuse Spreadsheet::WriteExcel;\nuse Tessarel::WriteExcelAdditions;\n"
                                           "my $workbook = Spreadsheet::WriteExcel->new('%1');\n"
                                           "my @worksheets = ($workbook->add_worksheet('S'));\n"
                                           "Tessarel::WriteExcelAdditions::write_records($workbook, \\@worksheets, \\*DATA);\n"
                                           "$workbook->close();\n__END__\nF\t1\nn\t0\t0\t0\t1\t2.5\n")
                                .arg(folder.filePath(QStringLiteral("out.xls")));
    const auto run = [&](const QString& records) {
        QProcess perl;
        perl.start(TSXLSExporter::perlPath(), {QStringLiteral("-I") + TSXLSExporter::perlLibraryPath(), QStringLiteral("-")});
        perl.write((program + records).toUtf8());
        // Closing the channel gives perl the end of its input. Without it perl would go on
        // reading, and the wait below has no time limit.
        perl.closeWriteChannel();
        perl.waitForFinished(-1);
        return std::make_pair(perl.exitCode(), QString::fromUtf8(perl.readAllStandardError()));
    };
    // The program runs through with no record added, so each failure below comes from the one
    // record that was appended.
    EXPECT_EQ(run(QString()).first, 0);
    const QString touch = QStringLiteral("system('touch %1')").arg(sentinel);
    const struct {
        QString records;
        const char* reason;
    } refused[] = {
        {QStringLiteral("S\t1\tsystem\t%1\n").arg(QString::fromLatin1(touch.toUtf8().toHex())), "Unknown format setting"},
        {QStringLiteral("S\t1\tset_align\tx');%1;#\n").arg(touch), "Unknown value"},
        {QStringLiteral("%1\t0\n").arg(touch), "Unknown record"},
    };
    for (const auto& c : refused) {
        const auto [status, errors] = run(c.records);
        // The exit code alone could stem from some other error, so the message is compared as well
        // and ties each refusal to its own check.
        EXPECT_NE(status, 0) << c.reason;
        EXPECT_TRUE(errors.contains(QLatin1String(c.reason))) << errors.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(sentinel));
}

TEST(TSXLSExporterRun, PerlsFailureComesBackAsAnErrorOfCodeOne)
{
    // A stand-in for perl that fails the way a perl program dies.
    QTemporaryDir bin;
    const QString fake = bin.filePath(QStringLiteral("perl"));
    {
        // The block closes the script before it is run; a file still open for writing can't be
        // executed on Linux.
        QFile script(fake);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script reads its input to the end before it fails, so the exporter can write the
        // whole program without hitting a closed pipe.
        script.write("#!/bin/sh\ncat >/dev/null\necho \"Worksheet name 'Same' is already used at - line 12.\" >&2\nexit 255\n");
    }
    QFile::setPermissions(fake, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The path is a static setting shared by all tests of this program. It is put back right after
    // the export, before the checks, so later tests run the real perl whatever these find.
    const QString perl = TSXLSExporter::perlPath();
    TSXLSExporter::setPerlPath(fake);
    Workbook book({QStringLiteral("Same")});
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("out.xls"));
    QVariantMap error;
    const bool exported = book.document->exportToPath(path, TSXLSDocumentType, &error);
    TSXLSExporter::setPerlPath(perl);
    EXPECT_FALSE(exported);
    EXPECT_EQ(error.value(QStringLiteral("domain")).toString(), TSTessarelErrorDomain);
    // The script exits with 255, yet the error's code is 1: perl's exit status isn't passed on.
    EXPECT_EQ(error.value(QStringLiteral("code")).toInt(), 1);
    const QString reason = error.value(QStringLiteral("reason")).toString();
    EXPECT_TRUE(reason.contains(QLatin1String("Same"))) << reason.toStdString();
    EXPECT_FALSE(reason.contains(QLatin1String(" at - line"))) << reason.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
    // Nothing is left behind in the temporary folder.
    // (Case matters: other test programs keep folders named after themselves there.)
    EXPECT_TRUE(QDir(QDir::tempPath(), QStringLiteral("Plenar_*"), QDir::NoSort, QDir::AllEntries | QDir::CaseSensitive).entryList().isEmpty());
}

TEST(TSXLSExporterRun, OwnImportReadsTheExportBack)
{
    if (!xlsexport::perlWithModule())
        GTEST_SKIP() << "perl with Spreadsheet::WriteExcel is missing";
    Workbook book({QStringLiteral("Plan"), QStringLiteral("Other sheet"), QStringLiteral("It's here")});
    xlsexport::fillSmallWorkbook(book.document.get());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("round.xls"));
    QVariantMap error;
    ASSERT_TRUE(book.document->exportToPath(path, TSXLSDocumentType, &error)) << error.value("reason").toString().toStdString();

    QVariantMap readError;
    Ref<TSDocument> read = TSXLSLoader::documentWithPath(path, nullptr, &readError);
    ASSERT_TRUE(read) << readError.value("reason").toString().toStdString();
    // The count is asserted, not just expected, because the sheets are then taken by index.
    ASSERT_EQ(read->sheets().size(), 3);
    EXPECT_EQ(read->sheets()[2]->name(), QStringLiteral("It's here"));
    EXPECT_EQ(read->dateOffset(), book.document->dateOffset());
    TSSheet* sheet = read->sheets()[0].get();
    TSSheet* original = book.sheet(0);
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 4; ++column) {
            const TSCell* theirs = sheet->cellAtColumnIndex(column, row);
            const TSCell* ours = original->cellAtColumnIndex(column, row);
            // A cell that is only formatted has no expression and is passed over; its style is
            // checked separately after the loop.
            if (!ours || !ours->expression())
                continue;
            // Asserted because the pointer is used in the next checks; the output names column and
            // row, in that order.
            ASSERT_TRUE(theirs) << column << "," << row;
            // A constant may come back in another notation (25% as 0.25); a formula the same.
            if (ours->content().startsWith(u'='))
                EXPECT_EQ(theirs->content(), ours->content()) << column << "," << row;
            EXPECT_EQ(theirs->stringValue(), ours->stringValue()) << column << "," << row;
        }
    }
    const TSStyle* bold = sheet->styleAtColumnIndex(0, 0);
    EXPECT_TRUE(bold->font().bold());
    // The colours are compared by their rgb values, so a difference in how QColor stores the same
    // colour doesn't count.
    EXPECT_EQ(bold->backgroundColor().rgb(), original->styleAtColumnIndex(0, 0)->backgroundColor().rgb());
    EXPECT_EQ(bold->fontColor().rgb(), QColor(255, 255, 0).rgb());
    EXPECT_EQ(sheet->styleAtColumnIndex(1, 2)->horizontalAlignment(), TSStyle::Center);
    // The first half guards the second against a cell that wasn't read back.
    EXPECT_TRUE(sheet->cellAtColumnIndex(0, 5) && sheet->cellAtColumnIndex(0, 5)->isMergedCell());
    read->close();
}

// What an Excel sheet name or cell cannot hold is changed with a warning that names it: the
// sheet "0" stays "0", long names are cut and told apart, formulas still reach the renamed
// sheets, and a text of a million characters keeps its first 32,767.
TEST(TSXLSExporterRun, NamesAndTextsExcelCannotHoldAreChangedWithAWarning)
{
    if (!xlsexport::perlWithModule())
        GTEST_SKIP() << "perl with Spreadsheet::WriteExcel is missing";
    // This name and the next agree in their first 31 characters, so a plain cut would give two
    // sheets the same name.
    const QString longName = QStringLiteral("Quarterly results of the northern region");
    const QString longOther = QStringLiteral("Quarterly results of the northern depots");
    // "Same:" loses its colon and then meets "same", since Excel compares sheet names without
    // regard to case. "[]" loses everything and needs a substitute. "0" is a valid name, but perl
    // takes the string "0" as false, so a plain truth test on the name would drop it.
    Workbook book({QStringLiteral("0"), longName, longOther, QStringLiteral("Same:"), QStringLiteral("same"),
                   QStringLiteral("[]")});
    TSSheet* first = book.sheet(0);
    first->setCellContent(QStringLiteral("=\'%1\'!A1+\'%2\'!A1").arg(longName, longOther), 0, 0);
    book.sheet(1)->setCellContent(QStringLiteral("1"), 0, 0);
    book.sheet(2)->setCellContent(QStringLiteral("2"), 0, 0);
    first->setCellContent(QString(1'000'000, u'x'), 1, 0);
    // A short text below the cut one shows that the sheet's further cells still arrive intact.
    first->setCellContent(QStringLiteral("short"), 1, 1);

    // Collects each warning's text and place. The translation function hands the key back
    // unchanged, so the texts compared below don't depend on a language setting.
    struct Warnings : TSLoaderProtocol {
        QStringList texts;
        QStringList places;
        void openDocumentWarningSheet(const QVariantMap& warning, TSSheet* sheet, TSColumn* column, TSRow* row) override
        {
            texts << TSLoaderProtocol::descriptionForWarning(warning, [](const QString& key) { return key; });
            places << TSLoaderProtocol::locationForWarning(sheet, column, row);
        }
    } warnings;
    // The exporter is made directly, not through the document, so that it can be given the
    // collector; the collector is declared first and so outlives it.
    auto exporter = makeRef<TSXLSExporter>(book.document.get(), &warnings);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("names.xls"));
    QVariantMap error;
    ASSERT_TRUE(exporter->exportToPath(path, &error)) << error.value("reason").toString().toStdString();

    // The first long name is cut to 31 characters. The second is cut to 29 so that "~2" still fits
    // within 31. "same" gets the same mark without a cut, and the name left empty becomes "Sheet".
    const QStringList names = {QStringLiteral("0"), longName.left(31), longName.left(29) + QStringLiteral("~2"),
                               QStringLiteral("Same"), QStringLiteral("same~2"), QStringLiteral("Sheet")};
    Ref<TSDocument> read = TSXLSLoader::documentWithPath(path, nullptr, &error);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->sheets().size(), names.size());
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(read->sheets()[i]->name(), names[i]);
    TSSheet* sheet = read->sheets()[0].get();
    EXPECT_EQ(sheet->cellAtColumnIndex(0, 0)->content(),
              QStringLiteral("='%1'!A1+'%2'!A1").arg(names[1], names[2]));
    // The sum is 1 from one renamed sheet and 2 from the other; swapped or merged names would show
    // in the formula above or in this value.
    EXPECT_EQ(sheet->cellAtColumnIndex(0, 0)->doubleValue(), 3.0);
    EXPECT_EQ(sheet->cellAtColumnIndex(1, 0)->stringValue(), QString(32767, u'x'));
    EXPECT_EQ(sheet->cellAtColumnIndex(1, 1)->stringValue(), QStringLiteral("short"));
    read->close();

    // One warning for each changed name, with its sheet, and one for the text, with its cell.
    const QString all = warnings.texts.join(u'\n');
    // Five of the six names change, all but "0", and the long text adds one more.
    ASSERT_EQ(warnings.texts.size(), 6) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("\"%1\" is longer than the 31 characters").arg(longName))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("written as \"%1\"").arg(names[2]))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("\"same\" is, as written, the name of another sheet"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("1000000 characters, more than the 32,767 an Excel cell holds; its first 32767"))) << all.toStdString();
    EXPECT_TRUE(warnings.places.contains(QStringLiteral("0!B1"))) << warnings.places.join(u' ').toStdString();

    // A peer reads the same names and the cut text.
    const QStringList peer = xlstest::runPython(QStringLiteral(
        "import sys, xlrd\nb = xlrd.open_workbook(sys.argv[1])\nfor s in b.sheets(): print(repr(s.name))\n"
        "print(len(b.sheet_by_index(0).cell(0, 1).value))\n"), {path});
    // The earlier checks have already run and keep their results, so the test ends here without
    // being marked as skipped.
    if (peer.isEmpty()) {
        std::cout << "python3-xlrd is missing: the peer's reading is not compared\n";
        return;
    }
    QStringList expected;
    for (const QString& name : names)
        expected << u'\'' + name + u'\'';
    expected << QStringLiteral("32767");
    EXPECT_EQ(peer, expected);
}
