/*
 * Checks the store that keeps a workbook's embedded files, from adding bytes under unique names to
 * writing them into a package's Resources folder and reading them back. An archive carries only
 * the names, so a restored manager is usable after two steps in this order: unarchive it, then
 * call `loadResourcesAtPath` to fill in the bytes. A file that can't be loaded makes that call
 * return false and sends a warning to the delegate, while the other files still load. The tests
 * work on real temporary folders, so links and leftover files behave as they do on disk.
 */
#include "KeyedArchiver.h"
#include "QtTestPrinters.h"
#include "TSDocument.h"
#include "TSLoaderProtocol.h"
#include "TSResource.h"
#include "TSResourceManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file that can't be opened reads as empty, just like an empty one, so only a comparison with
// non-empty bytes shows that the file exists.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held. The file is closed on return, so the bytes are on disk for the
// caller. The function has to return void because `ASSERT_TRUE` leaves it with a plain return.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Keeps one reason for each warning, so the length of the list is the number of reports.
struct WarningRecorder : TSLoaderProtocol {
    QStringList reasons;
    void openDocumentWarning(const QVariantMap& warning) override { reasons << warning.value(Reason).toString(); }
};

} // namespace

TEST(TSResourceManager, EqualBytesShareOneResourceAndNamesStayUnique)
{
    auto manager = makeRef<TSResourceManager>();
    Ref<TSResource> first = manager->addResource(TSResource::resourceWithPath("/home/a/photo.jpg", "one").get());
    // The bytes decide, not the name: the first resource comes back and the new name is dropped.
    Ref<TSResource> same = manager->addResource(TSResource::resourceWithPath("/elsewhere/other.png", "one").get());
    EXPECT_EQ(same, first);
    // A taken name gets a number before its last extension: photo.jpg becomes photo-1.jpg, then
    // photo-2.jpg. README has no extension, so the number goes at the end, and photo.jpg.gz splits
    // only at .gz, which gives photo.jpg-1.gz.
    Ref<TSResource> second = manager->addResource(TSResource::resourceWithPath("/b/photo.jpg", "two").get());
    Ref<TSResource> third = manager->addResource(TSResource::resourceWithPath("photo.jpg", "three").get());
    Ref<TSResource> readme = manager->addResource(TSResource::resourceWithPath("/x/README", "r1").get());
    Ref<TSResource> readme1 = manager->addResource(TSResource::resourceWithPath("/y/README", "r2").get());
    Ref<TSResource> tarball = manager->addResource(TSResource::resourceWithPath("/y/photo.jpg.gz", "t").get());
    Ref<TSResource> tarball1 = manager->addResource(TSResource::resourceWithPath("/z/photo.jpg.gz", "u").get());
    EXPECT_EQ(first->path(), "photo.jpg");
    EXPECT_EQ(second->path(), "photo-1.jpg");
    EXPECT_EQ(third->path(), "photo-2.jpg");
    EXPECT_EQ(readme->path(), "README");
    EXPECT_EQ(readme1->path(), "README-1");
    EXPECT_EQ(tarball1->path(), "photo.jpg-1.gz");
    // Eight resources were added, and one of them matched bytes already held.
    EXPECT_EQ(manager->resources().size(), 7);
    EXPECT_EQ(first->resourceManager(), manager.get());
    EXPECT_EQ(manager->resourceWithPath("photo-1.jpg"), second.get());
    // The lookup goes by the stored name; the folder part was dropped when the resource was added.
    EXPECT_EQ(manager->resourceWithPath("/b/photo.jpg"), nullptr);
    // A name that names no file in the folder is replaced.
    EXPECT_EQ(manager->addResource(TSResource::resourceWithPath("/a/..", "dots").get())->path(), "Resource");
}

TEST(TSResourceManager, ManyEqualNamesStayFastAndUnique)
{
    // Each number is a different content under the same name, so the first keeps a.png and number
    // i becomes a-i.png. Trying the suffixes from 1 anew for every resource would take about 12.5
    // million tries in all.
    auto manager = makeRef<TSResourceManager>();
    for (int i = 0; i < 5000; ++i)
        manager->addResource(TSResource::resourceWithPath("a.png", QByteArray::number(i)).get());
    EXPECT_EQ(manager->resources().last()->path(), "a-4999.png");
    // The bytes "1234" were stored in round 1234 of the loop, so that resource comes back and
    // b.png is never used.
    EXPECT_EQ(manager->addResource(TSResource::resourceWithPath("b.png", "1234").get())->path(), "a-1234.png");
}

TEST(TSResourceManager, SavesAndLoadsThePackageFolder)
{
    QTemporaryDir package;
    auto manager = makeRef<TSResourceManager>();
    // With nothing to store, saving succeeds without making a Resources folder, and loading from a
    // package that has no such folder succeeds as well.
    EXPECT_TRUE(manager->saveResourcesAtPath(package.path()));
    EXPECT_FALSE(QDir(package.path()).exists("Resources"));
    EXPECT_TRUE(manager->loadResourcesAtPath(package.path()));

    Ref<TSResource> a = manager->addResource(TSResource::resourceWithPath("a.png", "alpha").get());
    Ref<TSResource> b = manager->addResource(TSResource::resourceWithPath("b.pdf", "beta").get());
    ASSERT_TRUE(manager->saveResourcesAtPath(package.path()));
    EXPECT_EQ(readAll(package.path() + "/Resources/a.png"), "alpha");
    EXPECT_EQ(readAll(package.path() + "/Resources/b.pdf"), "beta");

    // The archive keeps names only; the bytes come back from the folder.
    Ref<TSResourceManager> loaded(dynamic_cast<TSResourceManager*>(KeyedUnarchiver::unarchiveRoot(KeyedArchiver::archivedData(manager.get()))));
    // The cast gives null if the archive's root is not a manager, and the lines below use the
    // pointer.
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->resources().size(), 2);
    EXPECT_TRUE(loaded->resources()[0]->data().isEmpty());
    // The link back to the owner must name the restored manager, not the one that was archived.
    EXPECT_EQ(loaded->resources()[1]->resourceManager(), loaded.get());
    EXPECT_TRUE(loaded->loadResourcesAtPath(package.path()));
    EXPECT_EQ(loaded->resources()[0]->data(), "alpha");
    EXPECT_EQ(loaded->resources()[1]->path(), "b.pdf");
    EXPECT_EQ(loaded->resources()[1]->data(), "beta");
    // The index follows the loaded bytes.
    EXPECT_EQ(loaded->addResource(TSResource::resourceWithPath("c.pdf", "beta").get()), loaded->resources()[1]);
}

TEST(TSResourceManager, AMissingFileLeavesOnlyItsResourceEmptyAndIsReported)
{
    QTemporaryDir package;
    auto manager = makeRef<TSResourceManager>();
    for (const char* name : {"a.png", "b.png", "c.png"})
        manager->addResource(TSResource::resourceWithPath(name, QByteArray(name) + " bytes").get());
    ASSERT_TRUE(manager->saveResourcesAtPath(package.path()));
    QFile::remove(package.path() + "/Resources/b.png");

    Ref<TSResourceManager> loaded(dynamic_cast<TSResourceManager*>(KeyedUnarchiver::unarchiveRoot(KeyedArchiver::archivedData(manager.get()))));
    WarningRecorder delegate;
    // One missing file makes the whole result false, but loading goes on past it: c.png comes
    // after b.png in the list and still gets its bytes.
    EXPECT_FALSE(loaded->loadResourcesAtPath(package.path(), &delegate));
    EXPECT_EQ(loaded->resources()[0]->data(), "a.png bytes");
    EXPECT_TRUE(loaded->resources()[1]->data().isEmpty());
    EXPECT_EQ(loaded->resources()[2]->data(), "c.png bytes");
    ASSERT_EQ(delegate.reasons.size(), 1);
    EXPECT_TRUE(delegate.reasons[0].contains("b.png"));

    // Saving again writes no empty file over bytes that are still on disk.
    writeFile(package.path() + "/Resources/b.png", "kept");
    // The resource for b.png has no bytes since the failed load. It is skipped, and that does not
    // make the save fail.
    EXPECT_TRUE(loaded->saveResourcesAtPath(package.path()));
    EXPECT_EQ(readAll(package.path() + "/Resources/b.png"), "kept");
    QTemporaryDir elsewhere;
    EXPECT_TRUE(loaded->saveResourcesAtPath(elsewhere.path()));
    // The same skip applies in a new folder: no empty b.png appears there.
    EXPECT_FALSE(QFile::exists(elsewhere.path() + "/Resources/b.png"));
    EXPECT_EQ(readAll(elsewhere.path() + "/Resources/c.png"), "c.png bytes");
}

TEST(TSResourceManager, RefusesLinksAndFilesOutsideThePackage)
{
    QTemporaryDir root;
    const QString secret = root.path() + "/secret.txt";
    writeFile(secret, "private");
    const QString package = root.path() + "/Book.plenar";
    QDir().mkpath(package + "/Resources");
    ASSERT_TRUE(QFile::link(secret, package + "/Resources/link.png"));
    writeFile(package + "/Resources/plain.png", "plain");

    auto manager = makeRef<TSResourceManager>();
    QList<Ref<TSResource>> listed;
    for (const char* path : {"link.png", "../../secret.txt", "..", "plain.png"})
        listed << TSResource::resourceWithPath(path, {});
    // The list is set directly because `addResource` gives back an existing resource for equal
    // bytes, and all four here start out empty.
    manager->setResources(listed);
    WarningRecorder delegate;
    EXPECT_FALSE(manager->loadResourcesAtPath(package, &delegate));
    // Following the link would have brought in "private", so empty data shows that it was not
    // read.
    EXPECT_TRUE(listed[0]->data().isEmpty());
    EXPECT_TRUE(listed[1]->data().isEmpty()); // read as "secret.txt" inside Resources: absent
    EXPECT_TRUE(listed[2]->data().isEmpty());
    EXPECT_EQ(listed[3]->data(), "plain");
    // One report each for the link, the absent file and the name "..", while plain.png loads
    // without any.
    EXPECT_EQ(delegate.reasons.size(), 3);

    // A linked folder is refused as a whole.
    const QString other = root.path() + "/Other.plenar";
    QDir().mkpath(other);
    ASSERT_TRUE(QFile::link(package + "/Resources", other + "/Resources"));
    auto second = makeRef<TSResourceManager>();
    second->setResources({TSResource::resourceWithPath("plain.png", {})});
    // plain.png could be read through the linked folder, so the link alone is the reason for the
    // refusal. No delegate is passed, and the result still says that loading failed.
    EXPECT_FALSE(second->loadResourcesAtPath(other));
    EXPECT_TRUE(second->resources()[0]->data().isEmpty());

    // Saving replaces a link in the folder instead of writing through it.
    auto writer = makeRef<TSResourceManager>();
    writer->addResource(TSResource::resourceWithPath("link.png", "new bytes").get());
    EXPECT_TRUE(writer->saveResourcesAtPath(package));
    // Writing through link.png would have changed this file. It keeps its old text, and the name
    // link.png now holds the new bytes.
    EXPECT_EQ(readAll(secret), "private");
    EXPECT_EQ(readAll(package + "/Resources/link.png"), "new bytes");
}

TEST(TSResourceManager, CleanUpKeepsWhatGraphicsHold)
{
    auto manager = makeRef<TSResourceManager>();
    Ref<TSResource> held = manager->addResource(TSResource::resourceWithPath("a", "1").get());
    // The returned reference is dropped at once, so only the manager holds this resource, while
    // `held` is a second reference to the first one. That difference decides which of them the
    // clean-up removes.
    manager->addResource(TSResource::resourceWithPath("b", "2").get());
    manager->cleanUpResources();
    ASSERT_EQ(manager->resources().size(), 1);
    EXPECT_EQ(manager->resources()[0], held);
    // A resource that outlives its store no longer points at it.
    manager = nullptr;
    EXPECT_EQ(held->resourceManager(), nullptr);
}

TEST(TSResourceManager, EveryWorkbookHasOne)
{
    auto document = makeRef<TSDocument>();
    ASSERT_NE(document->resourceManager(), nullptr);
    // Setting null must not leave the document without a manager. The check does not say whether
    // the old one stays or a new one is made.
    document->setResourceManager(nullptr);
    EXPECT_NE(document->resourceManager(), nullptr);
}
