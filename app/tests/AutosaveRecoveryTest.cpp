/*
 * Checks what becomes of autosaves that earlier runs left behind: which are offered, and what
 * reopening, postponing or discarding does to them. The fixture plants workbook packages, with or
 * without a JSON record beside them, in a redirected state folder. The tests then either ask for
 * the leftovers directly or drive a launch with the alert's answer chosen beforehand. A record
 * names its run, and a lock held under that name in the Runs folder marks the run as still going.
 * Launching and saving finish later through the event loop, so documents, alerts and files are
 * checked only after a wait.
 */
#include "AppTestSupport.h"

#include "PLAutosaveRecovery.h"
#include "PLDocumentTypes.h"
#include "PLUpdateCheck.h"
#include "TSCell.h"
#include "TSDocument.h"
#include "TSSheet.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>

namespace {

// Autosaves in a state folder of the test's own, as runs of the program leave them.
class AutosaveRecoveryTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The redirect has to stand before the first use of the autosave folder, or the path made
        // below would lie outside the test's own state.
        redirect("XDG_STATE_HOME", QStringLiteral("state"));
        setDefault(PLUpdateCheck::CheckAtStartupKey, false);
        // QLockFile does not create missing folders, so Runs must exist before a test takes a lock
        // there. mkpath also makes the parent, into which the packages and records are written.
        QDir().mkpath(PLAutosaveRecovery::folder() + QStringLiteral("/Runs"));
    }

    // A workbook package whose A1 holds `text`, written where an autosave goes.
    QString autosavePackage(const QString& name, const QString& text)
    {
        // The tag in the brackets is fixed, so two packages of the same name in one test would
        // share a path. Where no record exists, the part before the brackets is what the leftover
        // is called.
        const QString path = QDir(PLAutosaveRecovery::folder()).filePath(name + QStringLiteral(" (Autosaved 0123abcd).plenar"));
        auto model = makeRef<TSDocument>();
        auto sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
        model->addSheet(sheet.get());
        sheet->setCellContent(text, 0, 0);
        QVariantMap error;
        // An ASSERT cannot be used in a function that returns a value, so a failed write is
        // reported here and the path is returned all the same.
        EXPECT_TRUE(model->writeToPath(path, TSPlenarDocumentType, true, nullptr, &error));
        model->close();
        return path;
    }

    // The record a run writes beside its autosave.
    static void record(const QString& autosave, const QString& run, const QString& file, const QString& name,
                       const QString& type = PLDocumentTypes::Native)
    {
        // The record's name is the whole package name with .json added, as in "X.plenar.json". An
        // empty `file` stands for a document that was never saved under a name of its own.
        QFile out(autosave + QStringLiteral(".json"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(QJsonObject{{"run", run}, {"file", file}, {"name", name}, {"type", type},
                                            {"saved", QStringLiteral("2024-05-01T10:00:00.000Z")}})
                      .toJson());
    }

    static QString cellText(PLDocument* document)
    {
        // A cell that does not exist reads as an empty string, so callers cannot tell it from an
        // empty cell.
        const TSCell* cell = document->document()->sheetAtIndex(0)->cellAtColumnIndex(0, 0);
        return cell ? cell->stringValue() : QString();
    }
};

} // namespace

TEST_F(AutosaveRecoveryTest, OnlyAutosavesOfRunsThatEndedAreOffered)
{
    // A Plenar still running holds its run's lock.
    QLockFile running(PLAutosaveRecovery::folder() + QStringLiteral("/Runs/running.lock"));
    // Zero keeps the lock from counting as stale because of its age. The object lives to the end
    // of the test, so the run counts as going during both lookups.
    running.setStaleLockTime(0);
    ASSERT_TRUE(running.tryLock(0));
    const QString crashed = autosavePackage(QStringLiteral("Budget"), QStringLiteral("crashed"));
    record(crashed, QStringLiteral("ended"), folder.filePath(QStringLiteral("Budget.plenar")), QStringLiteral("Budget.plenar"));
    const QString live = autosavePackage(QStringLiteral("Live"), QStringLiteral("live"));
    record(live, QStringLiteral("running"), QString(), QStringLiteral("Untitled"));
    // Only the record is written for this one; no package ever exists at the path.
    const QString gone = QDir(PLAutosaveRecovery::folder()).filePath(QStringLiteral("Gone (Autosaved 1).plenar"));
    record(gone, QStringLiteral("ended"), QString(), QStringLiteral("Gone"));
    // This package gets no record, yet it is expected among the leftovers, with no file and with
    // "Older" taken from its file name.
    const QString older = autosavePackage(QStringLiteral("Older"), QStringLiteral("older"));
    // A document of this run, autosaved and then closed normally, leaves nothing.
    PLDocument* closed = PLDocumentRegistry::shared().newDocument();
    closed->document()->sheetAtIndex(0)->setCellContent(QStringLiteral("1"), 0, 0);
    closed->noteEventEnded();
    ASSERT_TRUE(closed->autosave());
    const QString closedAutosave = closed->autosavePath();
    ASSERT_TRUE(QFileInfo::exists(closedAutosave + QStringLiteral(".json")));
    // Five autosaves are known at this point. Budget and Older count; Live is held by a lock, Gone
    // has no package, and the open document belongs to this run.
    EXPECT_EQ(PLAutosaveRecovery::leftovers().size(), 2); // this run's own is not offered
    closed->close();
    EXPECT_FALSE(QFileInfo::exists(closedAutosave));
    EXPECT_FALSE(QFileInfo::exists(closedAutosave + QStringLiteral(".json")));

    const QList<PLAutosaveRecovery::Leftover> found = PLAutosaveRecovery::leftovers();
    struct Expected {
        QString autosave;
        QString file;
        QString name;
    };
    const Expected expected[] = {
        {crashed, folder.filePath(QStringLiteral("Budget.plenar")), QStringLiteral("Budget.plenar")},
        {older, QString(), QStringLiteral("Older")},
    };
    ASSERT_EQ(found.size(), 2);
    for (const Expected& e : expected) {
        // Matching by path leaves the order of the leftovers open. The check that follows must
        // stop the test on a miss, since the iterator is dereferenced after it.
        const auto match = std::find_if(found.begin(), found.end(), [&](const auto& l) { return l.autosavePath == e.autosave; });
        ASSERT_NE(match, found.end()) << e.autosave.toStdString();
        EXPECT_EQ(match->filePath, e.file);
        EXPECT_EQ(match->name, e.name);
    }
    // The record of an autosave that is gone is cleared; the running one's stays.
    EXPECT_FALSE(QFileInfo::exists(gone + QStringLiteral(".json")));
    EXPECT_TRUE(QFileInfo::exists(live + QStringLiteral(".json")));
}

TEST_F(AutosaveRecoveryTest, ReopenAtLaunchGivesTheEditedDocumentBackUnderItsFile)
{
    const QString file = folder.filePath(QStringLiteral("Budget.plenar"));
    const QString crashed = autosavePackage(QStringLiteral("Budget"), QStringLiteral("unsaved work"));
    record(crashed, QStringLiteral("ended"), file, QStringLiteral("Budget.plenar"));
    const QString untitled = autosavePackage(QStringLiteral("Untitled"), QStringLiteral("draft"));
    record(untitled, QStringLiteral("ended"), QString(), QStringLiteral("Untitled"));

    // The answer has to be set before the launch, because the alert comes up while the launch is
    // being worked off.
    alertAnswer = PLAlert::Default;
    AppController::shared().applicationDidFinishLaunching();
    ASSERT_TRUE(waitFor([] { return PLDocumentRegistry::shared().documents().size() == 2; }));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first(), QStringLiteral("Plenar ended while 2 documents had changes that were not saved."));
    // The recovered documents take the untitled workbook's place.
    QCoreApplication::processEvents();
    // The count is taken again once pending events have run, so an empty workbook opened late
    // would show up as a third document.
    ASSERT_EQ(PLDocumentRegistry::shared().documents().size(), 2);

    PLDocument* budget = PLDocumentRegistry::shared().documents()[0];
    // This path comes from the record alone; nothing in the test has written Budget.plenar yet.
    EXPECT_EQ(budget->filePath(), file);
    EXPECT_EQ(cellText(budget), QStringLiteral("unsaved work"));
    EXPECT_TRUE(budget->isDocumentEdited());
    EXPECT_TRUE(budget->mainWindow()->isVisible());
    PLDocument* draft = PLDocumentRegistry::shared().documents()[1];
    EXPECT_TRUE(draft->filePath().isEmpty());
    EXPECT_EQ(draft->displayName(), QStringLiteral("Untitled (Recovered)"));
    EXPECT_EQ(cellText(draft), QStringLiteral("draft"));
    // The model must not keep the autosave's path, or the draft would seem to have a file already.
    EXPECT_TRUE(draft->document()->documentPath().isEmpty());
    // Recovered, they belong to this run: a second look finds nothing of an ended run.
    EXPECT_TRUE(PLAutosaveRecovery::leftovers().isEmpty());

    // Saving writes the document's own file, and the autosave goes.
    std::optional<bool> saved;
    // The optional tells a completion that has not run yet from one that reported failure, so the
    // wait ends in both cases and the result is checked separately.
    budget->saveDocumentWithCompletion([&saved](bool ok) { saved = ok; });
    ASSERT_TRUE(waitFor([&] { return saved.has_value(); }));
    EXPECT_TRUE(*saved);
    EXPECT_FALSE(budget->isDocumentEdited());
    // A native document is a package, hence a folder, and this save is the first thing to create
    // it.
    EXPECT_TRUE(QFileInfo(file).isDir());
    EXPECT_FALSE(QFileInfo::exists(crashed));
    EXPECT_FALSE(QFileInfo::exists(crashed + QStringLiteral(".json")));
    // Closed without saving, the draft takes its autosave along.
    draft->close();
    EXPECT_FALSE(QFileInfo::exists(untitled));
}

TEST_F(AutosaveRecoveryTest, NotNowKeepsTheAutosavesForTheNextLaunchAndDiscardRemovesThem)
{
    // With no empty workbook opened at launch, an empty registry shows that nothing was recovered.
    setDefault(QStringLiteral("OpenEmptyDocument"), false);
    const QString crashed = autosavePackage(QStringLiteral("Budget"), QStringLiteral("unsaved"));
    record(crashed, QStringLiteral("ended"), QString(), QStringLiteral("Budget"));

    alertAnswer = PLAlert::Alternate;
    AppController::shared().applicationDidFinishLaunching();
    ASSERT_TRUE(waitFor([&] { return AppController::shared().isLaunched() && !alerts.isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Plenar ended while the document “Budget” had changes that were not saved.")});
    EXPECT_TRUE(PLDocumentRegistry::shared().documents().isEmpty());
    EXPECT_TRUE(QFileInfo(crashed).isDir());

    // Without clearing, the alert of the first launch would end the next wait at once.
    alerts.clear();
    alertAnswer = PLAlert::Other;
    // Calling this again stands for the next launch, which must find the same package because the
    // first answer left it in place.
    AppController::shared().applicationDidFinishLaunching();
    ASSERT_TRUE(waitFor([&] { return !alerts.isEmpty(); }));
    // The alert is noted before its answer has taken effect, so the removal needs a wait of its
    // own.
    ASSERT_TRUE(waitFor([&] { return !QFileInfo::exists(crashed); }));
    EXPECT_FALSE(QFileInfo::exists(crashed + QStringLiteral(".json")));
    EXPECT_TRUE(PLDocumentRegistry::shared().documents().isEmpty());
}

TEST_F(AutosaveRecoveryTest, ADocumentRecoveredTwiceKeepsOneRecoveredSuffix)
{
    // The autosave of a recovered draft records the recovered title; a second crash offers it.
    const QString again = autosavePackage(QStringLiteral("Untitled (Recovered)"), QStringLiteral("draft"));
    // The recorded name already ends in the suffix. Adding it blindly would give "Untitled
    // (Recovered) (Recovered)".
    record(again, QStringLiteral("ended"), QString(), QStringLiteral("Untitled (Recovered)"));

    alertAnswer = PLAlert::Default;
    AppController::shared().applicationDidFinishLaunching();
    ASSERT_TRUE(waitFor([] { return PLDocumentRegistry::shared().documents().size() == 1; }));
    QCoreApplication::processEvents();
    PLDocument* draft = PLDocumentRegistry::shared().documents().first();
    EXPECT_EQ(draft->displayName(), QStringLiteral("Untitled (Recovered)"));
    EXPECT_EQ(cellText(draft), QStringLiteral("draft"));
    draft->close();
}
