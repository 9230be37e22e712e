/*
 * Feeds ODLoader and the streaming XML reader with small OpenDocument texts, packages written to a
 * temporary folder and stored sample packages, then checks the resulting workbook. Markup is built
 * from the inside out: cells go into row(), rows into table(), tables and automatic styles into
 * content(), named styles into styles(). The bytes then go through load(), or through a loader the
 * test holds itself where it sets limits or later asks for errors, styles, formatters or page
 * setups. Loaded documents are held in a Workbook, which closes them when it goes out of scope.
 * Problems reach the tests through small TSLoaderProtocol delegates, which record them.
 */
#include "ODLoader.h"

#include "PrintInfo.h"
#include "TSRange.h"

#include "TSCell.h"
#include "TSCurrencyFormatter.h"
#include "TSCustomDateFormatter.h"
#include "TSDateFormatter.h"
#include "TSDocument.h"
#include "TSExprDate.h"
#include "TSExprWrapper.h"
#include "TSFontSubstitution.h"
#include "TSLoaderProtocol.h"
#include "TSNumberFormatter.h"
#include "TSPatternedLine.h"
#include "TSPercentFormatter.h"
#include "TSRow.h"
#include "TSScientificFormatter.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "TSStyleManager.h"
#include "TSTextFormatter.h"
#include "TSXMLElement.h"
#include "TSXMLLoader.h"
#include "ZIPArchive.h"
#include "ZIPEntry.h"

#include "QtTestPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <stdexcept>

namespace {

// Declares each prefix the markup below uses: office, style, text, table, fo, number and dc. The
// string is inserted into the root element of a document, so a test that brings in another prefix
// has to add it here, or its markup is not well-formed with namespaces.
const char* const Namespaces =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"";

// The first argument becomes the whole content of the spreadsheet element, so elements that belong
// before the tables, such as calculation settings, can be put in front of them. The three texts
// are filled in by one arg() call, which does not look for place markers inside what it has just
// inserted; a percent sign in a cell therefore stays as it is.
QByteArray content(const QString& tables, const QString& automaticStyles = {})
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content %1>"
                          "<office:automatic-styles>%2</office:automatic-styles>"
                          "<office:body><office:spreadsheet>%3</office:spreadsheet></office:body>"
                          "</office:document-content>")
        .arg(QString::fromLatin1(Namespaces), automaticStyles, tables)
        .toUtf8();
}

// Fills the office:styles part alone. A test that needs page layouts or master pages has to write
// its own document, as the page setup test does.
QByteArray styles(const QString& named)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles %1>"
                          "<office:styles>%2</office:styles></office:document-styles>")
        .arg(QString::fromLatin1(Namespaces), named)
        .toUtf8();
}

// Name and rows are inserted as markup without escaping, so a name with an ampersand or a quote
// has to arrive escaped. The second argument may also start with table-column elements, which go
// in front of the rows.
QString table(const QString& name, const QString& rows)
{
    return QStringLiteral("<table:table table:name=\"%1\">%2</table:table>").arg(name, rows);
}

// The repeat attribute is written for 2 and more; row(x, 4) gives one row element with
// number-rows-repeated="4", which stands for four sheet rows.
QString row(const QString& cells, int repeat = 1)
{
    const QString repeated = repeat > 1 ? QStringLiteral(" table:number-rows-repeated=\"%1\"").arg(repeat) : QString();
    return QStringLiteral("<table:table-row%1>%2</table:table-row>").arg(repeated, cells);
}

// The text is inserted as markup, not escaped: characters special to XML must be passed as
// entities.
QString textCell(const QString& text)
{
    return QStringLiteral("<table:table-cell office:value-type=\"string\"><text:p>%1</text:p></table:table-cell>").arg(text);
}

// arg() writes a double with six significant digits by default. The row numbers up to 99999 used
// below come out exactly, but 1234567 would become 1.23457e+06 and lose its last digits.
QString numberCell(double value)
{
    return QStringLiteral("<table:table-cell office:value-type=\"float\" office:value=\"%1\"/>").arg(value);
}

// A loaded workbook, closed at the end of its test: sheets and workbook hold each other.
class Workbook {
public:
    // Not explicit, so a test can write Workbook document = load(...). The reference may be null,
    // which is how a refused file shows up.
    Workbook(Ref<TSDocument> document) : m_document(std::move(document)) {}
    // The check is needed because tests of refused files make a Workbook around a null document.
    ~Workbook()
    {
        if (m_document)
            m_document->close();
    }
    // Two copies would both close the same document, so copying is ruled out. Returning one by
    // value from an initializer still works, because C++17 builds it in place.
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;
    // Gives the bare pointer without a check; tests assert that the workbook holds a document
    // before they go through it.
    TSDocument* operator->() const { return m_document.get(); }
    explicit operator bool() const { return bool(m_document); }

private:
    Ref<TSDocument> m_document;
};

// Both lists grow by one entry per call, so the same index in each belongs to the same warning.
// The sheet pointers are not owned and are meant for comparing while the workbook is still open.
struct Warnings : TSLoaderProtocol {
    QList<QVariantMap> located;
    QList<TSSheet*> sheets;
    void openDocumentWarningSheet(const QVariantMap& warning, TSSheet* sheet, TSColumn*, TSRow*) override
    {
        located.append(warning);
        sheets.append(sheet);
    }
};

// The loader lives until this function returns, and just the document comes out. A test that wants
// to ask the loader for its error or its styles has to make the loader itself. The delegate is
// passed as a bare pointer, so it must outlive the call; an empty second argument stands for a
// package without a styles member.
Ref<TSDocument> load(const QByteArray& contentXML, const QByteArray& stylesXML = {}, TSLoaderProtocol* delegate = nullptr)
{
    auto loader = makeRef<ODLoader>();
    loader->setDelegate(delegate);
    return loader->loadWithData(contentXML, stylesXML);
}

// --- The XML reader's streaming parse

struct Thrower : TSXMLStreamHandler {
    // Chooses what is thrown: an exception derived from std::exception, or a plain int, which a
    // catch of std::exception would miss.
    bool standard = true;
    bool elementEnded(TSXMLElement* element, const std::vector<TSXMLElement*>&, float) override
    {
        // Throwing at the end of b leaves a open and c unread, so the parse is stopped with its
        // tree half built.
        if (element->name() == QLatin1String("b")) {
            if (standard)
                throw std::runtime_error("stop");
            throw 7;
        }
        return false;
    }
};

// Notes how many elements were open at each start and the text each one had at its end.
struct Collector : TSXMLStreamHandler {
    QStringList started;
    QStringList ended;
    void elementStarted(TSXMLElement* element, const std::vector<TSXMLElement*>& open) override
    {
        // The count leaves out the element that is starting: the root comes with 0 and its
        // children with 1.
        started.append(element->name() + QString::number(open.size()));
    }
    bool elementEnded(TSXMLElement* element, const std::vector<TSXMLElement*>&, float) override
    {
        ended.append(element->name() + u':' + element->character());
        // Returning true takes the finished element out of the tree, here each b; other elements
        // stay with their parent.
        return element->name() == QLatin1String("b");
    }
};

TEST(TSXMLStream, AnExceptionInTheMiddleFailsTheParse)
{
    const QByteArray data("<a><b>1</b><c>2</c></a>");
    Thrower thrower;
    EXPECT_FALSE(TSXMLLoader::parseData(data, &thrower));
    // The same data again, now with the int thrown. Both kinds have to end as a null document and
    // must not get out of parseData.
    thrower.standard = false;
    EXPECT_FALSE(TSXMLLoader::parseData(data, &thrower));
}

TEST(TSXMLStream, HandlerSeesElementsAndTakesThemOut)
{
    Collector collector;
    Ref<TSXMLDocument> document = TSXMLLoader::parseData("<a><b>1</b><c>2</c><b>3</b></a>", &collector);
    ASSERT_TRUE(document);
    // The second b starts at depth 1 again, which shows that taking out the first one did not
    // disturb the stack of open elements.
    EXPECT_EQ(collector.started, QStringList({"a0", "b1", "c1", "b1"}));
    // An element ends after its children, so the root comes last, and with no text, because the
    // digits belong to the children.
    EXPECT_EQ(collector.ended, QStringList({"b:1", "c:2", "b:3", "a:"}));
    TSXMLElement* root = document->rootElement();
    // Both b elements were taken out when they ended, which leaves c as the one child.
    EXPECT_EQ(root->elements().size(), 1);
    EXPECT_TRUE(root->elementWithName("c"));
    EXPECT_FALSE(root->elementWithName("b"));
}

// Reads the content of every "r" as events, keeping the text of "t" elements only.
struct ContentLog : TSXMLStreamHandler {
    QStringList events;
    // Makes the handler throw at an element named x, so that a failure inside content read as
    // events can be tested with the same type.
    bool throwAtX = false;
    // Turns away the text that stands directly in r, such as the blank before its first child.
    // What happens to text deeper inside is decided by the return value of contentStarted.
    bool keepsText(const TSXMLElement* element, const std::vector<TSXMLElement*>&) override
    {
        return element->name() != QLatin1String("r");
    }
    // Answering true for r switches its inside from building elements to the three content calls
    // below.
    bool readsContent(const TSXMLElement* element, const std::vector<TSXMLElement*>&) override
    {
        return element->name() == QLatin1String("r");
    }
    bool contentStarted(const TSXMLRawElement& element) override
    {
        // Thrown from within the event calls, a different place than the end of an element that
        // Thrower uses.
        if (throwAtX && QByteArray(element.name()) == "x")
            throw std::runtime_error("stop");
        // The entry is the tag as written, name first and then each attribute in order, for
        // example <t v=ä>. Values go through textOfValue, which gives them with their entities
        // resolved.
        QString entry = u'<' + QString::fromUtf8(element.name());
        for (int i = 0; i < element.count(); ++i)
            entry += u' ' + QString::fromUtf8(element.attributeName(i)) + u'=' + element.textOfValue(element.attributeValue(i));
        events.append(entry + u'>');
        // True asks for the text of this element. For u it is false, so the log has its start and
        // its end but not the word between them.
        return QByteArray(element.name()) == "t";
    }
    void contentText(const QString& text) override { events.append(u'"' + text + u'"'); }
    void contentEnded() override { events.append(QStringLiteral("/")); }
};

TEST(TSXMLStream, AHandlerReadsAnElementsContentAsEvents)
{
    ContentLog log;
    Ref<TSXMLDocument> document = TSXMLLoader::parseData(
        "<a><r k='1'> <t v='&auml;'>x  &foo; <!-- c --> y</t><u>dropped</u><t>   </t><t><t>in</t></t></r><t>kept</t></a>", &log);
    ASSERT_TRUE(document);
    // Worked through: the entity in the attribute is resolved, the unknown &foo; stays as written,
    // and the comment splits the text of the first t into two entries that keep their blanks.
    // Three blanks alone in a t arrive as one. The nested t elements give two starts before the
    // two ends, so the closing entries match in reverse order.
    EXPECT_EQ(log.events, QStringList({"<t v=ä>", "\"x  &foo; \"", "\" y\"", "/", "<u>", "/", "<t>", "\" \"", "/", "<t>", "<t>",
                                       "\"in\"", "/", "/"}));
    // The element stays without children; what lies outside it is built as usual.
    TSXMLElement* root = document->rootElement();
    TSXMLElement* reading = root->elementWithName("r");
    ASSERT_TRUE(reading);
    // The attributes of r survive although its children went to the handler.
    EXPECT_EQ(reading->valueForAttribute("k"), QStringLiteral("1"));
    EXPECT_TRUE(reading->elements().isEmpty());
    EXPECT_EQ(root->elementWithName("t")->character(), QStringLiteral("kept"));

    // The log still holds the earlier events; from here on only the result of the parse counts.
    log.throwAtX = true;
    EXPECT_FALSE(TSXMLLoader::parseData("<a><r><x/></r></a>", &log));
}

// --- Packages written by peers, against the cells their own program dumped to CSV

QStringList splitCSVLine(const QString& line)
{
    // Splits one line at its commas. Inside quotes a comma is ordinary text and a doubled quote
    // stands for one quote: the line "say ""hi""",2 gives the fields say "hi" and 2. Line breaks
    // were already used to cut the file into lines, so a field cannot run over several of them.
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            // This case has to come before the closing quote below; otherwise the first of two
            // quotes would end the field. The extra step of i passes over the second one.
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            fields.append(field);
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field has no comma after it and is added here. A line that ends in a comma so gets
    // an empty last field, and an empty line gives one empty field.
    fields.append(field);
    return fields;
}

// Compares one position with the peer's text for it: numbers (percent included), dates
// and times in the forms the peers write, or text.
void expectCell(TSSheet* sheet, int column, int row, const QString& expected)
{
    // Names sheet, position and expected text in the failures reported from this function, which
    // would otherwise be hard to tell apart among the many calls.
    SCOPED_TRACE(QStringLiteral("%1 %2,%3 \"%4\"").arg(sheet->name()).arg(column).arg(row).arg(expected).toStdString());
    TSCell* cell = sheet->cellAtColumnIndex(column, row);
    const TSExpression* value = cell ? cell->expression() : nullptr;
    // cellAtColumnIndex gives the same cell for each position of a merged block, and point() is
    // the block's first position. Without this branch the value of the block would be compared
    // with the empty fields the dump has for the covered positions.
    if (cell && cell->isMergedCell() && !(cell->point() == _TSPoint{column, row})) {
        EXPECT_TRUE(expected.isEmpty()); // a position the block covers shows nothing of its own
        return;
    }
    // An empty field allows two things: no value at all, or a value whose text is empty.
    if (expected.isEmpty()) {
        EXPECT_TRUE(!value || sheet->cellStringValueAtColumnIndex(column, row).isEmpty());
        return;
    }
    // A failed ASSERT leaves this function alone, so the caller goes on to the next field. The
    // text forms are then tried in order of number, date and time; what fits none of them is
    // compared as text. A text cell that looks like a number would therefore be required to be a
    // number.
    ASSERT_TRUE(value);
    // Group 2 is the percent sign, or empty for a plain number.
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?(%?)$"));
    // Two date forms share one expression: groups 1 to 3 are month, day and year, as in
    // 02/29/2008, and groups 4 to 6 are year, month and day, as in 2008-02-29. Groups 7 to 10, the
    // time of day, can follow the second form only.
    static const QRegularExpression date(QStringLiteral("^(\\d\\d)/(\\d\\d)/(\\d{4})$|^(\\d{4})[-/](\\d\\d)[-/](\\d\\d)( (\\d\\d):(\\d\\d):(\\d\\d))?$"));
    static const QRegularExpression time(QStringLiteral("^(\\d\\d):(\\d\\d):(\\d\\d)( (AM|PM))?$"));
    if (const auto m = number.match(expected); m.hasMatch()) {
        ASSERT_TRUE(sheet->cellIsNumberAtColumnIndex(column, row));
        // A percentage is stored as its fraction: 12.5% loses its last character and is divided by
        // 100, which gives 0.125.
        const double wanted = m.captured(2).isEmpty() ? expected.toDouble() : expected.chopped(1).toDouble() / 100.0;
        EXPECT_NEAR(sheet->cellDoubleValueAtColumnIndex(column, row), wanted, 1e-9);
    } else if (const auto d = date.match(expected); d.hasMatch()) {
        ASSERT_TRUE(sheet->cellIsDateAtColumnIndex(column, row));
        // Read in UTC, so that the time zone of the machine running the test cannot move the day.
        const QDateTime got = sheet->cellDateValueAtColumnIndex(column, row).toUTC();
        // An empty group 1 means that the year-first form matched, so the parts are taken from
        // groups 4 to 6.
        const QDate wanted = d.captured(1).isEmpty()
            ? QDate(d.captured(4).toInt(), d.captured(5).toInt(), d.captured(6).toInt())
            : QDate(d.captured(3).toInt(), d.captured(1).toInt(), d.captured(2).toInt());
        EXPECT_EQ(got.date(), wanted);
        if (!d.captured(7).isEmpty()) {
            EXPECT_EQ(got.time(), QTime(d.captured(8).toInt(), d.captured(9).toInt(), d.captured(10).toInt()));
        }
    } else if (const auto t = time.match(expected); t.hasMatch()) {
        ASSERT_TRUE(dynamic_cast<const TSExprTime*>(value));
        // With AM or PM the hour is taken modulo 12 before 12 is added for PM: 12:15:00 AM gives
        // hour 0, 12:15:00 PM gives 12 and 01:05:00 PM gives 13. Without a marker the modulus is
        // 24.
        int hours = t.captured(1).toInt() % (t.captured(5).isEmpty() ? 24 : 12);
        if (t.captured(5) == QLatin1String("PM"))
            hours += 12;
        const double serial = sheet->cellDoubleValueAtColumnIndex(column, row);
        // The cell holds a time as a fraction of a day, and 86400 seconds make a day. 13:05:00 is
        // 13 * 3600 + 5 * 60 = 47100 seconds; a thousandth of a second is allowed for rounding.
        EXPECT_NEAR(serial * 86400.0, hours * 3600 + t.captured(2).toInt() * 60 + t.captured(3).toInt(), 1e-3);
    } else {
        EXPECT_EQ(sheet->cellStringValueAtColumnIndex(column, row), expected);
    }
}

void expectSheetMatchesDump(TSSheet* sheet, const QString& csvPath)
{
    QFile file(csvPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << csvPath.toStdString();
    // Leaving out empty parts removes the one after the final line break. It would also remove a
    // blank line in the middle and shift the rows after it, so an empty row has to stand in the
    // dump with its commas.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // Without this, an empty dump would be compared with nothing.
    ASSERT_FALSE(lines.isEmpty());
    int width = 0;
    for (int r = 0; r < lines.size(); ++r) {
        const QStringList fields = splitCSVLine(lines[r]);
        // Lines may differ in their number of fields; the longest one gives the width the sheet
        // has to report.
        width = std::max(width, int(fields.size()));
        for (int c = 0; c < fields.size(); ++c)
            expectCell(sheet, c, r, fields[c]);
    }
    // Guards the other direction: the loop looks just at positions the dump has, so extra rows or
    // columns in the sheet would otherwise go unnoticed.
    EXPECT_EQ(sheet->usedRows(), lines.size());
    EXPECT_EQ(sheet->usedColumns(), width);
}

// The parameter is the base name shared by a package and its dumps.
class PeerPackages : public ::testing::TestWithParam<const char*> {};

TEST_P(PeerPackages, LoadCellByCellAsTheirProgramDumpsThem)
{
    const QString folder = QStringLiteral(PLENAR_SOURCE_DIR "/engine/formats/tests/data/ods/");
    const QString peer = QString::fromLatin1(GetParam());
    QVariantMap error;
    // Goes through TSDocument and not through ODLoader directly, so finding the right loader for
    // the path is tested along with the loading.
    Workbook document = TSDocument::documentAtPath(folder + peer + ".ods", QString(), &error);
    ASSERT_TRUE(document) << error.value("reason").toString().toStdString();
    ASSERT_EQ(document->count(), 2);
    EXPECT_EQ(document->dateOffset(), 3187468800.0);
    TSSheet* data = document->sheetAtIndex(0);
    TSSheet* other = document->sheetAtIndex(1);
    EXPECT_EQ(data->name(), "Data");
    EXPECT_EQ(other->name(), "Other");
    expectSheetMatchesDump(data, folder + peer + "-Data.csv");
    expectSheetMatchesDump(other, folder + peer + "-Other.csv");

    // The formulas are formulas, the cross-sheet one reading the later sheet.
    EXPECT_EQ(data->cellContentAtColumnIndex(1, 7), "=SUM(B2;B3)");
    // Columns and rows count from 0 here: column 1, row 8 is B9, and the SUM formula above it is
    // in B8.
    EXPECT_EQ(data->cellDoubleValueAtColumnIndex(1, 8), 42.0);
    EXPECT_TRUE(data->cellContentAtColumnIndex(1, 8).startsWith("="));
    // C14:D16 is one block; the cell after it lands in E14.
    TSCell* block = data->cellAtColumnIndex(2, 13);
    // Asserted because the loops below compare against this pointer; with a null one, positions
    // without a cell would count as equal.
    ASSERT_TRUE(block && block->isMergedCell());
    for (int r = 13; r <= 15; ++r)
        for (int c = 2; c <= 3; ++c)
            EXPECT_EQ(data->cellAtColumnIndex(c, r), block);
    EXPECT_NE(data->cellAtColumnIndex(4, 13), block);
    EXPECT_EQ(data->cellStringValueAtColumnIndex(4, 13), "after");
    // The note stays out of the text.
    EXPECT_EQ(data->cellStringValueAtColumnIndex(0, 16), "noted");
    // The text of the note is compared for this peer alone, while the check above, that the note
    // does not get into the cell's text, applies to both.
    if (peer == QLatin1String("libreoffice")) {
        EXPECT_EQ(data->cellCommentAtColumnIndex(0, 16), "a note");
    }
    // Time values keep their type; Gnumeric writes a percentage as a float in a percent style.
    EXPECT_TRUE(dynamic_cast<TSExprTime*>(data->cellAtColumnIndex(1, 5)->expression()));
    if (peer == QLatin1String("libreoffice")) {
        EXPECT_TRUE(dynamic_cast<TSExprPercent*>(data->cellAtColumnIndex(1, 2)->expression()));
    }
}

// Each name stands for three files in the data folder; for gnumeric these are gnumeric.ods,
// gnumeric-Data.csv and gnumeric-Other.csv. A further peer needs the same three.
INSTANTIATE_TEST_SUITE_P(Peers, PeerPackages, ::testing::Values("libreoffice", "gnumeric"));

TEST(ODLoader, PackagesThatAreNoSpreadsheetGiveNoWorkbook)
{
    QTemporaryDir dir;
    const QString notZip = dir.filePath("plain.ods");
    QFile file(notZip);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a zip");
    // Closed before loading, so that the bytes are in the file and not still in the buffer of the
    // QFile.
    file.close();
    EXPECT_FALSE(Workbook(ODLoader::documentWithPath(notZip, nullptr)));
    EXPECT_FALSE(Workbook(ODLoader::documentWithPath(dir.filePath("missing.ods"), nullptr)));

    // Well-formed OpenDocument content, but its body holds a text document where a spreadsheet is
    // expected.
    const QByteArray text = QStringLiteral("<office:document-content %1><office:body><office:text/></office:body>"
                                           "</office:document-content>")
                                .arg(QString::fromLatin1(Namespaces))
                                .toUtf8();
    EXPECT_FALSE(Workbook(load(text)));
    // Cut short: no workbook, never the part before the cut.
    const QByteArray whole = content(table("A", row(textCell("a")) + row(textCell("b"))));
    // Shows that the uncut bytes load, so the failure on the next line comes from the cut.
    EXPECT_TRUE(Workbook(load(whole)));
    // The search looks for the first row's end tag and then for the next row's start tag. What is
    // left holds the whole first row but not the second, and none of the elements around them is
    // closed.
    EXPECT_FALSE(Workbook(load(whole.left(whole.indexOf("<table:table-row", whole.indexOf("</table:table-row>"))))));
}

TEST(ODLoader, ReadsAPackageWithoutStyles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bare.ods");
    Ref<ZIPArchive> archive = ZIPArchive::archiveForWriting(path);
    ASSERT_TRUE(archive);
    // The package gets this single member. It has no styles member, and loading has to manage
    // without one.
    archive->addEntry(makeRef<ZIPEntry>(QStringLiteral("content.xml"), content(table("Only", row(numberCell(3))))));
    ASSERT_TRUE(archive->save());
    Workbook document = ODLoader::documentWithPath(path, nullptr);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->sheetAtIndex(0)->cellDoubleValueAtColumnIndex(0, 0), 3.0);
}

TEST(ODLoader, ADamagedContentMemberGivesNoWorkbook)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("damaged.ods");
    QString rows;
    // The changing numbers and texts, for example text 0, text 919 and text 838 for the first
    // rows, keep the content from shrinking to next to nothing when it is compressed. The middle
    // of the file then lies within this member and not in the directory at the end.
    for (int i = 0; i < 2000; ++i)
        rows += row(numberCell(i) + textCell(QStringLiteral("text %1").arg(i * 7919 % 1000)));
    Ref<ZIPArchive> archive = ZIPArchive::archiveForWriting(path);
    archive->addEntry(makeRef<ZIPEntry>(QStringLiteral("content.xml"), content(table("Data", rows))));
    ASSERT_TRUE(archive->save());
    // The package is loaded once undamaged, so the refusal at the end can be put down to the
    // changed byte.
    ASSERT_TRUE(Workbook(ODLoader::documentWithPath(path, nullptr)));

    // One byte changed in the middle of the deflated member: the inflater or the checksum
    // notices only after much of the content has been read.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // Exclusive or with 0x55 flips four of the eight bits, so the new byte differs from the old
    // one whatever that was.
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x55);
    // Reading has moved the position to the end of the file. Without going back, the changed bytes
    // would be added after the good ones instead of replacing them; the length is the same, so
    // nothing of the old file remains.
    file.seek(0);
    file.write(bytes);
    file.close();
    EXPECT_FALSE(Workbook(ODLoader::documentWithPath(path, nullptr)));
}

TEST(ODLoader, AnElementOfTooManyAttributesIsRefusedWithTheReason)
{
    QString attributes;
    // The attribute names are numbered to be distinct. XML forbids the same attribute twice in one
    // element, and that would be refused for a different reason than the one tested.
    for (int i = 0; i < 100'000; ++i)
        attributes += QStringLiteral(" table:a%1=\"\"").arg(i);
    const QString cell = QStringLiteral("<table:table-cell office:value-type=\"float\" office:value=\"1\"%1/>").arg(attributes);
    const QByteArray heavyStyle = styles(QStringLiteral("<style:style style:name=\"S\"%1/>").arg(attributes));
    // Each case puts the heavy element into a different member: a cell into the content, a style
    // into the styles.
    struct Case {
        const char* name;
        QByteArray content;
        QByteArray styles;
    };
    const Case cases[] = {
        {"a cell", content(table("Data", row(cell))), {}},
        {"a named style", content(table("Data", row(numberCell(1)))), heavyStyle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new loader for each case, because the reason is read from the loader and should not be
        // one left by the case before.
        auto loader = makeRef<ODLoader>();
        EXPECT_FALSE(Workbook(loader->loadWithData(c.content, c.styles)));
        EXPECT_EQ(loader->error().value(TSLoaderProtocol::Reason).toString(),
                  "The document has an element with too many attributes to be opened.");
    }
}

// --- Tables, rows and cells

TEST(ODLoader, EveryTableFillsItsOwnSheet)
{
    // Two names that differ in case only, and a third table without a name attribute. Each must
    // get a sheet of its own and not add its cells to an earlier one.
    Workbook document = load(content(table("Data", row(textCell("first"))) + table("data", row(textCell("second")))
                                            + QStringLiteral("<table:table>%1</table:table>").arg(row(textCell("third")))));
    ASSERT_TRUE(document);
    ASSERT_EQ(document->count(), 3);
    EXPECT_EQ(document->sheetAtIndex(0)->cellStringValueAtColumnIndex(0, 0), "first");
    EXPECT_EQ(document->sheetAtIndex(1)->cellStringValueAtColumnIndex(0, 0), "second");
    EXPECT_EQ(document->sheetAtIndex(2)->cellStringValueAtColumnIndex(0, 0), "third");
    EXPECT_NE(document->sheetAtIndex(0)->name(), document->sheetAtIndex(1)->name());
}

TEST(ODLoader, KeepsEveryRowOfALargeSheet)
{
    QString rows;
    rows.reserve(100000 * 90);
    for (int r = 0; r < 100000; ++r)
        rows += row(numberCell(r));
    // The run brings the sheet to 100000 + 948576 = 1048576 rows, the way a file can describe the
    // empty rest of a sheet.
    rows += QStringLiteral("<table:table-row table:number-rows-repeated=\"948576\"><table:table-cell/></table:table-row>");
    Workbook document = load(content(table("Big", rows)));
    ASSERT_TRUE(document);
    TSSheet* sheet = document->sheetAtIndex(0);
    EXPECT_EQ(sheet->usedRows(), 100000);
    // The first and the last row, and the three around 65536, which is 2 to the power of 16 and
    // the place where a 16-bit row number would start again at 0.
    for (int r : {0, 65534, 65535, 65536, 99999})
        EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(0, r), double(r)) << r;
    // The empty run to the end makes no rows.
    EXPECT_LT(sheet->rows().size(), 100300);
}

// The workbook is built while other threads read on: a failure while building gives no
// workbook, and the readers stop instead of reading the rest.
TEST(ODLoader, AFailureWhileBuildingStopsTheReadingAndGivesNoWorkbook)
{
    struct FailingProgress : TSLoaderProtocol {
        int calls = 0;
        void setProgress(float progress) override
        {
            // The counter stands on the left of the condition, so it also counts the calls that do
            // not throw. The failure comes from the fourth call at the earliest and past a fifth
            // of the progress, when the building is well under way.
            if (++calls > 3 && progress > 0.2f)
                throw std::runtime_error("the user gave up");
        }
    } delegate;
    QString rows;
    for (int r = 0; r < 50000; ++r)
        rows += row(numberCell(r));
    EXPECT_FALSE(Workbook(load(content(table("Big", rows)), {}, &delegate)));
    // Proves that progress was being reported. Without it, a load that failed before the delegate
    // could throw would pass as well.
    EXPECT_GT(delegate.calls, 3);
}

TEST(ODLoader, ContentRowsPastTheLimitAreReportedAndLeftOut)
{
    Warnings warnings;
    auto loader = makeRef<ODLoader>();
    loader->setDelegate(&warnings);
    // Limits far below the size of the data keep the test small; they have to be set before
    // loading.
    loader->setMaximumRows(70000);
    loader->setMaximumColumns(300);
    const QString wide = QStringLiteral("<table:table-cell table:number-columns-repeated=\"400\" office:value-type=\"float\" office:value=\"2\"/>");
    // One row, 70005 repeated ones and the wide one make 70007 rows against a limit of 70000. The
    // wide row lies at index 70006, past the limit, so the first sheet gets no warning about
    // columns.
    const QString rows = row(textCell("top")) + row(textCell("many"), 70005) + row(wide);
    Workbook document = loader->loadWithData(content(table("Deep", rows) + table("Wide", row(wide))), {});
    ASSERT_TRUE(document);
    TSSheet* deep = document->sheetAtIndex(0);
    // Index 69999 is the last row within the limit and lies inside the repeated run, so the run is
    // cut and not dropped as a whole.
    EXPECT_EQ(deep->cellStringValueAtColumnIndex(0, 69999), "many");
    EXPECT_EQ(deep->maximumRows(), 70000);
    TSSheet* wideSheet = document->sheetAtIndex(1);
    // The 400 repeated columns are cut to 300 in the same way, which makes 299 the last index with
    // a value.
    EXPECT_EQ(wideSheet->cellDoubleValueAtColumnIndex(299, 0), 2.0);
    EXPECT_LE(wideSheet->maximumColumns(), 300);
    // One warning per sheet and kind.
    ASSERT_EQ(warnings.located.size(), 2);
    EXPECT_EQ(warnings.sheets[0], deep);
    EXPECT_EQ(warnings.located[0].value("message"), "Rows beyond row %@ were not read.");
    EXPECT_EQ(warnings.sheets[1], wideSheet);
    EXPECT_EQ(warnings.located[1].value("message"), "Columns beyond column %@ were not read.");
}

TEST(ODLoader, RepeatsSpansAndCoveredCells)
{
    const QString cells = QStringLiteral(
        "<table:table-cell table:number-columns-repeated=\"2\"/>"
        "<table:table-cell table:number-columns-spanned=\"2\" table:number-rows-spanned=\"3\" office:value-type=\"string\"><text:p>C5</text:p></table:table-cell>"
        "<table:covered-table-cell/>"
        "<table:table-cell table:number-columns-repeated=\"3\" office:value-type=\"float\" office:value=\"4\"/>");
    // The repeated row takes indexes 0 to 3, so the cells stand in row 5 of the sheet. There A and
    // B are empty, C5 starts a block two columns wide and three rows high, the covered cell stands
    // for D5, and the three fours fall on E, F and G.
    Workbook document = load(content(table("T", row("<table:table-cell/>", 4) + row(cells))));
    ASSERT_TRUE(document);
    TSSheet* sheet = document->sheetAtIndex(0);
    TSCell* block = sheet->cellAtColumnIndex(2, 4);
    ASSERT_TRUE(block && block->isMergedCell());
    // D7 is the far corner of the block C5:D7.
    EXPECT_EQ(sheet->cellAtColumnIndex(3, 6), block);
    EXPECT_NE(sheet->cellAtColumnIndex(4, 4), block);
    for (int c = 4; c <= 6; ++c)
        EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(c, 4), 4.0);
    // The repeat ends at G. H may lack a cell altogether or have one without a value.
    EXPECT_FALSE(sheet->cellAtColumnIndex(7, 4) && sheet->cellAtColumnIndex(7, 4)->expression());
}

// Empty cells that only carry a style become no cell objects where they are many: a column
// keeps its default style, a row element repeated often the style of its empty cells that
// leaves the fewest positions to store, and only the positions that show something else
// are stored. A few styled rows keep their styled cells.
TEST(ODLoader, StyledEmptyCellsAreKeptByTheirRowsAndColumns)
{
    const QString automatic = QStringLiteral(
        "<style:style style:name=\"yellow\" style:family=\"table-cell\"><style:table-cell-properties fo:background-color=\"#ffff00\"/></style:style>"
        "<style:style style:name=\"blue\" style:family=\"table-cell\"><style:table-cell-properties fo:background-color=\"#0000ff\"/></style:style>"
        "<style:style style:name=\"green\" style:family=\"table-cell\"><style:table-cell-properties fo:background-color=\"#00ff00\"/></style:style>");
    // With a null style the attribute is left out altogether, which is not the same as naming a
    // default style: such a cell shows what its column gives.
    const auto cells = [](const char* style, int repeat) {
        return QStringLiteral("<table:table-cell%1 table:number-columns-repeated=\"%2\"/>")
            .arg(style ? QStringLiteral(" table:style-name=\"%1\"").arg(QLatin1String(style)) : QString())
            .arg(repeat);
    };
    // A long unstyled tail on most rows, which must not cost any cells either.
    const QString rest = cells(nullptr, 1014);
    // A and B get green as their default, while the eight columns after them name no style.
    const QString columns = QStringLiteral("<table:table-column table:number-columns-repeated=\"2\" table:default-cell-style-name=\"green\"/>"
                                           "<table:table-column table:number-columns-repeated=\"8\"/>");
    // Four cells matter here: A and B are empty and yellow, C has a 5 and names no style, D has a
    // 6 and is yellow. If yellow is kept by the row, C has to be kept from taking it.
    const QString valueRow = cells("yellow", 2) + numberCell(5)
        + QStringLiteral("<table:table-cell table:style-name=\"yellow\" office:value-type=\"float\" office:value=\"6\"/>") + rest;
    const QString rows = row(textCell("head") + cells(nullptr, 9))
        // Rows 2 to 4: a few yellow cells.
        + row(cells("yellow", 2) + rest, 3)
        // Rows 5 to 20004: A to F yellow, as a range formatted by hand is written.
        + row(cells("yellow", 6) + rest, 20000)
        // Rows 20005 to 40004: D blue among the yellow ones.
        + row(cells("yellow", 3) + cells("blue", 1) + cells("yellow", 2) + rest, 20000)
        // Rows 40005 to 80004: values in yellow rows, one of them naming no style.
        + row(valueRow, 40000)
        // Row 80005: nothing but what the columns give.
        + row(cells(nullptr, 10) + textCell("end"));
    auto loader = makeRef<ODLoader>();
    Workbook document = loader->loadWithData(content(QStringLiteral("<table:table table:name=\"S\">%1%2</table:table>").arg(columns, rows), automatic), {});
    ASSERT_TRUE(document);
    TSSheet* sheet = document->sheetAtIndex(0);
    // Asks for the style in effect at a position, whether a cell, the row or the column provides
    // it, so it also works where no cell exists.
    const auto background = [&](int column, int row) { return sheet->styleAtColumnIndex(column, row)->backgroundColor(); };
    const QColor yellow(255, 255, 0), blue(0, 0, 255), green(0, 255, 0);
    // The expected sum is 1 + 6 + 20000 + 80000 + 1 = 100008. The 120000 yellow positions of rows
    // 5 to 20004 add nothing to it. Entries in rows() can be null and are skipped.
    qint64 cellCount = 0;
    for (const Ref<TSRow>& r : sheet->rows())
        if (r)
            cellCount += r->cellCount();
    // The heading, the first rows' yellow cells, the blue cells, the values and the end.
    EXPECT_EQ(cellCount, 1 + 3 * 2 + 20000 + 2 * 40000 + 1);

    EXPECT_EQ(sheet->cellStringValueAtColumnIndex(0, 0), "head");
    // B1 is an unstyled cell, so the column's green shows through; C1 lies past the green columns.
    EXPECT_EQ(background(1, 0), green);
    EXPECT_NE(background(2, 0), green);
    EXPECT_EQ(background(0, 1), yellow);
    EXPECT_NE(background(2, 3), yellow);
    // Three repeats are too few for the row to take over the style, so the yellow stays with the
    // cells.
    EXPECT_FALSE(sheet->rowAtIndex(1)->style());
    // The first, a middle and the last row of the long yellow run, counted from 0.
    for (int r : {4, 10000, 20003})
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(background(c, r), yellow) << c << "," << r;
    // The ends of the run with blue in D: the blue cell must win over the row's yellow, and E next
    // to it must not be affected.
    for (int r : {20004, 40003}) {
        EXPECT_EQ(background(3, r), blue) << r;
        EXPECT_EQ(background(4, r), yellow) << r;
    }
    // A value that names no style shows what its column gives, not the row's yellow.
    EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(2, 40004), 5.0);
    EXPECT_NE(background(2, 40004), yellow);
    EXPECT_EQ(background(3, 40004), yellow);
    EXPECT_EQ(background(0, 80004), green);
    EXPECT_NE(background(2, 80004), yellow);
    // Green shows at A80005 although no cell is stored there; the column alone provides it.
    EXPECT_FALSE(sheet->cellAtColumnIndex(0, 80004));
    EXPECT_EQ(sheet->cellStringValueAtColumnIndex(10, 80004), "end");
}

// Plain numbers and texts go into their rows as the parts a row keeps of such cells, as a
// CSV file's do; what reads them finds their values.
TEST(ODLoader, PlainConstantsAreKeptAsTheirParts)
{
    const QString cells = numberCell(3)
        + QStringLiteral("<table:table-cell office:value-type=\"currency\" office:currency=\"EUR\" office:value=\"2.5\"/>")
        + textCell("word")
        + QStringLiteral("<table:table-cell office:value-type=\"percentage\" office:value=\"0.5\"/>"
                         "<table:table-cell table:formula=\"of:=[.A1]+[.B1]\"/>");
    Workbook document = load(content(table("T", row(cells))));
    ASSERT_TRUE(document);
    TSSheet* sheet = document->sheetAtIndex(0);
    std::vector<bool> made;
    // The flags follow the order of the cells. The number, the currency amount and the text are
    // still kept as parts, while the percentage and the formula are made cells.
    for (auto it = sheet->rowAtIndex(0)->cells().begin(); it != sheet->rowAtIndex(0)->cells().end(); ++it)
        made.push_back(it.isMade());
    EXPECT_EQ(made, (std::vector<bool>{false, false, false, true, true}));
    // 3 + 2.5: the formula reads two constants that were stored as parts.
    EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(4, 0), 5.5);
    EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(1, 0), 2.5);
    EXPECT_EQ(sheet->cellStringValueAtColumnIndex(2, 0), "word");
    // Replacing A1 must reach the formula as well: 10 + 2.5 gives 12.5.
    sheet->setCellContent(QStringLiteral("10"), 0, 0);
    EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(4, 0), 12.5);
}

TEST(ODLoader, ValuesByType)
{
    const QString cells = QStringLiteral(
        "<table:table-cell office:value-type=\"percentage\" office:value=\"0.25\"/>"
        "<table:table-cell office:value-type=\"date\" office:date-value=\"2008-02-29\"/>"
        "<table:table-cell office:value-type=\"date\" office:date-value=\"2008-02-29T13:45:00\"/>"
        "<table:table-cell office:value-type=\"date\" office:date-value=\"0-02-29\"/>"
        "<table:table-cell office:value-type=\"time\" office:time-value=\"PT13H05M00S\"/>"
        "<table:table-cell office:value-type=\"time\" office:time-value=\"-PT1H\"/>"
        "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"><text:p>TRUE</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"string\"><office:annotation><dc:date>2020-01-01</dc:date>"
        "<text:p>note</text:p><text:p>more</text:p></office:annotation><text:p>one</text:p><text:p>two<text:s text:c=\"3\"/>x</text:p></table:table-cell>"
        "<table:table-cell><text:p/></table:table-cell>"
        // A value with a note; a numeric type without its value falls back on the text.
        "<table:table-cell office:value-type=\"float\" office:value=\"7\"><office:annotation><text:p>why "
        "<text:span>so</text:span></text:p></office:annotation><text:p>seven</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"float\"><text:p>no <text:span>value</text:span></text:p></table:table-cell>");
    const QString columns = QStringLiteral("<table:table-column table:number-columns-repeated=\"12\"/>");
    Workbook document = load(content(table("V", columns + row(cells))));
    ASSERT_TRUE(document);
    TSSheet* sheet = document->sheetAtIndex(0);
    // A percentage is a type of its own and not just a number with a format; it holds the fraction
    // 0.25.
    auto* percent = dynamic_cast<TSExprPercent*>(sheet->cellAtColumnIndex(0, 0)->expression());
    ASSERT_TRUE(percent);
    EXPECT_DOUBLE_EQ(percent->doubleValue(), 0.25);
    // The cell names no style, so the percent format is given to it because of its value type.
    EXPECT_TRUE(dynamic_cast<TSPercentFormatter*>(sheet->styleAtColumnIndex(0, 0)->format()));
    EXPECT_EQ(sheet->cellDateValueAtColumnIndex(1, 0), QDateTime(QDate(2008, 2, 29), QTime(0, 0), Qt::UTC));
    auto* shortDate = dynamic_cast<TSDateFormatter*>(sheet->styleAtColumnIndex(1, 0)->format());
    ASSERT_TRUE(shortDate);
    // A date without a time gets a format with the time part switched off, while the next cell,
    // which has a time, gets style 1 for both parts.
    EXPECT_EQ(shortDate->timeStyle(), 0);
    EXPECT_EQ(sheet->cellDateValueAtColumnIndex(2, 0), QDateTime(QDate(2008, 2, 29), QTime(13, 45), Qt::UTC));
    auto* dateTime = dynamic_cast<TSDateFormatter*>(sheet->styleAtColumnIndex(2, 0)->format());
    ASSERT_TRUE(dateTime);
    EXPECT_EQ(dateTime->dateStyle(), 1);
    EXPECT_EQ(dateTime->timeStyle(), 1);
    // A date that cannot be read does not lose its content: the cell keeps the attribute's text.
    EXPECT_FALSE(sheet->cellIsDateAtColumnIndex(3, 0));
    EXPECT_EQ(sheet->cellStringValueAtColumnIndex(3, 0), "0-02-29");
    // A time is stored as a fraction of a day, so multiplying by 24 gives hours: 13 hours and 5
    // minutes are 13 + 5/60.
    EXPECT_NEAR(sheet->cellDoubleValueAtColumnIndex(4, 0) * 24.0, 13.0 + 5.0 / 60.0, 1e-9);
    // The minus sign of the duration is dropped; -PT1H gives one hour.
    EXPECT_NEAR(sheet->cellDoubleValueAtColumnIndex(5, 0) * 24.0, 1.0, 1e-9);
    // A truth value stays one (a text "TRUE" would not count as true).
    ASSERT_TRUE(sheet->cellAtColumnIndex(6, 0));
    EXPECT_TRUE(sheet->cellAtColumnIndex(6, 0)->isBoolean());
    EXPECT_TRUE(sheet->cellAtColumnIndex(6, 0)->booleanValue());
    EXPECT_EQ(sheet->cellStringValueAtColumnIndex(6, 0), "TRUE");
    // Paragraphs are joined with a line break, and the text:s element with a count of 3 gives
    // three blanks. The paragraphs inside the annotation go to the comment instead.
    EXPECT_EQ(sheet->cellStringValueAtColumnIndex(7, 0), "one\ntwo   x");
    EXPECT_EQ(sheet->cellCommentAtColumnIndex(7, 0), "note\nmore");
    // An empty paragraph still makes a cell, one with an empty text.
    ASSERT_TRUE(sheet->cellAtColumnIndex(8, 0));
    EXPECT_EQ(sheet->cellStringValueAtColumnIndex(8, 0), "");
    // The value attribute counts, not the displayed word seven.
    EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(9, 0), 7.0);
    EXPECT_EQ(sheet->cellCommentAtColumnIndex(9, 0), "why so");
    // The text is put together from the paragraph and the span inside it.
    EXPECT_EQ(sheet->cellStringValueAtColumnIndex(10, 0), "no value");
}

TEST(ODLoader, FormulasAndTheirWarnings)
{
    const QString cells = QStringLiteral(
        "<table:table-cell table:formula=\"of:=NOSUCHFUNCTION(1)\"/>"
        "<table:table-cell table:formula=\"of:=[Blätter.A1]*2\"/>"
        "<table:table-cell table:number-columns-repeated=\"2\" table:formula=\"of:=NOSUCH2()\"/>");
    Warnings warnings;
    Workbook document = load(content(table("F", row(cells)) + table("Blätter", row(numberCell(5)))), {}, &warnings);
    ASSERT_TRUE(document);
    TSSheet* sheet = document->sheetAtIndex(0);
    // The formula reads a sheet that comes later in the file, 5 * 2, so it cannot be given its
    // final value while its own table is read. The name with an umlaut also has to be matched.
    EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(1, 0), 10.0);
    // One warning for the first cell and one for each of the two repeated positions; the reference
    // to the other sheet adds none.
    ASSERT_EQ(warnings.located.size(), 3);
    EXPECT_EQ(warnings.located[0].value("message"), "Unsupported function (%@).");
    EXPECT_EQ(warnings.located[0].value("arguments").toList().value(0).toString(), "NOSUCHFUNCTION");
}

TEST(ODLoader, FormulaTextConversion)
{
    // Pairs of stored formula and expected engine text. The prefix goes and the equals sign stays,
    // brackets are removed, the dot after a sheet name becomes an exclamation mark, and the dollar
    // sign in front of a sheet name is dropped while those of column and row are kept. Text
    // without a formula prefix gives an empty string.
    const std::pair<const char*, const char*> cases[] = {
        {"oooc:=SUM([.A1:.B3])", "=SUM(A1:B3)"},
        {"of:=[Sheet2.C4]*2", "=Sheet2!C4*2"},
        {"of:=[$Data.$B$2]", "=Data!$B$2"},
        {"of:=[$'Other sheet'.A1:.B2]", "='Other sheet'!A1:B2"},
        {"of:=[.A1]+1.5", "=A1+1.5"},
        // Both corners naming the sheet, as some writers store ranges.
        {"of:=SUM([Sheet.G11:Sheet.G251])", "=SUM(Sheet!G11:G251)"},
        {"of:=SUM([$Sheet.$G$11:$Sheet.$G$251])+0.5", "=SUM(Sheet!$G$11:$G$251)+0.5"},
        {"of:=[Blätter.A1]", "=Blätter!A1"},
        // Texts and quoted sheet names keep their brackets and dots.
        {"of:=\"[a.b]\"&[.A1]", "=\"[a.b]\"&A1"},
        {"of:=\"say \"\"[.x]\"\"\"", "=\"say \"\"[.x]\"\"\""},
        {"of:=[$'v1.2'.A1]+['it''s.x'.B2:.C3]", "='v1.2'!A1+'it''s.x'!B2:C3"},
        // Error literals in the engine's spelling; other spreadsheets' own codes are errors too.
        {"of:=#N/A", "=#N/A!"},
        {"of:=IF(ISNA([.A1]);#n/a;#DIV/0!)", "=IF(ISNA(A1);#N/A!;#DIV/0!)"},
        {"of:=SUM(#REF!)+[#REF!]", "=SUM(#REF!)+#REF!"},
        {"of:=#ERR504!+#ERR511!", "=#ARG!+#ERROR!"},
        {"of:=\"#N/A\"&#NAME?", "=\"#N/A\"&#NAME?"},
        {"no formula", ""},
    };
    // Both sides are read as UTF-8 because one sheet name has an umlaut.
    for (const auto& [input, output] : cases)
        EXPECT_EQ(ODLoader::parseFormula(QString::fromUtf8(input)), QString::fromUtf8(output)) << input;
}

// The day of serial number 0 the file names is the workbook's: serial numbers read as dates
// give the dates they gave where the file was written; without one, it is 1899-12-30.
TEST(ODLoader, TheNullDateOfTheFileSetsTheDateSystem)
{
    // The same day once as a formula that turns it into a number and once as a stored date, so
    // calculating and loading are both held to the same date system.
    const QString cells = QStringLiteral(
        "<table:table-cell table:formula=\"of:=DATE(2020;2;1)*1\"/>"
        "<table:table-cell office:value-type=\"date\" office:date-value=\"2020-02-01\"/>");
    // From 1899-12-30 to 1904-01-01 there are 1462 days, hence 43862 - 1462 = 42400. A missing
    // date and an unreadable one both fall back on 43862.
    const struct {
        const char* settings;
        double serial;
    } cases[] = {
        {"<table:calculation-settings><table:null-date table:date-value=\"1904-01-01\"/></table:calculation-settings>", 42400},
        {"<table:calculation-settings><table:null-date table:date-value=\"1899-12-30\"/></table:calculation-settings>", 43862},
        {"", 43862},
        {"<table:calculation-settings><table:null-date table:date-value=\"never\"/></table:calculation-settings>", 43862},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        Workbook document = load(content(QString::fromLatin1(c.settings) + table("D", row(cells))));
        ASSERT_TRUE(document);
        TSSheet* sheet = document->sheetAtIndex(0);
        EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(0, 0), c.serial);
        EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(1, 0), c.serial);
        // The serial number depends on the null date, but the date read back is the same in all
        // four cases.
        EXPECT_EQ(sheet->cellDateValueAtColumnIndex(1, 0), QDateTime(QDate(2020, 2, 1), QTime(0, 0), Qt::UTC));
    }
}

// A formula keeps the cells it names past the sheet's own: the sheet, and any other it names,
// reaches as far.
TEST(ODLoader, FormulasKeepRangesPastTheCells)
{
    // The second formula is a text that merely looks like a reference. Its quotes are written as
    // entities because the attribute itself is enclosed in double quotes.
    const QString cells = QStringLiteral(
        "<table:table-cell table:formula=\"of:=SUM([.A16:.A40000])+[$'My Other'.$AB$70000]\"/>"
        "<table:table-cell table:formula=\"of:=&quot;[.ZZ99999]&quot;\"/>");
    Workbook document = load(content(table("F", row(cells) + row(numberCell(2)) ) + table("My Other", row(numberCell(1)))));
    ASSERT_TRUE(document);
    TSSheet* sheet = document->sheetAtIndex(0);
    EXPECT_EQ(sheet->cellContentAtColumnIndex(0, 0), QStringLiteral("=SUM(A16:A40000)+'My Other'!$AB$70000"));
    // Counted from 0, row 40000 has index 39999.
    EXPECT_GE(sheet->maxRows(), 39999);
    // ZZ would be column index 701. Staying below 26 * 26 = 676 shows that the reference inside
    // the text did not widen the sheet.
    EXPECT_LT(sheet->maxColumns(), 26 * 26);
    TSSheet* other = document->sheetAtIndex(1);
    EXPECT_GE(other->maxRows(), 69999);
    // AB is column index 27: 26 single letters take 0 to 25, AA is 26.
    EXPECT_GE(other->maxColumns(), 27);

    const std::vector<ODLoader::ReferenceCorner> corners =
        ODLoader::referenceCorners(QStringLiteral("of:=[.A1]+SUM([$'it''s'.$B$2:.C3])+\"[.Z9]\"+[Data.A:.B]"));
    // One corner from A1 and two from the range. The reference inside quotes gives none, nor does
    // the range of whole columns, which names no row.
    ASSERT_EQ(corners.size(), 3u);
    // An empty sheet name stands for the sheet the formula is on.
    EXPECT_EQ(corners[0].sheet, QString());
    EXPECT_EQ(corners[1].sheet, QStringLiteral("it's"));
    // Corners count from 0, so $B$2 is column 1, row 1, and the dollar signs make no difference.
    EXPECT_EQ(corners[1].column, 1);
    EXPECT_EQ(corners[1].row, 1);
    // The second corner is on the first one's sheet.
    EXPECT_EQ(corners[2].sheet, QStringLiteral("it's"));
    EXPECT_EQ(corners[2].column, 2);
    EXPECT_EQ(corners[2].row, 2);
}

TEST(ODLoader, DatesAndDurations)
{
    // Fractions of a second of any length, kept to the millisecond.
    const struct {
        const char* text;
        QDateTime date;
    } moments[] = {
        {"2008-02-29T13:45:07.25", QDateTime(QDate(2008, 2, 29), QTime(13, 45, 7, 250), Qt::UTC)},
        {"2008-02-29T13:45:07,5", QDateTime(QDate(2008, 2, 29), QTime(13, 45, 7, 500), Qt::UTC)},
        {"2008-02-29T13:45:07.123456789", QDateTime(QDate(2008, 2, 29), QTime(13, 45, 7, 123), Qt::UTC)},
        {"2008-02-29T13:45:07.000000000", QDateTime(QDate(2008, 2, 29), QTime(13, 45, 7), Qt::UTC)},
        // Rounding up the last millisecond carries into the next day.
        {"2008-12-31T23:59:59.9996", QDateTime(QDate(2009, 1, 1), QTime(0, 0), Qt::UTC)},
        {"2008-02-29T13:45:07.", QDateTime(QDate(2008, 2, 29), QTime(13, 45, 7), Qt::UTC)},
    };
    // A point and a comma both start the fraction. Of .123456789 the first three digits remain,
    // and .9996 rounds up to 1000 milliseconds, which is where the carry comes from.
    for (const auto& m : moments)
        EXPECT_EQ(ODLoader::parseDate(QString::fromLatin1(m.text)), m.date) << m.text;
    // Month 0 does not exist, and a year alone is not enough for a date; both give an invalid
    // result and not a guessed one.
    EXPECT_FALSE(ODLoader::parseDate("2008-00-10").isValid());
    EXPECT_FALSE(ODLoader::parseDate("2008").isValid());
    // A duration is returned as the moment that lies that long after this day, so PT13H05M00S is
    // 13:05 on it.
    const QDateTime dayZero(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(ODLoader::parseTime("PT13H05M00S"), dayZero.addSecs(13 * 3600 + 5 * 60));
    EXPECT_EQ(ODLoader::parseTime("-PT1H"), dayZero.addSecs(3600));
    // More than 24 hours are kept and not wrapped: 36 hours lead to noon of the next day.
    EXPECT_EQ(ODLoader::parseTime("PT36H"), dayZero.addSecs(36 * 3600));
    // A clock time without the PT in front and an unknown unit are both refused.
    EXPECT_FALSE(ODLoader::parseTime("13:05").isValid());
    EXPECT_FALSE(ODLoader::parseTime("PT1X").isValid());
}

// --- Styles

TEST(ODLoader, CellStyleProperties)
{
    const QString automatic = QStringLiteral(
        "<style:style style:name=\"pad\" style:family=\"table-cell\">"
        "<style:table-cell-properties fo:padding=\"0.1cm\" fo:padding-left=\"0.1cm\" fo:padding-right=\"0.1cm\" "
        "fo:padding-top=\"0.1cm\" fo:padding-bottom=\"0.1cm\"/></style:style>"
        "<style:style style:name=\"narrow\" style:family=\"table-cell\" style:parent-style-name=\"pad\">"
        "<style:table-cell-properties fo:padding-left=\"0.5pt\"/></style:style>"
        "<style:style style:name=\"thin\" style:family=\"table-cell\"><style:table-cell-properties fo:border=\"0.002cm solid #000000\"/></style:style>"
        "<style:style style:name=\"medium\" style:family=\"table-cell\"><style:table-cell-properties fo:border=\"0.035cm solid #ff0000\"/></style:style>"
        "<style:style style:name=\"thick\" style:family=\"table-cell\"><style:table-cell-properties fo:border=\"0.1cm dashed #000000\"/></style:style>"
        "<style:style style:name=\"double\" style:family=\"table-cell\"><style:table-cell-properties fo:border=\"0.01cm double #000000\"/></style:style>"
        "<style:style style:name=\"none\" style:family=\"table-cell\"><style:table-cell-properties fo:border=\"none\" fo:border-left=\"0.1cm solid #000000\"/></style:style>"
        "<style:style style:name=\"left\" style:family=\"table-cell\"><style:table-cell-properties fo:border-left=\"0.1cm solid #000000\"/></style:style>"
        "<style:style style:name=\"w700\" style:family=\"table-cell\"><style:text-properties fo:font-weight=\"700\"/></style:style>"
        "<style:style style:name=\"bold\" style:family=\"table-cell\"><style:text-properties fo:font-weight=\"bold\" fo:font-style=\"italic\"/>"
        "<style:paragraph-properties fo:text-align=\"center\"/></style:style>"
        "<style:style style:name=\"dark\" style:family=\"table-cell\"><style:table-cell-properties fo:background-color=\"#000080\" "
        "style:vertical-align=\"middle\" fo:wrap-option=\"wrap\" style:cell-protect=\"none\"/><style:text-properties/></style:style>"
        "<style:style style:name=\"darkPlain\" style:family=\"table-cell\"><style:table-cell-properties fo:background-color=\"#000080\"/></style:style>");
    // The loader is kept because the styles are looked up in it by name. One cell using one of
    // them is enough; the others are available without being used.
    auto loader = makeRef<ODLoader>();
    Workbook document = loader->loadWithData(content(table("S", row(QStringLiteral("<table:table-cell table:style-name=\"dark\"/>"))), automatic), {});
    ASSERT_TRUE(document);

    TSStyle* pad = loader->cellStyle("pad");
    ASSERT_TRUE(pad);
    // 0.1cm is 2.83 points. The expected insets are smaller by 1 at the left and right, by 0.3 at
    // the top and by 0.4 at the bottom.
    EXPECT_NEAR(pad->leftInset(), 1.83, 0.01);
    EXPECT_NEAR(pad->rightInset(), 1.83, 0.01);
    EXPECT_NEAR(pad->topInset(), 2.53, 0.01);
    EXPECT_NEAR(pad->bottomInset(), 2.43, 0.01);
    // Half a point is less than the point taken off at the left. The style ends up with the same
    // 1.83 as its parent.
    EXPECT_NEAR(loader->cellStyle("narrow")->leftInset(), 1.83, 0.01);

    const QColor black(Qt::black);
    // The width picks the number of the line style: 0.002cm gives 6, 0.035cm gives 11 and 0.1cm
    // gives 12, the last even though the line is dashed. A double line gets 13 although it is
    // thin.
    EXPECT_EQ(loader->cellStyle("thin")->topLine(), TSPatternedLine::patternedLineForLineStyle(6, black));
    EXPECT_EQ(loader->cellStyle("medium")->leftLine(), TSPatternedLine::patternedLineForLineStyle(11, QColor::fromRgbF(1, 0, 0, 1)));
    EXPECT_EQ(loader->cellStyle("thick")->bottomLine(), TSPatternedLine::patternedLineForLineStyle(12, black));
    EXPECT_EQ(loader->cellStyle("double")->rightLine(), TSPatternedLine::patternedLineForLineStyle(13, black));
    // fo:border with none wins over a left border in the same element. The next style has the same
    // left border without it and keeps the line.
    EXPECT_FALSE(loader->cellStyle("none")->leftLine());
    EXPECT_EQ(loader->cellStyle("left")->leftLine(), TSPatternedLine::patternedLineForLineStyle(12, black));
    EXPECT_FALSE(loader->cellStyle("left")->topLine());

    // The weight 700 does not count as bold here, just the word does.
    EXPECT_FALSE(loader->cellStyle("w700")->font().bold());
    EXPECT_TRUE(loader->cellStyle("bold")->font().bold());
    EXPECT_TRUE(loader->cellStyle("bold")->font().italic());
    EXPECT_EQ(loader->cellStyle("bold")->horizontalAlignment(), TSStyle::Center);

    TSStyle* dark = loader->cellStyle("dark");
    // The two styles share a dark background; dark also has an empty text-properties element,
    // which names no color. It gets white text, while darkPlain, without that element, does not.
    EXPECT_EQ(dark->fontColor(), QColor(Qt::white));
    EXPECT_EQ(dark->verticalAlignment(), TSStyle::Middle);
    EXPECT_TRUE(dark->isAutomaticLineBreak());
    EXPECT_NE(loader->cellStyle("darkPlain")->fontColor(), QColor(Qt::white));
    // Hex 80 is 128, compared as 128 / 255. The strings below are refused for a word, a wrong
    // length and letters that are not hex digits.
    EXPECT_EQ(ODLoader::colorForString("#00ff80"), QColor::fromRgbF(0, 1, 128 / 255.0f, 1));
    EXPECT_FALSE(ODLoader::colorForString("transparent").isValid());
    EXPECT_FALSE(ODLoader::colorForString("#12").isValid());
    EXPECT_FALSE(ODLoader::colorForString("#zzzzzz").isValid());
}

// Fonts the file names but this machine lacks are shown in fontconfig's stand-in; only a
// family nothing fits is reported, once however many styles use it.
TEST(ODLoader, MissingFontsTakeFontconfigsStandInAndWarnOnlyWhenNothingFits)
{
    // Missing fonts are reported by the call that has no sheet or position, so Warnings above,
    // which overrides the other one, would not see them.
    struct FontWarnings : TSLoaderProtocol {
        QStringList reasons;
        void openDocumentWarning(const QVariantMap& warning) override { reasons.append(warning.value(QStringLiteral("reason")).toString()); }
    };
    auto face = [](const char* name, const char* family) {
        return QStringLiteral("<style:style style:name=\"%1\" style:family=\"table-cell\"><style:text-properties "
                              "style:font-name=\"%2\" fo:font-size=\"12pt\"/></style:style>").arg(QLatin1String(name), QLatin1String(family));
    };
    // Verdana appears in two styles on purpose, to show that the second use adds no second report.
    const QString automatic = face("arial", "Arial") + face("courier", "Courier New") + face("verdana", "Verdana")
                              + face("verdanaAgain", "Verdana");
    FontWarnings warnings;
    auto loader = makeRef<ODLoader>();
    loader->setDelegate(&warnings);
    Workbook document = loader->loadWithData(content(table("S", row(numberCell(1))), automatic), {});
    ASSERT_TRUE(document);
    // Rests on the Liberation fonts being installed where the tests run.
    EXPECT_EQ(loader->cellStyle("arial")->font().family(), QStringLiteral("Liberation Sans"));
    EXPECT_DOUBLE_EQ(loader->cellStyle("arial")->font().pointSizeF(), 12.0);
    EXPECT_EQ(loader->cellStyle("courier")->font().family(), QStringLiteral("Liberation Mono"));
    // The expected family is asked for and not written down, because what stands in for Verdana
    // depends on the installed fonts.
    EXPECT_EQ(loader->cellStyle("verdana")->font().family(), TSFontSubstitution::familyFor(QStringLiteral("Verdana")).family);
    EXPECT_EQ(warnings.reasons, QStringList{QStringLiteral("The font 'Verdana' is not available.")});
    // The format's default face is Arial's stand-in.
    EXPECT_EQ(document->styleManager()->defaultStyle()->font().family(), QStringLiteral("Liberation Sans"));
}

TEST(ODLoader, NamedStylesComeBeforeAutomaticOnesAndTheDefault)
{
    // The table-cell default asks for 4 decimals, and the default of the graphic family has
    // nothing to do with cells. The name shared exists here and among the automatic styles, with
    // different alignments.
    const QString named = QStringLiteral(
        "<style:default-style style:family=\"table-cell\"><style:table-cell-properties style:decimal-places=\"4\"/></style:default-style>"
        "<style:default-style style:family=\"graphic\"/>"
        "<style:style style:name=\"shared\" style:family=\"table-cell\"><style:paragraph-properties fo:text-align=\"end\"/></style:style>"
        "<style:style style:name=\"co\" style:family=\"table-column\"><style:table-column-properties style:column-width=\"1in\"/></style:style>");
    const QString automatic = QStringLiteral(
        "<style:style style:name=\"shared\" style:family=\"table-cell\"><style:paragraph-properties fo:text-align=\"justify\"/></style:style>");
    const QString rows = QStringLiteral("<table:table-column table:style-name=\"co\"/>") + row(numberCell(1));
    auto loader = makeRef<ODLoader>();
    Workbook document = loader->loadWithData(content(table("S", rows), automatic), styles(named));
    ASSERT_TRUE(document);
    auto* standard = dynamic_cast<TSNumberFormatter*>(loader->formatter("Standard"));
    ASSERT_TRUE(standard);
    // The 4 decimals of the default style do not change the formatter named Standard, which has 2.
    EXPECT_EQ(standard->decimals(), 2);
    // The automatic style was read later and replaces the named one: justified, not aligned to the
    // end.
    EXPECT_EQ(loader->cellStyle("shared")->horizontalAlignment(), TSStyle::Justified);
    // The content's column finds its style in the styles member; 1 inch is 72 points.
    EXPECT_FLOAT_EQ(document->sheetAtIndex(0)->columnWidthAtIndex(0), 72.0f);
}

TEST(ODLoader, PageSetupFollowsTableStyleMasterPageAndLayout)
{
    // Written out here because styles() has no place for automatic styles and master pages. The
    // search goes from the table style ta1 to the master page Default and from there to the layout
    // pm1.
    const QString stylesXML = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles %1>"
        "<office:automatic-styles><style:page-layout style:name=\"pm1\"><style:page-layout-properties "
        "style:print-orientation=\"landscape\" fo:page-width=\"29.7cm\" fo:page-height=\"21cm\" fo:margin-top=\"1in\" "
        "fo:margin-left=\"2cm\"/></style:page-layout></office:automatic-styles>"
        "<office:master-styles><style:master-page style:name=\"Default\" style:page-layout-name=\"pm1\"/></office:master-styles>"
        "</office:document-styles>").arg(QString::fromLatin1(Namespaces));
    const QString automatic = QStringLiteral(
        "<style:style style:name=\"ta1\" style:family=\"table\" style:master-page-name=\"Default\"/>");
    auto loader = makeRef<ODLoader>();
    Workbook document = loader->loadWithData(
        content(QStringLiteral("<table:table table:name=\"P\" table:style-name=\"ta1\">%1</table:table>").arg(row(numberCell(1)))
                    + table("Plain", row(numberCell(2))),
                automatic),
        stylesXML.toUtf8());
    ASSERT_TRUE(document);
    const ODLoader::PageSetup* setup = loader->pageSetup(document->sheetAtIndex(0));
    ASSERT_TRUE(setup);
    // 1 is landscape; the second sheet shows -1 for an orientation that was not given.
    EXPECT_EQ(setup->orientation, 1);
    // Lengths are turned into points, 72 to the inch of 2.54cm: 29.7cm gives 841.89, 21cm gives
    // 595.28 and 2cm gives 56.69.
    EXPECT_NEAR(setup->paperSize.width(), 841.89, 0.05);
    EXPECT_NEAR(setup->paperSize.height(), 595.28, 0.05);
    EXPECT_FLOAT_EQ(setup->topMargin, 72.0f);
    EXPECT_NEAR(setup->leftMargin, 56.69, 0.01);
    // -1 marks a margin the layout does not name, which keeps it apart from a margin of 0.
    EXPECT_EQ(setup->bottomMargin, -1.0f);
    // A table without a style still has a page setup, one in which nothing is filled in.
    const ODLoader::PageSetup* plain = loader->pageSetup(document->sheetAtIndex(1));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->orientation, -1);
    EXPECT_TRUE(plain->paperSize.isEmpty());

    // The sheets' print settings: the file's values over the OpenDocument defaults.
    const PrintInfo* info = document->sheetAtIndex(0)->printInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->orientation(), PrintInfo::Landscape);
    EXPECT_NEAR(info->paperSize().width(), 841.89, 0.05);
    EXPECT_FLOAT_EQ(info->topMargin(), 72.0f);
    EXPECT_NEAR(info->leftMargin(), 56.69, 0.01);
    // The margin left open above is filled with a default when it reaches the print settings:
    // 77.95 points are 2.75cm. The -1 must not get this far.
    EXPECT_NEAR(info->bottomMargin(), 77.95, 0.01);
    EXPECT_NEAR(info->rightMargin(), 56.69, 0.01);
    const TSSheet* plainSheet = document->sheetAtIndex(1);
    EXPECT_NEAR(plainSheet->printInfo()->topMargin(), 77.95, 0.01);
    EXPECT_NEAR(plainSheet->headerMargin(), 56.69, 0.01);
    // 63.78 points are 2.25cm.
    EXPECT_NEAR(plainSheet->footerMargin(), 63.78, 0.01);
}

TEST(ODLoader, HeaderRowsRepeatOnEveryPage)
{
    // arg() replaces each %1 with the same row, so two rows stand inside the header element and
    // one after it.
    Workbook document = load(content(QStringLiteral(
        "<table:table table:name=\"H\"><table:table-column table:number-columns-repeated=\"3\"/>"
        "<table:table-header-rows>%1%1</table:table-header-rows>%1</table:table>").arg(row(numberCell(1)))));
    ASSERT_TRUE(document);
    const TSRowRange* range = document->sheetAtIndex(0)->repeatRowHeader();
    ASSERT_TRUE(range);
    // The range is counted from 0 and includes both ends: rows 0 and 1 repeat, and row 2 is the
    // ordinary one checked last.
    EXPECT_EQ(range->from().row, 0);
    EXPECT_EQ(range->to().row, 1);
    EXPECT_EQ(document->sheetAtIndex(0)->cellAtColumnIndex(0, 2)->doubleValue(), 1.0);
}

// --- Data styles

TEST(ODLoader, DataStyles)
{
    const QString named = QStringLiteral(
        "<number:date-style style:name=\"dmy\"><number:day number:style=\"long\"/><number:text>.</number:text>"
        "<number:month number:style=\"long\"/><number:text>.</number:text><number:year number:style=\"long\"/></number:date-style>"
        "<number:date-style style:name=\"weekday\">\n <number:day-of-week number:style=\"long\"/>\n <number:text>, </number:text>\n <number:day/>\n</number:date-style>"
        "<number:date-style style:name=\"words\"><number:year/><number:text>year</number:text><number:text>s</number:text></number:date-style>"
        "<number:date-style style:name=\"language\" number:format-source=\"language\"><number:day/><number:month/><number:year/>"
        "<number:hours/><number:minutes/></number:date-style>"
        "<number:time-style style:name=\"elapsed\" number:truncate-on-overflow=\"false\"><number:hours number:style=\"long\"/>"
        "<number:text>:</number:text><number:minutes number:style=\"long\"/></number:time-style>"
        "<number:time-style style:name=\"millis\" number:language=\"de\" number:country=\"DE\"><number:seconds number:style=\"long\" number:decimal-places=\"3\"/></number:time-style>"
        "<number:time-style style:name=\"five\" number:language=\"de\" number:country=\"DE\"><number:seconds number:style=\"long\" number:decimal-places=\"5\"/></number:time-style>"
        "<number:time-style style:name=\"twelve\"><number:hours/><number:text>:</number:text><number:minutes number:style=\"long\"/>"
        "<number:text> </number:text><number:am-pm/></number:time-style>"
        "<number:date-style style:name=\"dated-twelve\"><number:day/><number:text> </number:text><number:hours number:style=\"long\"/>"
        "<number:am-pm/></number:date-style>"
        "<number:number-style style:name=\"affixed\"><number:text>Fr. </number:text><number:text>-</number:text>"
        "<number:number number:decimal-places=\"2\" number:grouping=\"true\"/><number:text> kg</number:text><style:text-properties fo:color=\"#ff0000\"/></number:number-style>"
        "<number:number-style style:name=\"plain\"><number:number/></number:number-style>"
        "<number:number-style style:name=\"sci\"><number:scientific-number/></number:number-style>"
        "<number:number-style style:name=\"fraction\"><number:fraction/></number:number-style>"
        "<number:percentage-style style:name=\"pct\"><number:number number:decimal-places=\"1\"/><number:text>%</number:text></number:percentage-style>"
        "<number:currency-style style:name=\"own\" number:language=\"de\" number:country=\"CH\"><number:number number:decimal-places=\"0\"/>"
        "<number:currency-symbol number:language=\"de\" number:country=\"CH\">CHF</number:currency-symbol></number:currency-style>"
        "<number:currency-style style:name=\"ccc\"><number:currency-symbol>CCC</number:currency-symbol><number:number/>"
        "<style:text-properties fo:color=\"#ff0000\"/></number:currency-style>"
        "<number:text-style style:name=\"text\"><number:text-content/></number:text-style>");
    auto loader = makeRef<ODLoader>();
    Workbook document = loader->loadWithData(content(table("S", row(numberCell(1)))), styles(named));
    ASSERT_TRUE(document);
    // Gives a visible word instead of a null pointer when the formatter is missing or of another
    // type, so the comparison fails with a readable message.
    auto pattern = [&](const char* name) {
        auto* format = dynamic_cast<TSCustomDateFormatter*>(loader->formatter(name));
        return format ? format->formatString() : QStringLiteral("(none)");
    };
    // The long form of a field doubles its letter: a long day is dd, while the plain day in the
    // next style is d.
    EXPECT_EQ(pattern("dmy"), "dd.MM.yyyy");
    // The line breaks and blanks between the elements are left out of the pattern; the comma and
    // blank inside number:text are part of it.
    EXPECT_EQ(pattern("weekday"), "EEEE, d");
    // Letters of a text have to be quoted, or they would be read as date fields. The two
    // neighboring texts become one quoted piece.
    EXPECT_EQ(pattern("words"), "yy'years'");
    // Switching off truncate-on-overflow puts the hours in brackets, so they can go on past a day.
    EXPECT_EQ(pattern("elapsed"), "[HH]:mm");
    // Three decimals become SSS, and the comma comes from the German locale of the style.
    EXPECT_EQ(pattern("millis"), "ss,SSS");
    EXPECT_EQ(pattern("five"), "ss,");
    // An am-pm field puts the hours on the 12-hour clock ("6:00 PM", never "18:00 PM").
    EXPECT_EQ(pattern("twelve"), "h:mm a");
    // The am-pm element stands after the hours, so whether they are written with h or H cannot be
    // settled until the whole style has been read.
    EXPECT_EQ(pattern("dated-twelve"), "d hha");
    EXPECT_EQ(loader->formatter("millis")->localeIdentifier(), "de_DE");

    // With format-source set to language, the order of the fields is left to the locale. The
    // result is a plain date formatter with style 1 for both parts, not one with a pattern of its
    // own.
    auto* language = dynamic_cast<TSDateFormatter*>(loader->formatter("language"));
    ASSERT_TRUE(language);
    EXPECT_EQ(language->dateStyle(), 1);
    EXPECT_EQ(language->timeStyle(), 1);

    auto* affixed = dynamic_cast<TSNumberFormatter*>(loader->formatter("affixed"));
    ASSERT_TRUE(affixed);
    // Texts before the number make the prefix and those after it the suffix. The text that is just
    // a minus sign does not become part of the prefix.
    EXPECT_EQ(affixed->prefix(), "Fr. ");
    EXPECT_EQ(affixed->suffix(), " kg");
    EXPECT_EQ(affixed->decimals(), 2);
    EXPECT_TRUE(affixed->isThousandsSeparator());
    // The red text color of the style is taken as the way negative numbers are shown.
    EXPECT_EQ(affixed->negativeFormat(), TSNumberFormatter::NegativeRed);
    // A number without a count of decimals gets 0, whereas the scientific one below gets 2.
    EXPECT_EQ(dynamic_cast<TSNumberFormatter*>(loader->formatter("plain"))->decimals(), 0);
    auto* scientific = dynamic_cast<TSScientificFormatter*>(loader->formatter("sci"));
    ASSERT_TRUE(scientific);
    EXPECT_EQ(scientific->decimals(), 2);
    // Fractions have no formatter, so the lookup gives null and callers have to allow for that.
    EXPECT_FALSE(loader->formatter("fraction"));
    auto* percent = dynamic_cast<TSPercentFormatter*>(loader->formatter("pct"));
    ASSERT_TRUE(percent);
    EXPECT_EQ(percent->decimals(), 1);

    auto* own = dynamic_cast<TSCurrencyFormatter*>(loader->formatter("own"));
    ASSERT_TRUE(own);
    // CHF is the currency of the style's own locale, de_CH; the symbol is left empty and the
    // locale is kept.
    EXPECT_TRUE(own->currencySymbol().isEmpty());
    EXPECT_EQ(own->localeIdentifier(), "de_CH");
    EXPECT_EQ(own->decimals(), 0);
    auto* ccc = dynamic_cast<TSCurrencyFormatter*>(loader->formatter("ccc"));
    ASSERT_TRUE(ccc);
    // The placeholder CCC is turned into EUR.
    EXPECT_EQ(ccc->currencySymbol(), "EUR");
    EXPECT_EQ(ccc->negativeFormat(), 1);
    EXPECT_TRUE(dynamic_cast<TSTextFormatter*>(loader->formatter("text")));
}

} // namespace
