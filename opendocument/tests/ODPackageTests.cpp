/*
 * Saves spreadsheet documents into temporary folders, opens the resulting ZIP packages again and
 * checks the order, storage and content of their members. Most package checks go through save and
 * readPackage, which load the members into a Package. Two further tests turn the cells into a
 * ReadBook, one by parsing content.xml here and one by running ssconvert, and compare it with the
 * same table of expected readings. Tests that need an outside program or the schema files skip
 * themselves when these are not there.
 */
#include "ODCellStyle.h"
#include "ODMasterPageStyle.h"
#include "ODMeta.h"
#include "ODNumberStyle.h"
#include "ODPageLayoutStyle.h"
#include "ODSampleDocument.h"
#include "ODSpreadsheetContent.h"
#include "ODSpreadsheetDocument.h"
#include "ODTable.h"
#include "ODTableCell.h"
#include "ODTableColumn.h"
#include "ODTableRow.h"
#include "ODTableStyle.h"
#include "ODFSchemaCheck.h"
#include "ODTestSupport.h"
#include "ZIPArchive.h"
#include "ZIPEntry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// The text is 46 bytes long in UTF-8, and the byte offsets in MimetypeComesFirstAndStored depend
// on that length.
const QString SpreadsheetType = QStringLiteral("application/vnd.oasis.opendocument.spreadsheet");

// Builds the namespace attributes of a root element in the order of the given list. Each starts
// with a space, so the result can follow the element name directly. A prefix that is not in the
// table makes at() throw, so a new prefix needs its row here first.
QString declarations(const QStringList& prefixes)
{
    static const std::map<QString, QString> names = {
        {"office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
        {"style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
        {"text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
        {"table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"},
        {"draw", "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"},
        {"fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
        {"xlink", "http://www.w3.org/1999/xlink"},
        {"dc", "http://purl.org/dc/elements/1.1/"},
        {"meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0"},
        {"number", "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"},
        {"presentation", "urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"},
        {"svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"},
        {"chart", "urn:oasis:names:tc:opendocument:xmlns:chart:1.0"},
        {"dr3d", "urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0"},
        {"math", "http://www.w3.org/1998/Math/MathML"},
        {"form", "urn:oasis:names:tc:opendocument:xmlns:form:1.0"},
        {"script", "urn:oasis:names:tc:opendocument:xmlns:script:1.0"},
        {"ooo", "http://openoffice.org/2004/office"},
        {"ooow", "http://openoffice.org/2004/writer"},
        {"oooc", "http://openoffice.org/2004/calc"},
        {"dom", "http://www.w3.org/2001/xml-events"},
        {"xforms", "http://www.w3.org/2002/xforms"},
        {"xsd", "http://www.w3.org/2001/XMLSchema"},
        {"xsi", "http://www.w3.org/2001/XMLSchema-instance"},
        {"rpt", "http://openoffice.org/2005/report"},
        {"rdfa", "http://docs.oasis-open.org/opendocument/meta/rdfa#"},
        {"field", "urn:openoffice:names:experimental:ooo-ms-interop:xmlns:field:1.0"},
        {"formx", "urn:openoffice:names:experimental:ooxml-odf-interop:xmlns:form:1.0"},
        {"of", "urn:oasis:names:tc:opendocument:xmlns:of:1.2"},
        {"calcext", "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0"},
    };
    QString text;
    for (const QString& prefix : prefixes)
        text += QStringLiteral(" xmlns:%1=\"%2\"").arg(prefix, names.at(prefix));
    return text;
}

// The order matters, because the expected root element is compared as text with the saved one.
const QStringList ContentPrefixes = {"office", "style", "text", "table", "draw", "fo", "xlink", "dc", "meta", "number",
                                     "presentation", "svg", "chart", "dr3d", "math", "form", "script", "ooo", "ooow",
                                     "oooc", "dom", "xforms", "xsd", "xsi", "rpt", "rdfa", "field", "formx", "of",
                                     "calcext"};
// The same sequence as for the content, without presentation and without the prefixes that follow
// dom.
const QStringList StylesPrefixes = {"office", "style", "text", "table", "draw", "fo", "xlink", "dc", "meta", "number",
                                    "svg", "chart", "dr3d", "math", "form", "script", "ooo", "ooow", "oooc", "dom"};
const QString Declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

struct Package {
    // Kept beside the map because the map sorts by name and would lose the order in which the
    // archive lists its entries.
    QStringList order;
    std::map<QString, QByteArray> members;
    // Throws when the member is absent, which GoogleTest reports as a failure of the running test.
    QString text(const QString& member) const { return QString::fromUtf8(members.at(member)); }
};

// Returns the members as bytes in memory, so the result stays usable after the temporary folder is
// gone. If the archive can't be opened, the failure is recorded and the package comes back empty.
Package readPackage(const QString& path)
{
    Package package;
    QString error;
    Ref<ZIPArchive> archive = ZIPArchive::archiveForReading(path, &error);
    EXPECT_TRUE(archive) << error.toStdString();
    if (!archive)
        return package;
    for (const Ref<ZIPEntry>& entry : archive->entries()) {
        QByteArray data;
        // A failed read is recorded and the entry is still listed, so the later check on the order
        // of members shows the whole archive.
        EXPECT_TRUE(archive->readEntry(entry->path(), &data, &error)) << error.toStdString();
        package.order << entry->path();
        package.members[entry->path()] = data;
    }
    return package;
}

// The document is taken by non-const reference because saving changes it: the compile passes write
// style names into its elements. A failed save is recorded, and the read is still tried.
Package save(ODSpreadsheetDocument& document, const QTemporaryDir& folder, const QString& name = QStringLiteral("x.ods"))
{
    const QString path = folder.filePath(name);
    QString error;
    EXPECT_TRUE(document.saveDocumentToPath(path, &error)) << error.toStdString();
    return readPackage(path);
}

} // namespace

// Follows one small sheet through the whole save. Lengths are given in points and written in
// centimetres with up to three decimals, as points / 72 * 2.54: the page width 612 becomes
// 21.59cm, the column width 75 becomes 2.646cm and the row height 15 becomes 0.529cm.
TEST(ODPackageTests, WorkedExample)
{
    ODSpreadsheetDocument document;
    ODTable* table = document.addTable();
    table->setName(QStringLiteral("Sheet1"));
    ODMasterPageStyle* master = table->style()->masterPageStyle();
    // This name ties the two files together: the table style ta1 in content.xml refers to it, and
    // styles.xml defines the master page under it.
    master->setStyleName(QStringLiteral("Sheet1"));
    ODPageLayoutStyle* layout = master->pageLayoutStyle();
    layout->setPageWidth(612);
    layout->setPageHeight(792);
    layout->setPrintOrientation(1);
    layout->setMarginTop(72);
    layout->setMarginBottom(72);
    layout->setMarginLeft(72);
    layout->setMarginRight(72);
    table->addColumn()->setWidth(75);
    ODTableRow* row = table->addRow();
    row->setHeight(15);
    row->setUseOptimalRowHeight(true);
    ODTableCell* cell = row->addCell();
    cell->setDouble(1.5);
    auto number = makeRef<ODNumberStyle>();
    number->setDecimalPlaces(2);
    // The number style is reached through the cell style alone and is never added to a list by
    // hand. Saving places it in styles.xml as N100, and the automatic cell style ce1 in
    // content.xml points to it.
    cell->style()->setDataStyle(number);
    // Sets the paragraph a reader shows. The value type and the 1.5 set before stay in place, so
    // the cell carries both the number and its text.
    cell->setText(QStringLiteral("1.50"));

    QTemporaryDir folder;
    const Package package = save(document, folder);

    // This is the order of the entries in the archive. The manifest further down has its own
    // order, with the package itself first and then the XML members by name.
    EXPECT_EQ(package.order.join(QLatin1Char(' ')),
              QStringLiteral("mimetype meta.xml content.xml styles.xml META-INF/manifest.xml"));
    EXPECT_EQ(package.members.at(QStringLiteral("mimetype")), SpreadsheetType.toUtf8());
    EXPECT_EQ(package.text(QStringLiteral("styles.xml")),
              Declaration + QStringLiteral("<office:document-styles") + declarations(StylesPrefixes)
                  + QStringLiteral(" office:version=\"1.0\"><office:styles><number:number-style style:name=\"N100\">"
                                   "<number:number number:min-integer-digits=\"1\" number:decimal-places=\"2\"/>"
                                   "</number:number-style></office:styles><office:automatic-styles>"
                                   "<style:page-layout style:name=\"pm1\"><style:page-layout-properties "
                                   "fo:page-width=\"21.59cm\" fo:page-height=\"27.94cm\" style:print-orientation=\"portrait\" "
                                   "fo:margin-top=\"2.54cm\" fo:margin-bottom=\"2.54cm\" fo:margin-left=\"2.54cm\" "
                                   "fo:margin-right=\"2.54cm\"/></style:page-layout></office:automatic-styles>"
                                   "<office:master-styles><style:master-page style:name=\"Sheet1\" "
                                   "style:page-layout-name=\"pm1\"/></office:master-styles></office:document-styles>"));
    // Automatic styles come out grouped by family, in the order columns, rows, cells, tables, and
    // their names count from 1 within each family.
    EXPECT_EQ(package.text(QStringLiteral("content.xml")),
              Declaration + QStringLiteral("<office:document-content") + declarations(ContentPrefixes)
                  + QStringLiteral(" office:version=\"1.0\"><office:scripts/><office:font-face-decls/>"
                                   "<office:automatic-styles>"
                                   "<style:style style:name=\"co1\" style:family=\"table-column\">"
                                   "<style:table-column-properties style:column-width=\"2.646cm\"/></style:style>"
                                   "<style:style style:name=\"ro1\" style:family=\"table-row\"><style:table-row-properties "
                                   "style:row-height=\"0.529cm\" style:use-optimal-row-height=\"true\"/></style:style>"
                                   "<style:style style:name=\"ce1\" style:family=\"table-cell\" "
                                   "style:parent-style-name=\"Default\" style:data-style-name=\"N100\"/>"
                                   "<style:style style:name=\"ta1\" style:family=\"table\" style:master-page-name=\"Sheet1\">"
                                   "<style:table-properties table:display=\"true\"/></style:style>"
                                   "</office:automatic-styles><office:body><office:spreadsheet>"
                                   "<table:table table:name=\"Sheet1\" table:style-name=\"ta1\">"
                                   "<table:table-column table:style-name=\"co1\" table:default-cell-style-name=\"Default\"/>"
                                   "<table:table-row table:style-name=\"ro1\"><table:table-cell table:style-name=\"ce1\" "
                                   "office:value-type=\"float\" office:value=\"1.5\"><text:p>1.50</text:p>"
                                   "</table:table-cell></table:table-row></table:table></office:spreadsheet></office:body>"
                                   "</office:document-content>"));
    // Neither mimetype nor the manifest itself has an entry here.
    EXPECT_EQ(package.text(QStringLiteral("META-INF/manifest.xml")),
              Declaration +
                  QStringLiteral("<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
                                 "<manifest:file-entry manifest:media-type=\"%1\" manifest:full-path=\"/\"/>"
                                 "<manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"content.xml\"/>"
                                 "<manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"meta.xml\"/>"
                                 "<manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"styles.xml\"/>"
                                 "</manifest:manifest>").arg(SpreadsheetType));
    // The comparison stops at the opening tag of the creation date. MetaDates checks the dates
    // themselves with a fixed time.
    const QString meta = package.text(QStringLiteral("meta.xml"));
    EXPECT_TRUE(meta.startsWith(Declaration + QStringLiteral("<office:document-meta")
                                + declarations({"office", "xlink", "dc", "meta", "ooo"})
                                + QStringLiteral(" office:version=\"1.0\"><office:meta><meta:generator>"
                                                 "Quenfold/1.0$MacOSX Framework</meta:generator><meta:creation-date>")))
        << meta.toStdString();
}

TEST(ODPackageTests, MetaDates)
{
    // Passing the time in makes the result repeatable. The written dates have no zone suffix, and
    // creation date and dc:date are the same.
    const QDateTime midnight(QDate(2024, 1, 2), QTime(0, 0, 0));
    EXPECT_EQ(xmlText(ODMeta(midnight).root()->firstElement(u"office:meta")),
              QStringLiteral("<office:meta><meta:generator>Quenfold/1.0$MacOSX Framework</meta:generator>"
                             "<meta:creation-date>2024-01-02T00:00:00</meta:creation-date>"
                             "<dc:date>2024-01-02T00:00:00</dc:date></office:meta>"));
    const ODMeta later(midnight.addSecs(1));
    EXPECT_EQ(later.root()->firstElement(u"office:meta")->firstElement(u"dc:date")->stringValue(),
              QStringLiteral("2024-01-02T00:00:01"));
}

// A document without tables still gets its five members. Containers with no content are written as
// empty elements and are not left out.
TEST(ODPackageTests, EmptyDocumentHasAllMembers)
{
    ODSpreadsheetDocument document;
    QTemporaryDir folder;
    const Package package = save(document, folder);
    // Stops here if a member is lacking, as text() below would throw for it.
    ASSERT_EQ(package.members.size(), 5u);
    const QString content = package.text(QStringLiteral("content.xml"));
    EXPECT_TRUE(content.endsWith(QStringLiteral(" office:version=\"1.0\"><office:scripts/><office:font-face-decls/>"
                                                "<office:automatic-styles/><office:body><office:spreadsheet/></office:body>"
                                                "</office:document-content>")))
        << content.toStdString();
    EXPECT_TRUE(package.text(QStringLiteral("styles.xml"))
                    .endsWith(QStringLiteral(" office:version=\"1.0\"><office:styles/><office:automatic-styles/>"
                                             "<office:master-styles/></office:document-styles>")));
}

// The type can be recognised at fixed offsets without unpacking anything. The local file header
// takes 30 bytes and the name "mimetype" 8, so the 46 bytes of content begin at offset 38.
TEST(ODPackageTests, MimetypeComesFirstAndStored)
{
    ODSpreadsheetDocument document;
    document.addTable()->addRow()->addCell()->setString(QStringLiteral("x"));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("first.ods"));
    ASSERT_TRUE(document.saveDocumentToPath(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Makes sure that the fixed offsets read below lie inside the file.
    ASSERT_GT(bytes.size(), 38 + 46);
    // Reads a 16-bit little-endian number: the bytes 08 00 give 8. The cast to quint8 is needed
    // because char may be signed, and a byte of 0x80 or more would then set the upper bits of the
    // result.
    auto word = [&](int at) { return int(quint8(bytes[at])) | int(quint8(bytes[at + 1])) << 8; };
    // A local file header: method stored, name "mimetype", no extra field, then the bare bytes.
    EXPECT_EQ(bytes.left(4), QByteArray("PK\x03\x04"));
    EXPECT_EQ(word(8), 0);
    EXPECT_EQ(word(26), 8);
    // An extra field would sit between the name and the content and push the content away from
    // offset 38.
    EXPECT_EQ(word(28), 0);
    EXPECT_EQ(bytes.mid(30, 8), QByteArray("mimetype"));
    EXPECT_EQ(bytes.mid(38, 46), SpreadsheetType.toUtf8());
    EXPECT_EQ(SpreadsheetType.size(), 46);

    Ref<ZIPArchive> archive = ZIPArchive::archiveForReading(path);
    ASSERT_TRUE(archive);
    // The same fact seen through the archive reader. content.xml is checked as well, to show that
    // storing is an exception for the type member and not the setting for the whole archive.
    EXPECT_EQ(archive->entries().front()->compression(), ZIPEntry::Stored);
    EXPECT_EQ(archive->entryWithPath(QStringLiteral("content.xml"))->compression(), ZIPEntry::Deflated);
}

// The folder "missing" is never created, so the target file can't be opened for writing. The save
// has to return false, give a reason and leave no file behind.
TEST(ODPackageTests, FailedSaveSaysWhy)
{
    ODSpreadsheetDocument document;
    ODTableCell* cell = document.addTable()->addRow()->addCell();
    QTemporaryDir folder;
    QString error;
    EXPECT_FALSE(document.saveDocumentToPath(folder.filePath(QStringLiteral("missing/x.ods")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("missing/x.ods"))));
    // The compile passes ran all the same.
    EXPECT_EQ(cell->root()->attributeValue(u"table:style-name"), QStringLiteral("ce1"));
}

// Needs both xmllint and the schema files and skips with a reason if one of them is absent.
TEST(ODPackageTests, PackageValidatesAgainstTheSchema)
{
    if (plenartest::xmllintProgram().isEmpty())
        GTEST_SKIP() << "xmllint is not installed (Debian package libxml2-utils)";
    if (plenartest::odfSchemaFolder().isEmpty())
        GTEST_SKIP() << plenartest::sharedDataMissing(QStringLiteral("data/odf-schema"));

    QTemporaryDir folder;
    const Package package = save(*makeSampleDocument(), folder);
    ASSERT_EQ(package.members.size(), 5u);
    for (const auto& [name, bytes] : package.members) {
        // This member is plain text, not XML, so there is no schema to hold it against.
        if (name == QLatin1String("mimetype"))
            continue;
        // An empty string means no errors. Comparing with it, and not just testing for emptiness,
        // puts the validator's output into the failure message.
        EXPECT_EQ(plenartest::odfSchemaErrors(name, bytes, QDir(folder.path())), QString()) << name.toStdString();
    }
}

namespace {

// One cell as a reader would hold and show it.
struct ReadCell {
    // The bare value as text: a number, a date as a count of days or a time as a fraction of a
    // day. For a cell without such a value it is the shown text.
    QString value;
    QString shown;
};
using ReadSheet = std::map<QString, ReadCell>; // by cell address
using ReadBook = std::map<QString, ReadSheet>; // by sheet name

// Undoes the escapes of the expected-readings file, where tabs and line feeds separate fields and
// lines and so can't stand for themselves. A backslash before t or n gives a tab or a line feed,
// and before another character it gives that character, so two backslashes give one. A backslash
// at the very end is kept.
QString unescape(const QString& field)
{
    QString text;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == QLatin1Char('\\') && i + 1 < field.size()) {
            // Steps over the character after the backslash. With two backslashes and an n, the
            // second backslash is used up here and the n stays a plain n.
            const QChar next = field[++i];
            text += next == QLatin1Char('t') ? QChar('\t') : next == QLatin1Char('n') ? QChar('\n') : next;
        } else {
            text += field[i];
        }
    }
    return text;
}

// Reads lines of four tab-separated fields: sheet, cell address, value and shown text. Blank lines
// and lines starting with # are skipped. If the file can't be opened the book stays empty, and the
// size check in expectSameBook then fails too.
ReadBook expectedReadback()
{
    QFile file(QStringLiteral(PLENAR_SOURCE_DIR "/opendocument/tests/data/peer-readback.tsv"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    ReadBook book;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The split comes before unescaping, so an escaped tab inside a text does not count as a
        // separator.
        const QStringList fields = line.split(QLatin1Char('\t'));
        EXPECT_EQ(fields.size(), 4) << line.toStdString();
        if (fields.size() == 4)
            book[fields[0]][fields[1]] = {unescape(fields[2]), unescape(fields[3])};
    }
    return book;
}

// Both numbers count from zero, so column 1 and row 2 give "B3". The single letter covers columns
// 0 to 25.
QString address(int column, int row)
{
    return QString(QChar('A' + column)) + QString::number(row + 1);
}

// Compares two numbers with a tolerance of 1e-9, scaled up for values above 1, because readers
// print different numbers of digits. For 45000.5 the allowed difference is about 0.000045. If
// either side is not a number, the texts must be equal.
bool sameValue(const QString& a, const QString& b)
{
    bool okA = false;
    bool okB = false;
    const double x = a.toDouble(&okA);
    const double y = b.toDouble(&okB);
    if (okA && okB)
        return std::abs(x - y) <= 1e-9 * std::max(1.0, std::abs(x));
    return a == b;
}

// The two size checks catch surplus sheets and cells, since the loops walk the expected side
// alone. An ASSERT in here leaves this function but not the test that called it.
void expectSameBook(const ReadBook& actual, const ReadBook& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto& [sheet, cells] : expected) {
        // Has to stop here, because at() in the next line throws for a missing sheet.
        ASSERT_TRUE(actual.count(sheet)) << sheet.toStdString();
        const ReadSheet& got = actual.at(sheet);
        EXPECT_EQ(got.size(), cells.size()) << sheet.toStdString();
        for (const auto& [cell, want] : cells) {
            auto found = got.find(cell);
            if (found == got.end()) {
                ADD_FAILURE() << sheet.toStdString() << "!" << cell.toStdString() << " is missing";
                // Goes on with the next cell, so one run reports all differences of a sheet.
                continue;
            }
            EXPECT_TRUE(sameValue(found->second.value, want.value))
                << sheet.toStdString() << "!" << cell.toStdString() << ": " << found->second.value.toStdString()
                << " instead of " << want.value.toStdString();
            EXPECT_EQ(found->second.shown, want.shown) << sheet.toStdString() << "!" << cell.toStdString();
        }
    }
}

// Reads content.xml the way a spreadsheet reader does: values by type (dates as day
// counts), paragraphs joined by line feeds, space and tab elements expanded.
ReadBook readContent(const QByteArray& content)
{
    ReadBook book;
    QXmlStreamReader xml(content);
    QString sheet;
    // Row and column start at -1 and are raised when an element opens, so the first one is 0.
    // Positions come from counting elements, which expects one element per row and per cell.
    int row = -1;
    int column = -1;
    ReadCell cell;
    bool inCell = false;
    int paragraphs = 0;
    // Day 0 of the spreadsheet calendar. Both ends of the difference are in UTC, so no change to
    // summer time can shift the count: 2024-01-02 gives 45293, and noon on that day gives 45293.5.
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), QTimeZone::utc());
    while (!xml.atEnd()) {
        xml.readNext();
        // The name keeps its prefix, so the comparisons below rely on the prefixes the writer
        // declares.
        const QString name = xml.qualifiedName().toString();
        if (xml.isStartElement()) {
            const QXmlStreamAttributes attributes = xml.attributes();
            auto attribute = [&](const char* key) { return attributes.value(QLatin1String(key)).toString(); };
            if (name == QLatin1String("table:table")) {
                sheet = attribute("table:name");
                row = -1;
            } else if (name == QLatin1String("table:table-row")) {
                ++row;
                column = -1;
            } else if (name == QLatin1String("table:table-cell") || name == QLatin1String("table:covered-table-cell")) {
                // Covered cells count as well. Without them the cells to the right of a merged
                // range would get addresses too far to the left.
                ++column;
                inCell = true;
                paragraphs = 0;
                cell = {};
                const QString type = attribute("office:value-type");
                if (type == QLatin1String("float") || type == QLatin1String("percentage") || type == QLatin1String("currency")) {
                    cell.value = attribute("office:value");
                } else if (type == QLatin1String("date")) {
                    const QString text = attribute("office:date-value");
                    // A date value has a time part exactly when it contains a T. The date then
                    // takes the first 10 characters, and the time begins at index 11, behind the
                    // T.
                    const QDateTime date = text.contains(QLatin1Char('T'))
                        ? QDateTime(QDate::fromString(text.left(10), Qt::ISODate),
                                    QTime::fromString(text.mid(11), Qt::ISODate), QTimeZone::utc())
                        : QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0), QTimeZone::utc());
                    // Seventeen significant digits are enough to get the same double back from the
                    // text.
                    cell.value = QString::number(double(epoch.secsTo(date)) / 86400.0, 'g', 17);
                } else if (type == QLatin1String("time")) {
                    const QString duration = attribute("office:time-value");
                    // Cuts off the leading "PT" and splits at the unit letters. "PT01H30M00S"
                    // gives 01, 30 and 00, which is 5400 seconds or 0.0625 of a day. The three
                    // units must be present in this order, as the parts are taken by index.
                    const QStringList parts = duration.mid(2).split(QRegularExpression(QStringLiteral("[HMS]")));
                    const double seconds = parts[0].toInt() * 3600.0 + parts[1].toInt() * 60.0 + parts[2].toInt();
                    cell.value = QString::number(seconds / 86400.0, 'g', 17);
                }
            } else if (inCell && name == QLatin1String("text:p")) {
                // The line feed goes in front of each paragraph but the first, so the text does
                // not end in one.
                if (paragraphs++ > 0)
                    cell.shown += QLatin1Char('\n');
            } else if (inCell && name == QLatin1String("text:s")) {
                // Runs of spaces are written as an element with a count, and a missing count means
                // one space.
                const QString count = attribute("text:c");
                cell.shown += QString(count.isEmpty() ? 1 : count.toInt(), QLatin1Char(' '));
            } else if (inCell && name == QLatin1String("text:tab")) {
                cell.shown += QLatin1Char('\t');
            }
        } else if (xml.isCharacters() && inCell) {
            // Takes text at any depth inside the cell, so text in nested elements is shown too.
            cell.shown += xml.text().toString();
        } else if (xml.isEndElement()
                   && (name == QLatin1String("table:table-cell") || name == QLatin1String("table:covered-table-cell"))) {
            inCell = false;
            // A cell whose type gave no value above, such as a text cell, uses its shown text as
            // the value.
            if (cell.value.isEmpty())
                cell.value = cell.shown;
            // Empty cells are left out of the book, though they have already moved the column on.
            if (!cell.value.isEmpty() || !cell.shown.isEmpty())
                book[sheet][address(column, row)] = cell;
        }
    }
    // A syntax error also ends the loop, since atEnd() is then true, so it has to be told apart
    // from a normal end here.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return book;
}

// Parses the ";"-separated, quoted text that ssconvert writes.
std::vector<std::vector<QString>> parseDelimited(const QString& text)
{
    // Starts with one open row to take the first fields. Inside quotes, separators and line feeds
    // are part of the field. The line "a""b";c gives the two fields a"b and c.
    std::vector<std::vector<QString>> rows(1);
    QString field;
    bool quoted = false;
    // Marks a field that has been opened but may be empty, so that a quoted empty field at the
    // very end of the text is not lost.
    bool fieldStarted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A doubled quote stands for one quote character. It must be tested before the closing
            // quote, or the field would end at the first of the two.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            fieldStarted = true;
        } else if (c == QLatin1Char(';')) {
            rows.back().push_back(field);
            field.clear();
            fieldStarted = false;
        } else if (c == QLatin1Char('\n')) {
            rows.back().push_back(field);
            field.clear();
            fieldStarted = false;
            // A line feed closes the row and opens the next at once, so a text ending in a line
            // feed leaves an empty row behind, which is dropped at the end.
            rows.emplace_back();
        } else if (c != QLatin1Char('\r')) {
            field += c;
            fieldStarted = true;
        }
    }
    if (fieldStarted || !field.isEmpty())
        rows.back().push_back(field);
    if (rows.back().empty())
        rows.pop_back();
    return rows;
}

// Runs the Gnumeric converter on one file and returns whether it ended with exit code 0. The
// option -S writes one output file per sheet, and -O carries the settings of the text exporter.
// The arguments go as a list without a shell, so spaces and the semicolon need no quoting.
bool runSsconvert(const QString& program, const QString& input, const QString& format, const QString& output)
{
    QProcess process;
    // Error output is merged in, so that the failure message below can show it.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, {QStringLiteral("-S"), QStringLiteral("-T"), QStringLiteral("Gnumeric_stf:stf_assistant"),
                            QStringLiteral("-O"), QStringLiteral("format=%1 separator=; eol=unix").arg(format), input, output});
    // Waits at most two minutes. The result is also false if the program could not be started, and
    // the exit code is looked at after that.
    const bool finished = process.waitForFinished(120000);
    EXPECT_TRUE(finished && process.exitCode() == 0) << process.readAll().toStdString();
    return finished && process.exitCode() == 0;
}

} // namespace

// Needs no outside program. It holds the saved content against the same expected readings as the
// ssconvert test, so the values are checked on machines without Gnumeric too.
TEST(ODPackageTests, ContentHoldsTheValuesReadersShow)
{
    QTemporaryDir folder;
    const Package package = save(*makeSampleDocument(), folder);
    expectSameBook(readContent(package.members.at(QStringLiteral("content.xml"))), expectedReadback());
}

TEST(ODPackageTests, IndependentReaderReadsTheSameValues)
{
    const QString ssconvert = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
    if (ssconvert.isEmpty())
        GTEST_SKIP() << "ssconvert (Debian package gnumeric) is not installed; its expected readings are in "
                        "tests/data/peer-readback.tsv";
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("sample.ods"));
    ASSERT_TRUE(makeSampleDocument()->saveDocumentToPath(path));
    // Two exports are needed because one file holds either values or texts: "raw" gives the bare
    // values and "preserve" the text as formatted. ssconvert replaces %n with the sheet's number,
    // counted from 0.
    ASSERT_TRUE(runSsconvert(ssconvert, path, QStringLiteral("raw"), folder.filePath(QStringLiteral("raw.%n.txt"))));
    ASSERT_TRUE(runSsconvert(ssconvert, path, QStringLiteral("preserve"), folder.filePath(QStringLiteral("shown.%n.txt"))));

    // The names must stand in the document's sheet order, as their index is also the number in the
    // exported file names.
    const QStringList sheets = {QStringLiteral("Values"), QStringLiteral("Second")};
    ReadBook book;
    for (int n = 0; n < sheets.size(); ++n) {
        auto read = [&](const QString& kind) {
            QFile file(folder.filePath(QStringLiteral("%1.%2.txt").arg(kind).arg(n)));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            return parseDelimited(QString::fromUtf8(file.readAll()));
        };
        const auto raw = read(QStringLiteral("raw"));
        const auto shown = read(QStringLiteral("shown"));
        // The loops below index both exports with the same row number, so their row counts have to
        // agree.
        ASSERT_EQ(raw.size(), shown.size());
        for (std::size_t r = 0; r < raw.size(); ++r) {
            for (std::size_t c = 0; c < raw[r].size(); ++c) {
                // A row may be shorter in the export of shown texts, and a cell beyond its end
                // counts as empty.
                const QString text = c < shown[r].size() ? shown[r][c] : QString();
                // Cells empty in both exports are left out, as readContent does, so that the cell
                // counts can be compared.
                if (raw[r][c].isEmpty() && text.isEmpty())
                    continue;
                book[sheets[n]][address(int(c), int(r))] = {raw[r][c], text};
            }
        }
    }
    expectSameBook(book, expectedReadback());
}
