// Saves cut short: a child process of this program saves over a package and is killed at one
// step of the save after another; whatever step it dies at, the document's path holds a whole
// package that opens, the old version until the new one has taken its place and the new one
// after. And failed saves say what went wrong in the user's words, keeping the old package.

#include "TSCell.h"
#include "TSDocument.h"
#include "TSFileSystem.h"
#include "TSLoader.h"
#include "TSLoaderProtocol.h"
#include "TSSaver.h"
#include "TSSheet.h"

#include "WorkbookFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <sys/mount.h>

namespace {

using formatstest::Workbook;

constexpr const char* PathVariable = "PLENAR_SAVE_PATH";
constexpr const char* StepVariable = "PLENAR_SAVE_KILLED_AT";
constexpr const char* FolderVariable = "PLENAR_SAVE_FOLDER";

// Saves a workbook whose A1 reads `text` at the path, as the document there.
bool saveWorkbook(const QString& path, const QString& text, QVariantMap* error = nullptr)
{
    Workbook book({QStringLiteral("Sheet1")});
    book.sheet(0)->setCellContent(text, 0, 0);
    book.document->setDocumentPath(path);
    return TSSaver::saveDocument(book.document.get(), path, false, nullptr, error);
}

// A1 of the package at the path; null when it does not open.
QString firstCell(const QString& path)
{
    QVariantMap error;
    Ref<TSDocument> document = TSLoader::documentWithPath(path, nullptr, &error);
    if (!document)
        return {};
    const QString text = document->firstSheet()->cellStringValueAtColumnIndex(0, 0);
    document->close();
    return text;
}

struct Child {
    QProcess::ExitStatus status = QProcess::NormalExit;
    int code = -1;
    QString output;
};

Child runChild(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, arguments);
    if (!child.waitForFinished(120'000))
        child.kill();
    child.waitForFinished();
    return {child.exitStatus(), child.exitCode(), QString::fromLocal8Bit(child.readAll())};
}

QStringList childTest(const QString& test)
{
    return {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + test};
}

struct Warnings : TSLoaderProtocol {
    QList<QVariantMap> located;
    void openDocumentWarningSheet(const QVariantMap& warning, TSSheet*, TSColumn*, TSRow*) override
    {
        located.append(warning);
    }
};

} // namespace

// --- In the child processes

TEST(SavingChild, DISABLED_KilledAtAStep)
{
    const QString path = qEnvironmentVariable(PathVariable);
    ASSERT_FALSE(path.isEmpty());
    const int killedAt = qEnvironmentVariableIntValue(StepVariable);
    TSSaver::setStepObserver([killedAt](TSSaver::Step step) {
        if (int(step) == killedAt)
            std::raise(SIGKILL);
    });
    EXPECT_TRUE(saveWorkbook(path, QStringLiteral("new")));
}

// In a mount namespace of its own (unshare -rm), where a small file system stands in for a
// full disk and a read-only one for a folder that cannot be written.
TEST(SavingChild, DISABLED_FailsOnAFullAndAReadOnlyDisk)
{
    const QString folder = qEnvironmentVariable(FolderVariable);
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k"), 0) << errno;
    const QString path = folder + QStringLiteral("/Budget.plenar");
    ASSERT_TRUE(saveWorkbook(path, QStringLiteral("old")));

    QVariantMap error;
    EXPECT_FALSE(saveWorkbook(path, QString(200'000, u'x'), &error));
    EXPECT_EQ(error.value(TSLoaderProtocol::Reason).toString(), "The document could not be saved.");
    EXPECT_EQ(error.value(TSLoaderProtocol::Detail).toString(),
              QStringLiteral("There is not enough space left on the disk of the folder \"%1\".").arg(folder));
    EXPECT_EQ(firstCell(path), "old");
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"Budget.plenar"});

    // The exports keep the file they would replace, and say why they failed.
    const QString csv = folder + QStringLiteral("/Budget.csv");
    const QString xls = folder + QStringLiteral("/Budget.xls");
    for (const QString& old : {csv, xls}) {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    {
        Workbook book({QStringLiteral("Sheet1")});
        for (int r = 0; r < 20; ++r)
            book.sheet(0)->setCellContent(QString(10'000, QChar(u'a' + r)), 0, r);
        error.clear();
        EXPECT_FALSE(book.sheet(0)->exportToPath(csv, TSCSVDocumentType, nullptr, &error));
        EXPECT_EQ(error.value(TSLoaderProtocol::Reason).toString(), "The CSV file could not be written.");
        EXPECT_EQ(error.value(TSLoaderProtocol::Detail).toString(),
                  QStringLiteral("There is not enough space left on the disk of the folder \"%1\".").arg(folder));
        error.clear();
        EXPECT_FALSE(book.document->exportToPath(xls, TSXLSDocumentType, &error));
        EXPECT_EQ(error.value(TSLoaderProtocol::Reason).toString(), "The Excel file could not be written.");
        EXPECT_EQ(error.value(TSLoaderProtocol::Detail).toString(),
                  QStringLiteral("There is not enough space left on the disk of the folder \"%1\".").arg(folder));
    }
    for (const QString& old : {csv, xls}) {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "old");
    }
    // A failed OpenDocument export leaves no file of its own beside the others.
    {
        Workbook book({QStringLiteral("Sheet1")});
        // Texts that do not compress, more than the disk holds.
        QRandomGenerator random(87);
        for (int r = 0; r < 200; ++r) {
            QString text;
            for (int i = 0; i < 1000; ++i)
                text += QChar(u'a' + int(random.bounded(26)));
            book.sheet(0)->setCellContent(text, 0, r);
        }
        error.clear();
        EXPECT_FALSE(book.document->exportToPath(folder + QStringLiteral("/Budget.ods"), TSOpenDocumentType, &error));
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"Budget.csv", "Budget.plenar", "Budget.xls"}));

    ASSERT_EQ(::mount(nullptr, QFile::encodeName(folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << errno;
    error.clear();
    EXPECT_FALSE(saveWorkbook(path, QStringLiteral("new"), &error));
    EXPECT_EQ(error.value(TSLoaderProtocol::Detail).toString(),
              QStringLiteral("The folder \"%1\" is on a disk that can only be read.").arg(folder));
    EXPECT_EQ(firstCell(path), "old");
}

// --- The saves

TEST(InterruptedSave, ASaveKilledAtAnyStepLeavesAPackageThatOpens)
{
    const QList<TSSaver::Step> steps{TSSaver::Step::FolderMade,     TSSaver::Step::ResourcesWritten,
                                     TSSaver::Step::ContentWritten, TSSaver::Step::ArchiveWritten,
                                     TSSaver::Step::PreviewWritten, TSSaver::Step::Replaced};
    for (TSSaver::Step step : steps) {
        SCOPED_TRACE(int(step));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Budget.plenar"));
        ASSERT_TRUE(saveWorkbook(path, QStringLiteral("old")));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(PathVariable), path);
        environment.insert(QString::fromLatin1(StepVariable), QString::number(int(step)));
        const Child child = runChild(QCoreApplication::applicationFilePath(),
                                     childTest(QStringLiteral("SavingChild.DISABLED_KilledAtAStep")), environment);
        ASSERT_EQ(child.status, QProcess::CrashExit) << child.output.toStdString();
        EXPECT_EQ(firstCell(path), step == TSSaver::Step::Replaced ? "new" : "old");
    }
}

TEST(InterruptedSave, TheVersionASaveMovedAsideIsPutBackWhenTheDocumentOpens)
{
    // What a save on a file system that cannot swap names leaves when it is cut short between
    // moving the old package aside and giving the new one its name.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Budget.plenar"));
    ASSERT_TRUE(saveWorkbook(path, QStringLiteral("old")));
    const QString aside = dir.filePath(QStringLiteral(".Budget.plenar.replaced-0a1b2c3d"));
    ASSERT_TRUE(QDir().rename(path, aside));
    EXPECT_EQ(TSSaver::interruptedSaveOf(path), aside);
    EXPECT_TRUE(TSSaver::interruptedSaveOf(dir.filePath(QStringLiteral("Other.plenar"))).isEmpty());

    Warnings warnings;
    QVariantMap error;
    Ref<TSDocument> document = TSDocument::documentAtPath(path, QString(), &warnings, &error);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->firstSheet()->cellStringValueAtColumnIndex(0, 0), "old");
    document->close();
    ASSERT_EQ(warnings.located.size(), 1);
    EXPECT_EQ(warnings.located[0].value(TSLoaderProtocol::Message).toString(),
              "A save of this document did not finish: the document is as it was saved before.");
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_FALSE(QFileInfo::exists(aside));
}

TEST(InterruptedSave, FailuresSayWhatWentWrongInTheUsersWords)
{
    const QString folder = QStringLiteral("/home/user/Documents");
    const std::pair<int, QString> cases[] = {
        {ENOSPC, QStringLiteral("There is not enough space left on the disk of the folder \"/home/user/Documents\".")},
        {EDQUOT, QStringLiteral("There is not enough space left on the disk of the folder \"/home/user/Documents\".")},
        {EACCES, QStringLiteral("You have no permission to write in the folder \"/home/user/Documents\".")},
        {EROFS, QStringLiteral("The folder \"/home/user/Documents\" is on a disk that can only be read.")},
        {ENOENT, QStringLiteral("The folder \"/home/user/Documents\" does not exist.")},
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ(TSFileSystem::failureDetail(error, folder), text) << error;

    // A folder that is gone: the message names it, not the package's working name.
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("gone"));
    QVariantMap error;
    EXPECT_FALSE(saveWorkbook(missing + QStringLiteral("/Budget.plenar"), QStringLiteral("x"), &error));
    EXPECT_EQ(error.value(TSLoaderProtocol::Detail).toString(),
              QStringLiteral("The folder \"%1\" does not exist.").arg(missing));
}

TEST(InterruptedSave, AFullOrReadOnlyDiskIsNamedAndTheOldPackageKept)
{
    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(FolderVariable), dir.path());
    const Child probe = runChild(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")}, environment);
    if (probe.status != QProcess::NormalExit || probe.code != 0)
        GTEST_SKIP() << "this machine gives no mount namespace to an unprivileged process: " << probe.output.toStdString();
    const Child child = runChild(QStringLiteral("unshare"),
                                 QStringList{QStringLiteral("-rm"), QCoreApplication::applicationFilePath()}
                                     + childTest(QStringLiteral("SavingChild.DISABLED_FailsOnAFullAndAReadOnlyDisk")),
                                 environment);
    EXPECT_EQ(child.status, QProcess::NormalExit);
    EXPECT_EQ(child.code, 0) << child.output.toStdString();
    EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();
}

TEST(InterruptedSave, TheNextSaveRemovesWhatSavesCutShortLeftBesideTheDocument)
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    const QString path = dir.filePath(QStringLiteral("Book.plenar"));
    ASSERT_TRUE(saveWorkbook(path, QStringLiteral("old")));
    // What the program's own saves of this document leave when they are cut short, and names
    // of the user's own or of other documents that look alike.
    const QStringList leftovers{".Book.plenar.saving-0a1b2c3d", ".Book.plenar.Xa3kQ9", "Book.plenar.4fGh2Z"};
    const QStringList kept{"Book.plenar.backup", ".Book.plenar.saving-mine", "Other.plenar.Xa3kQ9",
                           ".Book.plenar.Xa3kQ9z", "Book.plenar.Xa3kQ9.txt"};
    ASSERT_TRUE(folder.mkpath(leftovers[0] + QStringLiteral("/Resources")));
    for (const QString& name : leftovers.mid(1) + kept) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // A link of that shape is not followed, nor removed.
    const QString target = dir.filePath(QStringLiteral("Target.txt"));
    QFile(target).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(target, folder.filePath(QStringLiteral(".Book.plenar.Lk8mN2"))));

    ASSERT_TRUE(saveWorkbook(path, QStringLiteral("new")));
    EXPECT_EQ(firstCell(path), "new");
    QStringList expected = kept + QStringList{"Book.plenar", "Target.txt", ".Book.plenar.Lk8mN2"};
    expected.sort();
    QStringList found = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    found.sort();
    EXPECT_EQ(found, expected);

    // The exports clean up after themselves the same way.
    for (const QString& type : {TSXLSDocumentType, TSOpenDocumentType, TSCSVDocumentType}) {
        SCOPED_TRACE(type.toStdString());
        const QString exported = dir.filePath(QStringLiteral("Book.out"));
        QFile leftover(dir.filePath(QStringLiteral(".Book.out.Q1w2E3")));
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        leftover.close();
        Workbook book({QStringLiteral("Sheet1")});
        book.sheet(0)->setCellContent(QStringLiteral("1"), 0, 0);
        QVariantMap error;
        if (type == TSCSVDocumentType)
            ASSERT_TRUE(book.sheet(0)->exportToPath(exported, type, nullptr, &error));
        else
            ASSERT_TRUE(book.document->exportToPath(exported, type, &error));
        EXPECT_FALSE(leftover.exists());
        EXPECT_TRUE(QFileInfo(exported).isFile());
        QFile::remove(exported);
    }
}
