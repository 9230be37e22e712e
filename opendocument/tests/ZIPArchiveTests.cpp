#include "ZIPArchive.h"
#include "ZIPEntry.h"
#include "QtTestPrinters.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <stdexcept>

namespace {

// Writes an archive with libzip itself, so that names our writer refuses can be tested.
void writeRawArchive(const QString& path, const std::vector<std::pair<const char*, QByteArray>>& members)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, data] : members) {
        zip_source_t* source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        ASSERT_GE(zip_file_add(archive, name, source, 0), 0) << name;
    }
    ASSERT_EQ(zip_close(archive), 0);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(ZIPArchiveTests, WritesEntriesInOrderAndReadsThemBack)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("a.zip"));
    const QByteArray big(200000, 'x');
    {
        Ref<ZIPArchive> archive = ZIPArchive::archiveForWriting(path);
        ASSERT_TRUE(archive);
        archive->addEntry(makeRef<ZIPEntry>(QStringLiteral("first"), QByteArray("stored bytes"), ZIPEntry::Stored));
        archive->addEntry(makeRef<ZIPEntry>(QStringLiteral("dir/big.txt"), big));
        archive->addEntry(makeRef<ZIPEntry>(QStringLiteral("empty"), QByteArray()));
        archive->addEntry(makeRef<ZIPEntry>(QStringLiteral("dir/ünïcode.xml"), QByteArray("<a/>")));
        QString error;
        ASSERT_TRUE(archive->save(&error)) << error.toStdString();
    }
    EXPECT_LT(QFileInfo(path).size(), 10000); // the big entry was deflated

    QString error;
    Ref<ZIPArchive> archive = ZIPArchive::archiveForReading(path, &error);
    ASSERT_TRUE(archive) << error.toStdString();
    QStringList names;
    for (const Ref<ZIPEntry>& entry : archive->entries())
        names << entry->path();
    EXPECT_EQ(names.join(QLatin1Char(',')), QStringLiteral("first,dir/big.txt,empty,dir/ünïcode.xml"));
    EXPECT_EQ(archive->entries()[0]->compression(), ZIPEntry::Stored);
    EXPECT_EQ(archive->entries()[1]->compression(), ZIPEntry::Deflated);
    EXPECT_EQ(archive->entries()[1]->size(), big.size());

    QByteArray data;
    ASSERT_TRUE(archive->readEntry(QStringLiteral("dir/big.txt"), &data, &error)) << error.toStdString();
    EXPECT_EQ(data, big);
    // In pieces as inflated; a reader that stops fails the read.
    QByteArray joined;
    int pieces = 0;
    ASSERT_TRUE(archive->readEntry(QStringLiteral("dir/big.txt"), [&](const char* piece, qsizetype length) {
        joined.append(piece, length);
        return ++pieces > 0;
    }));
    EXPECT_EQ(joined, big);
    EXPECT_GT(pieces, 1);
    error.clear();
    EXPECT_FALSE(archive->readEntry(QStringLiteral("dir/big.txt"), [](const char*, qsizetype) { return false; }, &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(archive->readEntry(QStringLiteral("first"), &data));
    EXPECT_EQ(data, QByteArray("stored bytes"));
    ASSERT_TRUE(archive->readEntry(QStringLiteral("empty"), &data));
    EXPECT_TRUE(data.isEmpty());
    ASSERT_TRUE(archive->readEntry(QStringLiteral("dir/ünïcode.xml"), &data));
    EXPECT_EQ(data, QByteArray("<a/>"));
    EXPECT_FALSE(archive->readEntry(QStringLiteral("absent"), &data, &error));
    EXPECT_FALSE(error.isEmpty());

    // An archive being read takes no entries and does not save.
    archive->addEntry(makeRef<ZIPEntry>(QStringLiteral("more"), QByteArray("x")));
    EXPECT_EQ(archive->entries().size(), 4u);
    EXPECT_FALSE(archive->save(&error));
}

TEST(ZIPArchiveTests, ReplacesAnExistingFileAndWritesEmptyArchives)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("b.zip"));
    writeFile(path, QByteArray("not a zip at all"));
    Ref<ZIPArchive> archive = ZIPArchive::archiveForWriting(path);
    ASSERT_TRUE(archive);
    archive->addEntry(makeRef<ZIPEntry>(QStringLiteral("one"), QByteArray("1")));
    ASSERT_TRUE(archive->save());
    EXPECT_EQ(ZIPArchive::archiveForReading(path)->entries().size(), 1u);

    const QString empty = folder.filePath(QStringLiteral("empty.zip"));
    ASSERT_TRUE(ZIPArchive::archiveForWriting(empty)->save());
    Ref<ZIPArchive> read = ZIPArchive::archiveForReading(empty);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->entries().empty());
}

TEST(ZIPArchiveTests, RefusesPathsThatCannotHoldAnArchive)
{
    QTemporaryDir folder;
    QString error;
    EXPECT_FALSE(ZIPArchive::archiveForWriting(folder.path(), &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(ZIPArchive::archiveForWriting(folder.filePath(QStringLiteral("no/such/folder/x.zip")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ZIPArchive::archiveForWriting(QString()));

    error.clear();
    EXPECT_FALSE(ZIPArchive::archiveForReading(folder.filePath(QStringLiteral("missing.zip")), &error));
    EXPECT_FALSE(error.isEmpty());
    const QString text = folder.filePath(QStringLiteral("text.zip"));
    writeFile(text, QByteArray("PK but not really a zip archive"));
    error.clear();
    EXPECT_FALSE(ZIPArchive::archiveForReading(text, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ZIPArchiveTests, UnsafeEntryPaths)
{
    const struct {
        const char* path;
        bool safe;
    } cases[] = {
        {"content.xml", true},  {"META-INF/manifest.xml", true}, {"a/b/", true},  {"..name", true},
        {"", false},            {"/etc/passwd", false},          {"\\x", false},  {"../up", false},
        {"a/../../b", false},   {"a/..", false},                 {"C:/x", false}, {"a\\..\\b", false},
        {"..", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZIPEntry::isSafePath(QString::fromUtf8(c.path)), c.safe) << c.path;

    // Reading leaves such entries out and refuses to read them.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("evil.zip"));
    writeRawArchive(path, {{"../evil.txt", "x"}, {"/abs.txt", "y"}, {"ok.txt", "fine"}, {"a/../../b", "z"}});
    Ref<ZIPArchive> archive = ZIPArchive::archiveForReading(path);
    ASSERT_TRUE(archive);
    ASSERT_EQ(archive->entries().size(), 1u);
    EXPECT_EQ(archive->entries()[0]->path(), QStringLiteral("ok.txt"));
    QByteArray data;
    QString error;
    EXPECT_FALSE(archive->readEntry(QStringLiteral("../evil.txt"), &data, &error));
    EXPECT_TRUE(archive->readEntry(QStringLiteral("ok.txt"), &data));
    EXPECT_EQ(data, QByteArray("fine"));

    // Writing refuses them, and writes nothing.
    const QString out = folder.filePath(QStringLiteral("out.zip"));
    Ref<ZIPArchive> writer = ZIPArchive::archiveForWriting(out);
    writer->addEntry(makeRef<ZIPEntry>(QStringLiteral("ok"), QByteArray("1")));
    writer->addEntry(makeRef<ZIPEntry>(QStringLiteral("../bad"), QByteArray("2")));
    error.clear();
    EXPECT_FALSE(writer->save(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("../bad")));
    EXPECT_FALSE(QFile::exists(out));
}

TEST(ZIPArchiveTests, DuplicateNamesAreAnError)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("dup.zip"));
    Ref<ZIPArchive> archive = ZIPArchive::archiveForWriting(path);
    archive->addEntry(makeRef<ZIPEntry>(QStringLiteral("same"), QByteArray("1")));
    archive->addEntry(makeRef<ZIPEntry>(QStringLiteral("same"), QByteArray("2")));
    QString error;
    EXPECT_FALSE(archive->save(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

TEST(ZIPArchiveTests, SizeCapAndDamagedData)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bomb.zip"));
    const QByteArray zeros(4 * 1024 * 1024, '\0');
    Ref<ZIPArchive> writer = ZIPArchive::archiveForWriting(path);
    writer->addEntry(makeRef<ZIPEntry>(QStringLiteral("zeros"), zeros));
    writer->addEntry(makeRef<ZIPEntry>(QStringLiteral("text"), QByteArray("some text that is long enough to deflate, some text")));
    ASSERT_TRUE(writer->save());

    Ref<ZIPArchive> archive = ZIPArchive::archiveForReading(path);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->maximumEntrySize(), ZIPArchive::DefaultMaximumEntrySize);
    archive->setMaximumEntrySize(1024 * 1024);
    QByteArray data;
    QString error;
    EXPECT_FALSE(archive->readEntry(QStringLiteral("zeros"), &data, &error));
    EXPECT_FALSE(error.isEmpty());
    archive->setMaximumEntrySize(ZIPArchive::DefaultMaximumEntrySize);
    EXPECT_TRUE(archive->readEntry(QStringLiteral("zeros"), &data));
    EXPECT_EQ(data.size(), zeros.size());

    // Change one byte of the deflated text: the checksum or the inflater must notice.
    QByteArray bytes = readFile(path);
    const qsizetype name = bytes.indexOf("text", bytes.indexOf("zeros") + 5);
    ASSERT_GT(name, 0);
    bytes[name + 4 + 3] = char(bytes[name + 4 + 3] ^ 0x55);
    const QString damaged = folder.filePath(QStringLiteral("damaged.zip"));
    writeFile(damaged, bytes);
    archive = ZIPArchive::archiveForReading(damaged);
    ASSERT_TRUE(archive);
    error.clear();
    EXPECT_FALSE(archive->readEntry(QStringLiteral("text"), &data, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ZIPArchiveTests, SizesThatLieAreRefused)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("lie.zip"));
    Ref<ZIPArchive> writer = ZIPArchive::archiveForWriting(path);
    writer->addEntry(makeRef<ZIPEntry>(QStringLiteral("entry"), QByteArray(1000, 'a')));
    ASSERT_TRUE(writer->save());

    // Declare 10 bytes in both headers although 1000 are packed.
    QByteArray bytes = readFile(path);
    auto setSize = [&](qsizetype at) {
        bytes[at] = 10;
        bytes[at + 1] = bytes[at + 2] = bytes[at + 3] = 0;
    };
    ASSERT_EQ(bytes.left(4), QByteArray("PK\x03\x04"));
    setSize(22);
    const qsizetype central = bytes.indexOf("PK\x01\x02");
    ASSERT_GT(central, 0);
    setSize(central + 24);
    const QString lying = folder.filePath(QStringLiteral("lying.zip"));
    writeFile(lying, bytes);
    Ref<ZIPArchive> archive = ZIPArchive::archiveForReading(lying);
    if (!archive)
        return; // refused when opened: as good
    QByteArray data;
    QString error;
    EXPECT_FALSE(archive->readEntry(QStringLiteral("entry"), &data, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(data.isEmpty());
}

// An entry made while the archive is written: deflated in order however it is cut, with the
// plain headers of an entry whose size is known, and a producer that fails fails the save.
TEST(ZIPArchiveTests, ProducedEntriesDeflateAsTheyAreMade)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("made.zip"));
    QByteArray expected;
    {
        Ref<ZIPArchive> archive = ZIPArchive::archiveForWriting(path);
        ASSERT_TRUE(archive);
        int made = 0;
        archive->addEntry(makeRef<ZIPEntry>(QStringLiteral("made.xml"), ZIPEntry::Producer([&](QByteArray* out) {
            if (made == 2000)
                return false;
            // Pieces of many sizes, some empty, of text that deflates but not to nothing.
            const qsizetype before = out->size();
            for (int i = 0; i < made % 97; ++i)
                out->append(QByteArray::number(qint64(made) * 7919 + i * 104729) + ',');
            expected.append(out->mid(before));
            ++made;
            return true;
        })));
        archive->addEntry(makeRef<ZIPEntry>(QStringLiteral("after"), QByteArray("after")));
        QString error;
        ASSERT_TRUE(archive->save(&error)) << error.toStdString();
    }
    ASSERT_GT(expected.size(), 3 * (1 << 18)); // several batches
    Ref<ZIPArchive> archive = ZIPArchive::archiveForReading(path);
    ASSERT_TRUE(archive);
    ASSERT_EQ(archive->entries().size(), 2u);
    EXPECT_EQ(archive->entries()[0]->compression(), ZIPEntry::Deflated);
    EXPECT_EQ(archive->entries()[0]->size(), expected.size());
    QByteArray data;
    ASSERT_TRUE(archive->readEntry(QStringLiteral("made.xml"), &data));
    EXPECT_EQ(data, expected);
    EXPECT_LT(QFileInfo(path).size(), expected.size() / 2);
    // The local header asks for version 2.0 and carries no Zip64 field.
    const QByteArray bytes = readFile(path);
    ASSERT_TRUE(bytes.startsWith("PK\x03\x04"));
    EXPECT_EQ(quint8(bytes[4]), 20);
    EXPECT_EQ(quint8(bytes[28]) | (quint8(bytes[29]) << 8), 0);

    const QString failing = folder.filePath(QStringLiteral("failing.zip"));
    Ref<ZIPArchive> broken = ZIPArchive::archiveForWriting(failing);
    broken->addEntry(makeRef<ZIPEntry>(QStringLiteral("x"), ZIPEntry::Producer([](QByteArray* out) -> bool {
        out->append("partial");
        throw std::runtime_error("no more");
    })));
    QString error;
    EXPECT_FALSE(broken->save(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(failing));
}
