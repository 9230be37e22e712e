/*
 * Checks the XML that cells, rows, columns and tables produce, from text and typed values up to
 * shared styles in a whole document. Tests of a single element build it alone and read its XML at
 * once; such a cell still has the unnumbered style name "ce". Tests of styles fill an
 * ODSpreadsheetContent, pass it with an ODStyles through compile(), and only then read numbered
 * names such as ce1. Rows, cells and tables are reached by plain pointers into the content, which
 * has to outlive them.
 */
#include "ODAutomaticStyles.h"
#include "ODCellStyle.h"
#include "ODCoveredTableCell.h"
#include "ODNumberStyle.h"
#include "ODSpreadsheetContent.h"
#include "ODStyles.h"
#include "ODStylesList.h"
#include "ODTable.h"
#include "ODTableCell.h"
#include "ODTableColumn.h"
#include "ODTableRow.h"
#include "ODTestSupport.h"

#include <QColor>
#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// The children of a cell (its paragraphs) as XML.
QString cellText(const QString& text)
{
    ODTableCell cell;
    cell.setText(text);
    QString xml;
    for (const Ref<ODXMLNode>& child : cell.root()->children())
        xml += xmlText(child->asElement());
    return xml;
}

// Runs the three passes in the order the tests depend on. The first is the only one handed both
// objects, and it brings the number styles used by cells into `styles`, where a later test finds
// them as N100 and N101.
void compile(ODSpreadsheetContent& content, ODStyles& styles)
{
    content.compileStyles(&styles);
    styles.compileStyles();
    content.compileContent();
}

} // namespace

TEST(ODContentTests, CellTextParagraphsAndWhiteSpace)
{
    // A single space between words stays as it is, while a run of two or more becomes one text:s
    // with a count. Each line break starts a new paragraph, so "\n" gives two empty ones, yet
    // empty text gives none at all. "\r\n" counts as one break, and a lone "\r" is a break too.
    const struct {
        const char* text;
        const char* xml;
    } cases[] = {
        {"", ""},
        {"plain words here", "<text:p>plain words here</text:p>"},
        {"a  b", "<text:p>a<text:s text:c=\"2\"/>b</text:p>"},
        {"  lead", "<text:p><text:s text:c=\"2\"/>lead</text:p>"},
        {"end   ", "<text:p>end<text:s text:c=\"3\"/></text:p>"},
        // Readers drop a single space at either end and read tabs as spaces.
        {" one", "<text:p><text:s/>one</text:p>"},
        {"one ", "<text:p>one<text:s/></text:p>"},
        {" ", "<text:p><text:s/></text:p>"},
        {"a\tb", "<text:p>a<text:tab/>b</text:p>"},
        {"\t\tx \ty", "<text:p><text:tab/><text:tab/>x <text:tab/>y</text:p>"},
        {"a\n", "<text:p>a</text:p><text:p/>"},
        {"\n", "<text:p/><text:p/>"},
        {"a\n\nb", "<text:p>a</text:p><text:p/><text:p>b</text:p>"},
        {"a\r\nb\rc", "<text:p>a</text:p><text:p>b</text:p><text:p>c</text:p>"},
        {"<&>\"'", "<text:p>&lt;&amp;&gt;\"'</text:p>"},
    };
    // The input is added to the message because all cases fail on the same line.
    for (const auto& c : cases)
        EXPECT_EQ(cellText(QString::fromUtf8(c.text)).toStdString(), c.xml) << c.text;
}

TEST(ODContentTests, TextThatXMLCannotCarryIsReplaced)
{
    // A control character, a noncharacter and a high surrogate with no partner (a "c" follows it)
    // each become one U+FFFD. The last character is a valid surrogate pair and must come through
    // whole.
    const QString text = QStringLiteral("a") + QChar(0x01) + QStringLiteral("b") + QChar(0xFFFF) + QChar(0xD800)
        + QStringLiteral("c\U0001F600");
    EXPECT_EQ(cellText(text), QStringLiteral("<text:p>a\uFFFDb\uFFFD\uFFFDc\U0001F600</text:p>"));
    ODTableCell cell;
    // Attribute values get the same replacement, and here quotes are escaped as well, which
    // paragraph text leaves alone.
    cell.setFormula(QStringLiteral("oooc:=\"") + QChar(0x02) + QStringLiteral("\""), 0);
    EXPECT_TRUE(xmlText(cell.root()).contains(QStringLiteral("table:formula=\"oooc:=&quot;\uFFFD&quot;\"")));
}

TEST(ODContentTests, CellValues)
{
    const QTimeZone utc = QTimeZone::utc();
    ODTableCell number;
    number.setDouble(1.5);
    EXPECT_EQ(xmlText(number.root()),
              QStringLiteral("<table:table-cell table:style-name=\"ce\" office:value-type=\"float\" office:value=\"1.5\"/>"));
    // Setting a second value on the same cell replaces the type and value of the first. The
    // fraction is written as given, 0.25 and not 25.
    number.setPercentage(0.25);
    EXPECT_EQ(xmlText(number.root()),
              QStringLiteral("<table:table-cell table:style-name=\"ce\" office:value-type=\"percentage\" office:value=\"0.25\"/>"));

    ODTableCell currency;
    currency.setCurrency(-12.5);
    EXPECT_EQ(currency.root()->attributeValue(u"office:value-type"), QStringLiteral("currency"));
    EXPECT_EQ(currency.root()->attributeValue(u"office:value"), QStringLiteral("-12.5"));

    ODTableCell date;
    // At midnight the value is the date alone, with no time part.
    date.setDate(QDateTime(QDate(2024, 2, 29), QTime(0, 0), utc));
    EXPECT_EQ(xmlText(date.root()),
              QStringLiteral("<table:table-cell table:style-name=\"ce\" office:value-type=\"date\" "
                             "office:date-value=\"2024-02-29\"/>"));
    ODTableCell time;
    // Only the time of day is written; the date given with it does not show.
    time.setTime(QDateTime(QDate(2001, 1, 1), QTime(12, 30, 5), utc));
    EXPECT_EQ(time.root()->attributeValue(u"office:time-value"), QStringLiteral("PT12H30M5S"));

    ODTableCell text;
    text.setString(QStringLiteral("Hello"));
    EXPECT_EQ(xmlText(text.root()),
              QStringLiteral("<table:table-cell table:style-name=\"ce\" office:value-type=\"string\">"
                             "<text:p>Hello</text:p></table:table-cell>"));

    ODTableCell formula;
    formula.setFormula(QStringLiteral("oooc:=SUM([.A1:.A3])"), 6);
    EXPECT_EQ(xmlText(formula.root()),
              QStringLiteral("<table:table-cell table:style-name=\"ce\" table:formula=\"oooc:=SUM([.A1:.A3])\" "
                             "office:value-type=\"float\" office:value=\"6\"/>"));
}

TEST(ODContentTests, FormulaWithTypedResultBooleansDurationsAndRepeats)
{
    ODTableCell formula;
    formula.setFormula(QStringLiteral("oooc:=[.A1]<>1"));
    // The result is set after the formula and must leave it in place, so the cell carries both the
    // formula and a boolean value.
    formula.setBoolean(true);
    EXPECT_EQ(xmlText(formula.root()),
              QStringLiteral("<table:table-cell table:style-name=\"ce\" table:formula=\"oooc:=[.A1]&lt;&gt;1\" "
                             "office:value-type=\"boolean\" office:boolean-value=\"true\"/>"));
    // The results fit rounding to whole milliseconds before the split into units: 59.9996 becomes
    // 60 seconds and carries into the minute, and 0.0004 becomes zero. Hours do not roll over into
    // days, so 40 days and 61 seconds give 960 hours, 1 minute and 1 second. A minus sign goes
    // before the P, for the whole duration.
    const struct {
        double seconds;
        const char* text;
    } durations[] = {
        {0, "PT0H0M0S"},
        {52205.4, "PT14H30M5.4S"},
        {0.0004, "PT0H0M0S"},
        {59.9996, "PT0H1M0S"},
        {-0.25, "-PT0H0M0.25S"},
        {40 * 86400.0 + 61, "PT960H1M1S"},
        {-90, "-PT0H1M30S"},
    };
    for (const auto& d : durations) {
        ODTableCell time;
        time.setDuration(d.seconds);
        EXPECT_EQ(time.root()->attributeValue(u"office:value-type"), QStringLiteral("time"));
        EXPECT_EQ(time.root()->attributeValue(u"office:time-value"), QString::fromLatin1(d.text)) << d.seconds;
    }
    ODTableRow row;
    row.setRowsRepeated(4);
    EXPECT_EQ(row.root()->attributeValue(u"table:number-rows-repeated"), QStringLiteral("4"));
    // One repeat is the same as no attribute, so it is removed. Spans differ: the next test
    // expects a span of 1 to be written, and only 0 or less to remove it.
    row.setRowsRepeated(1);
    EXPECT_FALSE(row.root()->hasAttribute(u"table:number-rows-repeated"));
    ODTableCell cell;
    cell.setColumnsRepeated(3);
    EXPECT_EQ(cell.root()->attributeValue(u"table:number-columns-repeated"), QStringLiteral("3"));
    ODTableColumn column;
    column.setColumnsRepeated(2);
    EXPECT_EQ(column.root()->attributeValue(u"table:number-columns-repeated"), QStringLiteral("2"));
}

TEST(ODContentTests, SpansAndCoveredCells)
{
    ODTableCell cell;
    cell.setColumnsSpanned(1);
    cell.setRowsSpanned(3);
    EXPECT_EQ(cell.root()->attributeValue(u"table:number-columns-spanned"), QStringLiteral("1"));
    EXPECT_EQ(cell.root()->attributeValue(u"table:number-rows-spanned"), QStringLiteral("3"));
    cell.setColumnsSpanned(0);
    cell.setRowsSpanned(-2);
    EXPECT_FALSE(cell.root()->hasAttribute(u"table:number-columns-spanned"));
    EXPECT_FALSE(cell.root()->hasAttribute(u"table:number-rows-spanned"));

    ODSpreadsheetContent content;
    ODStyles styles;
    ODTableRow* row = content.addTable()->addRow();
    row->addCell()->setBackgroundColor(QColor(Qt::green));
    row->addCoveredCell()->setBackgroundColor(QColor(Qt::blue));
    compile(content, styles);
    EXPECT_EQ(xmlText(row->root()),
              QStringLiteral("<table:table-row table:style-name=\"ro1\"><table:table-cell table:style-name=\"ce1\"/>"
                             "<table:covered-table-cell table:style-name=\"ce2\"/></table:table-row>"));
    // Covered cells sit in the same list as ordinary ones, so positions in cells() count both.
    EXPECT_NE(dynamic_cast<ODCoveredTableCell*>(row->cells()[1].get()), nullptr);
}

TEST(ODContentTests, TablesAreNamedInOrder)
{
    ODSpreadsheetContent content;
    for (int i = 0; i < 3; ++i)
        content.addTable();
    QStringList names;
    for (const Ref<ODTable>& table : content.tables())
        names << table->root()->attributeValue(u"table:name");
    EXPECT_EQ(names.join(QLatin1Char(',')), QStringLiteral("Sheet1,Sheet2,Sheet3"));
    // The default name is given when the table is added, and setName replaces it without touching
    // the neighbours.
    content.tables()[1]->setName(QStringLiteral("Costs"));
    EXPECT_EQ(content.tables()[1]->root()->attributeValue(u"table:name"), QStringLiteral("Costs"));
    EXPECT_EQ(content.bodyElement()->childCount(), 3);
    QStringList children;
    // All four parts exist, in this order, without any compile having run.
    for (const Ref<ODXMLNode>& child : content.root()->children())
        children << child->asElement()->name();
    EXPECT_EQ(children.join(QLatin1Char(',')),
              QStringLiteral("office:scripts,office:font-face-decls,office:automatic-styles,office:body"));
}

TEST(ODContentTests, StylesAreUniquedInTableRowCellOrder)
{
    ODSpreadsheetContent content;
    ODStyles styles;
    for (int t = 0; t < 2; ++t) {
        ODTable* table = content.addTable();
        table->addColumn()->setWidth(75);
        table->addColumn()->setWidth(100);
        for (int r = 0; r < 3; ++r) {
            ODTableRow* row = table->addRow();
            row->setHeight(r == 2 ? 30 : 15);
            for (int c = 0; c < 3; ++c) {
                ODTableCell* cell = row->addCell();
                cell->setDouble(r * 3 + c);
                if (c == 1)
                    cell->setFontWeight(1);
                if (c == 2) {
                    // Each of the six cells in this column gets its own number style object, so
                    // sharing has to go by content: one decimal place in the first table, two in
                    // the second.
                    auto number = makeRef<ODNumberStyle>();
                    number->setDecimalPlaces(t + 1);
                    cell->style()->setDataStyle(number);
                }
            }
        }
    }
    compile(content, styles);

    QStringList names;
    for (const Ref<ODStyle>& style : content.automaticStyles()->styles())
        names << style->styleName();
    // The first table gives its two columns, the first row with its three cells, the taller third
    // row, and then its own style, which comes after its contents. The second table adds only ce4,
    // whose number style has two decimal places. The cells' differing values play no part.
    EXPECT_EQ(names.join(QLatin1Char(' ')), QStringLiteral("co1 co2 ro1 ce1 ce2 ce3 ro2 ta1 ce4"));
    EXPECT_EQ(content.automaticStyles()->styles()[8]->root()->attributeValue(u"style:data-style-name"),
              QStringLiteral("N101"));
    QStringList dataNames;
    for (const Ref<ODStyle>& style : styles.styles()->styles())
        dataNames << style->styleName();
    EXPECT_EQ(dataNames.join(QLatin1Char(' ')), QStringLiteral("N100 N101"));

    // Apart from ce4, the second table points to the styles the first one introduced.
    const ODTable* second = content.tables()[1].get();
    EXPECT_EQ(second->root()->attributeValue(u"table:style-name"), QStringLiteral("ta1"));
    EXPECT_EQ(second->columns()[1]->root()->attributeValue(u"table:style-name"), QStringLiteral("co2"));
    EXPECT_EQ(second->columns()[1]->root()->attributeValue(u"table:default-cell-style-name"), QStringLiteral("Default"));
    EXPECT_EQ(second->rows()[2]->root()->attributeValue(u"table:style-name"), QStringLiteral("ro2"));
    EXPECT_EQ(second->rows()[0]->cells()[2]->root()->attributeValue(u"table:style-name"), QStringLiteral("ce4"));
    EXPECT_EQ(second->rows()[0]->cells()[0]->root()->attributeValue(u"table:style-name"), QStringLiteral("ce1"));
}
