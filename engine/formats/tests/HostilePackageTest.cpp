// Hostile native packages: content that nests without end, repeats cells into the billions,
// merges and lists sheets by the ten thousand, names one sheet twice, or holds members far
// larger than any workbook. Each is refused with a reason, or read in time that grows with
// the file, never taking the machine's memory.

#include "KeyedArchiver.h"
#include "TSCellBudget.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSLoader.h"
#include "TSLoaderProtocol.h"
#include "TSMergedCell.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "TSXMLLoader.h"
#include "UserDefaults.h"

#include "WorkbookFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

namespace {

using formatstest::Workbook;

// Encodes the version and the document under the keys "version" and "document", which make up the
// "archiv" member. The document is encoded as it stands, so a test can put it into an odd state
// first and have that state written.
QByteArray archiveOf(TSDocument* document, int version = TSLoader::NewestVersion)
{
    KeyedArchiver archiver;
    archiver.encodeInt32(version, QStringLiteral("version"));
    archiver.encodeObject(document, QStringLiteral("document"));
    return archiver.finishEncoding();
}

// Returns void because ASSERT_TRUE can only leave such a function; a failed open is recorded, but
// the caller runs on. Opening with WriteOnly empties an existing file, and the QFile closes on
// return, so the bytes are in place before a loader looks.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A package folder of the archive of a workbook of the named sheets and the given content.
QString writePackage(const QTemporaryDir& dir, const QStringList& sheets, const QByteArray& content)
{
    // Needed only until its archive is encoded below; the sheets named here and those in `content`
    // are independent, so a test can make them disagree.
    Workbook book(sheets);
    const QString path = dir.filePath(QStringLiteral("Hostile.plenar"));
    // The path is the same for each call with one `dir`. A second call finds the folder there and
    // overwrites both members, while other files in it stay.
    QDir().mkdir(path);
    writeFile(path + QStringLiteral("/archiv"), archiveOf(book.document.get()));
    writeFile(path + QStringLiteral("/content.xml"), content);
    return path;
}

// Adds the XML declaration and the root element, which itself counts as the first level of
// nesting.
QByteArray contentOf(const QByteArray& sheets)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document>" + sheets + "</Document>";
}

// The outcome of one attempt to open a package: a document, or null with the error filled in. The
// destructor closes the document, so a test that stops at a failed ASSERT still closes it. Pass it
// by pointer, since a copy would close the same document again.
struct Opened {
    Ref<TSDocument> document;
    QVariantMap error;
    ~Opened()
    {
        if (document)
            document->close();
    }
    QString reason() const { return error.value(TSLoaderProtocol::Reason).toString(); }
    QString detail() const { return error.value(TSLoaderProtocol::Detail).toString(); }
};

// Fills the caller's `opened` rather than returning one, so the document is closed once, at the
// end of the caller's scope.
void open(const QString& path, Opened* opened)
{
    opened->document = TSLoader::documentWithPath(path, nullptr, &opened->error);
}

} // namespace

// Two depths, one far beyond the other, must give the same reason: the refusal may not depend on
// how far past the limit the nesting goes.
TEST(HostilePackage, NestingPastTheLimitIsRefusedWithTheReason)
{
    QTemporaryDir dir;
    for (int depth : {200'000, 2'000}) {
        SCOPED_TRACE(depth);
        QByteArray cell;
        // Each level takes 7 bytes, 3 to open and 4 to close, so 8 per level plus 64 also covers
        // the row and cell tags: 14,038 bytes of 16,064 at depth 2,000.
        cell.reserve(depth * 8 + 64);
        cell += "<Row><Cell Type=\"string\">";
        for (int i = 0; i < depth; ++i)
            cell += "<a>";
        for (int i = 0; i < depth; ++i)
            cell += "</a>";
        cell += "</Cell></Row>";
        const QString path = writePackage(dir, {QStringLiteral("Sheet1")}, contentOf("<Sheet Name=\"Sheet1\">" + cell + "</Sheet>"));
        Opened opened;
        open(path, &opened);
        EXPECT_FALSE(opened.document);
        EXPECT_EQ(opened.reason(), "The document nests its elements too deeply to be opened.");
    }
}

// The loops add 996 elements to the four around them, 1000 levels in all. The text stands before
// the nested elements, which hold none, so the cell must still read "x".
TEST(HostilePackage, NestingWithinTheLimitIsRead)
{
    QTemporaryDir dir;
    QByteArray cell = "<Row><Cell Type=\"string\">x";
    // Document, Sheet, Row and Cell come first.
    for (int i = 4; i < 1000; ++i)
        cell += "<a>";
    for (int i = 4; i < 1000; ++i)
        cell += "</a>";
    cell += "</Cell></Row>";
    Opened opened;
    open(writePackage(dir, {QStringLiteral("Sheet1")}, contentOf("<Sheet Name=\"Sheet1\">" + cell + "</Sheet>")), &opened);
    ASSERT_TRUE(opened.document) << opened.detail().toStdString();
    EXPECT_EQ(opened.document->firstSheet()->cellStringValueAtColumnIndex(0, 0), "x");
}

TEST(HostilePackage, AnElementOfTooManyAttributesIsRefusedWithTheReason)
{
    QTemporaryDir dir;
    // Type is the first attribute, so the loop starts at 1: for 3 it writes Type, a1 and a2. The
    // numbered names keep them distinct, as XML forbids an attribute given twice in one element.
    const auto cell = [](int attributes) {
        QByteArray cell = "<Row><Cell Type=\"string\"";
        for (int i = 1; i < attributes; ++i)
            cell += " a" + QByteArray::number(i) + "=\"\"";
        return "<Sheet Name=\"Sheet1\">" + cell + ">x</Cell></Row></Sheet>";
    };
    // One count far past the limit and one just past it; the limit itself must still open, as
    // checked after the loop, so the bound is inclusive.
    for (const int attributes : {100'000, TSXMLLoader::MaximumAttributes + 1}) {
        SCOPED_TRACE(attributes);
        Opened opened;
        open(writePackage(dir, {QStringLiteral("Sheet1")}, contentOf(cell(attributes))), &opened);
        EXPECT_FALSE(opened.document);
        EXPECT_EQ(opened.reason(), "The document has an element with too many attributes to be opened.");
    }
    Opened opened;
    open(writePackage(dir, {QStringLiteral("Sheet1")}, contentOf(cell(TSXMLLoader::MaximumAttributes))), &opened);
    ASSERT_TRUE(opened.document) << opened.detail().toStdString();
    EXPECT_EQ(opened.document->firstSheet()->cellStringValueAtColumnIndex(0, 0), "x");
}

TEST(HostilePackage, RepeatsPastTheCellBudgetAreRefusedWithTheReason)
{
    QTemporaryDir dir;
    // Uses a loader of its own because the budget is set on the loader. A budget of 800 lets a few
    // small repeats reach the bound.
    const auto load = [&](qint64 budget, const QByteArray& sheet, Opened* opened) {
        const QString path = writePackage(dir, {QStringLiteral("Sheet1")}, contentOf(sheet));
        TSLoader loader;
        loader.setPath(path);
        loader.setMaximumCells(budget);
        opened->document = loader.loadDocumentError(&opened->error);
    };
    const auto rows = [](int repeat, const QByteArray& cells) {
        return "<Sheet Name=\"Sheet1\"><Row Repeat=\"" + QByteArray::number(repeat) + "\">" + cells + "</Row></Sheet>";
    };
    const QByteArray cells = "<Cell Repeat=\"19\" Type=\"number\">2</Cell>";
    {
        // A row and its 19 cells, 40 times, fit in 800.
        Opened fits;
        load(800, rows(40, cells), &fits);
        ASSERT_TRUE(fits.document) << fits.detail().toStdString();
        // Column 18 of row 39, counted from zero, is the last of the repeated cells, so the
        // repeats were expanded to their end.
        EXPECT_EQ(fits.document->firstSheet()->cellDoubleValueAtColumnIndex(18, 39), 2.0);
    }
    // Each goes past 800 in its own way: 41 rows of 20 make 820; one merged cell of 20 by 41
    // covers 820; 39 rows make 780, which 26 columns raise to 806. `mid(21)` drops the opening
    // Sheet tag that `rows` writes, since the literal before it has its own.
    for (const QByteArray& sheet : {rows(41, cells), rows(1, "<Cell Width=\"20\" Height=\"41\"/>"),
                                    QByteArray("<Sheet Name=\"Sheet1\"><Column Repeat=\"26\"/>") + rows(39, cells).mid(21)}) {
        SCOPED_TRACE(sheet.toStdString());
        Opened refused;
        load(800, sheet, &refused);
        EXPECT_FALSE(refused.document);
        EXPECT_EQ(refused.reason(), "The document has more cells than can be opened.");
        EXPECT_TRUE(refused.detail().contains("800")) << refused.detail().toStdString();
    }
}

TEST(HostilePackage, ASheetListedTwiceIsRefused)
{
    QTemporaryDir dir;
    {
        // In the cell data: the second list would fill the first sheet again.
        Opened opened;
        // The third entry differs from the first only in case, so names must be compared without
        // regard to it.
        open(writePackage(dir, {QStringLiteral("Sheet1"), QStringLiteral("Data")},
                          contentOf("<Sheet Name=\"Sheet1\"/><Sheet Name=\"Data\"/><Sheet Name=\"sheet1\"/>")),
             &opened);
        EXPECT_FALSE(opened.document);
        EXPECT_EQ(opened.reason(), "It is heavily damaged!");
        EXPECT_EQ(opened.detail(), "Its cell data lists the sheet \"Sheet1\" twice.");
    }
    {
        // In the archive: one sheet would be shown as two.
        Workbook book({QStringLiteral("Sheet1")});
        TSSheet* sheet = book.sheet(0);
        book.document->addSheet(sheet);
        // The document takes the same sheet a second time without complaint, so the archive
        // written below really lists it twice.
        ASSERT_EQ(book.document->count(), 2);
        const QString path = dir.filePath(QStringLiteral("Twice.plenar"));
        QDir().mkdir(path);
        writeFile(path + QStringLiteral("/archiv"), archiveOf(book.document.get()));
        // The archive is already on disk; this only brings the live document back to one listing
        // before `book` goes away.
        book.document->removeSheetAtIndex(1);
        writeFile(path + QStringLiteral("/content.xml"), contentOf("<Sheet Name=\"Sheet1\"/>"));
        Opened opened;
        open(path, &opened);
        EXPECT_FALSE(opened.document);
        EXPECT_EQ(opened.reason(), "It is heavily damaged!");
    }
}

TEST(HostilePackage, ManySheetsOfOneNameTakeNamesOfTheirOwn)
{
    // Sheets of one name, as a damaged archive may hold them, are told apart as a new sheet
    // would be; each name is found without a look at every other sheet.
    Workbook book({});
    for (int i = 0; i < 1000; ++i) {
        auto sheet = makeRef<TSSheet>(QStringLiteral("Sheet"));
        book.document->addSheet(sheet.get());
        // Set after the sheet is added, giving 500 sheets of each stored name, in turn: "sheet7"
        // at even places, "Sheet" at odd ones.
        sheet->setStoredName(i % 2 ? QStringLiteral("Sheet") : QStringLiteral("sheet7"));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Names.plenar"));
    QDir().mkdir(path);
    writeFile(path + QStringLiteral("/archiv"), archiveOf(book.document.get()));
    writeFile(path + QStringLiteral("/content.xml"), contentOf(""));
    Opened opened;
    open(path, &opened);
    ASSERT_TRUE(opened.document);
    ASSERT_EQ(opened.document->count(), 1000);
    QSet<QString> names;
    // Case is folded because names differing only in case count as the same. Numbering up from
    // "Sheet" must therefore also step around "sheet7" and those that follow it.
    for (const Ref<TSSheet>& sheet : opened.document->sheets())
        names.insert(sheet->name().toCaseFolded());
    EXPECT_EQ(names.size(), 1000);
    // The first sheet of each name keeps it; later ones count on from the number they end in, or
    // from 2 if there is none, and keep their own spelling.
    EXPECT_EQ(opened.document->sheetAtIndex(0)->name(), "sheet7");
    EXPECT_EQ(opened.document->sheetAtIndex(1)->name(), "Sheet");
    EXPECT_EQ(opened.document->sheetAtIndex(2)->name(), "sheet8");
    EXPECT_EQ(opened.document->sheetAtIndex(3)->name(), "Sheet2");
    EXPECT_EQ(opened.document->sheetAtIndex(5)->name(), "Sheet3");
}

TEST(HostilePackage, MembersLargerThanTheLimitAreRefusedUnread)
{
    QTemporaryDir dir;
    for (const QString& member : {QStringLiteral("archiv"), QStringLiteral("Resources/picture.png")}) {
        SCOPED_TRACE(member.toStdString());
        const QString path = writePackage(dir, {QStringLiteral("Sheet1")}, contentOf("<Sheet Name=\"Sheet1\"/>"));
        QDir().mkpath(path + QStringLiteral("/Resources"));
        // A sparse file: it takes no room on the disk, and must not in memory either.
        QFile file(path + u'/' + member);
        // ReadWrite keeps what the file holds, so "archiv" still begins with a valid archive and
        // only its size is at fault; the picture is created here.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // One byte past the limit, the smallest size that must be refused.
        ASSERT_TRUE(file.resize(TSLoader::MaximumMemberSize + 1));
        file.close();
        Opened opened;
        open(path, &opened);
        EXPECT_FALSE(opened.document);
        EXPECT_EQ(opened.reason(), "The document holds a part too large to be opened.");
        EXPECT_TRUE(opened.detail().contains(member)) << opened.detail().toStdString();
        EXPECT_TRUE(opened.detail().contains(QString::number(TSLoader::MaximumMemberSize))) << opened.detail().toStdString();
        // The next pass uses the same path; removing the folder leaves its own member as the only
        // oversized one.
        QDir(path).removeRecursively();
    }
}
