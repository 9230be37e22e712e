/*
 * Drives a document from creation or opening through edits, undo, autosave and save to the close
 * review and the freeing of its model. The tests act on PLDocument and the shared
 * PLDocumentRegistry, while the fixture supplies the user's answers (saveAnswer, alertAnswer) and
 * collects what was asked and written (alerts, proposals, writes, autosaves). An answer has to be
 * set before the call that asks for it. Results that come on a later turn of the event loop are
 * awaited with waitFor before they are checked, and completion handlers report through a
 * std::optional, so that "not called yet" differs from "called with false".
 */
#include "AppTestSupport.h"
#include "PLApplication.h"

#include <QDialog>

#include "Exception.h"
#include "PLDocumentError.h"
#include "PLDocumentTypes.h"
#include "PLDocumentWindow.h"
#include "TSCSVLoader.h"
#include "TSCell.h"
#include "TSDocument.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QPointer>
#include <QTest>
#include <atomic>
#include <functional>
#include <thread>

namespace {

using DocumentTest = AppTest;

// Goes through the shared registry, so a path that is already open gives back the document that
// holds it. A test that wants the file read anew has to close the document first.
PLDocument* openFile(const QString& path)
{
    return PLDocumentRegistry::shared().openDocumentWithContentsOfURL(path, true, nullptr);
}

// Writes to the first sheet, whichever sheet is current, and takes the column before the row.
// Ending the event makes the edit an undo step, which the tests of undo and of the edited state
// count on.
void typeInto(PLDocument* document, const QString& text, int column = 0, int row = 0)
{
    document->document()->sheetAtIndex(0)->setCellContent(text, column, row);
    document->noteEventEnded();
}

// A cell that does not exist reads as an empty string, so a test for emptiness holds both for a
// cell that undo removed and for one left without content.
QString cellText(PLDocument* document, int column = 0, int row = 0)
{
    const TSCell* cell = document->document()->sheetAtIndex(0)->cellAtColumnIndex(column, row);
    return cell ? cell->stringValue() : QString();
}

} // namespace

TEST_F(DocumentTest, ANewWorkbookHasTheDefaultSheets)
{
    // The defaults have to be in place before newDocument, which builds the sheets from them.
    setDefault(QStringLiteral("Sheets"), 3);
    setDefault(QStringLiteral("Rows"), 100);
    setDefault(QStringLiteral("ShowGrid"), false);
    PLDocument* document = PLDocumentRegistry::shared().newDocument();
    TSDocument* model = document->document();
    ASSERT_EQ(model->count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(model->sheetAtIndex(i)->name(), QStringLiteral("Sheet%1").arg(i + 1));
    // The limits are the last index and not a count: 100 rows give 99, and 26 columns give 25.
    EXPECT_EQ(model->sheetAtIndex(0)->maxRows(), 99);
    EXPECT_EQ(model->sheetAtIndex(0)->maxColumns(), 25);
    EXPECT_FALSE(model->sheetAtIndex(0)->isShowGrid());
    EXPECT_EQ(document->currentSheet(), model->sheetAtIndex(0));
    EXPECT_NE(document->undoManager(), nullptr);
    // Document and model share one undo manager. That is how an edit made straight on the model,
    // as typeInto does, can be undone through the document.
    EXPECT_EQ(model->undoManager(), document->undoManager());
    // Adding the default sheets must not count as an edit, or closing an untouched new workbook
    // would ask about saving.
    EXPECT_FALSE(document->isDocumentEdited());
}

TEST_F(DocumentTest, OpeningAnExcelWorkbookInstallsItsModel)
{
    const QString path = excelWorkbook();
    PLDocument* document = openFile(path);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->fileType(), PLDocumentTypes::MSExcel);
    EXPECT_EQ(document->filePath(), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(document->document()->documentPath(), document->filePath());
    EXPECT_GE(document->document()->count(), 1);
    EXPECT_EQ(document->currentSheet(), document->document()->firstVisibleSheet());
    // The [*] is Qt's placeholder for the modified mark. windowTitle() returns it as written,
    // whether or not the window is modified.
    EXPECT_EQ(document->mainWindow()->windowTitle(), QStringLiteral("styles.xls[*] - Plenar"));
    // Opening it again brings the open one forward.
    EXPECT_EQ(openFile(path), document);
    // The second opening must not register a second document for the same file.
    EXPECT_EQ(PLDocumentRegistry::shared().documents().size(), 1);
}

// A sheet read from another format ends where its data ends: it gets the room of a new
// sheet beyond its data, so that Down at the last record and typing there add a record
// instead of overwriting it; with dynamic size for new sheets, it grows as they do. None of
// it is an edit of the document.
TEST_F(DocumentTest, AnOpenedForeignWorkbookHasRoomToGrowBeyondItsData)
{
    for (bool dynamic : {false, true}) {
        SCOPED_TRACE(dynamic);
        setDefault(QStringLiteral("DynamicSize"), dynamic);
        setDefault(QStringLiteral("Rows"), 100);
        setDefault(QStringLiteral("Columns"), 10);
        PLDocument* document = openFile(excelWorkbook());
        ASSERT_NE(document, nullptr);
        for (const Ref<TSSheet>& sheet : document->document()->sheets()) {
            const _TSPoint used = sheet->usedColumnsRows();
            EXPECT_EQ(sheet->isDynamicSize(), dynamic);
            if (!dynamic) {
                // With 100 default rows, a sheet whose data ends at row 20 must reach row 120 or
                // further. The columns follow the same sum with 10.
                EXPECT_GE(sheet->maxRows(), used.row + 100) << sheet->name().toStdString();
                EXPECT_GE(sheet->maxColumns(), used.column + 10) << sheet->name().toStdString();
            }
        }
        // The sheets were enlarged after reading, so both the edited state and the undo stack are
        // checked for traces of it.
        EXPECT_FALSE(document->isDocumentEdited());
        EXPECT_FALSE(document->undoManager()->canUndo());
        // Without this, the second round's openFile would return the document already open, made
        // under the first round's DynamicSize.
        closeAllDocuments();
    }
}

// Save As onto another workbook's package replaces it: the package then holds this
// workbook, and nothing lands inside it.
TEST_F(DocumentTest, SavingAsOntoAnExistingPackageReplacesIt)
{
    PLDocument* old = PLDocumentRegistry::shared().newDocument();
    typeInto(old, QStringLiteral("old"));
    // Puts a real package at A.plenar, so that the later Save As meets an existing directory and
    // not a free name.
    PLDocument* reopened = saveAndReopen(old, QStringLiteral("A.plenar"));
    ASSERT_NE(reopened, nullptr);
    closeAllDocuments();

    PLDocument* other = PLDocumentRegistry::shared().newDocument();
    typeInto(other, QStringLiteral("new"));
    saveAnswer = folder.filePath(QStringLiteral("A.plenar"));
    other->saveDocumentAs();
    // saveDocumentAs is given no completion handler here, so the end of the save is read from the
    // document: it has the new path and is no longer edited.
    ASSERT_TRUE(waitFor([&] { return other->filePath() == QFileInfo(saveAnswer).absoluteFilePath() && !other->isDocumentEdited(); }));
    EXPECT_EQ(other->mainWindow()->windowTitle(), QStringLiteral("A.plenar[*] - Plenar"));
    // A package is a directory, and moving a new one onto it could put it inside as
    // A.plenar/A.plenar instead of replacing it.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("A.plenar/A.plenar"))));
    // Closed first so that the package is read back from disk instead of the open document being
    // brought forward.
    closeAllDocuments();
    PLDocument* again = openFile(folder.filePath(QStringLiteral("A.plenar")));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->document()->sheetAtIndex(0)->cellContentAtColumnIndex(0, 0), QStringLiteral("new"));
}

TEST_F(DocumentTest, ANativeWorkbookRestoresItsStoredFrameAndSheet)
{
    // Saved by the engine's own writer, through the document.
    setDefault(QStringLiteral("Sheets"), 2);
    PLDocument* saved = PLDocumentRegistry::shared().newDocument();
    typeInto(saved, QStringLiteral("kept"));
    // The frame and the current sheet are changed before the save because they are stored with the
    // workbook as it is written.
    saved->mainWindow()->setGeometry(40, 60, 700, 500);
    saved->nextSheet();
    const QString path = folder.filePath(QStringLiteral("Stored.plenar"));
    saveAnswer = path;
    std::optional<bool> ok;
    saved->saveDocumentWithCompletion([&ok](bool result) { ok = result; });
    ASSERT_TRUE(waitFor([&] { return ok.has_value(); }));
    // The collected alerts are printed on failure, since they hold the reason the save gave.
    ASSERT_TRUE(*ok) << qPrintable(alerts.join(u'\n'));
    EXPECT_TRUE(QFileInfo(path).isDir());
    closeAllDocuments();

    PLDocument* document = openFile(path);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->fileType(), PLDocumentTypes::Native);
    EXPECT_EQ(document->mainWindow()->geometry(), QRect(40, 60, 700, 500));
    // nextSheet had moved from Sheet1 to Sheet2. The text was typed into the first sheet, where
    // cellText looks for it, so the two checks do not depend on each other.
    EXPECT_EQ(document->currentSheet()->name(), QStringLiteral("Sheet2"));
    EXPECT_EQ(cellText(document), QStringLiteral("kept"));
    EXPECT_FALSE(document->isDocumentEdited());
}

TEST_F(DocumentTest, SavingWritesOnlyTheNativeType)
{
    recordWrites();
    PLDocument* document = PLDocumentRegistry::shared().newDocument();
    // A foreign type is refused before the writer is reached, which the empty list of writes
    // shows.
    EXPECT_FALSE(document->writeToURL(folder.filePath(QStringLiteral("a.xls")), PLDocumentTypes::MSExcel));
    EXPECT_TRUE(writes.isEmpty());
    EXPECT_TRUE(document->writeToURL(folder.filePath(QStringLiteral("a.plenar")), PLDocumentTypes::Native));
    ASSERT_EQ(writes.size(), 1);
    // autosaves runs parallel to writes: its entry tells whether the write of the same position
    // was an autosave.
    EXPECT_FALSE(autosaves.first());
    // The window's frame and the current sheet travel with the workbook.
    EXPECT_EQ(document->document()->userData().value(QStringLiteral("frame")).toString(), document->mainWindow()->stringWithSavedFrame());
    EXPECT_EQ(document->document()->userData().value(QStringLiteral("current sheet")).toString(), QStringLiteral("Sheet1"));
}

TEST_F(DocumentTest, SavingAnImportedWorkbookRunsSaveAsWithANativeName)
{
    recordWrites();
    const QString original = folder.filePath(QStringLiteral("Simple.xls"));
    // Works on a copy in the test's folder, so the shared sample stays as it is and the proposed
    // name can be foretold.
    ASSERT_TRUE(QFile::copy(excelWorkbook(), original));
    // The bytes are kept from before the opening, to compare with the file once the save is over.
    const QByteArray before = [&] { QFile f(original); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    PLDocument* document = openFile(original);
    ASSERT_NE(document, nullptr);
    typeInto(document, QStringLiteral("changed"));
    saveAnswer = folder.filePath(QStringLiteral("Simple.plenar"));
    std::optional<bool> saved;
    document->saveDocumentWithCompletion([&saved](bool ok) { saved = ok; });
    ASSERT_TRUE(waitFor([&] { return saved.has_value(); }));
    EXPECT_TRUE(*saved);
    ASSERT_EQ(proposals.size(), 1);
    // The panel proposes the same folder and base name with the native suffix: Simple.xls becomes
    // Simple.plenar.
    EXPECT_EQ(proposals.first(), folder.filePath(QStringLiteral("Simple.plenar")));
    EXPECT_EQ(writes, QStringList{saveAnswer});
    EXPECT_EQ(document->fileType(), PLDocumentTypes::Native);
    // After the Save As the document belongs to the new file, so a further save no longer concerns
    // the .xls.
    EXPECT_EQ(document->filePath(), saveAnswer);
    EXPECT_FALSE(document->isDocumentEdited());
    QFile after(original);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

TEST_F(DocumentTest, ACancelledSaveAsCompletesUnsaved)
{
    recordWrites();
    PLDocument* document = PLDocumentRegistry::shared().newDocument();
    std::optional<bool> saved;
    // No saveAnswer is set, which stands for a cancelled panel. The handler must still be called,
    // with false, or a caller waiting for it would never go on.
    document->saveDocumentWithCompletion([&saved](bool ok) { saved = ok; });
    ASSERT_TRUE(waitFor([&] { return saved.has_value(); }));
    EXPECT_FALSE(*saved);
    EXPECT_TRUE(writes.isEmpty());
}

TEST_F(DocumentTest, AutosaveOfAnImportedWorkbookWritesTheNativePackage)
{
    recordWrites();
    PLDocument* document = openFile(excelWorkbook());
    ASSERT_NE(document, nullptr);
    // A direct autosave writes even though nothing was edited; leaving out unedited documents is
    // the work of the registry's autosaveDocuments.
    EXPECT_TRUE(document->autosave());
    ASSERT_EQ(writes.size(), 1);
    EXPECT_TRUE(autosaves.first());
    EXPECT_TRUE(writes.first().endsWith(QStringLiteral(".plenar")));
    // The copy lies outside the test's folder, and the document keeps its Excel type: an autosave
    // does not turn the imported workbook into a native one.
    EXPECT_FALSE(writes.first().startsWith(folder.path()));
    EXPECT_EQ(document->fileType(), PLDocumentTypes::MSExcel);
    // The autosaved copy goes when the document closes.
    EXPECT_TRUE(QFileInfo::exists(writes.first()));
    // The copy was seen to exist just before, as the check after closing would otherwise also pass
    // if no file had been written.
    document->close();
    EXPECT_FALSE(QFileInfo::exists(writes.first()));
}

TEST_F(DocumentTest, TheAutosaveTimerSavesOnlyEditedDocuments)
{
    recordWrites();
    PLDocument* untouched = PLDocumentRegistry::shared().newDocument();
    PLDocument* edited = PLDocumentRegistry::shared().newDocument();
    typeInto(edited, QStringLiteral("1"));
    // Calls the registry directly instead of waiting for a timer. Both documents are open, but
    // just the edited one may appear among the writes.
    PLDocumentRegistry::shared().autosaveDocuments();
    EXPECT_EQ(writes, QStringList{edited->autosavePath()});
    PLDocumentRegistry::shared().autosaveDocuments();
    EXPECT_EQ(writes.size(), 1); // nothing new since
    Q_UNUSED(untouched);
}

TEST_F(DocumentTest, AFailedSaveSaysWhyAndLosesNothing)
{
    // The arguments make the writer fail with this message, so the save gets as far as writing and
    // then breaks off.
    recordWrites(false, QStringLiteral("The disk is full."));
    PLDocument* document = PLDocumentRegistry::shared().newDocument();
    typeInto(document, QStringLiteral("keep me"));
    saveAnswer = folder.filePath(QStringLiteral("Full.plenar"));
    std::optional<bool> saved;
    document->saveDocumentWithCompletion([&saved](bool ok) { saved = ok; });
    ASSERT_TRUE(waitFor([&] { return saved.has_value(); }));
    EXPECT_FALSE(*saved);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.first().contains(QStringLiteral("could not be saved")));
    // The document must look as it did before the attempt: still edited, and without a path, so
    // that the target that failed is not taken for its file.
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_TRUE(document->filePath().isEmpty());
    EXPECT_EQ(cellText(document), QStringLiteral("keep me"));
}

TEST_F(DocumentTest, AnExceptionBecomesTheInternalErrorAlertThatProposesABackup)
{
    recordWrites();
    PLDocument* document = PLDocumentRegistry::shared().newDocument();
    // Gives the document a path without writing a file. The backup name is made from it:
    // Book.plenar leads to Book Backup.plenar in the same folder.
    document->setFileURL(folder.filePath(QStringLiteral("Book.plenar")));
    // An empty answer cancels the panel that proposes the backup, so the proposal is recorded but
    // no write follows.
    saveAnswer.clear();
    // perform catches what its action throws and turns it into an alert, so the exception does not
    // reach the test.
    document->perform([] { throw Exception(QStringLiteral("NSGenericException"), QStringLiteral("boom")); });
    ASSERT_TRUE(waitFor([&] { return !proposals.isEmpty(); }));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first(), QStringLiteral("The last action has resulted in an internal error:\nboom"));
    EXPECT_EQ(proposals.first(), folder.filePath(QStringLiteral("Book Backup.plenar")));
    // Nothing is written without the user's choice.
    EXPECT_TRUE(writes.isEmpty());
    // A plain C++ exception takes the same path.
    document->perform([] { throw std::runtime_error("bad"); });
    ASSERT_TRUE(waitFor([&] { return alerts.size() == 2; }));
}

TEST_F(DocumentTest, ACircularReferenceIsAnsweredByAnAlertThatUndoes)
{
    PLDocument* document = PLDocumentRegistry::shared().newDocument();
    typeInto(document, QStringLiteral("5"));
    ASSERT_EQ(cellText(document), QStringLiteral("5"));
    // The exception's name selects the alert and its reason becomes the formula shown there, here
    // =A1.
    document->perform([] { throw Exception(QStringLiteral("CircularReference"), QStringLiteral("=A1")); });
    // The alert's answer undoes the last step, and typing 5 was the one step there was, so the
    // cell ends up empty.
    ASSERT_TRUE(waitFor([&] { return cellText(document).isEmpty(); }));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.first().startsWith(QStringLiteral("The formula '=A1' is creating a circular reference")));
    // The step taken back must not be offered for redo, as that would bring the circular formula
    // back.
    EXPECT_FALSE(document->undoManager()->canRedo());
}

// An undo step that fails half-way, through Edit > Undo or the circular-reference alert's
// Undo, leaves the document as it was before the undo, keeps the step to undo, and says so
// with the internal-error alert instead of leaving the cells half taken back in silence.
TEST_F(DocumentTest, AnUndoThatFailsLeavesTheDocumentAsItWasAndSaysSo)
{
    recordWrites();
    PLDocument* document = PLDocumentRegistry::shared().newDocument();
    typeInto(document, QStringLiteral("5"));
    UndoManager* undo = document->undoManager();
    // An empty type whose object serves as the target of the throwing action. Its address lets
    // that one action be removed later without touching the cell edits.
    struct Failing {
    } failing;
    // One step: a throwing action that runs last when undone, and two typed cells.
    undo->beginUndoGrouping();
    // Undo runs a group's actions in reverse. Registered first, this one throws last, when 8 and
    // then 7 have already been taken back, so the checks below show that both cells are restored.
    undo->registerUndo(&failing, [] { throw Exception(QStringLiteral("NSGenericException"), QStringLiteral("boom")); });
    document->document()->sheetAtIndex(0)->setCellContent(QStringLiteral("7"), 0, 0);
    document->document()->sheetAtIndex(0)->setCellContent(QStringLiteral("8"), 0, 1);
    undo->endUndoGrouping();
    document->noteEventEnded();
    saveAnswer.clear();
    // Taken after the step is closed; a failed undo has to leave this count as it is, or the step
    // would be lost.
    const std::size_t groups = undo->undoGroupCount();

    // Both ways lead to the same failing undo: one calls it directly, the other reaches it through
    // the answer to the circular-reference alert.
    const struct {
        const char* name;
        std::function<void()> undoIt;
    } paths[]{
        {"Edit > Undo", [document] { document->perform([document] { document->undo(); }); }},
        {"the circular-reference alert", [document] {
             document->perform([] { throw Exception(QStringLiteral("CircularReference"), QStringLiteral("=A1")); });
         }},
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.name);
        alerts.clear();
        path.undoIt();
        // Looks for the message among the alerts instead of expecting a single one, because the
        // second path shows the circular-reference alert first.
        ASSERT_TRUE(waitFor([&] { return alerts.contains(QStringLiteral("The last action has resulted in an internal error:\nboom")); }));
        EXPECT_EQ(cellText(document, 0, 0), QStringLiteral("7"));
        EXPECT_EQ(cellText(document, 0, 1), QStringLiteral("8"));
        EXPECT_EQ(undo->undoGroupCount(), groups);
        // The actions that ran before the throw may have registered their opposites, and none of
        // these may remain as a redo step.
        EXPECT_FALSE(undo->canRedo());
        EXPECT_TRUE(document->isDocumentEdited());
    }
    // Once the failing action is gone, the step undoes whole.
    undo->removeAllActions(&failing);
    // The group now holds just the two cell edits, so undoing it puts 5 back in the first cell and
    // empties the one below.
    document->undo();
    EXPECT_EQ(cellText(document, 0, 0), QStringLiteral("5"));
    EXPECT_TRUE(cellText(document, 0, 1).isEmpty());
}

TEST_F(DocumentTest, UndoAndRedoFollowTheSavedState)
{
    recordWrites();
    PLDocument* document = PLDocumentRegistry::shared().newDocument();
    typeInto(document, QStringLiteral("1"));
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_TRUE(document->mainWindow()->isWindowModified());
    document->undo();
    // Undoing the first edit returns to the state the document was created in, which counts as
    // unedited.
    EXPECT_FALSE(document->isDocumentEdited());
    document->redo();
    EXPECT_TRUE(document->isDocumentEdited());
    saveAnswer = folder.filePath(QStringLiteral("Saved.plenar"));
    std::optional<bool> saved;
    document->saveDocumentWithCompletion([&saved](bool ok) { saved = ok; });
    ASSERT_TRUE(waitFor([&] { return saved.has_value(); }));
    EXPECT_FALSE(document->isDocumentEdited());
    // Going back past the save is a difference from the file too: the cell is empty, while the
    // file holds 1.
    document->undo();
    EXPECT_TRUE(document->isDocumentEdited());
    // A new change after undoing past the save cannot lead back to it.
    typeInto(document, QStringLiteral("2"), 1, 1);
    // The file holds 1. After the save, undo emptied the cell, and typing 2 elsewhere dropped the
    // redo that led back to 1. Undoing the 2 therefore gives an empty sheet and not the saved
    // state.
    document->undo();
    EXPECT_TRUE(document->isDocumentEdited());
    // Save goes to the file now, without a panel.
    saved.reset();
    document->saveDocumentWithCompletion([&saved](bool ok) { saved = ok; });
    // No waitFor here: with a path known there is no panel, and the handler has run by the time
    // the call returns.
    ASSERT_TRUE(saved.has_value());
    // The one proposal is from the first save, while the writes have gone from one to two.
    EXPECT_EQ(proposals.size(), 1);
    EXPECT_EQ(writes.size(), 2);
}

TEST_F(DocumentTest, TheCloseReviewOfAnImportedWorkbookCompletesAfterItsSaveAs)
{
    recordWrites();
    PLDocument* document = openFile(excelWorkbook());
    ASSERT_NE(document, nullptr);
    typeInto(document, QStringLiteral("changed"));
    QPointer<PLDocument> guard(document);
    saveAnswer = folder.filePath(QStringLiteral("Reviewed.plenar"));
    std::optional<bool> closed;
    // The answers chain: the review's alert leads to Save, which for an Excel file becomes Save
    // As, and the close completes after that write.
    document->performClose([&closed](bool ok) { closed = ok; });
    ASSERT_TRUE(waitFor([&] { return closed.has_value(); }));
    EXPECT_TRUE(*closed);
    EXPECT_EQ(writes, QStringList{saveAnswer});
    EXPECT_TRUE(PLDocumentRegistry::shared().documents().isEmpty());
    EXPECT_TRUE(alerts.first().contains(QStringLiteral("styles.xls")));
}

TEST_F(DocumentTest, TheCloseReviewCanDiscardOrCancel)
{
    PLDocument* document = PLDocumentRegistry::shared().newDocument();
    typeInto(document, QStringLiteral("x"));
    // Alternate cancels the review here: the handler gets false and the document stays open.
    alertAnswer = PLAlert::Alternate;
    std::optional<bool> closed;
    document->performClose([&closed](bool ok) { closed = ok; });
    ASSERT_TRUE(waitFor([&] { return closed.has_value(); }));
    EXPECT_FALSE(*closed);
    EXPECT_FALSE(document->isClosed());
    alertAnswer = PLAlert::Other; // Don't Save
    // The old value has to go, or the next waitFor would be satisfied at once by the cancelled
    // close.
    closed.reset();
    document->performClose([&closed](bool ok) { closed = ok; });
    ASSERT_TRUE(waitFor([&] { return closed.has_value(); }));
    EXPECT_TRUE(*closed);
    EXPECT_TRUE(PLDocumentRegistry::shared().documents().isEmpty());
}

namespace {

// A model that tells where and whether it was freed.
class TrackedModel : public TSDocument {
public:
    // The model keeps both pointers and writes through them when it is destroyed, so the variables
    // have to outlive it.
    TrackedModel(std::atomic<bool>* freed, std::thread::id* where)
        : m_freed(freed)
        , m_where(where)
    {
    }
    ~TrackedModel() override
    {
        *m_where = std::this_thread::get_id();
        // Set after the thread id: whoever sees true in the atomic flag can then read the id,
        // which is no atomic itself.
        m_freed->store(true);
    }

private:
    std::atomic<bool>* m_freed;
    std::thread::id* m_where;
};

} // namespace

TEST_F(DocumentTest, TheCloseWorkerFreesTheModelAfterTheWindowHasGone)
{
    std::atomic<bool> freed{false};
    std::thread::id where;
    PLDocument* document = PLDocumentRegistry::shared().newDocument();
    {
        // The block ends the test's own reference. If it lived on, the model would not be freed by
        // the close, and the wait for freed below would fail.
        auto model = makeRef<TrackedModel>(&freed, &where);
        model->addSheet(makeRef<TSSheet>(QStringLiteral("Tracked")).get());
        document->setDocument(model.get());
        // The window made by newDocument belonged to the model that was replaced, so window
        // controllers are made again for this one.
        document->makeWindowControllers();
    }
    typeInto(document, QStringLiteral("=1+2"));
    // Turns null once the document object is deleted, which lets the test tell a closed document
    // from one that is gone.
    QPointer<PLDocument> guard(document);
    document->close();
    EXPECT_TRUE(guard->isClosed());
    EXPECT_EQ(document->mainWindow(), nullptr);
    // Not in the closing turn: on a later one.
    EXPECT_FALSE(freed.load());
    EXPECT_EQ(PLCloseDocument::runningCount(), 1);
    ASSERT_TRUE(waitFor([&] { return freed.load(); }));
    // The model is freed on the thread the test itself runs on, although a later turn of the event
    // loop does it.
    EXPECT_EQ(where, std::this_thread::get_id());
    // Deletions asked for with deleteLater wait as DeferredDelete events, which ordinary event
    // processing may hold back at this loop level. They are delivered here so that guard can turn
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(PLCloseDocument::runningCount(), 0);
}

TEST_F(DocumentTest, ClosingAnUntitledWorkbookKeepsItsFrameForTheNextOne)
{
    PLDocument* untitled = PLDocumentRegistry::shared().newDocument();
    untitled->mainWindow()->setGeometry(100, 120, 640, 480);
    // An untouched workbook needs no review, so it has closed, and its frame is stored, when the
    // call returns.
    untitled->performClose();
    EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("documentWindow frame")), QStringLiteral("{{100, 120}, {640, 480}}"));
    PLDocument* next = PLDocumentRegistry::shared().newDocument();
    EXPECT_EQ(next->mainWindow()->geometry(), QRect(100, 120, 640, 480));
    closeAllDocuments();

    PLDocument* saved = openFile(excelWorkbook());
    ASSERT_NE(saved, nullptr);
    saved->mainWindow()->setGeometry(300, 320, 500, 400);
    saved->performClose();
    // Closing a workbook that has a file must leave the stored frame alone: it still reads 100,
    // 120 and not 300, 320.
    EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("documentWindow frame")), QStringLiteral("{{100, 120}, {640, 480}}"));
}

TEST_F(DocumentTest, NewWindowsCascade)
{
    PLDocument* first = PLDocumentRegistry::shared().newDocument();
    PLDocument* second = PLDocumentRegistry::shared().newDocument();
    // The second window is moved right and down by the same offset from the first, so that it does
    // not cover it fully.
    EXPECT_EQ(second->mainWindow()->geometry().topLeft() - first->mainWindow()->geometry().topLeft(),
              QPoint(PLDocumentRegistry::CascadeOffset, PLDocumentRegistry::CascadeOffset));
    EXPECT_NE(first->displayName(), second->displayName());
}

TEST_F(DocumentTest, RevertGoesBackToTheFile)
{
    PLDocument* document = openFile(excelWorkbook());
    ASSERT_NE(document, nullptr);
    const QString original = cellText(document);
    typeInto(document, QStringLiteral("scribble"));
    // Reverting installs a new model, so a changed pointer marks the end of the wait. The old
    // pointer is just compared and not followed, since its model may be gone.
    TSDocument* before = document->document();
    document->revertDocumentToSaved();
    ASSERT_TRUE(waitFor([&] { return document->document() != before; }));
    EXPECT_EQ(cellText(document), original);
    EXPECT_FALSE(document->isDocumentEdited());
    // The current sheet belonged to the old model, so the document has to choose one from the new
    // model.
    EXPECT_NE(document->currentSheet(), nullptr);
}

TEST_F(DocumentTest, DelimitedTextIsReadAfterTheWindowIsShown)
{
    const QString path = folder.filePath(QStringLiteral("values.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a,b\n1,2\n");
    file.close();
    // Fixes the separator, so that the result does not hang on the setting the user happens to
    // have.
    setDefault(QStringLiteral("CSVSeparator"), QStringLiteral(","));
    PLDocument* document = openFile(path);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->fileType(), PLDocumentTypes::CSV);
    // The throw-away workbook is shown until the import dialog has been confirmed.
    EXPECT_TRUE(cellText(document).isEmpty());
    QDialog* dialog = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dialog = PLApplication::attachedSheet(document->mainWindow())) != nullptr; }));
    // The dialog being up is not enough: the text is read once it has been accepted.
    EXPECT_TRUE(cellText(document).isEmpty());
    dialog->accept();
    ASSERT_TRUE(waitFor([&] { return cellText(document) == QStringLiteral("a"); }));
    // Column 1, row 1 is the second value of the second line, "1,2".
    EXPECT_EQ(cellText(document, 1, 1), QStringLiteral("2"));
}

TEST_F(DocumentTest, ALineWiderThanTheSheetIsReportedInTheDocumentWarnings)
{
    const QString path = folder.filePath(QStringLiteral("wide.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray wide = "first";
    // With "first" the line has MaximumColumns + 5 fields, five more than are read.
    for (int i = 1; i < TSCSVLoader::MaximumColumns + 5; ++i)
        wide += ",x";
    file.write(wide + "\nnext\n");
    file.close();
    setDefault(QStringLiteral("CSVSeparator"), QStringLiteral(","));
    PLDocument* document = openFile(path);
    ASSERT_NE(document, nullptr);
    QDialog* dialog = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dialog = PLApplication::attachedSheet(document->mainWindow())) != nullptr; }));
    dialog->accept();
    ASSERT_TRUE(waitFor([&] { return cellText(document) == QStringLiteral("first"); }));
    // The five surplus fields give one warning for the line, not one for each field, and the
    // fields within the limit are still read.
    ASSERT_EQ(document->documentWarnings().size(), 1);
    EXPECT_EQ(document->documentWarnings().first().toMap().value(QStringLiteral("description")).toString(),
              QStringLiteral("Columns beyond column %1 were not read.").arg(TSCSVLoader::MaximumColumns));
    ASSERT_TRUE(waitFor([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts.last(), QStringLiteral("Some warnings occurred during import.\nWould you like to show them?"));
}

TEST_F(DocumentTest, WarningsOfTheImportAreKeptWithTheirPlace)
{
    PLDocument* document = PLDocumentRegistry::shared().newDocument();
    // The %@ is filled from the list, so the stored description already holds the finished text.
    document->openDocumentWarningSheet(TSLoaderProtocol::warningWithMessage(QStringLiteral("Unknown function %@"), {QStringLiteral("FOO")}),
                                       document->document()->sheetAtIndex(0), nullptr, nullptr);
    ASSERT_EQ(document->documentWarnings().size(), 1);
    EXPECT_EQ(document->documentWarnings().first().toMap().value(QStringLiteral("description")).toString(), QStringLiteral("Unknown function FOO"));
}

TEST_F(DocumentTest, KeptBackupsHoldThePreviousVersion)
{
    setDefault(QStringLiteral("KeepBackupFiles"), true);
    const QString path = folder.filePath(QStringLiteral("Book.plenar"));
    // The earlier version has a subfolder as well as a file, to show that the backup keeps the
    // whole package.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/Resources")));
    QFile old(path + QStringLiteral("/content.xml"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous");
    old.close();
    // Writes a real file, so that old and new content can be told apart. Opening a QFile does not
    // create its folder, so the save has to have made the target directory before it calls the
    // writer.
    PLWorkbookFiles::setWriter([this](TSDocument*, const QString& target, bool, TSLoaderProtocol*, QString*) {
        writes.append(target);
        QFile file(target + QStringLiteral("/content.xml"));
        return file.open(QIODevice::WriteOnly) && file.write("new") == 3;
    });
    PLDocument* document = PLDocumentRegistry::shared().newDocument();
    document->setFileURL(path);
    // With path and native type both set, Save needs no panel, which is why the result is checked
    // below without waiting.
    document->setFileType(PLDocumentTypes::Native);
    std::optional<bool> saved;
    document->saveDocumentWithCompletion([&saved](bool ok) { saved = ok; });
    // value_or(false) fails the test both when the handler was not called and when it was called
    // with false.
    ASSERT_TRUE(saved.value_or(false));
    EXPECT_EQ(PLDocument::backupPath(path), folder.filePath(QStringLiteral("Book~.plenar")));
    QFile backup(folder.filePath(QStringLiteral("Book~.plenar/content.xml")));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), QByteArray("previous"));
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("Book~.plenar/Resources"))).isDir());
}

// Redo answers both keys Linux programs use, pressed on the document window.
TEST_F(DocumentTest, CtrlYAndCtrlShiftZBothRedo)
{
    PLDocument* document = newShownDocument(640, 480);
    QWidget* window = document->mainWindow();
    window->activateWindow();
    // Shortcuts are delivered to the active window, so the keys must not be sent before the window
    // system has made it so.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_Y, Qt::ControlModifier},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
    };
    for (const auto& [key, modifiers] : keys) {
        SCOPED_TRACE(QKeySequence(key | modifiers).toString().toStdString());
        typeInto(document, QStringLiteral("7"));
        document->undo();
        // The cell has to be empty before the key is pressed, or the 7 found afterwards would not
        // prove a redo.
        ASSERT_EQ(cellText(document), QString());
        QTest::keyClick(window, key, modifiers);
        QCoreApplication::processEvents();
        EXPECT_EQ(cellText(document), QStringLiteral("7"));
        // Empties the cell again, so that the next round's typing is a real change with a step of
        // its own.
        document->undo();
    }
}
