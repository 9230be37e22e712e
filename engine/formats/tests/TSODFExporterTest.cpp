/*
 * Exercises the OpenDocument spreadsheet export end to end. A test builds a workbook in memory,
 * exports it to a temporary package, reads content.xml and styles.xml back and compares elements,
 * styles and texts with what the engine holds. Many tests then load the same file again through
 * ODLoader and compare the loaded document with the first one. A few call the exporter's text and
 * width helpers directly, with no file at all. Cell positions are passed as column, then row, both
 * counted from zero, and sizes set in points are expected as centimetres rounded to three
 * decimals.
 */
#include "ODLoader.h"
#include "PrintInfo.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSCurrencyFormatter.h"
#include "TSCustomDateFormatter.h"
#include "TSDateFormatter.h"
#include "TSDocument.h"
#include "TSExprBoolean.h"
#include "TSExprDate.h"
#include "TSExprNumber.h"
#include "TSExprOperation.h"
#include "TSLoaderProtocol.h"
#include "TSExprString.h"
#include "TSExprWrapper.h"
#include "TSNumberFormatter.h"
#include "TSODFExporter.h"
#include "TSPatternedLine.h"
#include "TSPercentFormatter.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "TSTextFormatter.h"

#include "ODFExportSupport.h"
#include "WorkbookFixture.h"
#include "QtTestPrinters.h"

#include <gtest/gtest.h>

#include <functional>

#include <QFont>
#include <QTemporaryDir>
#include <QTimeZone>

using odftest::cellText;
using odftest::property;

namespace {

using formatstest::Workbook;

// An exported package, read back.
struct Exported {
    // Declared before path because members are initialised in declaration order and path is built
    // from this folder. The folder is deleted with the struct, so a test that loads the file again
    // must keep its Exported alive until then.
    QTemporaryDir folder;
    QString path;
    // The constructor cannot end a test by itself, so it records the outcome here. Each test
    // asserts this flag before it looks into the package.
    bool saved = false;
    // Filled by the export when it fails; the tests read its "reason" entry.
    QVariantMap error;
    Ref<TSXMLDocument> content;
    Ref<TSXMLDocument> styles;

    explicit Exported(TSDocument* document)
        : path(folder.filePath(QStringLiteral("export.ods")))
    {
        saved = document->exportToPath(path, TSOpenDocumentType, &error);
        content = odftest::readMember(path, QStringLiteral("content.xml"));
        styles = odftest::readMember(path, QStringLiteral("styles.xml"));
    }
    // Gives an empty Table when the package has fewer tables, so a missing sheet shows up as
    // failed size checks in the test instead of an access past the end of the list. The index must
    // not be negative.
    odftest::Table table(int index) const
    {
        const QList<TSXMLElement*> tables = odftest::tableElements(content.get());
        return index < tables.size() ? odftest::readTable(tables[index]) : odftest::Table{};
    }
    QString tableName(int index) const
    {
        const QList<TSXMLElement*> tables = odftest::tableElements(content.get());
        return index < tables.size() ? tables[index]->valueForAttribute(QStringLiteral("table:name")) : QString();
    }
    // Looks up the automatic style that the cell names in content.xml. A null cell gives null, and
    // so does a name that is not among the styles, because value() returns a default-made pointer
    // for an unknown key.
    const TSXMLElement* cellStyle(const TSXMLElement* cell) const
    {
        return cell ? odftest::stylesByName(content.get(), QStringLiteral("office:automatic-styles"))
                          .value(cell->valueForAttribute(QStringLiteral("table:style-name")))
                    : nullptr;
    }
    // Follows two links: the cell names an automatic style in content.xml, and that style names
    // its data style, which is looked up among the common styles of styles.xml. A break in either
    // link gives null, so callers assert the result or test it before use.
    const TSXMLElement* dataStyle(const TSXMLElement* cell) const
    {
        const TSXMLElement* style = cellStyle(cell);
        return style ? odftest::stylesByName(styles.get(), QStringLiteral("office:styles"))
                           .value(style->valueForAttribute(QStringLiteral("style:data-style-name")))
                     : nullptr;
    }
    // The width stands in the style that the column names, not on the column element itself. Past
    // the last column the result is a null string, which differs from the "0cm" of a hidden
    // column.
    QString columnWidth(const odftest::Table& table, int index) const
    {
        if (index >= table.columns.size())
            return QString();
        const TSXMLElement* style = odftest::stylesByName(content.get(), QStringLiteral("office:automatic-styles"))
                                        .value(table.columns[index]->valueForAttribute(QStringLiteral("table:style-name")));
        return property(style, QStringLiteral("style:table-column-properties"), QStringLiteral("style:column-width"));
    }
    // Does for rows what columnWidth does for columns, but for an attribute of the caller's
    // choice, since the tests look at height, optimal height and page breaks.
    QString rowProperty(const odftest::Table& table, int index, const QString& attribute) const
    {
        if (index >= table.rows.size())
            return QString();
        const TSXMLElement* style = odftest::stylesByName(content.get(), QStringLiteral("office:automatic-styles"))
                                        .value(table.rows[index]->valueForAttribute(QStringLiteral("table:style-name")));
        return property(style, QStringLiteral("style:table-row-properties"), attribute);
    }
};

QString attribute(const TSXMLElement* element, const char* name)
{
    return element ? element->valueForAttribute(QString::fromLatin1(name)) : QStringLiteral("<none>");
}

} // namespace

// --- Formula text

TEST(TSODFExporterFormula, FormulasInTheSyntaxOfTheFormat)
{
    // The referenced sheets have to exist for the typed references to name them. "My Sheet" has a
    // space and "2024" starts with a digit, so both need quotes in a reference, while "Other" does
    // not.
    Workbook book({QStringLiteral("Data"), QStringLiteral("Other"), QStringLiteral("My Sheet"), QStringLiteral("2024")});
    TSSheet* data = book.sheet(0);
    // Each pair holds the text as a user types it and the formula as the file must hold it, with
    // its of: prefix. References go into brackets with a dot before the cell, so Other!C4 becomes
    // [$Other.C4]; in a range only the first corner carries the sheet.
    const struct {
        const char* typed;
        const char* written;
    } cases[] = {
        {"=SUM(A1:B3)", "of:=SUM([.A1:.B3])"},
        {"=(A1+2)*Other!C4", "of:=([.A1]+2)*[$Other.C4]"},
        {"=A1*5%", "of:=[.A1]* 5%"},
        {"=-A1", "of:=-[.A1]"},
        {"=A1<>B1", "of:=[.A1]<>[.B1]"},
        {"=A1>=B1", "of:=[.A1]>=[.B1]"},
        // A reference that names a sheet names it as fixed: the engine's sheet references are.
        {"=Other!A1+A1", "of:=[$Other.A1]+[.A1]"},
        {"='My Sheet'!B2", "of:=[$'My Sheet'.B2]"},
        {"=SUM('My Sheet'!A1:B2)", "of:=SUM([$'My Sheet'.A1:.B2])"},
        {"='2024'!A1", "of:=[$'2024'.A1]"},
        {"=$A$1+A$2+$B3", "of:=[.$A$1]+[.A$2]+[.$B3]"},
        {"=SUM(Other!$D$1:$D$10)", "of:=SUM([$Other.$D$1:.$D$10])"},
        {"=PI()", "of:=PI()"},
        {"=IF(A1;1.5;\"a\"\"b\")", "of:=IF([.A1];1.5;\"a\"\"b\")"},
        {"=\"x\"&A1", "of:=\"x\"&[.A1]"},
        // The fourth argument is the reference style in both: every argument is written.
        {"=ADDRESS(1;2;1;TRUE();\"Other\")", "of:=ADDRESS(1;2;1;TRUE();\"Other\")"},
        {"=ADDRESS(1;2;1;TRUE())", "of:=ADDRESS(1;2;1;TRUE())"},
        {"=IF(A1;TRUE;FALSE())", "of:=IF([.A1];TRUE();FALSE())"},
        // Functions the engine lacks, in this syntax and its names.
        {"=FOO(A1;Other!B2:B3)", "of:=FOO([.A1];[$Other.B2:.B3])"},
        {"=besselj(Other!A1;1)", "of:=BESSELJ([$Other.A1];1)"},
        {"=NA()", "of:=NA()"},
        {"=NORMSDIST(A1)", "of:=LEGACY.NORMSDIST([.A1])"},
        {"=ROUND(A1)", "of:=ROUND([.A1])"},
        // TEXT reads Excel's codes here: a pattern of the engine's letters is turned into them.
        {"=TEXT(A1;\"dd MMM yyyy HH:mm\")", "of:=TEXT([.A1];\"dd mmm yyyy hh:mm\")"},
        {"=TEXT(A1;\"dd-mmm-yyyy\";TRUE())", "of:=TEXT([.A1];\"dd-mmm-yyyy\")"},
        {"=TEXT(A1;B1)", "of:=TEXT([.A1];[.B1])"},
        {"=12:30", "of:=TIME(12;30;0)"},
    };
    TSODFExporter exporter(book.document.get(), nullptr);
    // The formulas go into column F from the eleventh row down, clear of the cells they refer to
    // on this sheet, so that none of them refers to itself.
    int row = 10;
    for (const auto& c : cases) {
        data->setCellContent(QString::fromUtf8(c.typed), 5, row);
        TSCell* cell = data->cellAtColumnIndex(5, row++);
        // Stops the test if the typed text did not become a formula, since the next line
        // dereferences the expression. The typed text is printed because the loop gives no other
        // hint of which case failed.
        ASSERT_TRUE(cell && cell->expression()) << c.typed;
        EXPECT_EQ(exporter.formulaForExpression(cell->expression()), QString::fromUtf8(c.written)) << c.typed;
    }
}

namespace {

// A node of a kind the format has no text for, standing for whatever a future engine might
// hold in a formula.
class Unwritable : public TSExpression {
public:
    // The node evaluates to the number 5, so the engine can calculate a formula that contains it
    // although the exporter has no text for it.
    bool isNumber() const override { return true; }
    double doubleValue() const override { return 5.0; }
    QString descriptionWithLocale(const QVariantMap&) const override { return QStringLiteral("UNWRITABLE"); }
};

// Stands in for the user interface and keeps each warning as one line, so that a test can compare
// both the number and the wording of the warnings.
class Warnings : public TSLoaderProtocol {
public:
    QStringList lines;
    void openDocumentWarningSheet(const QVariantMap& warning, TSSheet* sheet, TSColumn* column, TSRow* row) override
    {
        // The location comes first, then a space and the description. For the cell in column 1,
        // row 1 of the sheet Data the line starts with "Data!B2 ".
        lines.append(locationForWarning(sheet, column, row) + u' ' + descriptionForWarning(warning));
    }
};

} // namespace

// A formula the format cannot hold is written as its value, and the user is told which cell;
// formulas it can hold, error results among them, give no warning.
TEST(TSODFExporterFormula, AFormulaWithoutFormIsWrittenAsItsValueAndNamed)
{
    Workbook book({QStringLiteral("Data")});
    TSSheet* sheet = book.sheet(0);
    // This error result and the unknown function on the next line both have a written form, so
    // neither may add a warning.
    sheet->setCellContent(QStringLiteral("=1/0"), 0, 0);
    sheet->setCellContent(QStringLiteral("=NOSUCH(A1)"), 1, 0);
    // Built by hand because no typed text yields an Unwritable node. The Ref temporaries live
    // until the end of this statement, so whatever keeps the expression afterwards needs a
    // reference of its own.
    sheet->setCellExpression(TSExprAdd::operationWithLeftExpression(TSExprNumber::numberWithDouble(1).get(),
                                                                     makeRef<Unwritable>().get()).get(),
                             1, 1, false);
    // Checks that the engine really calculates 1 + 5 before the export, so a wrong value in the
    // file further down can only come from the writing.
    ASSERT_EQ(sheet->cellDoubleValueAtColumnIndex(1, 1), 6.0);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("x.ods"));
    Warnings warnings;
    QVariantMap error;
    // Calls the exporter itself instead of going through Exported, because this entry point
    // accepts the receiver of the warnings.
    ASSERT_TRUE(TSODFExporter::exportDocument(book.document.get(), path, &warnings, &error));
    // Comparing the whole list proves two things at once: B2 is reported, and the other two
    // formulas are not.
    EXPECT_EQ(warnings.lines, QStringList{QStringLiteral("Data!B2 The formula of Data!B2 has no OpenDocument form: its value is written.")});
    const Ref<TSXMLDocument> content = odftest::readMember(path, QStringLiteral("content.xml"));
    const QList<TSXMLElement*> tables = odftest::tableElements(content.get());
    ASSERT_EQ(tables.size(), 1);
    const odftest::Table table = odftest::readTable(tables.first());
    const TSXMLElement* replaced = table.cell(1, 1);
    // The cell must carry no formula at all, only the type and value of its result, 6. The unknown
    // function checked below still keeps its formula text.
    EXPECT_EQ(attribute(replaced, "table:formula"), QString());
    EXPECT_EQ(attribute(replaced, "office:value-type"), QStringLiteral("float"));
    EXPECT_EQ(attribute(replaced, "office:value"), QStringLiteral("6"));
    EXPECT_EQ(attribute(table.cell(1, 0), "table:formula"), QStringLiteral("of:=NOSUCH([.A1])"));
}

TEST(TSODFExporterFormula, SheetNamesAreQuotedUnlessPlain)
{
    // Letters, digits and underscores pass without quotes as long as the name does not start with
    // a digit, and "Über" shows that letters outside ASCII count as letters. Anything else is put
    // in single quotes, with an apostrophe inside doubled: Bob's list becomes 'Bob''s list'.
    EXPECT_EQ(TSODFExporter::quotedSheetName(QStringLiteral("Sheet_1")), QStringLiteral("Sheet_1"));
    EXPECT_EQ(TSODFExporter::quotedSheetName(QStringLiteral("Über")), QStringLiteral("Über"));
    EXPECT_EQ(TSODFExporter::quotedSheetName(QStringLiteral("a-b")), QStringLiteral("'a-b'"));
    EXPECT_EQ(TSODFExporter::quotedSheetName(QStringLiteral("1st")), QStringLiteral("'1st'"));
    EXPECT_EQ(TSODFExporter::quotedSheetName(QStringLiteral("Bob's list")), QStringLiteral("'Bob''s list'"));
}

TEST(TSODFExporterFormula, BorderWidthsOfLineTypes)
{
    // Receives whether the line type is drawn double. The flag is optional, so the calls below
    // pass both a variable and null, for single and for double lines.
    bool isDouble = false;
    EXPECT_FLOAT_EQ(TSODFExporter::widthFromLineType(3, &isDouble), 2.5f);
    EXPECT_FALSE(isDouble);
    EXPECT_FLOAT_EQ(TSODFExporter::widthFromLineType(2, &isDouble), 0.5f);
    EXPECT_FLOAT_EQ(TSODFExporter::widthFromLineType(1, &isDouble), 0.05f);
    // Type 7 gets the same thin width as type 1. With a null flag nothing is reported, so isDouble
    // still holds the false of the call before.
    EXPECT_FLOAT_EQ(TSODFExporter::widthFromLineType(7, nullptr), 0.05f);
    EXPECT_FALSE(isDouble);
    // Only the double line sets the flag. Its width of 1.1 is the one that appears as 0.039cm in
    // the cell style test.
    EXPECT_FLOAT_EQ(TSODFExporter::widthFromLineType(240, &isDouble), 1.1f);
    EXPECT_TRUE(isDouble);
    EXPECT_FLOAT_EQ(TSODFExporter::widthFromLineType(240, nullptr), 1.1f);
}

// --- Package

TEST(TSODFExporter, EmptySheetGivesOneEmptyTable)
{
    Workbook book({QStringLiteral("Leer")});
    Exported out(book.document.get());
    // The reason from the error map is added to the message, so a failed export says why and not
    // merely that it failed.
    ASSERT_TRUE(out.saved) << out.error.value("reason").toString().toStdString();
    EXPECT_EQ(out.tableName(0), QStringLiteral("Leer"));
    const odftest::Table table = out.table(0);
    // A table needs a column and a row; the row needs a cell.
    EXPECT_EQ(table.columns.size(), 1);
    // Asserted rather than expected, because the following lines index the first row.
    ASSERT_EQ(table.rows.size(), 1);
    ASSERT_EQ(table.cells[0].size(), 1);
    EXPECT_EQ(attribute(table.cell(0, 0), "office:value-type"), QString());
}

TEST(TSODFExporter, FailureComesBackWithItsReason)
{
    Workbook book({QStringLiteral("S")});
    QTemporaryDir folder;
    QVariantMap error;
    // The folders on this path do not exist inside the fresh temporary folder, so the file cannot
    // be created. The export must return false and must not create the folders on its own.
    EXPECT_FALSE(book.document->exportToPath(folder.filePath(QStringLiteral("no/such/folder/x.ods")), TSOpenDocumentType,
                                             &error));
    EXPECT_FALSE(error.value(QStringLiteral("reason")).toString().isEmpty());
}

TEST(TSODFExporter, ConstantsKeepTheirValueTypes)
{
    Workbook book({QStringLiteral("S")});
    TSSheet* sheet = book.sheet(0);
    // One constant per column, each of another kind. The checks below go through the columns in
    // the same order, so a new kind belongs at the end of both lists.
    sheet->setCellContent(QStringLiteral("12.5"), 0, 0);
    sheet->setCellContent(QStringLiteral("5%"), 1, 0);
    // Two spaces in a row matter here: OpenDocument collapses runs of white space in text, so the
    // second one has to be written as its own text:s element to survive.
    sheet->setCellContent(QStringLiteral("hello  world"), 2, 0);
    sheet->setCellContent(QStringLiteral("7"), 3, 0);
    // The value is a plain 7; only the format makes it a currency. The file must show the type
    // that follows from the format and leave the value unchanged.
    sheet->setCellFormat(TSCurrencyFormatter::formatterWithNegativeFormat(0).get(), 3, 0);
    // Set as an expression and not as typed text, yet it is still a constant. It must be written
    // as a boolean value without a table:formula, which is checked below.
    sheet->setCellExpression(TSExprBoolean::booleanTrue(), 4, 0, false);
    // UTC keeps the machine's time zone from moving midnight into the neighbouring day.
    const QDateTime day(QDate(2024, 3, 5), QTime(0, 0), QTimeZone::utc());
    sheet->setCellExpression(TSExprDate::dateWithCalendarDate(day).get(), 5, 0, false);
    sheet->setCellContent(QStringLiteral("14:30"), 6, 0);
    // A moment of a later day shown as a time keeps its date.
    sheet->setCellExpression(TSExprDate::dateWithCalendarDate(day.addSecs(3600)).get(), 7, 0, false);
    // The format shows hours and minutes only, while the value is one o'clock on 5 March 2024.
    // Writing it as a time would lose the day, so the value type stays date while the data style
    // is a time style.
    sheet->setCellFormat(TSCustomDateFormatter::formatterWithFormatString(QStringLiteral("HH:mm")).get(), 7, 0);

    Exported out(book.document.get());
    ASSERT_TRUE(out.saved);
    const odftest::Table table = out.table(0);
    const TSXMLElement* number = table.cell(0, 0);
    EXPECT_EQ(attribute(number, "office:value-type"), QStringLiteral("float"));
    EXPECT_EQ(attribute(number, "office:value"), QStringLiteral("12.5"));
    // The paragraph in the cell must hold exactly the text the engine shows, because other
    // programs may display it before they format the value themselves.
    EXPECT_EQ(cellText(number), sheet->cellAtColumnIndex(0, 0)->stringValue());
    const TSXMLElement* percent = table.cell(1, 0);
    EXPECT_EQ(attribute(percent, "office:value-type"), QStringLiteral("percentage"));
    // The typed 5% is stored as the fraction 0.05; the percent sign belongs to the type and the
    // style.
    EXPECT_EQ(attribute(percent, "office:value"), QStringLiteral("0.05"));
    EXPECT_EQ(cellText(percent), sheet->cellAtColumnIndex(1, 0)->stringValue());
    EXPECT_EQ(attribute(table.cell(2, 0), "office:value-type"), QStringLiteral("string"));
    // The first of the two spaces stays in the text and the second becomes the single text:s
    // element.
    EXPECT_EQ(table.cell(2, 0)->elementWithName(QStringLiteral("text:p"))->elementsWithName(QStringLiteral("text:s")).size(), 1);
    EXPECT_EQ(attribute(table.cell(3, 0), "office:value-type"), QStringLiteral("currency"));
    EXPECT_EQ(attribute(table.cell(3, 0), "office:value"), QStringLiteral("7"));
    EXPECT_EQ(attribute(table.cell(4, 0), "office:value-type"), QStringLiteral("boolean"));
    EXPECT_EQ(attribute(table.cell(4, 0), "office:boolean-value"), QStringLiteral("true"));
    EXPECT_EQ(attribute(table.cell(4, 0), "table:formula"), QString());
    EXPECT_EQ(attribute(table.cell(5, 0), "office:value-type"), QStringLiteral("date"));
    EXPECT_EQ(attribute(table.cell(5, 0), "office:date-value"), QStringLiteral("2024-03-05"));
    EXPECT_EQ(attribute(table.cell(6, 0), "office:value-type"), QStringLiteral("time"));
    EXPECT_EQ(attribute(table.cell(6, 0), "office:time-value"), QStringLiteral("PT14H30M0S"));
    EXPECT_EQ(attribute(table.cell(7, 0), "office:value-type"), QStringLiteral("date"));
    EXPECT_EQ(attribute(table.cell(7, 0), "office:date-value"), QStringLiteral("2024-03-05T01:00:00"));
    EXPECT_EQ(attribute(out.dataStyle(table.cell(7, 0)), "style:name").isEmpty(), false);
    // The element name tells which kind of data style was written. It follows the format of the
    // cell, unlike the value type, which follows the value.
    EXPECT_EQ(out.dataStyle(table.cell(7, 0))->name(), QStringLiteral("number:time-style"));
}

TEST(TSODFExporter, FormulasCarryTheirCurrentResult)
{
    Workbook book({QStringLiteral("S"), QStringLiteral("Sales 2024")});
    TSSheet* sheet = book.sheet(0);
    // This 40 on the second sheet enters the first formula below: 2 * 3 + 40 gives the expected
    // 46. The sheet name contains a space, so its reference also needs quotes.
    book.sheet(1)->setCellContent(QStringLiteral("40"), 0, 0);
    sheet->setCellContent(QStringLiteral("2"), 0, 0);
    sheet->setCellContent(QStringLiteral("=A1*3+'Sales 2024'!A1"), 1, 0);
    sheet->setCellContent(QStringLiteral("=A1/8"), 2, 0);
    // A formula takes its value type from the format of its cell as a constant does: 2 / 8 is 0.25
    // and is written as a percentage, and the 20 in the next column as a currency.
    sheet->setCellFormat(TSPercentFormatter::formatter().get(), 2, 0);
    sheet->setCellContent(QStringLiteral("=A1*10"), 3, 0);
    sheet->setCellFormat(TSCurrencyFormatter::formatterWithNegativeFormat(0).get(), 3, 0);
    sheet->setCellContent(QStringLiteral("=A1<>3"), 4, 0);
    sheet->setCellContent(QStringLiteral("=\"n=\"&A1"), 5, 0);
    sheet->setCellContent(QStringLiteral("=DATE(2024;3;5)"), 6, 0);
    sheet->setCellContent(QStringLiteral("=1/0"), 7, 0);
    // Z100 is empty, so this formula has nothing to show. Only its text is checked below.
    sheet->setCellContent(QStringLiteral("=Z100"), 8, 0);

    Exported out(book.document.get());
    ASSERT_TRUE(out.saved);
    const odftest::Table table = out.table(0);
    // The string case has an empty expected value because its result stands in the cell's
    // paragraph and office:value must be absent. The errors are left out of the table since they
    // need the extra attribute checked after the loop.
    const struct {
        int column;
        const char* formula;
        const char* type;
        const char* valueAttribute;
        const char* value;
    } cases[] = {
        {1, "of:=[.A1]*3+[$'Sales 2024'.A1]", "float", "office:value", "46"},
        {2, "of:=[.A1]/8", "percentage", "office:value", "0.25"},
        {3, "of:=[.A1]*10", "currency", "office:value", "20"},
        {4, "of:=[.A1]<>3", "boolean", "office:boolean-value", "true"},
        {5, "of:=\"n=\"&[.A1]", "string", "office:value", ""},
        {6, "of:=DATE(2024;3;5)", "date", "office:date-value", "2024-03-05"},
    };
    for (const auto& c : cases) {
        const TSXMLElement* cell = table.cell(c.column, 0);
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(attribute(cell, "table:formula"), QString::fromUtf8(c.formula));
        EXPECT_EQ(attribute(cell, "office:value-type"), QString::fromLatin1(c.type));
        EXPECT_EQ(attribute(cell, c.valueAttribute), QString::fromLatin1(c.value));
        // Besides the typed value, the cell carries the result as the engine displays it, formats
        // included.
        EXPECT_EQ(cellText(cell), sheet->cellAtColumnIndex(c.column, 0)->stringValue());
    }
    EXPECT_EQ(cellText(table.cell(5, 0)), QStringLiteral("n=2"));
    // An error is typed as text and marked as an error; a formula without result is written
    // all the same.
    EXPECT_EQ(attribute(table.cell(7, 0), "table:formula"), QStringLiteral("of:=1/0"));
    // The office value types have no kind for errors, so the cell is typed as a string and the
    // calcext attribute marks it as an error for programs that know that extension.
    EXPECT_EQ(attribute(table.cell(7, 0), "office:value-type"), QStringLiteral("string"));
    EXPECT_EQ(attribute(table.cell(7, 0), "calcext:value-type"), QStringLiteral("error"));
    EXPECT_EQ(cellText(table.cell(7, 0)), QStringLiteral("#DIV/0!"));
    EXPECT_EQ(attribute(table.cell(8, 0), "table:formula"), QStringLiteral("of:=[.Z100]"));
}

// Typed formulas come back as typed, with the same values: error literals alone or inside,
// and ADDRESS with its reference style in fourth place, never read as the sheet.
TEST(TSODFExporter, FormulasComeBackAsTyped)
{
    // The position in this list is the row on the sheet, and two checks at the end of the test use
    // fixed rows, 16 and 18. Insert new formulas after those entries or adjust the numbers.
    const char* const formulas[] = {
        "=#N/A!", "=#DIV/0!", "=#VALUE!", "=#REF!", "=#NAME?", "=#NUM!", "=#NULL!", "=#ERROR!", "=#ARG!", "=NA()",
        "=IF(A1>0;#N/A!;1)", "=ISERROR(#DIV/0!)", "=SUM(#REF!)", "=IFERROR(#NUM!;\"none\")", "=ISNA(NA())",
        "=\"#N/A!\"&#VALUE!", "=ADDRESS(1;2;1;FALSE())", "=ADDRESS(1;2;4;TRUE())",
        "=ADDRESS(3;2;2;FALSE();\"Data\")", "=ADDRESS(1;2;1;TRUE();\"Data\")", "=ADDRESS(1;2;3)",
    };
    Workbook book({QStringLiteral("S")});
    TSSheet* sheet = book.sheet(0);
    sheet->setCellContent(QStringLiteral("1"), 0, 0);
    for (int row = 0; row < int(std::size(formulas)); ++row)
        sheet->setCellContent(QString::fromUtf8(formulas[row]), 1, row);
    Exported out(book.document.get());
    ASSERT_TRUE(out.saved);
    // The file lies in the folder owned by the Exported above, which is still alive here.
    Ref<TSDocument> back = ODLoader::documentWithPath(out.path, nullptr);
    ASSERT_TRUE(back);
    for (int row = 0; row < int(std::size(formulas)); ++row) {
        SCOPED_TRACE(formulas[row]);
        const TSCell* typed = sheet->cellAtColumnIndex(1, row);
        const TSCell* read = back->sheetAtIndex(0)->cellAtColumnIndex(1, row);
        ASSERT_TRUE(read);
        // The content compared is the formula as a user would edit it, so the way through the
        // file's syntax and back must leave no trace. The text from the file is printed on failure
        // to show which direction went wrong.
        EXPECT_EQ(back->sheetAtIndex(0)->cellContentAtColumnIndex(1, row), sheet->cellContentAtColumnIndex(1, row))
            << attribute(out.table(0).cell(1, row), "table:formula").toStdString();
        // Equal text is not enough: an error could come back as a string that reads the same, so
        // the kind of the result is compared as well.
        EXPECT_EQ(read->object().kind(), typed->object().kind());
        EXPECT_EQ(read->stringValue(), typed->stringValue());
    }
    // The result written beside the formula, which other programs show until they recalculate.
    EXPECT_EQ(cellText(out.table(0).cell(1, 16)), QStringLiteral("R1C2"));
    // Row 18 holds ADDRESS(3;2;2;FALSE();"Data"): type 2 fixes the row and leaves the column
    // relative, hence R3C[2], and the fifth argument puts the sheet in front.
    EXPECT_EQ(cellText(out.table(0).cell(1, 18)), QStringLiteral("Data!R3C[2]"));
    back->close();
}

// Serial numbers count from the workbook's first day: one of Plenar's own (1904) names it,
// one from an OpenDocument file or Excel's 1900 system leaves the format's default.
TEST(TSODFExporter, TheWorkbooksFirstDayIsTheNullDate)
{
    // A null nullDate means that the file must hold no calculation settings at all, leaving the
    // reader to use the format's default first day.
    const struct {
        double dateOffset;
        const char* nullDate;
    } cases[] = {{TSDocument::DefaultDateOffset, "1904-01-01"}, {3187468800.0, nullptr}};
    for (const auto& c : cases) {
        Workbook book({QStringLiteral("Dates")});
        // This is a copy of the settings, so the change takes effect only when the map is set
        // again. It is done before the formula is entered, which then counts with the right first
        // day.
        QVariantMap settings = book.document->settings();
        settings.insert(QStringLiteral("dateOffset"), c.dateOffset);
        book.document->setSettings(settings);
        // Multiplying by 1 turns the date into its bare serial number, the one form in which the
        // first day shows. 1 February 2020 is 42400 days after 1904-01-01 but 43862 days after
        // 1899-12-30, the format's default.
        book.sheet(0)->setCellContent(QStringLiteral("=DATE(2020;2;1)*1"), 0, 0);
        Exported out(book.document.get());
        ASSERT_TRUE(out.saved);
        const TSXMLElement* body = out.content->rootElement()->elementWithName(QStringLiteral("office:body"));
        const TSXMLElement* spreadsheet = body->elementWithName(QStringLiteral("office:spreadsheet"));
        const TSXMLElement* settingsElement = spreadsheet->elementWithName(QStringLiteral("table:calculation-settings"));
        // With the default first day the absence of the element is all there is to check, so the
        // case ends here.
        if (!c.nullDate) {
            EXPECT_FALSE(settingsElement);
            continue;
        }
        ASSERT_TRUE(settingsElement);
        EXPECT_EQ(attribute(settingsElement->elementWithName(QStringLiteral("table:null-date")), "table:date-value"),
                  QString::fromLatin1(c.nullDate));
        // Read back, the formula gives what it gave.
        Ref<TSDocument> back = ODLoader::documentWithPath(out.path, nullptr);
        ASSERT_TRUE(back);
        // If the null date were lost on the way, the recalculated serial number would differ by
        // the distance between the two first days, 1462.
        EXPECT_EQ(back->sheetAtIndex(0)->cellDoubleValueAtColumnIndex(0, 0), book.sheet(0)->cellDoubleValueAtColumnIndex(0, 0));
        back->close();
    }
}

// A moment's milliseconds are written and read back, whichever date system counts them.
TEST(TSODFExporter, MomentsKeepTheirFractionsOfASecond)
{
    // The second case shows that trailing zeros of the fraction are dropped, the third that the
    // last millisecond of a day is not rounded up into the next one.
    const struct {
        QTime time;
        const char* text;
    } cases[] = {
        {QTime(14, 7, 9, 125), "2024-03-05T14:07:09.125"},
        {QTime(0, 0, 0, 500), "2024-03-05T00:00:00.5"},
        {QTime(23, 59, 59, 999), "2024-03-05T23:59:59.999"},
    };
    // The stored number of a moment depends on the date system, and so does the rounding of its
    // fraction; both systems must give the same text in the file.
    for (const double dateOffset : {TSDocument::DefaultDateOffset, 3187468800.0}) {
        Workbook book({QStringLiteral("Dates")});
        QVariantMap settings = book.document->settings();
        settings.insert(QStringLiteral("dateOffset"), dateOffset);
        book.document->setSettings(settings);
        for (int row = 0; row < int(std::size(cases)); ++row) {
            const QDateTime moment(QDate(2024, 3, 5), cases[row].time, QTimeZone::utc());
            book.sheet(0)->setCellExpression(TSExprDate::dateWithCalendarDate(moment).get(), 0, row, false);
        }
        Exported out(book.document.get());
        ASSERT_TRUE(out.saved);
        Ref<TSDocument> back = ODLoader::documentWithPath(out.path, nullptr);
        ASSERT_TRUE(back);
        for (int row = 0; row < int(std::size(cases)); ++row) {
            SCOPED_TRACE(cases[row].text);
            EXPECT_EQ(attribute(out.table(0).cell(0, row), "office:date-value"), QString::fromLatin1(cases[row].text));
            // The numbers are compared exactly, with no tolerance: the text in the file has to
            // carry enough digits to restore the same value.
            EXPECT_EQ(back->sheetAtIndex(0)->cellDoubleValueAtColumnIndex(0, row),
                      book.sheet(0)->cellDoubleValueAtColumnIndex(0, row));
        }
        back->close();
    }
}

// Times on the 12-hour clock are shown the same after the trip: "6:00 PM", not "h:00 PM"
// written nor "18:00 PM" read back.
TEST(TSODFExporter, TimeFormatsShowTheSameReadBack)
{
    // The patterns cover the different hour letters: h counts 1 to 12, K 0 to 11, HH 0 to 23 and
    // kk 1 to 24. One of them mixes a date with the hour.
    const char* const patterns[] = {"h:mm a", "hh:mm:ss a", "K:mm a", "HH:mm", "MM/dd/yyyy h a", "kk:mm"};
    Workbook book({QStringLiteral("Times")});
    TSSheet* sheet = book.sheet(0);
    // An hour after noon keeps the clocks apart: 18:05 shows as 6:05 PM with h or K and as 18:05
    // with HH or kk. A morning hour would read the same on both.
    const QDateTime evening(QDate(2024, 3, 5), QTime(18, 5, 9), QTimeZone::utc());
    for (int row = 0; row < int(std::size(patterns)); ++row) {
        sheet->setCellExpression(TSExprDate::dateWithCalendarDate(evening).get(), 0, row, false);
        sheet->setCellFormat(TSCustomDateFormatter::formatterWithFormatString(QString::fromLatin1(patterns[row])).get(), 0, row);
    }
    Exported out(book.document.get());
    ASSERT_TRUE(out.saved);
    Ref<TSDocument> back = ODLoader::documentWithPath(out.path, nullptr);
    ASSERT_TRUE(back);
    for (int row = 0; row < int(std::size(patterns)); ++row) {
        SCOPED_TRACE(patterns[row]);
        const QString shown = sheet->cellStringValueAtColumnIndex(0, row);
        // A pattern letter left in the shown text means that the engine did not replace it, and
        // comparing two equally wrong texts afterwards would prove nothing.
        EXPECT_FALSE(shown.contains(u'h') || shown.contains(u'k') || shown.contains(u'K')) << shown.toStdString();
        EXPECT_EQ(back->sheetAtIndex(0)->cellStringValueAtColumnIndex(0, row), shown);
    }
    back->close();
}

TEST(TSODFExporter, ColumnsAndRowsWithTheirSizesAndRepeats)
{
    Workbook book({QStringLiteral("S")});
    TSSheet* sheet = book.sheet(0);
    // Widths are in points: 100 / 72 * 2.54 gives the 3.528cm expected below, and the 50 of column
    // D gives 1.764cm.
    sheet->setColumnWidth(100.0f, 0);
    sheet->setColumnWidth(100.0f, 1);
    sheet->setColumnWidth(50.0f, 3);
    sheet->setColumnHidden(true, 4);
    sheet->setCellContent(QStringLiteral("c"), 2, 0);
    sheet->setRowHeight(30.0f, 3);
    sheet->setRowHidden(true, 5);
    sheet->setCellContent(QStringLiteral("far"), 0, 9);

    Exported out(book.document.get());
    ASSERT_TRUE(out.saved);
    const odftest::Table table = out.table(0);
    // The hidden column E is the last one with anything of its own, so the table ends there
    // although the cells end at column C.
    ASSERT_EQ(table.columns.size(), 5);
    EXPECT_EQ(out.columnWidth(table, 0), QStringLiteral("3.528cm"));
    // The read table lists an element once for every position it repeats over, so two equal
    // pointers mean one written element with a repeat count. Other tests compare rows and cells in
    // the same way.
    EXPECT_EQ(table.columns[0], table.columns[1]);
    // Nothing was set for column C; 2.646cm are 75 points, the width the sheet gives by default.
    EXPECT_EQ(out.columnWidth(table, 2), QStringLiteral("2.646cm"));
    EXPECT_EQ(out.columnWidth(table, 3), QStringLiteral("1.764cm"));
    EXPECT_EQ(out.columnWidth(table, 4), QStringLiteral("0cm"));

    ASSERT_EQ(table.rows.size(), 10);
    // A single cell in column C: two empty positions written once, then the cell.
    ASSERT_EQ(table.cells[0].size(), 5);
    EXPECT_EQ(table.cells[0][0], table.cells[0][1]);
    EXPECT_EQ(attribute(table.cell(0, 0), "office:value-type"), QString());
    // They name no style: they show their column's default cell style, as the sheet shows them.
    EXPECT_EQ(attribute(table.cell(0, 0), "table:style-name"), QString());
    EXPECT_EQ(cellText(table.cell(2, 0)), QStringLiteral("c"));
    EXPECT_EQ(table.cells[0][3], table.cells[0][4]);
    // Rows 2 and 3 have no object: one element; row 4 is higher, row 6 hidden.
    EXPECT_EQ(table.rows[1], table.rows[2]);
    EXPECT_EQ(out.rowProperty(table, 3, "style:row-height"), QStringLiteral("1.058cm"));
    EXPECT_EQ(out.rowProperty(table, 5, "style:row-height"), QStringLiteral("0cm"));
    // Without this a reader could compute a fitting height of its own and bring the hidden row
    // back into view.
    EXPECT_EQ(out.rowProperty(table, 5, "style:use-optimal-row-height"), QStringLiteral("false"));
    EXPECT_EQ(table.rows[6], table.rows[8]);
    EXPECT_EQ(cellText(table.cell(0, 9)), QStringLiteral("far"));
    // Seven elements are enough for the ten rows: row 1, rows 2 and 3 together, rows 4, 5 and 6,
    // rows 7 to 9 together, and row 10.
    EXPECT_LE(table.writtenRows, 7);
    // The hidden column and row are marked so, and come back hidden; their neighbours not.
    EXPECT_EQ(attribute(table.columns[4], "table:visibility"), QStringLiteral("collapse"));
    EXPECT_EQ(attribute(table.columns[3], "table:visibility"), QString());
    EXPECT_EQ(attribute(table.rows[5], "table:visibility"), QStringLiteral("collapse"));
    EXPECT_EQ(attribute(table.rows[6], "table:visibility"), QString());
    Ref<TSDocument> back = ODLoader::documentWithPath(out.path, nullptr);
    ASSERT_TRUE(back);
    // The range takes in the neighbours on both sides of the hidden column 4 and the hidden row 5.
    for (int i = 3; i <= 6; ++i) {
        SCOPED_TRACE(i);
        const TSColumn* column = back->sheetAtIndex(0)->columnAtIndex(i);
        const TSRow* row = back->sheetAtIndex(0)->rowAtIndex(i);
        // A column without an object counts as visible, so a null pointer simply gives false here,
        // and likewise for the row below.
        EXPECT_EQ(column && column->isHidden(), i == 4);
        EXPECT_EQ(row && row->isHidden(), i == 5);
    }
    back->close();
}

// A formula reaching the last row leaves thousands of empty row slots: they are written as
// a few repeated rows, broken only where a row differs.
TEST(TSODFExporter, FarEmptyRowsAreWrittenAsRepeats)
{
    Workbook book({QStringLiteral("S")});
    TSSheet* sheet = book.sheet(0);
    // Gives the sheet room for the last row the formula names.
    sheet->setMaxRows(65'536);
    for (int r = 0; r < 3; ++r)
        sheet->setCellContent(QString::number(r + 1), 1, r);
    sheet->setCellContent(QStringLiteral("=SUM(B1:B65536)"), 0, 0);
    // The single higher row in the middle splits the empty stretch in two, so the test also covers
    // how a run ends and starts again.
    sheet->setRowHeight(30.0f, 40'000);
    const qsizetype rowSlots = sheet->rows().size();
    // Makes sure that the sheet really holds the many empty slots. With fewer of them the small
    // element count below would prove nothing.
    ASSERT_GE(rowSlots, 65'536);

    Exported out(book.document.get());
    ASSERT_TRUE(out.saved);
    const odftest::Table table = out.table(0);
    ASSERT_EQ(table.rows.size(), rowSlots);
    // Three rows of cells, the empty run, the higher row, the empty run to the end.
    EXPECT_EQ(table.writtenRows, 6);
    EXPECT_EQ(table.rows[3], table.rows[39'999]);
    EXPECT_EQ(out.rowProperty(table, 40'000, "style:row-height"), QStringLiteral("1.058cm"));
    EXPECT_EQ(table.rows[40'001], table.rows[rowSlots - 1]);
    // An empty row still has to fill the full width of the table, also by way of repeats.
    EXPECT_EQ(table.cells[40'001].size(), table.columns.size());

    Ref<TSDocument> back = ODLoader::documentWithPath(out.path, nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sheetAtIndex(0)->cellContentAtColumnIndex(0, 0), QStringLiteral("=SUM(B1:B65536)"));
    EXPECT_EQ(back->sheetAtIndex(0)->cellDoubleValueAtColumnIndex(0, 0), 6.0);
    // Written in centimetres to three decimals.
    EXPECT_NEAR(back->sheetAtIndex(0)->rowAtIndex(40'000)->height(), 30.0f, 0.02f);
    back->close();
}

TEST(TSODFExporter, MergedBlockSpansOverCoveredCells)
{
    Workbook book({QStringLiteral("S")});
    TSSheet* sheet = book.sheet(0);
    sheet->setCellContent(QStringLiteral("block"), 1, 1);
    sheet->setCellBackgroundColor(QColor(0x20, 0x40, 0x60), 1, 1);
    // The block runs from column 1, row 1 to column 2, row 3: two columns by three rows, the spans
    // checked on the anchor below.
    sheet->mergeCellsFrom({1, 1}, {2, 3}, {1, 1});
    sheet->setCellContent(QStringLiteral("after"), 3, 1);

    Exported out(book.document.get());
    ASSERT_TRUE(out.saved);
    const odftest::Table table = out.table(0);
    const TSXMLElement* anchor = table.cell(1, 1);
    ASSERT_TRUE(anchor);
    EXPECT_EQ(anchor->name(), QStringLiteral("table:table-cell"));
    EXPECT_EQ(attribute(anchor, "table:number-columns-spanned"), QStringLiteral("2"));
    EXPECT_EQ(attribute(anchor, "table:number-rows-spanned"), QStringLiteral("3"));
    EXPECT_EQ(cellText(anchor), QStringLiteral("block"));
    int covered = 0;
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 2; ++c) {
            const TSXMLElement* cell = table.cell(c, r);
            ASSERT_TRUE(cell);
            // Checked on the anchor and the covered cells alike: all six positions carry the
            // colour that was set on the first cell before the merge.
            EXPECT_EQ(property(out.cellStyle(cell), "style:table-cell-properties", "fo:background-color"),
                      QStringLiteral("#204060"));
            if (cell->name() == QLatin1String("table:covered-table-cell")) {
                ++covered;
                EXPECT_EQ(cellText(cell), QString());
            }
        }
    // Six positions less the anchor leave five covered cells, each without text.
    EXPECT_EQ(covered, 5);
    // The covered cells must be written to hold their places in the row. Left out, the cell that
    // follows the block would move to the left.
    EXPECT_EQ(cellText(table.cell(3, 1)), QStringLiteral("after"));
}

TEST(TSODFExporter, CellAndDataStyles)
{
    Workbook book({QStringLiteral("S")});
    TSSheet* sheet = book.sheet(0);
    // The same negative number in four columns, each then given a look of its own: font, alignment
    // and borders in A, a red number format in B, parentheses in C and a date format in D.
    for (int c = 0; c < 4; ++c)
        sheet->setCellContent(QStringLiteral("-1234.5"), c, 0);
    QFont font(QStringLiteral("DejaVu Serif"), 14);
    font.setBold(true);
    font.setItalic(true);
    sheet->setCellFont(font, 0, 0);
    sheet->setCellHorizontalAlignment(TSStyle::Center, 0, 0);
    sheet->setCellVerticalAlignment(TSStyle::Middle, 0, 0);
    sheet->setCellAutomaticLineBreak(true, 0, 0);
    sheet->setCellFontColor(QColor(0xff, 0, 0), 0, 0);
    sheet->setCellTopLine(TSPatternedLine::patternedLineForLineStyle(13, QColor(0, 0, 0xff)), 0, 0);
    sheet->setCellBottomLine(TSPatternedLine::patternedLineForLineStyle(12, QColor(0, 0, 0)), 0, 0);
    // One decimal place and thousands grouping, with negative numbers in red and without a minus
    // sign.
    auto red = TSNumberFormatter::formatterWithDecimals(
        1, true, TSNumberFormatter::NegativeRed | TSNumberFormatter::NegativeNoMinus);
    // Language and country both reach the data style, as "de" and "CH". The locale "de" of the
    // next format names no country, and its style is expected to carry no language.
    red->setLocaleIdentifier(QStringLiteral("de_CH"));
    sheet->setCellFormat(red.get(), 1, 0);
    auto parentheses = TSNumberFormatter::formatterWithDecimals(2, false, TSNumberFormatter::NegativeParentheses);
    parentheses->setLocaleIdentifier(QStringLiteral("de"));
    sheet->setCellFormat(parentheses.get(), 2, 0);
    sheet->setCellFormat(TSDateFormatter::formatterWithDateStyle(1, 0).get(), 3, 0);

    Exported out(book.document.get());
    ASSERT_TRUE(out.saved);
    const odftest::Table table = out.table(0);
    const TSXMLElement* styled = out.cellStyle(table.cell(0, 0));
    ASSERT_TRUE(styled);
    const QString cellProperties = QStringLiteral("style:table-cell-properties");
    const QString textProperties = QStringLiteral("style:text-properties");
    EXPECT_EQ(property(styled, cellProperties, "fo:wrap-option"), QStringLiteral("wrap"));
    EXPECT_EQ(property(styled, cellProperties, "style:vertical-align"), QStringLiteral("middle"));
    // The width is 1.1 points in centimetres, 1.1 / 72 * 2.54 = 0.039. The bottom line has 2.5
    // points, which gives 0.088cm.
    EXPECT_EQ(property(styled, cellProperties, "fo:border-top"), QStringLiteral("0.039cm double #0000ff"));
    EXPECT_EQ(property(styled, cellProperties, "fo:border-bottom"), QStringLiteral("0.088cm solid #000000"));
    EXPECT_EQ(property(styled, "style:paragraph-properties", "fo:text-align"), QStringLiteral("center"));
    EXPECT_EQ(property(styled, textProperties, "style:font-name"), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(property(styled, textProperties, "fo:font-size"), QStringLiteral("14pt"));
    EXPECT_EQ(property(styled, textProperties, "fo:font-weight"), QStringLiteral("bold"));
    EXPECT_EQ(property(styled, textProperties, "fo:font-style"), QStringLiteral("italic"));
    EXPECT_EQ(property(styled, textProperties, "fo:color"), QStringLiteral("#ff0000"));

    const TSXMLElement* redStyle = out.dataStyle(table.cell(1, 0));
    ASSERT_TRUE(redStyle);
    EXPECT_EQ(attribute(redStyle, "number:language"), QStringLiteral("de"));
    EXPECT_EQ(attribute(redStyle, "number:country"), QStringLiteral("CH"));
    const TSXMLElement* redNumber = redStyle->elementWithName(QStringLiteral("number:number"));
    EXPECT_EQ(attribute(redNumber, "number:decimal-places"), QStringLiteral("1"));
    EXPECT_EQ(attribute(redNumber, "number:grouping"), QStringLiteral("true"));
    // The red twin of the style carries the colour.
    bool redTwin = false;
    // The red style for negative numbers is a style of its own beside the one the cell names, so
    // all common styles are searched for one with the red text colour.
    for (const TSXMLElement* style : odftest::stylesByName(out.styles.get(), QStringLiteral("office:styles")))
        redTwin = redTwin || property(style, textProperties, "fo:color") == QLatin1String("#ff0000");
    EXPECT_TRUE(redTwin);

    const TSXMLElement* plainStyle = out.dataStyle(table.cell(2, 0));
    ASSERT_TRUE(plainStyle);
    EXPECT_EQ(attribute(plainStyle, "number:language"), QString());
    EXPECT_EQ(attribute(plainStyle->elementWithName(QStringLiteral("number:number")), "number:decimal-places"),
              QStringLiteral("2"));
    const TSXMLElement* dateStyle = out.dataStyle(table.cell(3, 0));
    ASSERT_TRUE(dateStyle);
    EXPECT_EQ(dateStyle->name(), QStringLiteral("number:date-style"));
    // The format was chosen as a date style of the locale and not as a fixed pattern, and this
    // attribute tells readers to arrange the parts as the language does.
    EXPECT_EQ(attribute(dateStyle, "number:format-source"), QStringLiteral("language"));
    // A number constant stays a number; readers show it through the date style.
    EXPECT_EQ(attribute(table.cell(3, 0), "office:value-type"), QStringLiteral("float"));
}

// Each horizontal alignment is written as other spreadsheets read it and comes back as it was;
// a number under the text format stays at the left, where its value alone would put it right.
TEST(TSODFExporter, HorizontalAlignmentsComeBack)
{
    // One row per case. The alignment and textFormat fields describe what is set on the cell,
    // written is the expected fo:text-align, and shown is the alignment the loaded cell reports
    // after its general alignment has been resolved.
    struct Case {
        int alignment;
        bool textFormat;
        const char* written; // null: no alignment written
        int shown;
    };
    const Case cases[] = {
        {TSStyle::General, false, nullptr, TSStyle::Right},
        {TSStyle::Left, false, "start", TSStyle::Left},
        {TSStyle::Right, false, "end", TSStyle::Right},
        {TSStyle::Center, false, "center", TSStyle::Center},
        {TSStyle::Justified, false, "justify", TSStyle::Justified},
        {TSStyle::General, true, "start", TSStyle::Left},
        {TSStyle::Right, true, "end", TSStyle::Right},
    };
    Workbook book({QStringLiteral("S")});
    TSSheet* sheet = book.sheet(0);
    for (int r = 0; r < int(std::size(cases)); ++r) {
        sheet->setCellContent(QStringLiteral("42"), 0, r);
        // A cell with the general alignment is left untouched, so that its case covers a style on
        // which no alignment was ever set.
        if (cases[r].alignment != TSStyle::General)
            sheet->setCellHorizontalAlignment(cases[r].alignment, 0, r);
        if (cases[r].textFormat)
            sheet->setCellFormat(TSTextFormatter::formatter(), 0, r);
    }

    Exported out(book.document.get());
    ASSERT_TRUE(out.saved);
    const odftest::Table table = out.table(0);
    Ref<TSDocument> back = ODLoader::documentWithPath(out.path, nullptr);
    ASSERT_TRUE(back);
    for (int r = 0; r < int(std::size(cases)); ++r) {
        SCOPED_TRACE(r);
        const Case& c = cases[r];
        const TSXMLElement* style = out.cellStyle(table.cell(0, r));
        const QString written = property(style, "style:paragraph-properties", "fo:text-align");
        EXPECT_EQ(written, c.written ? QString::fromLatin1(c.written) : QString());
        // The text format changes only how the number is shown, not its type, so 42 stays a float
        // in every row.
        EXPECT_EQ(attribute(table.cell(0, r), "office:value-type"), QStringLiteral("float"));
        const TSXMLElement* data = out.dataStyle(table.cell(0, r));
        // Only the rows with the text format name a data style; for the others the lookup gives
        // null and the names compare as empty.
        EXPECT_EQ(data ? data->name() : QString(), c.textFormat ? QStringLiteral("number:text-style") : QString());

        TSCell* cell = back->sheetAtIndex(0)->cellAtColumnIndex(0, r);
        ASSERT_TRUE(cell);
        EXPECT_TRUE(cell->isNumber());
        // General on a plain number resolves to the right, but under the text format to the left.
        // That is why the sixth case needs an explicit "start" in the file.
        EXPECT_EQ(cell->horizontalAlignment(), c.shown);
        // The loaded cell must have the text formatter exactly where it was set. A cell without a
        // style counts as not having it.
        EXPECT_EQ(c.textFormat, cell->style() && dynamic_cast<const TSTextFormatter*>(cell->style()->format()));
    }
    back->close();
}

// Page breaks are written on the row and column styles, keep a broken row apart from its
// equal neighbours, and come back where they were.
TEST(TSODFExporter, PageBreaksComeBack)
{
    Workbook book({QStringLiteral("S")});
    TSSheet* sheet = book.sheet(0);
    sheet->setCellContent(QStringLiteral("x"), 0, 0);
    // This cell in column G, row 31 stretches the table over all rows and columns that the loops
    // below look at.
    sheet->setCellContent(QStringLiteral("y"), 6, 30);
    sheet->setCellContent(QStringLiteral("z"), 0, 8);
    // Row 8 has a cell and row 20 has none, so breaks are tried both on a row that is written
    // anyway and on one inside an empty run.
    sheet->setRowPageBreak(true, 8);
    sheet->setRowPageBreak(true, 20);
    sheet->setColumnPageBreak(true, 3);

    Exported out(book.document.get());
    ASSERT_TRUE(out.saved);
    const odftest::Table table = out.table(0);
    ASSERT_GE(table.rows.size(), 31);
    ASSERT_GE(table.columns.size(), 7);
    for (int i = 0; i < 31; ++i) {
        SCOPED_TRACE(i);
        const bool broken = i == 8 || i == 20;
        EXPECT_EQ(out.rowProperty(table, i, "fo:break-before"), broken ? QStringLiteral("page") : QString());
    }
    // Rows 19 to 21 are all empty and would otherwise share one repeated element; a break written
    // on that element would apply to each of them. After the broken row the repeat starts again.
    EXPECT_NE(table.rows[19], table.rows[20]);
    EXPECT_NE(table.rows[20], table.rows[21]);
    EXPECT_EQ(table.rows[21], table.rows[22]);
    // Reads the break from the style the column names. It does not check the index, which the size
    // assertion above makes unnecessary for the seven columns.
    const auto columnBreak = [&](int index) {
        const TSXMLElement* style = odftest::stylesByName(out.content.get(), QStringLiteral("office:automatic-styles"))
                                        .value(table.columns[index]->valueForAttribute(QStringLiteral("table:style-name")));
        return property(style, QStringLiteral("style:table-column-properties"), QStringLiteral("fo:break-before"));
    };
    for (int j = 0; j < 7; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(columnBreak(j), j == 3 ? QStringLiteral("page") : QString());
    }

    Ref<TSDocument> back = ODLoader::documentWithPath(out.path, nullptr);
    ASSERT_TRUE(back);
    TSSheet* read = back->sheetAtIndex(0);
    for (int i = 0; i < 31; ++i) {
        SCOPED_TRACE(i);
        const TSRow* row = read->rowAtIndex(i);
        // A row or column without an object has no break, so null counts as false here and in the
        // loop below.
        EXPECT_EQ(row && row->isPageBreak(), i == 8 || i == 20);
    }
    for (int j = 0; j < 7; ++j) {
        SCOPED_TRACE(j);
        const TSColumn* column = read->columnAtIndex(j);
        EXPECT_EQ(column && column->isPageBreak(), j == 3);
    }
    back->close();
}

TEST(TSODFExporter, SheetsBecomeTablesWithTheirPageStyles)
{
    Workbook book({QStringLiteral("First"), QStringLiteral("Second sheet")});
    book.sheet(1)->setCellContent(QStringLiteral("1"), 0, 0);
    PrintInfo* page = book.sheet(1)->printInfo();
    ASSERT_TRUE(page);
    // The paper is given upright, in points. Landscape swaps the sides in the file: the width
    // becomes 842 points or 29.704cm, the height 595 points or 20.99cm.
    page->setPaperSize(QSizeF(595, 842));
    page->setOrientation(PrintInfo::Landscape);
    page->setTopMargin(36);
    page->setLeftMargin(18);
    Exported out(book.document.get());
    ASSERT_TRUE(out.saved);
    EXPECT_EQ(out.tableName(0), QStringLiteral("First"));
    EXPECT_EQ(out.tableName(1), QStringLiteral("Second sheet"));
    const auto masters = odftest::stylesByName(out.styles.get(), QStringLiteral("office:master-styles"));
    ASSERT_TRUE(masters.contains(QStringLiteral("First")));
    // A style name cannot contain a space, so it is written as its hexadecimal code between
    // underscores. The name the user sees is kept in the display name.
    const TSXMLElement* second = masters.value(QStringLiteral("Second_20_sheet"));
    ASSERT_TRUE(second);
    EXPECT_EQ(attribute(second, "style:display-name"), QStringLiteral("Second sheet"));
    const auto layouts = odftest::stylesByName(out.styles.get(), QStringLiteral("office:automatic-styles"));
    const TSXMLElement* layout = layouts.value(attribute(second, "style:page-layout-name"));
    const QString properties = QStringLiteral("style:page-layout-properties");
    EXPECT_EQ(property(layout, properties, "fo:page-width"), QStringLiteral("29.704cm"));
    EXPECT_EQ(property(layout, properties, "fo:page-height"), QStringLiteral("20.99cm"));
    EXPECT_EQ(property(layout, properties, "style:print-orientation"), QStringLiteral("landscape"));
    EXPECT_EQ(property(layout, properties, "fo:margin-top"), QStringLiteral("1.27cm"));
    EXPECT_EQ(property(layout, properties, "fo:margin-left"), QStringLiteral("0.635cm"));
    // The right margin was never set and shows the default of 72 points, which is 2.54cm.
    EXPECT_EQ(property(layout, properties, "fo:margin-right"), QStringLiteral("2.54cm"));
    // The first sheet was left alone, so its layout shows that the settings of the second one did
    // not leak into it: upright, and 612 points or 21.59cm wide.
    const TSXMLElement* first = layouts.value(attribute(masters.value(QStringLiteral("First")), "style:page-layout-name"));
    EXPECT_EQ(property(first, properties, "style:print-orientation"), QStringLiteral("portrait"));
    EXPECT_EQ(property(first, properties, "fo:page-width"), QStringLiteral("21.59cm"));
}

// A position without a cell is written with the style it shows (the row's, else the column's,
// else the sheet's) and comes back without a cell and looking the same; an empty cell the
// user styled keeps its style.
TEST(TSODFExporter, EmptyPositionsComeBackAsTheyShowed)
{
    // Starts from the sheet's own default style and changes only the background, so that any other
    // difference found later comes from the trip through the file.
    const auto styled = [](TSSheet* sheet, const QColor& background) {
        Ref<TSStyle> style = TSStyle::styleWithStyle(sheet->defaultStyle());
        style->setBackgroundColor(background);
        return style;
    };
    // Fills A1 and F1 only. This leaves a gap of four positions in the first row and makes the
    // table six columns wide in every case.
    const auto ends = [](TSSheet* sheet) {
        sheet->setCellContent(QStringLiteral("a"), 0, 0);
        sheet->setCellContent(QStringLiteral("f"), 5, 0);
    };
    // The shape function fills a fresh sheet for its case. Its lambdas capture the two helpers
    // above by reference, so the table must not outlive them.
    struct Case {
        const char* name;
        std::function<void(TSSheet*)> shape;
    };
    const Case cases[] = {
        {"gaps in a row", ends},
        {"gaps between repeated rows",
         [&](TSSheet* sheet) {
             ends(sheet);
             sheet->setCellContent(QStringLiteral("x"), 0, 4);
             sheet->setCellContent(QStringLiteral("y"), 2, 4);
         }},
        {"empty cells the user styled",
         [&](TSSheet* sheet) {
             ends(sheet);
             sheet->setCellBackgroundColor(QColor(0xff, 0xff, 0), 2, 2);
             sheet->setCellVerticalAlignment(TSStyle::Top, 3, 2);
             sheet->setCellHorizontalAlignment(TSStyle::Left, 4, 2);
         }},
        {"a styled column",
         [&](TSSheet* sheet) {
             ends(sheet);
             sheet->setDefaultStyleAtColumnIndex(styled(sheet, QColor(0x99, 0xcc, 0xff)).get(), 3);
             sheet->setCellContent(QStringLiteral("x"), 0, 3);
         }},
        {"a styled row",
         [&](TSSheet* sheet) {
             ends(sheet);
             sheet->setDefaultStyleAtRowIndex(styled(sheet, QColor(0xcc, 0xff, 0x99)).get(), 2);
             sheet->setCellContent(QStringLiteral("x"), 1, 2);
             sheet->setCellContent(QStringLiteral("z"), 0, 4);
         }},
    };
    // Reduces a style to what the cases change, both alignments and the background, as a short
    // text that reads well when a comparison fails. A dash stands for no background.
    const auto look = [](const TSStyle* style) {
        return QStringLiteral("h%1 v%2 %3")
            .arg(style->horizontalAlignment())
            .arg(style->verticalAlignment())
            .arg(style->hasBackground() ? style->backgroundColor().name() : QStringLiteral("-"));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workbook book({QStringLiteral("S")});
        TSSheet* sheet = book.sheet(0);
        c.shape(sheet);
        Exported out(book.document.get());
        ASSERT_TRUE(out.saved);
        Ref<TSDocument> back = ODLoader::documentWithPath(out.path, nullptr);
        ASSERT_TRUE(back);
        const TSSheet* read = back->sheetAtIndex(0);
        // Six by six positions cover everything the cases touch, whose last row is 4, and one row
        // beyond.
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 6; ++column) {
                SCOPED_TRACE(QStringLiteral("column %1, row %2").arg(column).arg(row).toStdString());
                // Only positions without a cell are held to this: the loader must not turn a
                // written style into a new empty cell.
                if (!sheet->cellAtColumnIndex(column, row))
                    EXPECT_FALSE(read->cellAtColumnIndex(column, row));
                // Asks for the style a position shows, whether or not a cell exists there. The
                // colours of a styled row or column are thus checked on empty positions too.
                EXPECT_EQ(look(read->styleAtColumnIndex(column, row)), look(sheet->styleAtColumnIndex(column, row)));
            }
        back->close();
    }
}
