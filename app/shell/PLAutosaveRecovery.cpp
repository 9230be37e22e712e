/*
 * Records which run of the program wrote each autosave, and finds and reopens those whose run has
 * ended. The run's lock file is the test: noteAutosave takes this run's lock and writes its name
 * into the record, and leftovers counts a run as ended when its lock can be taken. At launch
 * offerLeftovers collects the leftovers, asks once for all of them, and then hands each to reopen
 * or forget, or leaves it alone. A reopened autosave gets a new record in this run's name, so it
 * is no leftover while this run lives.
 */
#include "PLAutosaveRecovery.h"

#include "PLAlert.h"
#include "PLDesktopFolders.h"
#include "PLDocument.h"
#include "PLDocumentRegistry.h"
#include "PLDocumentError.h"
#include "PLDocumentTypes.h"
#include "PLLocalizedFormat.h"
#include "TSDocument.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>
#include <algorithm>
#include <memory>

namespace {

const QString RecordSuffix = QStringLiteral(".json");

QString runsFolder()
{
    return QDir(PLAutosaveRecovery::folder()).filePath(QStringLiteral("Runs"));
}

QString lockPath(const QString& run)
{
    return QDir(runsFolder()).filePath(run + QStringLiteral(".lock"));
}

// A lock that does not go stale by age: only its process ending frees it.
std::unique_ptr<QLockFile> makeLock(const QString& run)
{
    auto lock = std::make_unique<QLockFile>(lockPath(run));
    lock->setStaleLockTime(0);
    return lock;
}

// This run: its name, and the lock it holds from its first autosave to its end.
const QString& thisRun()
{
    static const QString run = QUuid::createUuid().toString(QUuid::WithoutBraces);
    static std::unique_ptr<QLockFile> held;
    // The first caller makes the Runs folder and takes the lock; the static holds it until the
    // program's statics are destroyed. The lock is tried once and a failure is only logged, so the
    // name is returned in either case.
    if (!held) {
        QDir().mkpath(runsFolder());
        held = makeLock(run);
        if (!held->tryLock(0))
            qWarning().noquote() << QStringLiteral("The lock of this run's autosaves could not be taken at %1").arg(lockPath(run));
    }
    return run;
}

QJsonObject readRecord(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The name a record-less autosave was written under: "Book (Autosaved 1a2b3c4d).plenar".
QString nameOfPackage(const QString& path)
{
    static const QRegularExpression autosaved(QStringLiteral(" \\(Autosaved [0-9a-f]+\\)$"));
    // “Q1.2 (Autosaved 1a2b3c4d).plenar” first loses its last extension and then the bracketed
    // part, leaving “Q1.2”.
    return QFileInfo(path).completeBaseName().remove(autosaved);
}

} // namespace

QString PLAutosaveRecovery::folder()
{
    return QDir(PLDesktopFolders::stateHome()).filePath(QStringLiteral("Plenar/Autosave Information"));
}

void PLAutosaveRecovery::noteAutosave(const QString& autosavePath, const QString& filePath, const QString& name, const QString& fileType)
{
    QDir().mkpath(QFileInfo(autosavePath).absolutePath());
    // Building the record calls thisRun, so the lock is held before a record naming this run is on
    // disk. In the other order a second Plenar could read the run as ended.
    const QJsonObject record{
        {QStringLiteral("run"), thisRun()},
        {QStringLiteral("file"), filePath},
        {QStringLiteral("name"), name},
        {QStringLiteral("type"), fileType},
        {QStringLiteral("saved"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
    };
    // QSaveFile replaces the old record only on commit, so a write that breaks off leaves the
    // previous one whole.
    QSaveFile file(autosavePath + RecordSuffix);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(record).toJson()) < 0 || !file.commit())
        qWarning().noquote() << QStringLiteral("The record of the autosave %1 could not be written").arg(autosavePath);
}

void PLAutosaveRecovery::forget(const QString& autosavePath)
{
    // QDir takes an empty path for the current folder, which the recursive removal would then
    // delete.
    if (autosavePath.isEmpty())
        return;
    // The autosave goes before its record: if this is cut short, a record alone is left, which
    // leftovers clears away, whereas an autosave alone could be offered again.
    QDir(autosavePath).removeRecursively();
    QFile::remove(autosavePath + RecordSuffix);
}

QList<PLAutosaveRecovery::Leftover> PLAutosaveRecovery::leftovers()
{
    const QDir folder(PLAutosaveRecovery::folder());
    if (!folder.exists())
        return {};
    // Whether each run named by a record has ended; an ended run's lock is taken here and
    // let go (which removes it) once its records have been looked at.
    QHash<QString, bool> ended;
    std::vector<std::unique_ptr<QLockFile>> endedLocks;
    auto hasEnded = [&](const QString& run) {
        // Each run is tested once: a second try would find the lock already held in endedLocks and
        // take the run for a living one.
        const auto known = ended.constFind(run);
        if (known != ended.cend())
            return *known;
        bool gone = false;
        // An empty name counts as not ended, and so does this run. Calling thisRun here also makes
        // the Runs folder before makeLock needs it. A run whose lock file is already gone counts
        // as ended, since its lock can be taken afresh; that keeps leftovers put off with “Not
        // Now” on offer at the next launch.
        if (!run.isEmpty() && run != thisRun()) {
            std::unique_ptr<QLockFile> lock = makeLock(run);
            gone = lock->tryLock(0);
            if (gone)
                endedLocks.push_back(std::move(lock));
        }
        ended.insert(run, gone);
        return gone;
    };

    QList<std::pair<QDateTime, Leftover>> found;
    QStringList recorded;
    for (const QString& entry : folder.entryList({QStringLiteral("*") + RecordSuffix}, QDir::Files)) {
        const QString recordPath = folder.filePath(entry);
        const QString autosave = recordPath.chopped(RecordSuffix.size());
        // Noted before the run is tested, so that the second pass below does not take the autosave
        // of a living run for one without a record.
        recorded.append(autosave);
        const QJsonObject record = readRecord(recordPath);
        if (!hasEnded(record.value(QStringLiteral("run")).toString()))
            continue;
        // Tested only for ended runs: a living run writes the record before the autosave, so a
        // missing folder proves nothing there.
        if (!QFileInfo(autosave).isDir()) {
            QFile::remove(recordPath);
            continue;
        }
        Leftover leftover{autosave, record.value(QStringLiteral("file")).toString(), record.value(QStringLiteral("name")).toString(),
                          record.value(QStringLiteral("type")).toString()};
        if (leftover.name.isEmpty())
            leftover.name = nameOfPackage(autosave);
        if (leftover.fileType.isEmpty())
            leftover.fileType = PLDocumentTypes::Native;
        found.append({QDateTime::fromString(record.value(QStringLiteral("saved")).toString(), Qt::ISODateWithMs), leftover});
    }
    // Autosaves written before their run kept records have no writer to ask for.
    const QString packages = QStringLiteral("*.") + PLDocumentTypes::NativeExtension;
    for (const QFileInfo& package : folder.entryInfoList({packages}, QDir::Dirs | QDir::NoDotAndDotDot))
        if (!recorded.contains(package.filePath()))
            found.append({package.lastModified().toUTC(),
                          Leftover{package.filePath(), QString(), nameOfPackage(package.filePath()), PLDocumentTypes::Native}});
    // The locks of runs that ended with nothing left behind go too.
    for (const QString& entry : QDir(runsFolder()).entryList({QStringLiteral("*.lock")}, QDir::Files))
        hasEnded(entry.chopped(5));
    endedLocks.clear();

    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<Leftover> result;
    for (const auto& entry : std::as_const(found))
        result.append(entry.second);
    return result;
}

PLDocument* PLAutosaveRecovery::reopen(const Leftover& leftover)
{
    PLDocumentRegistry& controller = PLDocumentRegistry::shared();
    auto* document = new PLDocument;
    PLDocumentError error;
    // Read as the native type whatever leftover.fileType says; that type belongs to the document's
    // own file and is set afterwards.
    if (!document->readFromURL(leftover.autosavePath, PLDocumentTypes::Native, &error)) {
        qWarning().noquote() << QStringLiteral("The autosave %1 could not be read: %2").arg(leftover.autosavePath, error.reason);
        delete document;
        return nullptr;
    }
    if (!leftover.filePath.isEmpty()) {
        document->setFileType(leftover.fileType);
        document->setFileURL(leftover.filePath);
    } else {
        // The autosave of a recovered document keeps its recovered title: recovered again, it
        // takes no second suffix.
        const QString suffix = PLLocalizedFormat(QStringLiteral("%@ (Recovered)"), QString());
        // “Book” becomes “Book (Recovered)”, and “Book (Recovered)” stays as it is.
        document->setUntitledName(leftover.name.endsWith(suffix)
                                      ? leftover.name
                                      : PLLocalizedFormat(QStringLiteral("%@ (Recovered)"), leftover.name));
        document->document()->setDocumentPath(QString());
    }
    document->adoptAutosave(leftover.autosavePath);
    // Names this run as the writer in place of the ended one; without it another launch would
    // offer a document that is open here.
    noteAutosave(leftover.autosavePath, leftover.filePath, document->displayName(), document->fileType());
    controller.addDocument(document);
    document->makeWindowControllers();
    document->showWindows();
    return document;
}

void PLAutosaveRecovery::offerLeftovers(std::function<void()> done)
{
    const QList<Leftover> found = leftovers();
    if (found.isEmpty()) {
        done();
        return;
    }
    QStringList names;
    for (const Leftover& leftover : found)
        names.append(leftover.filePath.isEmpty() ? leftover.name : QFileInfo(leftover.filePath).fileName());
    PLAlert::Content content;
    content.warning = true;
    content.message = found.size() == 1
                          ? PLLocalizedFormat(QStringLiteral("Plenar ended while the document “%@” had changes that were not saved."), names.first())
                          : PLLocalizedFormat(QStringLiteral("Plenar ended while %d documents had changes that were not saved."), int(found.size()));
    content.informativeText = found.size() == 1
                                  ? PLLocalizedString(QStringLiteral("Its last version saved automatically can be reopened."))
                                  : PLLocalizedFormat(QStringLiteral("Their last versions saved automatically can be reopened: %@."),
                                                      names.join(QStringLiteral(", ")));
    content.defaultButton = PLLocalizedString(QStringLiteral("Reopen"));
    content.alternateButton = PLLocalizedString(QStringLiteral("Not Now"));
    content.otherButton = PLLocalizedString(QStringLiteral("Discard"));
    // A leftover that cannot be reopened does not stop the others, and `done` runs after the last
    // one. Escape counts as “Not Now”, so it discards nothing: the autosaves and their records
    // stay.
    PLAlert::show(nullptr, content, [found, done = std::move(done)](int code) {
        for (const Leftover& leftover : found) {
            if (code == PLAlert::Default)
                reopen(leftover);
            else if (code == PLAlert::Other)
                forget(leftover.autosavePath);
        }
        done();
    });
}
