// The metadata importer as a host sees it: the library loaded with dlopen, its factory and
// interface, and GetMetadataForFile over packages the engine writes (with the properties set
// as the Document pane sets them) and over damaged ones.

#include "KeyedArchiver.h"
#include "ObjectVariant.h"
#include "PlenarMetadataImporter.h"
#include "TSDocument.h"
#include "TSSheet.h"
#include "TSStyle.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <optional>

namespace {

const QString TextContent = QStringLiteral(kMDItemTextContent);
const QString Authors = QStringLiteral(kMDItemAuthors);
const QString Title = QStringLiteral(kMDItemTitle);
const QString Comment = QStringLiteral(kMDItemComment);
const QString Keywords = QStringLiteral(kMDItemKeywords);

PlenarUUIDBytes uuid(const char* text)
{
    PlenarUUIDBytes bytes{};
    // An ASSERT returns without a value and so cannot be used in a function that returns one. A
    // bad text therefore marks the test as failed and the test goes on.
    EXPECT_TRUE(PlenarUUIDBytesFromString(text, &bytes)) << text;
    return bytes;
}

// The host's attribute dictionary: texts as QString, lists as QStringList.
struct Recorded {
    QVariantMap attributes;
    // The callbacks in the order they came, as "set", "list" or "append" followed by the key. The
    // map above sorts by key and cannot show that order.
    QStringList calls;

    static Recorded& of(void* context) { return *static_cast<Recorded*>(context); }
    static QString text(const char* text, size_t length) { return QString::fromUtf8(text, qsizetype(length)); }

    PlenarMetadataAttributes sink()
    {
        // Only lambdas that capture nothing convert to the plain function pointers the interface
        // takes, so each finds its object through the context. The object must stay where it is
        // while the sink is in use.
        return {this,
                [](void* context, const char* key, const char* text, size_t length) {
                    of(context).attributes.insert(QString::fromUtf8(key), Recorded::text(text, length));
                    of(context).calls.append(QStringLiteral("set ") + QString::fromUtf8(key));
                },
                [](void* context, const char* key, const char* const* texts, const size_t* lengths, size_t count) {
                    QStringList list;
                    for (size_t i = 0; i < count; ++i)
                        list.append(Recorded::text(texts[i], lengths[i]));
                    of(context).attributes.insert(QString::fromUtf8(key), list);
                    of(context).calls.append(QStringLiteral("list ") + QString::fromUtf8(key));
                },
                [](void* context, const char* key, const char* text, size_t length) {
                    const QString name = QString::fromUtf8(key);
                    // For an attribute not set before, value() gives an invalid variant whose text
                    // is empty, so a first append works like a set.
                    of(context).attributes.insert(name, of(context).attributes.value(name).toString() + Recorded::text(text, length));
                    of(context).calls.append(QStringLiteral("append ") + name);
                }};
    }

    QStringList keys() const
    {
        QStringList names = attributes.keys();
        names.sort();
        return names;
    }
    QString string(const QString& key) const { return attributes.value(key).toString(); }
    QStringList list(const QString& key) const { return attributes.value(key).toStringList(); }
    QSet<QString> texts() const
    {
        // Splitting an empty text gives one empty line, so the set then holds one empty text and
        // is not itself empty.
        const QStringList lines = string(TextContent).split(u'\n');
        return QSet<QString>(lines.begin(), lines.end());
    }
};

class PlenarImporterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Loaded as an indexer loads it: beside the engine of this process, which must not be
        // what the importer's own readers run.
        library = dlopen(PLENAR_IMPORTER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        factory = reinterpret_cast<PlenarPlugInFactoryFunction>(dlsym(library, "MetadataImporterPluginFactory"));
        // The exported function is fetched as well, so that imports can run without an instance.
        // decltype uses only the declaration, so the test needs no definition of the function to
        // link against.
        getMetadata = reinterpret_cast<decltype(&GetMetadataForFile)>(dlsym(library, "GetMetadataForFile"));
        ASSERT_TRUE(factory && getMetadata);
    }
    static void TearDownTestSuite()
    {
        // This also runs when the setup failed, in which case there may be no handle to close.
        if (library)
            dlclose(library);
        library = nullptr;
    }

    struct Import {
        bool result = false;
        Recorded recorded;
    };

    static Import import(const QString& path)
    {
        Import run;
        // The sink points at run.recorded in this frame. That is enough for the one call below;
        // once `run` is returned the sink is gone, so it does not matter if the record moves.
        PlenarMetadataAttributes sink = run.recorded.sink();
        // The instance may be null because the function ignores that argument. The encoded path is
        // a temporary that lives until the end of this statement, hence throughout the call.
        run.result = getMetadata(nullptr, &sink, PlenarImporterContentType, QFile::encodeName(path).constData());
        return run;
    }

    QString package(const QString& name) const { return m_dir.filePath(name + QStringLiteral(".plenar")); }

    // A package the engine writes: two sheets of texts, numbers, formulas and comments.
    QString writeWorkbook(const QString& name, const std::optional<QVariant>& spotlight, const QVariantMap& properties = standardProperties())
    {
        auto model = makeRef<TSDocument>();
        auto budget = makeRef<TSSheet>(QStringLiteral("Budget"));
        auto notes = makeRef<TSSheet>(QStringLiteral("Notes"));
        model->addSheet(budget.get());
        model->addSheet(notes.get());
        // Positions are column first, then row: the "1200" at 1, 0 is the B1 that a formula below
        // refers to.
        budget->setCellContent(QStringLiteral("Rent"), 0, 0);
        budget->setCellContent(QStringLiteral("1200"), 1, 0);
        budget->setCellContent(QStringLiteral("Rent"), 0, 1);
        budget->setCellContent(QStringLiteral("Notes"), 0, 2);
        // A1 holds "Rent", so this formula gives the text "Rent due", which the import must
        // report. The two formulas after it give the number 2400 and a boolean, which it must not.
        budget->setCellContent(QStringLiteral("=A1&\" due\""), 2, 0);
        budget->setCellContent(QStringLiteral("=B1*2"), 3, 0);
        budget->setCellContent(QStringLiteral("=2>1"), 4, 0);
        budget->setCellComment(QStringLiteral("Paid monthly"), 1, 0);
        // A comment on a cell without content, repeating a text that two cells already hold. It
        // must not add a second "Rent".
        budget->setCellComment(QStringLiteral("Rent"), 5, 5);
        notes->setCellContent(QStringLiteral("Line one\nline two"), 0, 0);
        notes->setCellContent(QStringLiteral("   "), 0, 1);
        // A control character that XML 1.0 cannot carry as it stands. With the markup characters
        // in the next cell, it checks that texts come back unchanged after being written to the
        // package and read again.
        notes->setCellContent(QString(QChar(u'\x01')) + QStringLiteral("control"), 0, 2);
        notes->setCellContent(QStringLiteral("<&> \"quoted\" Ω"), 0, 3);
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            model->setUserDataValue(it.value(), it.key());
        // Without a value the key is not written at all, which lets a test tell a missing setting
        // from one that is zero.
        if (spotlight)
            model->setUserDataValue(*spotlight, QStringLiteral("spotlight"));
        const QString path = package(name);
        QVariantMap error;
        // The reason the engine gives is printed when writing fails; otherwise the import's later
        // failure would hide the real cause.
        EXPECT_TRUE(model->writeToPath(path, TSPlenarDocumentType, false, nullptr, &error)) << qPrintable(error.value(QStringLiteral("reason")).toString());
        model->close();
        return path;
    }

    static QVariantMap standardProperties()
    {
        // The two blanks between the keywords are deliberate: the text is split at every single
        // blank, so an empty keyword is expected between "plan" and "budget".
        return {{QStringLiteral("author"), QStringLiteral("Ada Lovelace")},
                {QStringLiteral("title"), QStringLiteral("Plan")},
                {QStringLiteral("keywords"), QStringLiteral("plan  budget")},
                {QStringLiteral("comments"), QStringLiteral("Draft")}};
    }

    static const QSet<QString>& workbookTexts()
    {
        // Ten lines in all. "Notes" is both a sheet and a cell, "Rent" is two cells and a comment,
        // and each is listed once. The cell of blanks counts as a text and is not trimmed.
        static const QSet<QString> texts = {
            QStringLiteral("Budget"), QStringLiteral("Notes"), QStringLiteral("Rent"), QStringLiteral("Rent due"),
            QStringLiteral("Paid monthly"), QStringLiteral("Line one"), QStringLiteral("line two"), QStringLiteral("   "),
            QString(QChar(u'\x01')) + QStringLiteral("control"), QStringLiteral("<&> \"quoted\" Ω")};
        return texts;
    }

    // A package of the given members; an absent member is not written.
    QString writeMembers(const QString& name, const std::optional<QByteArray>& archive, const std::optional<QByteArray>& content)
    {
        const QString path = package(name);
        // A package is a folder holding its members as files.
        EXPECT_TRUE(QDir().mkpath(path));
        const auto write = [&](const QString& member, const QByteArray& bytes) {
            QFile file(path + u'/' + member);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        // Absent and empty differ here: nullopt leaves the file out, while an empty array writes a
        // file of no bytes.
        if (archive)
            write(QStringLiteral("archiv"), *archive);
        if (content)
            write(QStringLiteral("content.xml"), *content);
        return path;
    }

    static QByteArray archiveWithUserData(const QVariantMap& userData)
    {
        // Builds only the archive member of a package, with the workbook under "document", so that
        // a test can pair chosen user data with content written by hand.
        auto model = makeRef<TSDocument>();
        model->setUserData(userData);
        KeyedArchiver archiver;
        archiver.encodeInt32(10400, QStringLiteral("version"));
        archiver.encodeObject(model.get(), QStringLiteral("document"));
        QByteArray data = archiver.finishEncoding();
        model->close();
        return data;
    }

    // The library and its two functions are loaded once and shared by the tests of the suite.
    static inline void* library = nullptr;
    static inline PlenarPlugInFactoryFunction factory = nullptr;
    static inline decltype(&GetMetadataForFile) getMetadata = nullptr;
    // The fixture is created anew for each test, so each has its own folder, deleted with it, and
    // package names need to differ only within one test.
    QTemporaryDir m_dir;
};

// Content that reads without error. Paired with a damaged archive, it leaves the archive as the
// only cause of a failed import.
const QByteArray SimpleContent = QByteArrayLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Document><Sheet Name=\"One\"><Row><Cell Type=\"string\">Hello</Cell></Row></Sheet></Document>");

TEST_F(PlenarImporterTest, FactoryAndInterfaceFollowThePlugInModel)
{
    // An interface identifier is not the type the factory serves, so it gets no instance.
    EXPECT_EQ(factory(nullptr, uuid(kMDImporterInterfaceID)), nullptr);
    void* instance = factory(nullptr, uuid(kMDImporterTypeID));
    ASSERT_NE(instance, nullptr);
    auto** table = static_cast<MDImporterInterfaceStruct**>(instance);
    EXPECT_EQ((*table)->_reserved, nullptr);
    // The table's entry and the exported function must be the same one, since the other tests call
    // the exported function directly and would otherwise not cover what a host calls.
    EXPECT_EQ(reinterpret_cast<void*>((*table)->ImporterImportData), reinterpret_cast<void*>(getMetadata));

    void* found = nullptr;
    EXPECT_EQ((*table)->QueryInterface(instance, uuid(kMDImporterInterfaceID), &found), S_OK);
    EXPECT_EQ(found, instance);
    found = nullptr;
    EXPECT_EQ((*table)->QueryInterface(instance, uuid(IUnknownUUID), &found), S_OK);
    EXPECT_EQ(found, instance);
    // `found` is filled beforehand so that the check below can tell that a refusal clears it. The
    // identifier is a valid UUID, but it names the factory and not an interface.
    found = instance;
    EXPECT_EQ((*table)->QueryInterface(instance, uuid(PlenarImporterFactoryID), &found), E_NOINTERFACE);
    EXPECT_EQ(found, nullptr);
    // Created with one reference, and one more for each interface handed out.
    EXPECT_EQ((*table)->AddRef(instance), 4u);
    // From 4 the releases return 3, 2 and 1, which shows that the refused query added no
    // reference.
    for (std::uint32_t left = 3; left > 0; --left)
        EXPECT_EQ((*table)->Release(instance), left);
    // The last reference deletes the instance, so neither `instance` nor `table` may be used after
    // this.
    EXPECT_EQ((*table)->Release(instance), 0u);

    // The UUID texts the interface names.
    PlenarUUIDBytes parsed{};
    EXPECT_TRUE(PlenarUUIDBytesFromString("6ebc27c4-899c-11d8-84ae-0003936726fc", &parsed));
    EXPECT_TRUE(PlenarUUIDBytesEqual(parsed, uuid(kMDImporterInterfaceID)));
    // In turn: nothing, no dashes, one digit too few, one character too many, and a letter past F.
    // The short text fails when its terminator is read as a digit, so the parser never reads
    // beyond the end.
    for (const char* bad : {"", "6EBC27C4899C11D884AE0003936726FC", "6EBC27C4-899C-11D8-84AE-0003936726F", "6EBC27C4-899C-11D8-84AE-0003936726FCX",
                            "6EBC27C4-899C-11D8-84AE-0003936726FG"})
        EXPECT_FALSE(PlenarUUIDBytesFromString(bad, &parsed)) << bad;
}

TEST_F(PlenarImporterTest, SearchIndexSettingDecidesWhatIsReported)
{
    struct Case {
        const char* name;
        std::optional<QVariant> spotlight;
        bool properties;
        bool text;
    };
    // The rows expect a number to act as two bits, 1 for the properties and 2 for the text. So 4
    // reports neither and -1 reports both, 2.9 counts as 2 and true as 1. A setting that is a word
    // is treated like a missing one, and both are reported.
    const Case cases[] = {
        {"none", std::nullopt, true, true},   {"nothing", QVariant(0), false, false}, {"properties", QVariant(1), true, false},
        {"text", QVariant(2), false, true},   {"both", QVariant(3), true, true},      {"unknown", QVariant(-1), true, true},
        {"high", QVariant(4), false, false},  {"real", QVariant(2.9), false, true},   {"flag", QVariant(true), true, false},
        {"word", QVariant(QStringLiteral("0")), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Import run = import(writeWorkbook(QString::fromLatin1(c.name), c.spotlight));
        EXPECT_TRUE(run.result);
        // The text content is expected in every case: when it is switched off, the attribute is
        // still there but empty.
        QStringList expected{TextContent};
        if (c.properties)
            expected << Authors << Title << Comment << Keywords;
        // keys() returns its names sorted, so the expected ones must be sorted before the two are
        // compared.
        expected.sort();
        EXPECT_EQ(run.recorded.keys(), expected);
        // The keys alone say nothing about order. The log shows that the text content is set
        // before any other attribute, even when it stays empty.
        EXPECT_EQ(run.recorded.calls.first(), QStringLiteral("set ") + TextContent);
        if (c.properties) {
            EXPECT_EQ(run.recorded.list(Authors), QStringList{QStringLiteral("Ada Lovelace")});
            EXPECT_EQ(run.recorded.string(Title), QStringLiteral("Plan"));
            EXPECT_EQ(run.recorded.string(Comment), QStringLiteral("Draft"));
            EXPECT_EQ(run.recorded.list(Keywords), (QStringList{QStringLiteral("plan"), QString(), QStringLiteral("budget")}));
        }
        if (c.text) {
            // Each text once: the repeated "Rent", the sheet named like a cell; no numbers, no
            // boolean result. The text with a line break counts as two lines here.
            const QStringList lines = run.recorded.string(TextContent).split(u'\n');
            EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()), workbookTexts());
            // The set hides repeated lines, so the number of lines is compared too: a second
            // "Rent" would give eleven lines for ten texts.
            EXPECT_EQ(lines.size(), workbookTexts().size());
        } else {
            // A missing attribute would read as empty as well; the comparison of the keys above
            // has already shown that it is there.
            EXPECT_EQ(run.recorded.string(TextContent), QString());
        }
    }
}

TEST_F(PlenarImporterTest, PropertiesAreTextsOrAbsent)
{
    // A number, a list and a boolean stand where texts belong. Each is left out without being
    // converted, and the import still succeeds with the one property that is a text.
    const Import run = import(writeWorkbook(QStringLiteral("typed"), QVariant(1),
                                            {{QStringLiteral("author"), 42},
                                             {QStringLiteral("title"), QStringList{QStringLiteral("Plan")}},
                                             {QStringLiteral("keywords"), true},
                                             {QStringLiteral("comments"), QStringLiteral("A text")}}));
    EXPECT_TRUE(run.result);
    EXPECT_EQ(run.recorded.keys(), (QStringList{Comment, TextContent}));
    EXPECT_EQ(run.recorded.string(Comment), QStringLiteral("A text"));

    // Null and empty texts count as absent. A single blank does not: split at the blank, it gives
    // a list of two empty keywords.
    const Import empty = import(writeWorkbook(QStringLiteral("empty"), QVariant(1),
                                              {{QStringLiteral("author"), QString()},
                                               {QStringLiteral("title"), QStringLiteral("")},
                                               {QStringLiteral("keywords"), QStringLiteral(" ")}}));
    EXPECT_EQ(empty.recorded.keys(), (QStringList{Keywords, TextContent}));
    EXPECT_EQ(empty.recorded.list(Keywords), (QStringList{QString(), QString()}));
}

TEST_F(PlenarImporterTest, ObjectsInTheUserDataAreSkipped)
{
    auto style = makeRef<TSStyle>();
    QVariantMap properties = standardProperties();
    // The style appears once inside a list and once as the value of a property the importer reads,
    // so both an object nested in a value and one that is the value itself are covered.
    properties.insert(QStringLiteral("styles"), QVariantList{objectVariant(style.get())});
    // This replaces the standard title. The title must then be missing from the result, while the
    // other properties and the text are unaffected.
    properties.insert(QStringLiteral("title"), objectVariant(style.get()));
    const Import run = import(writeWorkbook(QStringLiteral("styles"), QVariant(3), properties));
    EXPECT_TRUE(run.result);
    EXPECT_EQ(run.recorded.keys(), (QStringList{Authors, Comment, Keywords, TextContent}));
    EXPECT_EQ(run.recorded.texts(), workbookTexts());
}

TEST_F(PlenarImporterTest, ContentIsReadAsThePackageHoldsIt)
{
    // Written by hand to hold what the engine might not write. Child elements drop out of a cell's
    // text, so "one<b>inner</b> two" gives "one two". The number cells give only the comment
    // "c\nd". An entity outside XML's own five is resolved if known and kept as written if not.
    // The literal is split before 0041 because a hexadecimal escape would otherwise take in those
    // digits.
    const QByteArray content = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Document>"
        "<Sheet Name=\"S&amp;P\"><Column Width=\"10\"/>"
        "<Row><Cell Type=\"string\">one<b>inner</b> two</Cell><Cell Type=\"number\" Comment=\"c&#10;d\">5</Cell>"
        "<Cell ResultType=\"string\" Result=\"&auml;rger\"/><Cell ResultType=\"number\" Result=\"7\"/>"
        "<Cell Type=\"string\">&unknown; \xEF\xA3\xB0" "0041</Cell><Cell Type=\"string\"/><Cell Comment=\"\"/></Row>"
        "<Cell Type=\"string\">not in a row</Cell>"
        "<Row><Row><Cell Type=\"string\">nested too deep</Cell></Row></Row>"
        "</Sheet>"
        "<Sheet Name=\"\"><Row><Cell Type=\"string\">one two</Cell></Row></Sheet>"
        "<Other><Sheet Name=\"elsewhere\"/></Other>"
        "</Document>");
    const Import run = import(writeMembers(QStringLiteral("crafted"), archiveWithUserData({}), content));
    EXPECT_TRUE(run.result);
    // The texts come in document order. The cell outside a row, the one in a nested row and the
    // sheet outside the root's own children are missing. The second sheet adds nothing: its name
    // is empty and its "one two" is a repeat.
    EXPECT_EQ(run.recorded.string(TextContent),
              (QStringList{QStringLiteral("S&P"), QStringLiteral("one two"), QStringLiteral("c\nd"), QStringLiteral("ärger"),
                           QStringLiteral("&unknown; A")})
                  .join(u'\n'));

    // Elements nested to any depth inside a cell build nothing, and their text is not the cell's.
    const QByteArray deep = "<Document><Sheet Name=\"A\"><Row><Cell Type=\"string\">top" + QByteArray("<x>").repeated(100000) + "deep"
                            + QByteArray("</x>").repeated(100000) + "</Cell></Row></Sheet></Document>";
    // The elements lie 100,000 deep, so a reader that called itself for each level could run out
    // of stack here. Only "top", which stands directly in the cell, is reported.
    const Import nested = import(writeMembers(QStringLiteral("deep"), archiveWithUserData({}), deep));
    EXPECT_TRUE(nested.result);
    EXPECT_EQ(nested.recorded.string(TextContent), QStringLiteral("A\ntop"));
}

// The warnings logged while the test runs; the handler before it comes back after.
class LoggedWarnings {
public:
    // The message handler belongs to the whole process, so the one before it is kept and must be
    // put back. Two of these objects must end in the reverse order of their creation.
    LoggedWarnings() { m_previous = qInstallMessageHandler(&LoggedWarnings::record); }
    ~LoggedWarnings()
    {
        qInstallMessageHandler(m_previous);
        // The list outlives the object, so it is emptied here to keep one test's warnings out of
        // the next.
        texts().clear();
    }
    // A copy would restore the handler a second time when it is destroyed.
    LoggedWarnings(const LoggedWarnings&) = delete;
    LoggedWarnings& operator=(const LoggedWarnings&) = delete;
    static QStringList& texts()
    {
        // Qt takes a plain function as handler and passes it no object, so the messages are
        // collected in a static list.
        static QStringList logged;
        return logged;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        // Messages of other kinds are dropped, not passed on to the previous handler, so they do
        // not show while this object lives.
        if (type == QtWarningMsg)
            texts() << text;
    }
    QtMessageHandler m_previous = nullptr;
};

TEST_F(PlenarImporterTest, AnElementOfTooManyAttributesIsRefusedWithTheReason)
{
    QByteArray attributes;
    // The names run from a0 to a99999 and are all different. A repeated name is an error in XML by
    // itself and would make the import fail for another reason.
    for (int i = 0; i < 100'000; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"\"";
    const QByteArray content = "<Document><Sheet Name=\"A\"><Row><Cell Type=\"string\"" + attributes
                               + ">text</Cell></Row></Sheet></Document>";
    LoggedWarnings warnings;
    const Import run = import(writeMembers(QStringLiteral("attributes"),
                                           archiveWithUserData({{QStringLiteral("title"), QStringLiteral("Kept")}}), content));
    // The refusal fails the import as a whole, yet the title from the intact archive is still
    // reported, and none of the cell's text.
    EXPECT_FALSE(run.result);
    EXPECT_EQ(run.recorded.string(TextContent), QString());
    EXPECT_EQ(run.recorded.string(Title), QStringLiteral("Kept"));
    // The warning must carry the reason, so that this failure can be told from other unreadable
    // content.
    EXPECT_TRUE(warnings.texts().join(u'\n').contains(
        QStringLiteral("is refused: The document has an element with too many attributes to be opened.")))
        << warnings.texts().join(u'\n').toStdString();
}

TEST_F(PlenarImporterTest, DamagedPackagesFailWithoutHarm)
{
    // An intact archive, shared by the cases whose damage lies in the content.
    const QByteArray properties = archiveWithUserData({{QStringLiteral("title"), QStringLiteral("Kept")}});
    struct Case {
        const char* name;
        std::optional<QByteArray> archive;
        std::optional<QByteArray> content;
        // Set where the archive is intact and only the content fails: the title is then reported
        // although the import returns false.
        bool titleKept;
    };
    // The root object is a sheet where the importer expects a workbook. The second archive is well
    // formed but has no "document" entry at all.
    KeyedArchiver otherRoot;
    otherRoot.encodeObject(makeRef<TSSheet>(QStringLiteral("Sheet")).get(), QStringLiteral("document"));
    KeyedArchiver noWorkbook;
    noWorkbook.encodeInt32(10400, QStringLiteral("version"));
    const Case cases[] = {
        {"no archive", std::nullopt, SimpleContent, false},
        {"not an archive", QByteArrayLiteral("bplist00 garbage"), SimpleContent, false},
        {"empty archive", QByteArray(), SimpleContent, false},
        {"another class", otherRoot.finishEncoding(), SimpleContent, false},
        {"no workbook", noWorkbook.finishEncoding(), SimpleContent, false},
        {"no content", properties, std::nullopt, true},
        {"broken content", properties, QByteArrayLiteral("<Document><Sheet Name=\"A\"><Row>"), true},
        {"other root", properties, QByteArrayLiteral("<Workbook><Sheet Name=\"A\"/></Workbook>"), true},
        {"not xml", properties, QByteArrayLiteral("\x00\x01\x02 not xml"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Import run = import(writeMembers(QString::fromLatin1(c.name), c.archive, c.content));
        EXPECT_FALSE(run.result);
        // The broken content names the sheet "A" before it ends too early, and even that text must
        // not be reported.
        EXPECT_EQ(run.recorded.string(TextContent), QString());
        // A title that was never reported reads as an empty text, which compares equal to the null
        // one expected here.
        EXPECT_EQ(run.recorded.string(Title), c.titleKept ? QStringLiteral("Kept") : QString());
    }

    // User data of another kind than a dictionary, from a writer that is not the engine.
    class Stranger : public Codable {
    public:
        // Archived under the workbook's class name, so the importer decodes it as a workbook and
        // gets as far as the user data. There it finds a text, and the decode fails because that
        // is not a dictionary.
        QString archiveClassName() const override { return QStringLiteral("TSDocument"); }
        void encodeWithCoder(KeyedArchiver& coder) const override { coder.encodeString(QStringLiteral("text"), QStringLiteral("userData")); }
        void initWithCoder(KeyedUnarchiver&) override {}
    } stranger;
    KeyedArchiver strange;
    strange.encodeObject(&stranger, QStringLiteral("document"));
    EXPECT_FALSE(import(writeMembers(QStringLiteral("strange"), strange.finishEncoding(), SimpleContent)).result);

    // Members that are no plain files are not read: a link elsewhere, a pipe that never ends,
    // a folder.
    const QString linked = writeMembers(QStringLiteral("linked"), std::nullopt, SimpleContent);
    // The link's target is an intact archive, so the import can fail only because the member is a
    // link.
    const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere"));
    {
        // The inner block closes the file, so its bytes are on disk before the link is followed.
        QFile target(elsewhere);
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write(properties);
    }
    ASSERT_TRUE(QFile::link(elsewhere, linked + QStringLiteral("/archiv")));
    EXPECT_FALSE(import(linked).result);
    const QString piped = writeMembers(QStringLiteral("piped"), std::nullopt, SimpleContent);
    // Opening a pipe for reading normally waits until something opens it for writing. Nothing does
    // here, so an importer that opened it that way would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(QFile::encodeName(piped + QStringLiteral("/archiv")).constData(), 0600), 0);
    EXPECT_FALSE(import(piped).result);
    const QString folder = writeMembers(QStringLiteral("folder"), properties, std::nullopt);
    // The archive is intact and the content is a folder, so the title is reported and the import
    // fails afterwards.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/content.xml")));
    const Import fromFolder = import(folder);
    EXPECT_FALSE(fromFolder.result);
    EXPECT_EQ(fromFolder.recorded.string(Title), QStringLiteral("Kept"));

    // An archive past the limit is refused before it is read (the file is sparse).
    const QString large = writeMembers(QStringLiteral("large"), properties, SimpleContent);
    // That is 67,108,865 bytes, one more than 64 MiB. Growing the file keeps the intact archive at
    // its start, so its size is what sets it apart from one that can be read.
    ASSERT_TRUE(QFile::resize(large + QStringLiteral("/archiv"), (qint64(64) << 20) + 1));
    EXPECT_FALSE(import(large).result);

    // No path, no attributes.
    Recorded recorded;
    PlenarMetadataAttributes sink = recorded.sink();
    // A missing path or sink is refused by the function's first check, before an importer is
    // created. The missing package in the last line passes that check and fails in the import
    // itself.
    EXPECT_FALSE(getMetadata(nullptr, &sink, PlenarImporterContentType, nullptr));
    EXPECT_FALSE(getMetadata(nullptr, nullptr, PlenarImporterContentType, "/nowhere.plenar"));
    EXPECT_FALSE(import(package(QStringLiteral("missing"))).result);
}

} // namespace
