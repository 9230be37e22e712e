// Hostile and damaged files: what each reader answers for files that are cut short, lie about
// their own structure, ask for far more than they hold, or are in another encoding than the
// one set; and what the Excel export does with names the format cannot carry.
//
// The two loads that once took the machine's memory run in a child process of this program
// whose memory is capped, so that a regression fails the test instead of the machine.

#include "KeyedArchiver.h"
#include "ODLoader.h"
#include "TSCSVLoader.h"
#include "TSCSVSettings.h"
#include "TSCellBudget.h"
#include "TSCurrencyFormatter.h"
#include "TSDocument.h"
#include "TSExprString.h"
#include "TSLoader.h"
#include "TSLoaderProtocol.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "TSTextCodec.h"
#include "TSXLSExporter.h"
#include "TSXLSLoader.h"
#include "UserDefaults.h"
#include "ZIPArchive.h"
#include "ZIPEntry.h"

#include "PeerTools.h"
#include "QtTestPrinters.h"
#include "XLSExportSupport.h"
#include "XLSTestBytes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

using namespace xlstest;

namespace {

// --- Loads in a child process with capped memory

constexpr const char* ChildVariable = "PLENAR_CAPPED_CHILD";

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro, Clang through __has_feature. The Clang check
// sits in an #if of its own because a preprocessor without __has_feature could not parse the call,
// even behind a defined() on the same line.
constexpr bool AddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool AddressSanitizer = true;
#else
constexpr bool AddressSanitizer = false;
#endif
#else
constexpr bool AddressSanitizer = false;
#endif

// Reads the first two fields of statm, the total and the resident size, both counted in pages:
// 1,000 resident pages of 4,096 bytes give 4,096,000. Where the file cannot be read the result
// stays 0, so the watcher in capMemory would then not fire.
qint64 residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    qint64 size = 0;
    qint64 resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// The address sanitizer reserves terabytes of shadow memory, which a limit of the address
// space or of the data segment would count: under it a watcher ends the process once its
// resident memory passes the cap. Without it the data segment is limited as well.
void capMemory(qint64 bytes)
{
    if (!AddressSanitizer) {
        // Soft and hard limit are the same, so an ordinary process cannot raise its limit again
        // later. An allocation past it fails inside the load under test.
        const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
        setrlimit(RLIMIT_DATA, &limit);
    }
    // The thread is detached and takes the cap by value, because capMemory returns while it still
    // runs; it ends with the process. It samples every 10 ms, so a peak that comes and goes
    // between two samples can pass unseen.
    std::thread([bytes] {
        for (;;) {
            if (residentBytes() > bytes) {
                std::fprintf(stderr, "resident memory passed the cap of %lld bytes\n", static_cast<long long>(bytes));
                // _exit does not flush the stdio buffers, so the message has to be pushed out
                // first to reach the parent's output.
                std::fflush(stderr);
                // Ends the process at once, without destructors or exit handlers, while the load
                // still runs in another thread. The code 3 is not 0, which passesInChild takes as
                // a failure.
                _exit(3);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }).detach();
}

// Runs one disabled test of this program in a child process; true when it passed.
bool passesInChild(const QString& test, std::string* output)
{
    // The child is this same executable, started with a filter that picks one test. Its exit code
    // and its printed output are the two things the verdict rests on.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The disabled tests assert this variable before they cap anything, so it has to be in the
    // child's environment; the rest of the environment is passed on unchanged.
    environment.insert(QString::fromLatin1(ChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    // With both channels merged, the watcher's line on standard error lands in the same text as
    // the test's own output, and the parent shows it when the child fails.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + test});
    // Four minutes for the whole child. A load that hangs instead of eating memory is ended here
    // and counts as failed.
    const bool finished = child.waitForFinished(240'000);
    if (!finished)
        child.kill();
    // After a kill this waits until the child is really gone, before its output is collected. For
    // a child that had already finished it returns at once.
    child.waitForFinished();
    *output = child.readAll().toStdString();
    // An exit code of 0 is not enough: a filter that matches no test can also end with 0. The line
    // saying that one test passed proves that the named test really ran.
    return finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
        && output->find("[  PASSED  ] 1 test") != std::string::npos;
}

// Sets one user default for a scope and puts the old value back.
class Default {
public:
    // The old value is read in the initializer list, before the body overwrites it. Reading it
    // later would save the new value as the old one.
    Default(const QString& key, const QVariant& value) : m_key(key), m_old(UserDefaults::standard().value(key))
    {
        UserDefaults::standard().setValue(key, value);
    }
    ~Default()
    {
        // An invalid QVariant means that no value was found before, so the key is removed again
        // rather than left with an empty value that would count as set.
        if (m_old.isValid())
            UserDefaults::standard().setValue(m_key, m_old);
        else
            UserDefaults::standard().removeValue(m_key);
    }

private:
    QString m_key;
    QVariant m_old;
};

// A workbook closed at the end of its scope.
struct Opened {
    Ref<TSDocument> document;
    // A load that failed leaves the reference null, and there is nothing to close. Otherwise the
    // document is closed while the reference still holds it.
    ~Opened()
    {
        if (document)
            document->close();
    }
    // Explicit, yet usable directly in EXPECT_TRUE, EXPECT_FALSE and ASSERT_TRUE, which convert to
    // bool; it does not turn into a number by accident.
    explicit operator bool() const { return bool(document); }
    TSDocument* operator->() const { return document.get(); }
};

// Keeps what a loader or exporter reports, apart by kind: warnings about the file as a whole, and
// warnings tied to a place. The place itself is dropped, so the tests compare messages, arguments
// and counts. It must outlive the load it is handed to.
struct Warnings : TSLoaderProtocol {
    QList<QVariantMap> general;
    QList<QVariantMap> located;
    void openDocumentWarning(const QVariantMap& warning) override { general.append(warning); }
    void openDocumentWarningSheet(const QVariantMap& warning, TSSheet*, TSColumn*, TSRow*) override
    {
        located.append(warning);
    }
};

// Gives an empty text when the error has no reason, so a comparison with an expected sentence then
// fails instead of crashing.
QString reason(const QVariantMap& error)
{
    return error.value(TSLoaderProtocol::Reason).toString();
}

// --- OpenDocument packages

const char* const Namespaces = "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                               "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"";

// Wraps a body in a complete content.xml. Both places are filled in a single pass, so a percent
// sign followed by a digit in the body stays as it is.
QByteArray content(const QString& body)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content %1>"
                          "<office:body>%2</office:body></office:document-content>")
        .arg(QString::fromLatin1(Namespaces), body)
        .toUtf8();
}

// Puts row elements into one sheet named "T". The rows are inserted as markup, so a caller must
// escape any text in them itself.
QByteArray spreadsheet(const QString& rows)
{
    return content(QStringLiteral("<office:spreadsheet><table:table table:name=\"T\">%1</table:table></office:spreadsheet>").arg(rows));
}

// Packs the XML as the one member of a package, without a mimetype or a manifest. The tests below
// expect such a package to open, so a failure comes from the content and not from the missing
// members.
QString writePackage(const QTemporaryDir& dir, const QString& name, const QByteArray& contentXML)
{
    const QString path = dir.filePath(name);
    Ref<ZIPArchive> archive = ZIPArchive::archiveForWriting(path);
    archive->addEntry(makeRef<ZIPEntry>(QStringLiteral("content.xml"), contentXML));
    archive->save();
    return path;
}

// A few hundred bytes that ask for every cell of the largest sheet: a row of 16,384 equal
// values repeated 1,048,576 times.
QByteArray bombContent()
{
    // The repeats multiply: 1,048,576 rows of 16,384 cells are 17,179,869,184 cells. The cells
    // hold a value because empty ones would cost nothing and the file would simply open.
    return spreadsheet(QStringLiteral("<table:table-row table:number-rows-repeated=\"1048576\">"
                                      "<table:table-cell table:number-columns-repeated=\"16384\" "
                                      "office:value-type=\"float\" office:value=\"1\"/></table:table-row>"));
}

QByteArray writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return bytes;
}

} // namespace

// --- In the child process

TEST(CappedLoads, DISABLED_OpenDocumentRepeatBomb)
{
    // Stops the test when someone runs the disabled tests in an ordinary process, where the cap
    // would stay in force for every test that follows.
    ASSERT_TRUE(qEnvironmentVariableIsSet(ChildVariable));
    // 1536 shifted left by 20 is 1,610,612,736 bytes, that is 1.5 GiB.
    capMemory(qint64(1536) << 20);
    QTemporaryDir dir;
    const QString path = writePackage(dir, QStringLiteral("bomb.ods"), bombContent());
    // Shows that the size of the file gives no hint of what it asks for: the package stays under
    // one KiB.
    ASSERT_LT(QFileInfo(path).size(), 1024);
    // The machine's own budget: the repeats ask for far more, and are refused before the
    // first cell is made.
    UserDefaults::standard().removeValue(TSCellBudget::DefaultsKey);
    QVariantMap error;
    Opened opened{TSDocument::documentAtPath(path, {}, &error)};
    EXPECT_FALSE(opened);
    EXPECT_EQ(reason(error), "The document has more cells than can be opened.");
    // The detail must name the limit that was in force, as plain digits. The default was removed
    // above, so budget() answers here with the same value the load used.
    EXPECT_TRUE(error.value(TSLoaderProtocol::Detail).toString().contains(QString::number(TSCellBudget::budget())));
}

TEST(CappedLoads, DISABLED_PackageRepeatBomb)
{
    ASSERT_TRUE(qEnvironmentVariableIsSet(ChildVariable));
    capMemory(qint64(1536) << 20);
    UserDefaults::standard().removeValue(TSCellBudget::DefaultsKey);
    // Repeats of rows and cells, and of columns on a sheet as wide as an archive may make it:
    // each is refused before the lines it asks for are made.
    const struct {
        // The highest column index, not a count: 16'383 stands for 16,384 columns, just as the
        // 1'048'575 set below stands for 1,048,576 rows.
        int maxColumns;
        const char* sheet;
    } bombs[] = {
        {16'383, "<Row Repeat=\"1048576\"><Cell Repeat=\"16384\" Type=\"number\">1</Cell></Row>"},
        {2'000'000'000, "<Column Repeat=\"2000000000\" Width=\"20\"/>"},
    };
    for (const auto& bomb : bombs) {
        SCOPED_TRACE(bomb.sheet);
        // The archive is encoded from a real document whose sheet is empty but has the wide
        // limits. Thus the archive itself is sound, and the demand comes from the content.xml
        // written next to it.
        auto document = makeRef<TSDocument>();
        auto sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
        sheet->setMaxRows(1'048'575);
        sheet->setMaxColumns(bomb.maxColumns);
        document->addSheet(sheet.get());
        KeyedArchiver archiver;
        archiver.encodeInt32(TSLoader::NewestVersion, QStringLiteral("version"));
        archiver.encodeObject(document.get(), QStringLiteral("document"));
        // The encoding has to be finished before the document is closed; from here on just the
        // bytes are needed.
        const QByteArray archive = archiver.finishEncoding();
        document->close();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Bomb.plenar"));
        // A native package is a folder holding the archive and a content.xml, so the bomb is
        // written as two plain files.
        ASSERT_TRUE(QDir().mkdir(path));
        writeFile(path + QStringLiteral("/archiv"), archive);
        // The sheet carries the same name as the one in the archive. The first bomb asks for
        // 17,179,869,184 cells; the second holds no cell at all, yet its 2,000,000,000 columns
        // must be refused for the same reason.
        writeFile(path + QStringLiteral("/content.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document><Sheet Name=\"Sheet1\">"
                                                             + QByteArray(bomb.sheet) + "</Sheet></Document>");
        QVariantMap error;
        Opened opened{TSDocument::documentAtPath(path, {}, &error)};
        EXPECT_FALSE(opened);
        EXPECT_EQ(reason(error), "The document has more cells than can be opened.");
    }
}

TEST(CappedLoads, DISABLED_MillionColumnLine)
{
    ASSERT_TRUE(qEnvironmentVariableIsSet(ChildVariable));
    capMemory(qint64(1536) << 20);
    QByteArray line;
    // The line comes to 1 byte for the first value, 999,999 times 2 for the others and 1 for the
    // line end: 2,000,000 bytes, which fit without the array growing on the way.
    line.reserve(2'000'001);
    for (int i = 0; i < 1'000'000; ++i)
        line += i ? ",1" : "1";
    line += '\n';
    Warnings warnings;
    auto loader = makeRef<TSCSVLoader>();
    // Set on the loader itself, so the test does not depend on the separator in the user defaults.
    loader->setColumnDelimiter(QStringLiteral(","));
    Opened opened{loader->documentWithData(line, &warnings, -1)};
    ASSERT_TRUE(opened);
    TSSheet* sheet = opened->firstSheet();
    // The used range is given as the last column and row index, hence one less than the limit, and
    // row 0 for a single line. The value check below shows that the last column allowed is still
    // read.
    EXPECT_EQ(sheet->usedColumnsRows(), (_TSPoint{TSCSVLoader::MaximumColumns - 1, 0}));
    EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(TSCSVLoader::MaximumColumns - 1, 0), 1.0);
    // One warning for the whole line, although the rest of the million columns was dropped. The
    // message is compared as a template: the column number travels apart from it, in the
    // arguments.
    ASSERT_EQ(warnings.located.size(), 1);
    EXPECT_EQ(warnings.located[0].value(TSLoaderProtocol::Message), "Columns beyond column %@ were not read.");
}

TEST(DamagedFiles, MemoryBombsFailInACappedProcess)
{
    // Each test gets a process of its own, since a cap cannot be lifted again. The names must
    // match the tests above exactly: a wrong one runs nothing, lacks the line that one test
    // passed, and fails here.
    for (const char* test : {"CappedLoads.DISABLED_OpenDocumentRepeatBomb", "CappedLoads.DISABLED_PackageRepeatBomb",
                             "CappedLoads.DISABLED_MillionColumnLine"}) {
        std::string output;
        EXPECT_TRUE(passesInChild(QString::fromLatin1(test), &output)) << test << "\n" << output;
    }
}

// --- OpenDocument

TEST(DamagedFiles, OpenDocumentLoadsPastTheirCellBudgetFailWithTheReason)
{
    // Shared by the loads below: each one overwrites it with its own loader's error, so a check
    // must follow its load directly.
    QVariantMap error;
    const auto load = [&](qint64 budget, const QByteArray& contentXML) {
        auto loader = makeRef<ODLoader>();
        // The budget is given to this loader alone, so small numbers can be tested without
        // touching the user defaults.
        loader->setCellBudget(budget);
        Opened opened{loader->loadWithData(contentXML, {})};
        error = loader->error();
        return opened;
    };
    // 40 rows of 20 values fit; the same row 60 times does not, nor do formula cells once
    // they pass it.
    const QString values = QStringLiteral("<table:table-cell table:number-columns-repeated=\"20\" office:value-type=\"float\" office:value=\"2\"/>");
    const auto rows = [&](int repeat, const QString& cells) {
        return spreadsheet(QStringLiteral("<table:table-row table:number-rows-repeated=\"%1\">%2</table:table-row>").arg(repeat).arg(cells));
    };
    {
        // 40 times 20 is 800 values against a budget of 1,000. The cell looked at is the last of
        // them, column index 19 in row index 39, so the repeats were really carried out.
        Opened fits = load(1000, rows(40, values));
        ASSERT_TRUE(fits);
        EXPECT_EQ(fits->firstSheet()->cellDoubleValueAtColumnIndex(19, 39), 2.0);
        EXPECT_TRUE(error.isEmpty());
    }
    // 60 times 20 is 1,200 values, over the 1,000 allowed.
    EXPECT_FALSE(load(1000, rows(60, values)));
    EXPECT_EQ(reason(error), "The document has more cells than can be opened.");
    // One formula cell repeated over 2,000 rows: formulas count against the same budget as values.
    EXPECT_FALSE(load(1000, rows(2000, QStringLiteral("<table:table-cell table:formula=\"of:=1+1\"/>"))));
    EXPECT_EQ(reason(error), "The document has more cells than can be opened.");

    // Empty repeated cells store nothing and cost nothing, however many.
    Opened sparse = load(100'000, rows(20000, QStringLiteral("<table:table-cell table:number-columns-repeated=\"254\"/>"
                                                             "<table:table-cell office:value-type=\"float\" office:value=\"3\"/>")));
    ASSERT_TRUE(sparse);
    // The 254 empty cells take the indexes 0 to 253, so the value sits at 254. The sheet spans
    // 20,000 times 255, or 5,100,000 places, against a budget of 100,000, of which just the 20,000
    // values count.
    EXPECT_EQ(sparse->firstSheet()->cellDoubleValueAtColumnIndex(254, 19999), 3.0);
    // No cell object is made for an empty repeated cell, which is why it costs nothing; it still
    // moves the following cells to the right.
    EXPECT_FALSE(sparse->firstSheet()->cellAtColumnIndex(253, 0));
    EXPECT_GE(sparse->firstSheet()->maxColumns(), 254);
}

TEST(DamagedFiles, OpenDocumentFailuresSayWhy)
{
    QTemporaryDir dir;
    QVariantMap error;
    const auto open = [&](const QString& path) {
        // Cleared before each load, so that a reason checked afterwards cannot be left over from
        // the file before.
        error.clear();
        return Opened{ODLoader::documentWithPath(path, nullptr, &error)};
    };
    EXPECT_FALSE(open(dir.filePath("missing.ods")));
    EXPECT_EQ(reason(error), "The file \"missing.ods\" could not be read.");
    EXPECT_FALSE(error.value(TSLoaderProtocol::Detail).toString().isEmpty());

    writeFile(dir.filePath("plain.ods"), "not a zip at all");
    EXPECT_FALSE(open(dir.filePath("plain.ods")));
    EXPECT_EQ(reason(error), "The file \"plain.ods\" is not an OpenDocument spreadsheet.");

    // Cut short, a package loses its table of contents at its end; its first member still says
    // it is an OpenDocument file, which is damaged, and nothing of the archive library shows.
    {
        Ref<ZIPArchive> archive = ZIPArchive::archiveForWriting(dir.filePath("full.ods"));
        // The mimetype goes first and uncompressed, so its text stands readable at the start of
        // the file. That is what remains to recognise the format by once the table of contents at
        // the end is lost.
        archive->addEntry(makeRef<ZIPEntry>(QStringLiteral("mimetype"),
                                            QByteArray("application/vnd.oasis.opendocument.spreadsheet"), ZIPEntry::Stored));
        archive->addEntry(makeRef<ZIPEntry>(QStringLiteral("content.xml"), spreadsheet(QStringLiteral("<table:table-row/>"))));
        archive->save();
    }
    QFile full(dir.filePath("full.ods"));
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    const QByteArray package = full.readAll();
    for (const char* name : {"cut-package.ods", "half-package.ods"}) {
        SCOPED_TRACE(name);
        // The first letter of the name chooses the cut: "cut-package.ods" loses its last 10 bytes,
        // which breaks the end record of the archive, and "half-package.ods" loses half of its
        // bytes.
        writeFile(dir.filePath(name), package.left(name[0] == 'c' ? package.size() - 10 : package.size() / 2));
        EXPECT_FALSE(open(dir.filePath(name)));
        EXPECT_EQ(reason(error), QStringLiteral("The OpenDocument file \"%1\" is damaged.").arg(name));
        const QString detail = error.value(TSLoaderProtocol::Detail).toString();
        // The detail should tell the user what to do, so it has to mention a backup, and the word
        // "zip" must not appear in any case of letters.
        EXPECT_TRUE(detail.contains("backup")) << detail.toStdString();
        EXPECT_FALSE(detail.contains("zip", Qt::CaseInsensitive)) << detail.toStdString();
    }

    {
        // A sound archive this time, but without a content.xml: this is another kind of file, not
        // a damaged one, and the reason has to differ accordingly.
        Ref<ZIPArchive> archive = ZIPArchive::archiveForWriting(dir.filePath("other.ods"));
        archive->addEntry(makeRef<ZIPEntry>(QStringLiteral("mimetype"), QByteArray("text/plain")));
        archive->save();
    }
    EXPECT_FALSE(open(dir.filePath("other.ods")));
    EXPECT_EQ(reason(error), "The file \"other.ods\" is not an OpenDocument spreadsheet.");
    EXPECT_EQ(error.value(TSLoaderProtocol::Detail), "The package has no \"content.xml\".");

    const QByteArray whole = spreadsheet(QStringLiteral("<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"1\"/></table:table-row>"));
    // The uncut content has to open first; otherwise the next check could fail for a reason other
    // than the cut.
    EXPECT_TRUE(open(writePackage(dir, QStringLiteral("whole.ods"), whole)));
    // The last 40 bytes are exactly the closing tags of the body (14) and of the document (26).
    // The whole sheet is still there, and the load must fail all the same, since a file cut short
    // may not pass as complete.
    EXPECT_FALSE(open(writePackage(dir, QStringLiteral("cut.ods"), whole.left(whole.size() - 40))));
    EXPECT_EQ(reason(error), "The OpenDocument file is damaged.");

    // Well-formed OpenDocument with a text document's body: the content is read, then refused for
    // its kind and not as damage.
    EXPECT_FALSE(open(writePackage(dir, QStringLiteral("text.ods"), content(QStringLiteral("<office:text/>")))));
    EXPECT_EQ(reason(error), "The document is not a spreadsheet.");

    // The dispatcher passes the reason on.
    error.clear();
    EXPECT_FALSE(Opened{TSDocument::documentAtPath(dir.filePath("cut.ods"), {}, &error)});
    EXPECT_EQ(reason(error), "The OpenDocument file is damaged.");

    // A password-protected package: its manifest says the content is encrypted, which reads
    // as noise.
    {
        Ref<ZIPArchive> archive = ZIPArchive::archiveForWriting(dir.filePath("locked.ods"));
        archive->addEntry(makeRef<ZIPEntry>(QStringLiteral("content.xml"), QByteArray("\x8f\x13\xc2 not xml at all")));
        archive->addEntry(makeRef<ZIPEntry>(
            QStringLiteral("META-INF/manifest.xml"),
            QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
                       "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
                       "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
                       "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\" manifest:size=\"900\">"
                       "<manifest:encryption-data manifest:checksum-type=\"SHA1/1K\" manifest:checksum=\"AAAA\">"
                       "<manifest:algorithm manifest:algorithm-name=\"Blowfish CFB\" manifest:initialisation-vector=\"AAAA\"/>"
                       "</manifest:encryption-data></manifest:file-entry></manifest:manifest>")));
        archive->save();
    }
    // The noise in content.xml would fail as XML too. The manifest must be heeded so that the user
    // hears of encryption rather than of damage.
    EXPECT_FALSE(open(dir.filePath("locked.ods")));
    EXPECT_EQ(reason(error), "The OpenDocument file is encrypted.");

    // One attribute larger than the XML parser's own limit of 10 MB is still well-formed.
    const QByteArray large = spreadsheet(QStringLiteral("<table:table-row><table:table-cell table:content-validation-name=\"%1\" "
                                                        "office:value-type=\"float\" office:value=\"7\"/></table:table-row>")
                                             .arg(QString(11 << 20, u'v')));
    // 11 shifted left by 20 gives an attribute of 11,534,336 characters, above the parser's own
    // limit, so the reader must have lifted that limit for the cell after it to be read.
    Opened opened = open(writePackage(dir, QStringLiteral("large.ods"), large));
    ASSERT_TRUE(opened) << reason(error).toStdString();
    EXPECT_EQ(opened->firstSheet()->cellDoubleValueAtColumnIndex(0, 0), 7.0);
    // What the package may not hold is refused as too large.
    Ref<ZIPArchive> archive = ZIPArchive::archiveForReading(dir.filePath("large.ods"));
    ASSERT_TRUE(archive);
    // 4 shifted left by 20 allows 4,194,304 bytes for a member, less than the attribute alone
    // takes. The same package that just opened is now refused, with a reason of its own instead of
    // one about damage.
    archive->setMaximumEntrySize(4 << 20);
    auto loader = makeRef<ODLoader>();
    EXPECT_FALSE(Opened{loader->loadWithArchive(archive.get())});
    EXPECT_EQ(reason(loader->error()), "The OpenDocument file is too large to be opened.");
}

TEST(DamagedFiles, OpenDocumentRepeatsCutAtTheSheetLimitSaySo)
{
    const auto warningsFor = [](const QString& cells) {
        Warnings warnings;
        auto loader = makeRef<ODLoader>();
        loader->setDelegate(&warnings);
        // A low row limit, so that the merged block below runs past it: it starts in the first row
        // and spans 2,000,000.
        loader->setMaximumRows(100);
        Opened opened{loader->loadWithData(spreadsheet(QStringLiteral("<table:table-row>%1</table:table-row>").arg(cells)), {})};
        // Cutting at a limit is a warning and not a failure: what lies inside the limits still
        // opens.
        EXPECT_TRUE(opened);
        QStringList messages;
        for (const QVariantMap& warning : warnings.located)
            messages << warning.value(TSLoaderProtocol::Message).toString();
        return messages;
    };
    // Covered cells and a merged block that reach past the last column and row.
    EXPECT_EQ(warningsFor(QStringLiteral("<table:table-cell office:value-type=\"float\" office:value=\"1\"/>"
                                         "<table:covered-table-cell table:number-columns-repeated=\"2000000000\"/>")),
              QStringList{"Columns beyond column %@ were not read."});
    // Two columns fit, so the rows alone are reported. Comparing the whole list also proves that
    // there is one warning for the block, not one for each row lost.
    EXPECT_EQ(warningsFor(QStringLiteral("<table:table-cell table:number-columns-spanned=\"2\" table:number-rows-spanned=\"2000000\" "
                                         "office:value-type=\"float\" office:value=\"1\"/>")),
              QStringList{"Rows beyond row %@ were not read."});
}

// --- CSV

namespace {

struct CSVEncoding {
    // Set along with the encoding, so that the comma separates columns whatever the user defaults
    // say.
    Default separator{TSUserDefaultsCSVSeparator, QStringLiteral(",")};
    Default encoding;
    // Where two of these live in one scope, the later is undone first: it puts back the encoding
    // set by the earlier one, which then restores the original value.
    explicit CSVEncoding(quint32 value) : encoding(TSUserDefaultsCSVEncoding, qint64(value)) {}
};

// Writes each UTF-16 unit as two bytes in the order asked for, without a byte order mark; callers
// add that themselves. The letter é, U+00E9, becomes E9 00 in little-endian order and 00 E9 in
// big-endian order.
QByteArray utf16(const QString& text, bool littleEndian)
{
    QByteArray bytes;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        const char low = char(unit & 0xFF);
        const char high = char(unit >> 8);
        bytes += littleEndian ? QByteArray{1, low} + high : QByteArray{1, high} + low;
    }
    return bytes;
}

} // namespace

TEST(DamagedFiles, CSVEncodingFollowsTheByteOrderMarkThenFallsBackToUTF8)
{
    // ASCII cannot hold the é and ï of the text below, so none of the cases can be read in the
    // encoding that is set; each has to be recognised from its bytes.
    CSVEncoding ascii(TSTextCodec::ASCII);
    const QString text = QStringLiteral("café,2\nnaïve,3\n");
    const struct {
        const char* name;
        QByteArray bytes;
        // A mark states the encoding, so following it needs no word to the user. Without one the
        // loader departs from the setting on its own judgement, and must say so.
        bool warns;
    } cases[] = {
        {"UTF-8 without mark", text.toUtf8(), true},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + text.toUtf8(), false},
        {"UTF-16 little-endian with mark", "\xFF\xFE" + utf16(text, true), false},
        {"UTF-16 big-endian with mark", "\xFE\xFF" + utf16(text, false), false},
        {"UTF-16 little-endian without mark", utf16(text, true), true},
        {"UTF-16 big-endian without mark", utf16(text, false), true},
    };
    for (const auto& c : cases) {
        Warnings warnings;
        auto loader = makeRef<TSCSVLoader>();
        Opened opened{loader->documentWithData(c.bytes, &warnings, -1)};
        ASSERT_TRUE(opened) << c.name << ": " << reason(loader->error()).toStdString();
        TSSheet* sheet = opened->firstSheet();
        // The first cell also shows that the mark itself was taken off: left in, it would stand
        // before the "c".
        EXPECT_EQ(sheet->cellStringValueAtColumnIndex(0, 0), "café") << c.name;
        EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(1, 1), 3.0) << c.name;
        // Index 1 for both column and row: the line end after the last line does not open a third
        // row.
        EXPECT_EQ(sheet->usedColumnsRows(), (_TSPoint{1, 1})) << c.name;
        ASSERT_EQ(warnings.general.size(), c.warns ? 1 : 0) << c.name;
        // The warning names the encoding that was set and did not fit, not the one the file was
        // then read in.
        if (c.warns)
            EXPECT_EQ(warnings.general[0].value(TSLoaderProtocol::Reason), "The file is not text in the encoding 7-bit ASCII.")
                << c.name;
    }

    // ASCII reads as before, without a word.
    Warnings quiet;
    Opened plain{makeRef<TSCSVLoader>()->documentWithData("a,1\nb,2\n", &quiet, -1)};
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->firstSheet()->cellStringValueAtColumnIndex(0, 1), "b");
    EXPECT_TRUE(quiet.general.isEmpty());

    // Latin-1 bytes are neither ASCII nor UTF-8: the load fails and names the encoding.
    auto loader = makeRef<TSCSVLoader>();
    // In UTF-8 the byte E9 opens a sequence of three bytes, and the line end after it cannot
    // continue one, so the fallback fails as well.
    EXPECT_FALSE(Opened{loader->documentWithData("caf\xE9\n", nullptr, -1)});
    EXPECT_EQ(reason(loader->error()), "The file is not text in the encoding 7-bit ASCII.");
    // In Latin-1 they read, and a set encoding that fits needs no warning.
    CSVEncoding latin1(TSTextCodec::ISOLatin1);
    Warnings none;
    Opened latin{makeRef<TSCSVLoader>()->documentWithData("caf\xE9\n", &none, -1)};
    ASSERT_TRUE(latin);
    EXPECT_EQ(latin->firstSheet()->cellStringValueAtColumnIndex(0, 0), "café");
    EXPECT_TRUE(none.general.isEmpty());
}

TEST(DamagedFiles, CSVFailuresSayWhyAndLinesStopAtTheColumnLimit)
{
    CSVEncoding utf8(TSTextCodec::UTF8);
    QTemporaryDir dir;
    QVariantMap error;
    EXPECT_FALSE(Opened{TSDocument::documentAtPath(dir.filePath("missing.csv"), {}, &error)});
    EXPECT_EQ(reason(error), "The file \"missing.csv\" could not be read.");
    // An empty file is an error with a reason of its own, not a workbook with an empty sheet.
    writeFile(dir.filePath("empty.csv"), {});
    EXPECT_FALSE(Opened{TSDocument::documentAtPath(dir.filePath("empty.csv"), {}, &error)});
    EXPECT_EQ(reason(error), "The file \"empty.csv\" is empty.");
    // C3 opens a sequence of two bytes and the line end breaks it. UTF-8 is the set encoding here,
    // so the reason names it directly.
    writeFile(dir.filePath("broken.csv"), "a,\xC3\n");
    EXPECT_FALSE(Opened{TSDocument::documentAtPath(dir.filePath("broken.csv"), {}, &error)});
    EXPECT_EQ(reason(error), "The file is not text in the encoding UTF-8.");

    // From index 1 on, each field holds its own column index. The value in the last column kept
    // therefore shows whether any field was skipped or shifted. The line has ten fields more than
    // the limit.
    QByteArray wide = "x";
    for (int i = 1; i < TSCSVLoader::MaximumColumns + 10; ++i)
        wide += "," + QByteArray::number(i);
    Warnings warnings;
    Opened opened{makeRef<TSCSVLoader>()->documentWithData(wide + "\nnext\n", &warnings, -1)};
    ASSERT_TRUE(opened);
    TSSheet* sheet = opened->firstSheet();
    EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(TSCSVLoader::MaximumColumns - 1, 0), double(TSCSVLoader::MaximumColumns - 1));
    EXPECT_EQ(sheet->maxColumns(), TSCSVLoader::MaximumColumns - 1);
    // The cut ends the one line, not the load: the rest of the long line is passed over and the
    // next line starts in column 0 again.
    EXPECT_EQ(sheet->cellStringValueAtColumnIndex(0, 1), "next");
    ASSERT_EQ(warnings.located.size(), 1);
    // The argument is the number of the last column as a user counts it, from 1, so it equals the
    // limit itself while the index of that column is one less.
    EXPECT_EQ(warnings.located[0].value(TSLoaderProtocol::Arguments).toList().value(0).toInt(), TSCSVLoader::MaximumColumns);
}

TEST(DamagedFiles, CSVNulCharactersAreLeftOutWithOneWarning)
{
    CSVEncoding utf8(TSTextCodec::UTF8);
    // "1" followed by NUL is the number 1; a NUL inside a text or alone goes too.
    Warnings warnings;
    // The length is given because a NUL would end the literal early. The 13 bytes hold five NULs
    // and make two lines: "1" and "ab", then an empty field and "x".
    Opened opened{makeRef<TSCSVLoader>()->documentWithData(QByteArray("1\0,a\0b\n\0,\0\0x\n", 13), &warnings, -1)};
    ASSERT_TRUE(opened);
    TSSheet* sheet = opened->firstSheet();
    EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(0, 0), 1.0);
    // The NUL has to go before the field is judged: kept, it would make a text out of the number.
    EXPECT_TRUE(sheet->cellIsNumberAtColumnIndex(0, 0));
    EXPECT_EQ(sheet->cellStringValueAtColumnIndex(1, 0), "ab");
    EXPECT_EQ(sheet->cellStringValueAtColumnIndex(0, 1), "");
    EXPECT_EQ(sheet->cellStringValueAtColumnIndex(1, 1), "x");
    // One warning stands for all five NULs, spread over two lines.
    ASSERT_EQ(warnings.located.size(), 1);
    EXPECT_EQ(reason(warnings.located[0]), "The file holds NUL characters, which were left out.");
}

// --- Excel

TEST(DamagedFiles, ExcelReferencesOutsideTheFileFailAsDamage)
{
    QByteArray cells;
    // Each record takes 4 bytes of header and 14 of content, so 250 of them make 4,500 bytes, with
    // the row number as the value.
    for (int r = 0; r < 250; ++r)
        cells += record(0x0203, Bytes().u16(r).u16(0).u16(15).f64(r));
    const QByteArray stream = workbookStream({}, {{QStringLiteral("Data"), cells}});
    // A compound file keeps streams below 4,096 bytes in an area of small blocks. The stream must
    // be larger, so that its blocks are chained in the allocation table which the next steps
    // damage.
    ASSERT_GE(stream.size(), 4096);
    const auto open = [](const QByteArray& bytes, QVariantMap* error) {
        auto loader = makeRef<TSXLSLoader>();
        return Opened{loader->documentWithData(bytes, nullptr, error)};
    };
    QVariantMap error;
    CompoundFile file = compoundDocument({{QStringLiteral("Workbook"), stream}});
    {
        // The undamaged file has to read to its last row first, so that the failures below come
        // from the damage alone. The scope closes it before they start.
        Opened whole = open(file.bytes, &error);
        ASSERT_TRUE(whole) << reason(error).toStdString();
        EXPECT_EQ(whole->firstSheet()->cellDoubleValueAtColumnIndex(0, 249), 249.0);
    }
    // The allocation table sends the stream's second sector far beyond the file.
    CompoundFile lost = file;
    lost.setNextSector(file.firstSector[QStringLiteral("Workbook")], 0x00FFFFFF);
    EXPECT_FALSE(open(lost.bytes, &error));
    EXPECT_EQ(reason(error), TSXLSLoader::DamagedReason);
    // The allocation table sends the stream's first sector back to itself: the stream ends
    // before the sheet, and the cause is named with what the user can do.
    CompoundFile looped = file;
    looped.setNextSector(file.firstSector[QStringLiteral("Workbook")], file.firstSector[QStringLiteral("Workbook")]);
    EXPECT_FALSE(open(looped.bytes, &error));
    EXPECT_EQ(reason(error), TSXLSLoader::DamagedReason);
    EXPECT_EQ(error.value(TSLoaderProtocol::Detail).toString(),
              "Part of the workbook leads back to itself in the file's table of its blocks. " + TSXLSLoader::DamagedAdvice);

    // The sheet's offset points past the end of the workbook stream.
    QByteArray far = stream;
    // Finds the record that lists the sheet by its number 0x0085, stored low byte first. Four
    // bytes on, behind the record's number and length, stands the offset of the sheet, which the
    // next steps overwrite in place.
    const qsizetype boundsheet = far.indexOf(QByteArray::fromHex("8500"));
    ASSERT_GT(boundsheet, 0);
    qToLittleEndian<quint32>(0x00100000, far.data() + boundsheet + 4);
    EXPECT_FALSE(open(compoundDocument({{QStringLiteral("Workbook"), far}}).bytes, &error));
    EXPECT_EQ(reason(error), TSXLSLoader::DamagedReason);
    // At the workbook's own settings: read as a sheet, they would make an empty workbook.
    qToLittleEndian<quint32>(0, far.data() + boundsheet + 4);
    EXPECT_FALSE(open(compoundDocument({{QStringLiteral("Workbook"), far}}).bytes, &error));
    EXPECT_EQ(reason(error), TSXLSLoader::DamagedReason);
    EXPECT_TRUE(error.value(TSLoaderProtocol::Detail).toString().startsWith(
        "A sheet of the workbook points at the workbook's settings instead of its cells."));
    // Inside the stream but at no sheet's records.
    qToLittleEndian<quint32>(quint32(stream.size() - 30), far.data() + boundsheet + 4);
    EXPECT_FALSE(open(compoundDocument({{QStringLiteral("Workbook"), far}}).bytes, &error));
    EXPECT_EQ(reason(error), TSXLSLoader::DamagedReason);

    // Cut in the middle of the workbook stream.
    EXPECT_FALSE(open(file.bytes.left(file.bytes.size() - 2000), &error));
    EXPECT_EQ(reason(error), TSXLSLoader::DamagedReason);

    QTemporaryDir dir;
    EXPECT_FALSE(Opened{TSDocument::documentAtPath(dir.filePath("missing.xls"), {}, &error)});
    EXPECT_EQ(reason(error), TSXLSLoader::CannotReadReason);
}

TEST(DamagedFiles, ExcelTextsTheFileDoesNotHoldWholeAreReported)
{
    // A LABEL that claims 50 characters and holds 3, a LABELSST of a shared text the file
    // has not, then a number that reads as ever.
    const QByteArray cells = record(0x0204, Bytes().u16(0).u16(0).u16(15).u16(50).u8(0).raw("abc"))
                             + record(0x00FD, Bytes().u16(1).u16(0).u16(15).u32(7))
                             + record(0x0203, Bytes().u16(2).u16(0).u16(15).f64(2));
    const QByteArray stream = workbookStream({}, {{QStringLiteral("Data"), cells}});
    Warnings warnings;
    QVariantMap error;
    Opened read{makeRef<TSXLSLoader>()->documentWithData(compoundDocument({{QStringLiteral("Workbook"), stream}}).bytes,
                                                          &warnings, &error)};
    // Texts that cannot be read cost their own cells and not the workbook: the load succeeds, and
    // the number in the row after them shows that reading went on at the right place.
    ASSERT_TRUE(read) << reason(error).toStdString();
    EXPECT_EQ(read->firstSheet()->cellDoubleValueAtColumnIndex(0, 2), 2.0);
    QStringList messages;
    for (const QVariantMap& warning : warnings.located)
        messages.append(warning.value(TSLoaderProtocol::Message).toString());
    // The order is that of the records, the overlong text first, and each bad cell gives exactly
    // one warning.
    EXPECT_EQ(messages, (QStringList{QStringLiteral("The text of this cell is longer than the file holds; it was not read."),
                                     QStringLiteral("The text of this cell is missing from the file's shared texts; it was not read.")}));
}

TEST(DamagedFiles, ExcelExportReplacesWhatNamesCannotCarry)
{
    // The export runs through a Perl module, so without it there is nothing to check and the test
    // is skipped instead of failing.
    if (!xlsexport::perlWithModule())
        GTEST_SKIP() << "perl with Spreadsheet::WriteExcel is not available";
    // Half of a surrogate pair, put together from a QChar because it is no valid character that a
    // literal could hold.
    const QString lone = QStringLiteral("Plan") + QChar(0xD800) + QStringLiteral("A");
    formatstest::Workbook workbook(QStringList{lone, QStringLiteral("Two\rLines")});
    workbook.sheet(0)->setCellContent(QStringLiteral("1"), 0, 0);
    // The font's family name is the third name with a character that cannot be written, after the
    // two sheet names. It is given to a cell with content, so that the export has a use for it.
    QFont font(QStringLiteral("Odd\rFont"));
    font.setPointSize(11);
    workbook.sheet(1)->setCellContent(QStringLiteral("x"), 0, 0);
    workbook.sheet(1)->setCellFont(font, 0, 0);
    Warnings warnings;
    TSXLSExporter exporter(workbook.document.get(), &warnings);
    const QByteArray bytes = exporter.createExcelDocument();
    ASSERT_FALSE(bytes.isEmpty()) << exporter.exportError().value(TSLoaderProtocol::Reason).toString().toStdString();
    // Each with its sheet (the font's without one), so that the document's warnings list it.
    int replaced = 0;
    for (const QVariantMap& warning : warnings.located)
        replaced += warning.value(TSLoaderProtocol::Message).toString().contains("cannot carry");
    // Two sheet names and one font name. Other located warnings are let through, since the loop
    // counts by a part of the message.
    EXPECT_EQ(replaced, 3);

    QVariantMap error;
    Opened read{makeRef<TSXLSLoader>()->documentWithData(bytes, nullptr, &error)};
    ASSERT_TRUE(read) << reason(error).toStdString();
    // The lone surrogate comes back as U+FFFD, with the letters around it kept; the carriage
    // return in the second name becomes a blank.
    EXPECT_EQ(read->sheetAtIndex(0)->name(), QStringLiteral("Plan") + QChar(QChar::ReplacementCharacter) + QStringLiteral("A"));
    EXPECT_EQ(read->sheetAtIndex(1)->name(), "Two Lines");
    // The reader shows a family it does not have in another font: the program says what was written.
    const QString program = exporter.perlProgram();
    // The program carries names as hexadecimal digits between tabs, so the search is for the
    // encoded form of the name with its blank.
    EXPECT_TRUE(program.contains("\tset_font\t" + QByteArray("Odd Font").toHex() + '\n'));
    EXPECT_FALSE(program.contains(u'\r'));
    EXPECT_EQ(read->sheetAtIndex(0)->cellDoubleValueAtColumnIndex(0, 0), 1.0);
}

TEST(DamagedFiles, ExcelExportWritesALoneSurrogateAsTheReplacementCharacter)
{
    if (!xlsexport::perlWithModule())
        GTEST_SKIP() << "perl with Spreadsheet::WriteExcel is not available";
    // A surrogate typed without its partner, in a text and in a number format.
    formatstest::Workbook workbook(QStringList{QStringLiteral("Sheet1")});
    TSSheet* sheet = workbook.sheet(0);
    // The text is set as an expression, so it does not pass through the reading of typed input. It
    // also ends in a proper surrogate pair, the emoji, which must survive: just the half without a
    // partner may be replaced.
    sheet->setCellExpression(TSExprString::stringWithString(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b \U0001F600")).get(), 0, 0, false);
    sheet->setCellContent(QStringLiteral("5"), 0, 1);
    auto currency = makeRef<TSCurrencyFormatter>(2, true, 17, 0);
    // The other half this time, a low surrogate, as the currency symbol: it reaches the file
    // through the number format and not through a text.
    currency->setCurrencySymbol(QString(QChar(0xDC00)));
    sheet->setCellFormat(currency.get(), 0, 1);
    TSXLSExporter exporter(workbook.document.get(), nullptr);
    const QByteArray bytes = exporter.createExcelDocument();
    ASSERT_FALSE(bytes.isEmpty()) << exporter.exportError().value(TSLoaderProtocol::Reason).toString().toStdString();
    const QString replaced = QStringLiteral("a") + QChar(QChar::ReplacementCharacter) + QStringLiteral("b \U0001F600");

    QVariantMap error;
    Opened read{makeRef<TSXLSLoader>()->documentWithData(bytes, nullptr, &error)};
    ASSERT_TRUE(read) << reason(error).toStdString();
    EXPECT_EQ(read->firstSheet()->cellStringValueAtColumnIndex(0, 0), replaced);

    // A strict reader opens the workbook and reads the same text.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lone.xls"));
    writeFile(path, bytes);
    // With formatting_info the reader goes through the number formats as well, so the replaced
    // currency symbol is tested along with the text. The text is printed as hexadecimal digits,
    // which no console encoding can change.
    const QStringList lines = xlstest::runPython(QStringLiteral("import sys, xlrd\n"
                                                                "book = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
                                                                "print(book.sheet_by_index(0).cell_value(0, 0).encode('utf-8').hex())\n"),
                                                 {path});
    // Placed after the checks with the program's own reader, so these have run even where Python
    // or xlrd is absent.
    if (lines.isEmpty())
        GTEST_SKIP() << "python3 with xlrd is not available";
    EXPECT_EQ(lines.first(), QString::fromLatin1(replaced.toUtf8().toHex()));
}

