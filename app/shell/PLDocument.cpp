/*
 * Ties one workbook model to its window, its panes, its undo history and its file. Reading puts a
 * new model in place through setDocument, and the window is then filled from it by
 * documentDidLoad. Commands run inside perform, which turns exceptions into alerts, and register
 * undo steps that noteEventEnded counts to decide whether the document is edited. Saving,
 * reverting and closing run through alerts that answer later, so results travel in completion
 * callbacks. Closing sets m_closed first; deferred code checks that flag, because close() does not
 * delete the object itself.
 */
#include "PLDocument.h"
#include "PLStyleLibrary.h"

#include "Exception.h"
#include "PLAlert.h"
#include "PLApplication.h"
#include "PLAutofilterCommands.h"
#include "PLAutosaveRecovery.h"
#include "PLCommandRegistry.h"
#include "PLCloseDocument.h"
#include "PLDocumentRegistry.h"
#include "PLDocumentError.h"
#include "PLDocumentTypes.h"
#include "PLDocumentWarningsController.h"
#include "PLCellTextField.h"
#include "PLToolTip.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLEditViewController.h"
#include "PLViewSettings.h"
#include "PLFilePanel.h"
#include "PLGuardedCall.h"
#include "PLInspectorController.h"
#include "PLLocalizedFormat.h"
#include "PLMainMenu.h"
#include "PLPreviousDocumentsController.h"
#include "PLProgressWindow.h"
#include "PLRecentDocuments.h"
#include "PLSeparatorLine.h"
#include "PLSheetCommands.h"
#include "PLWorkbookFiles.h"
#include "TSScrollView.h"
#include "TSSelection.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSGraphicObject.h"
#include "TSDocument.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "UndoManager.h"
#include "UserDefaults.h"
#include "PlenarLog.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDialog>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QMessageBox>
#include <QTimer>
#include <optional>

namespace {

// Written by close() for a workbook without a file, and read back when a workbook brings no usable
// frame of its own.
const QString DocumentWindowFrameKey = QStringLiteral("documentWindow frame");

} // namespace

PLDocument::PLDocument(QObject* parent)
    : QObject(parent)
{
    // A new document starts with a complete model, so readFromURL can replace it later or, when
    // reading fails, simply leave it standing.
    auto model = makeRef<TSDocument>();
    const qint64 count = UserDefaults::standard().integerForKey(QStringLiteral("Sheets"));
    // Counting from 1 gives the names their numbers: a setting of 3 makes Sheet1, Sheet2 and
    // Sheet3 before translation. Zero or less adds no sheet.
    for (qint64 i = 1; i <= count; ++i) {
        Ref<TSSheet> sheet = PLSheetCommands::newSheet(model.get());
        sheet->setName(PLLocalizedFormat(QStringLiteral("Sheet%d"), i));
        model->addSheet(sheet.get());
    }
    setDocument(model.get());
}

PLDocument::~PLDocument()
{
    // The order is window, panes, model, so that the users of the model are gone before it is
    // closed. After close() the window and the pane list are already empty and these steps find
    // nothing to do.
    if (m_mainWindow) {
        m_mainWindow->detachDocument();
        delete m_mainWindow.data();
    }
    qDeleteAll(m_editViewControllers);
    m_editViewControllers.clear();
    // A field that sits in a view is deleted by its Qt parent; only one without a parent is
    // deleted here, which avoids deleting it twice.
    if (m_cellEditTextField && !m_cellEditTextField->parent())
        delete m_cellEditTextField.data();
    m_toolTip.reset();
    setDocument(nullptr);
}

// --- Reading and writing

bool PLDocument::readFromURL(const QString& path, const QString& type, PLDocumentError* error)
{
    // Clears what an earlier attempt left, so a set error afterwards belongs to this read.
    if (error)
        *error = {};
    // Delimited text is not parsed here. The path and a flag are noted, and true means only that
    // the import can start: windowControllerDidLoadNib queues it once a window exists, while a
    // revert reads the text itself.
    if (PLDocumentTypes::isDelimitedText(type)) {
        m_document->setDocumentPath(path);
        m_openCSV = true;
        return true;
    }
    // On success the progress window stays open past the return, until documentDidLoad closes it;
    // the failure path below closes it itself.
    PLProgressWindow::shared().open(PLLocalizedString(QStringLiteral("open Document...")));
    QVariantMap dictionary;
    Ref<TSDocument> model;
    // The reader can report a failure in the dictionary or by throwing. Both catch blocks put the
    // exception into the same dictionary form, so the code below handles a single kind of failure.
    try {
        model = PLWorkbookFiles::read(path, type, this, &dictionary);
    } catch (const Exception& e) {
        qCWarning(plenarLog).noquote() << QStringLiteral("Error during load (%1):%2").arg(path, e.reason());
        dictionary = {{Reason, QStringLiteral("The document could not be read.")}, {Detail, e.reason()}};
        model = nullptr;
    } catch (const std::exception& e) {
        qCWarning(plenarLog).noquote() << QStringLiteral("Error during load (%1):%2").arg(path, QString::fromUtf8(e.what()));
        dictionary = {{Reason, QStringLiteral("The document could not be read.")}, {Detail, QString::fromUtf8(e.what())}};
        model = nullptr;
    }
    // The model is replaced only after a complete read; a failed one leaves the present model
    // untouched, which revertToContentsOfURL relies on.
    if (model) {
        setDocument(model.get());
        return true;
    }
    PLProgressWindow::shared().close();
    // A failure without reason and detail returns false with the error still cleared, so the
    // caller has no text to show.
    if (!error || dictionary.isEmpty())
        return false;
    const QString reason = dictionary.value(Reason).toString();
    const QString detail = dictionary.value(Detail).toString();
    if (reason.isEmpty() && detail.isEmpty())
        return false;
    error->domain = PLDocumentError::Domain;
    error->code = 0;
    if (!reason.isEmpty())
        error->reason = PLLocalizedString(reason);
    if (!detail.isEmpty())
        error->recoverySuggestion = PLLocalizedString(detail);
    return false;
}

QString PLDocument::autosavingFileType()
{
    return PLDocumentTypes::Native;
}

bool PLDocument::keepBackupFile() const
{
    return UserDefaults::standard().boolForKey(QStringLiteral("KeepBackupFiles"));
}

bool PLDocument::writeToURL(const QString& path, const QString& type, QString* reason)
{
    // An empty reason after a failure means that no explanation was given; presentSaveError then
    // uses a general sentence.
    if (reason)
        reason->clear();
    // A normal save writes the native type and refuses others. During an autosave the type is not
    // checked.
    if (!m_autosave && type != PLDocumentTypes::Native)
        return false;
    if (!m_document)
        return false;
    // Must come before the write: it copies the present state of window and panes into the model,
    // and the model is what gets written.
    updateUserDataForSave();
    PLProgressWindow::shared().open(PLLocalizedString(m_autosave ? QStringLiteral("autosaving Document...") : QStringLiteral("save Document...")));
    bool written = false;
    // Exceptions end here as false plus a reason, so the progress window is closed on every way
    // out and callers need to test only the result.
    try {
        written = PLWorkbookFiles::write(m_document.get(), path, m_autosave, this, reason);
    } catch (const Exception& e) {
        written = false;
        if (reason)
            *reason = e.reason();
    } catch (const std::exception& e) {
        written = false;
        if (reason)
            *reason = QString::fromUtf8(e.what());
    }
    PLProgressWindow::shared().close();
    return written;
}

void PLDocument::updateUserDataForSave()
{
    // Works on a copy that is put back at the end, so entries this method does not know survive
    // the save.
    QVariantMap userData = m_document->userData();
    if (TSSheet* sheet = currentSheet())
        userData.insert(TSDocumentUserDataCurrentSheet, sheet->name());
    if (m_mainWindow) {
        userData.insert(UserDataFrameKey, m_mainWindow->stringWithSavedFrame());
        userData.insert(UserDataShowStylesDrawer, m_mainWindow->isStylesDrawerOpen());
        userData.insert(UserDataStylesDrawerEdge, m_mainWindow->stylesDrawerEdge());
    }
    // Each sheet carries its own view settings in its own user data, separate from the workbook's
    // map being filled here.
    for (const Ref<TSSheet>& sheet : m_document->sheets())
        updateUserDataForSheet(sheet.get());
    const QVariantMap panes = splitViewsSettings();
    // An entry left from an earlier split would make documentDidLoad split the window again, so it
    // is removed when there are no panes to describe.
    if (panes.isEmpty())
        userData.remove(UserDataSplitViewsKey);
    else
        userData.insert(UserDataSplitViewsKey, panes);
    m_document->setUserData(userData);
}

void PLDocument::updateUserDataForSheet(TSSheet* sheet)
{
    if (!sheet || !m_editViewController)
        return;
    // A sheet without a view in the active pane keeps the settings it was loaded with, since there
    // is nothing newer to store.
    PLEditView* view = m_editViewController->viewForSheet(sheet);
    if (!view)
        return;
    const QVariantMap settings = m_editViewController->viewSettingsForSheet(sheet);
    QVariantMap userData = sheet->userData();
    // The scale is 1.0 and the scroll point 0, 0 when the pane reports none, so both entries exist
    // after a save.
    userData.insert(PLViewSettings::ScaleFactor, settings.value(PLEditViewController::ScaleFactorKey, 1.0f).toFloat());
    if (settings.contains(PLEditViewController::ScrollPointKey))
        userData.insert(PLViewSettings::ScrollPoint, settings.value(PLEditViewController::ScrollPointKey));
    else
        userData.insert(PLViewSettings::ScrollPoint, PLViewSettings::pointString({0, 0}));
    PLViewSettings::storeView(view, &userData);
    PLAutofilterCommands::storeSettings(this, sheet, view, &userData);
    sheet->setUserData(userData);
}

// --- Window

void PLDocument::makeWindowControllers()
{
    // Calling this again is harmless to an existing window, and a closed document does not get a
    // new one.
    if (m_mainWindow || m_closed)
        return;
    m_mainWindow = new PLDocumentWindow(this);
    // Needs m_mainWindow to be set already, because the loading step puts the first pane into that
    // window's main view.
    windowControllerDidLoadNib();
}

void PLDocument::showWindows()
{
    makeWindowControllers();
    // Still null when the document is closed, since makeWindowControllers then creates nothing.
    if (!m_mainWindow)
        return;
    m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
    m_mainWindow->focusSheet();
}

PLDocumentWindow* PLDocument::mainWindow() const
{
    return m_mainWindow.data();
}

QWidget* PLDocument::mainView() const
{
    return m_mainWindow ? m_mainWindow->mainView() : nullptr;
}

void PLDocument::addEditViewController(PLEditViewController* controller)
{
    // The destructor and close() delete every entry of this list, so a pane listed twice would be
    // deleted twice.
    if (m_editViewControllers.contains(controller)) {
        qWarning().noquote() << QStringLiteral("Error: editViewController %1 already added!").arg(quintptr(controller), 0, 16);
        return;
    }
    m_editViewControllers.append(controller);
}

// Takes the pane off the list without deleting it; from then on the document no longer sends it
// sheet changes.
void PLDocument::removeEditViewController(PLEditViewController* controller)
{
    if (!m_editViewControllers.removeOne(controller))
        qWarning().noquote() << QStringLiteral("Error: editViewController %1 already removed!").arg(quintptr(controller), 0, 16);
}

void PLDocument::windowControllerDidLoadNib()
{
    // The first pane fills the main view.
    auto* pane = new PLEditViewController(this);
    // displayName can contain the name of the current sheet, so a switch made in the pane has to
    // renew the title.
    connect(pane, &PLEditViewController::currentSheetChanged, this, [this] { updateWindowTitle(); });
    addEditViewController(pane);
    m_editViewController = pane;
    mainView()->layout()->addWidget(pane->scrollView());
    if (m_document)
        pane->setSheets(m_document->sheets());

    // The frame stored in the workbook wins. If it is missing or the window refuses it, the frame
    // remembered in the user defaults is tried.
    const QString stored = m_document ? m_document->userData().value(UserDataFrameKey).toString() : QString();
    if (stored.isEmpty() || !m_mainWindow->setFrameFromString(stored)) {
        const QString frame = UserDefaults::standard().stringForKey(DocumentWindowFrameKey);
        if (!frame.isEmpty() && m_mainWindow->setFrameFromString(frame)) {
            // The remembered frame is the same for all such documents, so with a second one open
            // the window is cascaded instead of covering the first. A lone document sets the point
            // from which later windows cascade.
            if (PLDocumentRegistry::shared().documents().size() > 1)
                PLDocumentRegistry::shared().cascadeWindow(m_mainWindow);
            else
                PLDocumentRegistry::shared().setCascadePoint(m_mainWindow);
        }
    }
    if (m_document) {
        const QVariantMap userData = m_document->userData();
        // A missing entry reads as false, a closed drawer; a missing edge falls back to the
        // window's default edge.
        m_mainWindow->setStylesDrawer(userData.value(UserDataShowStylesDrawer).toBool(),
                                      userData.value(UserDataStylesDrawerEdge, PLDocumentWindow::DefaultDrawerEdge).toInt());
    }
    m_windowLoaded = true;
    // Runs after the pane is in the window, because it hands the sheets to the registered panes
    // and may split the main view.
    documentDidLoad();
    updatePaneCommands();
    updateWindowTitle();

    // Waits for the event loop so that the window is fully set up before the import begins. The
    // document may be closed in between, hence the check inside. Import warnings are offered only
    // when no delimited text is waiting.
    if (m_openCSV) {
        QTimer::singleShot(0, this, [this] {
            if (!m_closed)
                perform([this] { openCSVDocument(); });
        });
    } else if (!m_documentWarnings.isEmpty()) {
        QTimer::singleShot(0, this, [this] {
            if (!m_closed)
                showWarningsAlert();
        });
    }
}

void PLDocument::documentDidLoad()
{
    // Used after the first load and again by a revert, even a failed one, so it has to cope with
    // panes and splits that already exist.
    if (m_document) {
        const QList<Ref<TSSheet>> sheets = m_document->sheets();
        for (int i = 0; i < sheets.size(); ++i)
            for (PLEditViewController* controller : std::as_const(m_editViewControllers))
                controller->addSheet(sheets[i].get(), i);
        // The first visible sheet is the fallback. A stored sheet name replaces it further down,
        // provided a sheet of that name still exists.
        setCurrentSheet(m_document->firstVisibleSheet());
        for (PLEditViewController* controller : std::as_const(m_editViewControllers))
            controller->setSheets(sheets);
        const QVariantMap panes = m_document->userData().value(UserDataSplitViewsKey).toMap();
        // The stored split is rebuilt only while the window has none; otherwise a revert would
        // split a window that is already split.
        if (!panes.isEmpty() && m_splitViews == 0 && mainView()) {
            splitViewWithSettings(mainView(), panes);
            updateEditViewWithSettings(mainView(), panes);
        } else {
            const QString current = m_document->userData().value(TSDocumentUserDataCurrentSheet).toString();
            if (!current.isEmpty())
                if (TSSheet* named = m_document->sheetWithName(current))
                    setCurrentSheet(named);
        }
    }
    // Deferred until the window system has settled which window is active. A document loaded
    // behind another one leaves the inspector alone.
    QTimer::singleShot(0, this, [this] {
        if (!m_closed && m_mainWindow && m_mainWindow->isActiveWindow())
            updateInspector();
    });
    // Ends the progress display that readFromURL left open after a successful read.
    PLProgressWindow::shared().close();
}

void PLDocument::showWarningsAlert()
{
    showWarningsAlert(QStringLiteral("Some warnings occurred during import.\nWould you like to show them?"));
}

void PLDocument::showExportWarningsAlert()
{
    // An open list shows the new warnings at once.
    if (PLDocumentWarningsController* list = PLDocumentWarningsController::existing(); list && list->document() == this)
        list->updateWithDocument(this);
    showWarningsAlert(QStringLiteral("Some warnings occurred during export.\nWould you like to show them?"));
}

void PLDocument::showWarningsAlert(const QString& question)
{
    if (m_mainWindow) {
        m_mainWindow->raise();
        m_mainWindow->activateWindow();
    }
    PLAlert::Content content;
    content.message = PLLocalizedString(question);
    content.informativeText = PLLocalizedString(QStringLiteral("You can show these warning later by choosing\nView > Show Document Warnings."));
    content.defaultButton = PLLocalizedString(QStringLiteral("Show"));
    content.alternateButton = PLLocalizedString(QStringLiteral("Don't Show"));
    // The alert answers later, when the document may be destroyed or closed. The guarded pointer
    // covers the first case and m_closed the second, since a closed document can still exist.
    QPointer<PLDocument> guard(this);
    PLAlert::show(m_mainWindow, content, [guard](int code) {
        if (!guard || guard->m_closed || code != PLAlert::Default)
            return;
        PLDocumentWarningsController::shared().showWithDocument(guard);
    });
}

void PLDocument::windowDidBecomeMain()
{
    if (m_mainWindow)
        m_mainWindow->separatorLine()->setActive(true);
    if (m_closed)
        return;
    // Noted at once rather than in the timer, so that windowDidResignMain of another document
    // finds a current document when its own timer runs.
    PLDocumentRegistry::shared().noteMainDocument(this);
    QTimer::singleShot(0, this, [this] {
        if (m_closed)
            return;
        updateInspector();
        if (PLDocumentWarningsController* warnings = PLDocumentWarningsController::existing())
            warnings->updateWithDocument(this);
        if (QWidget* view = mainView())
            view->update();
    });
}

void PLDocument::windowDidResignMain()
{
    if (m_mainWindow)
        m_mainWindow->separatorLine()->setActive(false);
    // By the time this runs another document window may have become main. The inspectors are
    // emptied only when the registry knows no current document, so they do not go blank during a
    // switch between two documents.
    QTimer::singleShot(0, this, [this] {
        if (!PLDocumentRegistry::shared().currentDocument())
            clearInspectors();
        if (!m_closed)
            if (QWidget* view = mainView())
                view->update();
    });
}

// --- The model

void PLDocument::setDocument(TSDocument* document)
{
    // Setting the model that is already in place must do nothing, as the steps below would close
    // it.
    if (m_document.get() == document)
        return;
    // Holds the new model while the old one is taken down, so it cannot disappear in between if
    // its other owners let go.
    Ref<TSDocument> keep(document);
    if (m_document) {
        // Observation ends before close(), so sheet changes made while the old model shuts down
        // are not reported to this document.
        m_document->removeObserver(this, ObservationKey::sheets());
        m_document->close();
        m_document = nullptr;
    }
    // Sheets of the old model may outlive it and still tell its undo manager when they go:
    // the manager stays as long as the document.
    if (m_ownedUndoManager)
        m_retiredUndoManagers.push_back(std::move(m_ownedUndoManager));
    // The counts belong to the manager that is going. Kept for the next one, they would make
    // noteEventEnded see a difference that no edit caused.
    m_undoManager = nullptr;
    m_seenUndoGroups = 0;
    m_seenRedoGroups = 0;
    m_document = keep;
    // Runs with the new model in place: filter lists whose sheets are not in it go, and with no
    // model they all go.
    forgetRemovedSheets();
    if (m_document) {
        for (PLEditViewController* controller : std::as_const(m_editViewControllers))
            controller->setSheets(m_document->sheets());
        m_document->addObserver(this, ObservationKey::sheets());
        // A model that brings its own undo manager keeps it; otherwise the document creates one
        // and owns it.
        if (!m_document->undoManager()) {
            m_ownedUndoManager = std::make_unique<UndoManager>();
            m_document->setUndoManager(m_ownedUndoManager.get());
        }
        m_undoManager = m_document->undoManager();
        // Registrations within one event gather in one group, which noteEventEnded closes. The
        // counting of changes depends on this.
        m_undoManager->setGroupsByEvent(true);
        buildUserData();
        // Read after buildUserData, so that groups it may have added to the history are not
        // counted as an edit by the user.
        m_seenUndoGroups = m_undoManager->undoGroupCount();
        m_seenRedoGroups = m_undoManager->redoGroupCount();
    } else {
        for (PLEditViewController* controller : std::as_const(m_editViewControllers))
            controller->setSheets({});
    }
}

void PLDocument::observeValueForKey(ObservationKey key, Observable*, ObservationPhase phase, void*)
{
    // Acts only after the sheet list has changed. A closed document ignores the message, as its
    // panes are gone.
    if (m_closed || phase != ObservationPhase::Did || key != ObservationKey::sheets() || !m_document)
        return;
    for (PLEditViewController* controller : std::as_const(m_editViewControllers))
        controller->setSheets(m_document->sheets());
    forgetRemovedSheets();
    setNeedsInspectorUpdate();
}

void PLDocument::forgetRemovedSheets()
{
    // Filter lists are kept by sheet: one that left the workbook takes its list along.
    if (PLAutofilterCommands* autofilter = PLAutofilterCommands::existing(this)) {
        // Stays empty without a model, and keepSheets then receives no sheet to keep.
        QList<const TSSheet*> sheets;
        if (m_document)
            for (const Ref<TSSheet>& sheet : m_document->sheets())
                sheets.append(sheet.get());
        autofilter->keepSheets(sheets);
    }
}

void PLDocument::setEditViewController(PLEditViewController* controller)
{
    // A pane that is not registered, or null, is ignored, so this call cannot make a pane active
    // that the document does not manage.
    if (controller && m_editViewControllers.contains(controller))
        m_editViewController = controller;
}

PLEditView* PLDocument::editView() const
{
    return m_editViewController ? m_editViewController->editView() : nullptr;
}

// A view that belongs to no registered pane leaves the active pane as it is. The old and new views
// are therefore compared by asking editView() again, not by looking at the argument.
void PLDocument::setEditView(PLEditView* view)
{
    PLEditView* old = editView();
    if (PLEditViewController* controller = editViewControllerForEditView(view))
        m_editViewController = controller;
    if (old != editView()) {
        // Both views are redrawn, the one that lost the active state and the one that gained it.
        if (old)
            old->setNeedsDisplay();
        if (PLEditView* now = editView())
            now->setNeedsDisplay();
        activeViewChanged(old);
    }
}

void PLDocument::activeViewChanged(PLEditView* before)
{
    // Pointing follows the user into the view now active, for a formula being typed.
    if (before == editView())
        return;
    if (before) {
        // The markers and the delegate served pointing in the view being left. While input is
        // running, updatePointingDelegate below sets up pointing again for the active view.
        before->setDelegate(nullptr);
        before->clearMarker(FormulaMarkerKey);
        before->clearMarker(ChartMarkerKey);
    }
    setNeedsInspectorUpdate();
    if (isInputRunning())
        updatePointingDelegate();
}

PLEditViewController* PLDocument::editViewControllerForEditView(const PLEditView* view) const
{
    for (PLEditViewController* controller : m_editViewControllers)
        if (controller->controllsEditView(view))
            return controller;
    return nullptr;
}

TSSheet* PLDocument::currentSheet() const
{
    return m_editViewController ? m_editViewController->currentSheet() : nullptr;
}

void PLDocument::setCurrentSheet(TSSheet* sheet)
{
    // Remembered before the switch, because activeViewChanged compares it with the view shown
    // afterwards. Text editing in it ends while its sheet is still current.
    PLEditView* before = editView();
    if (before)
        before->endTextViewEditing();
    if (m_editViewController)
        m_editViewController->setCurrentSheet(sheet);
    followInFrozenPane(sheet);
    updateWindowTitle();
    activeViewChanged(before);
}

int PLDocument::sheetCount() const
{
    return m_document ? m_document->count() : 0;
}

int PLDocument::currentSheetIndex() const
{
    TSSheet* sheet = currentSheet();
    // -1 stands for no current sheet or no model; both stepping methods below treat it as nowhere
    // to go.
    return sheet && m_document ? m_document->indexOfSheet(sheet) : -1;
}

void PLDocument::previousSheet()
{
    const int index = currentSheetIndex();
    // Does nothing on the first sheet, index 0, nor at -1.
    if (index > 0)
        setCurrentSheet(m_document->sheetAtIndex(index - 1));
}

void PLDocument::nextSheet()
{
    const int index = currentSheetIndex();
    // The test against zero matters: without it, -1 + 1 = 0 would pass and jump to the first
    // sheet. With three sheets, index 2 stops because 3 is not below 3.
    if (index >= 0 && index + 1 < sheetCount())
        setCurrentSheet(m_document->sheetAtIndex(index + 1));
}

// --- File identity

void PLDocument::setFileURL(const QString& path)
{
    m_filePath = path;
    // The model keeps the path as well; saveDocumentWithCompletion looks at the model's copy to
    // tell an imported file from a native one.
    if (m_document)
        m_document->setDocumentPath(path);
    updateWindowTitle();
    emit displayNameChanged();
}

QString PLDocument::displayName() const
{
    QString name;
    // The file name wins, then the name given to an untitled document, then the translated general
    // word. With the accessibility setting on, the sheet name follows, as in "Untitled - Sheet1".
    if (!m_filePath.isEmpty())
        name = QFileInfo(m_filePath).fileName();
    else
        name = m_untitledName.isEmpty() ? PLLocalizedString(QStringLiteral("Untitled")) : m_untitledName;
    if (UserDefaults::standard().boolForKey(QStringLiteral("UniversalAccessCompatibleEditing")))
        if (TSSheet* sheet = currentSheet())
            name += PLLocalizedFormat(QStringLiteral(" - %@"), sheet->name());
    return name;
}

void PLDocument::updateWindowTitle()
{
    if (!m_mainWindow)
        return;
    // Qt replaces the [*] with its edited mark while the window is flagged as modified and hides
    // it otherwise, so the text need not change with each edit.
    m_mainWindow->setWindowTitle(displayName() + QStringLiteral("[*] - Plenar"));
    m_mainWindow->setWindowModified(isDocumentEdited());
    if (!m_filePath.isEmpty())
        m_mainWindow->setWindowFilePath(m_filePath);
}

// --- Changes

bool PLDocument::isDocumentEdited() const
{
    // The count is the distance from the saved state and may be negative: one undo right after a
    // save gives -1, which is edited, and a redo brings it back to 0.
    return m_changeCount != 0 || m_savePointLost;
}

void PLDocument::setEdited(bool edited)
{
    // The signal is sent only for a real change, but the window flag is set on each call, because
    // the window may be newer than the last change.
    if (edited != m_edited) {
        m_edited = edited;
        emit documentEditedChanged(edited);
    }
    if (m_mainWindow)
        m_mainWindow->setWindowModified(edited);
}

// Closes the undo group of the event just handled and compares the number of groups with the one
// seen last. With 4 seen and 5 now, one change is added; with 3 now, one is taken off. The
// difference is signed for that reason.
void PLDocument::noteEventEnded()
{
    if (m_closed || !m_undoManager)
        return;
    m_undoManager->endEventGroup();
    const std::size_t undoGroups = m_undoManager->undoGroupCount();
    const std::size_t redoGroups = m_undoManager->redoGroupCount();
    // The undo and redo commands count themselves; what is left is a new change (a new
    // group on the undo stack) or an undo that a command ran by itself.
    const long du = long(undoGroups) - long(m_seenUndoGroups);
    // Stored before the early return, so the redo count is brought up to date even when the undo
    // count has not moved.
    m_seenUndoGroups = undoGroups;
    m_seenRedoGroups = redoGroups;
    if (du == 0)
        return;
    // After a save and one undo the count is -1. A new edit would bring it to 0 and look saved,
    // although redo can no longer reach the saved state. The flag keeps the document edited until
    // the next save or revert.
    if (du > 0 && m_changeCount < 0)
        m_savePointLost = true;
    m_changeCount += int(du);
    m_changedSinceAutosave = true;
    setEdited(isDocumentEdited());
}

// Makes the present state the saved one. The history itself stays, so undo past this point still
// works and gives a negative count.
void PLDocument::updateChangeCountCleared()
{
    m_changeCount = 0;
    m_savePointLost = false;
    m_changedSinceAutosave = false;
    if (m_undoManager) {
        // Groups already on the stacks belong to the saved state; taking their numbers as seen
        // keeps them from being counted by the next event.
        m_seenUndoGroups = m_undoManager->undoGroupCount();
        m_seenRedoGroups = m_undoManager->redoGroupCount();
    }
    setEdited(false);
}

void PLDocument::undo()
{
    undoStep(false);
}

void PLDocument::redo()
{
    undoStep(true);
}

void PLDocument::undoStep(bool redo)
{
    if (!m_undoManager)
        return;
    // Closes and counts a group that is still open, so that the undo takes back the latest change
    // as a step of its own.
    noteEventEnded();
    if (redo ? !m_undoManager->canRedo() : !m_undoManager->canUndo())
        return;
    redo ? m_undoManager->redo() : m_undoManager->undo();
    // Counted here by hand. If 5 groups become 4, the change count drops by one, and storing 4 as
    // seen stops noteEventEnded from subtracting the same step again.
    m_changeCount += redo ? 1 : -1;
    m_seenUndoGroups = m_undoManager->undoGroupCount();
    m_seenRedoGroups = m_undoManager->redoGroupCount();
    m_changedSinceAutosave = true;
    setEdited(isDocumentEdited());
    updateInspector();
}

// --- Commands

void PLDocument::perform(const std::function<void()>& command)
{
    // While the model is held no command may touch it, so the request is dropped with a beep
    // instead of waiting.
    if (isModelHeld()) {
        PLEditView::beep();
        return;
    }
    // Exceptions stop here and become alerts. A circular reference has its own alert with an Undo
    // button, and its reason text is the formula to show there.
    PLGuardedCall(command, [this](const QString& name, const QString& reason) {
        if (name == QLatin1String("CircularReference"))
            handleCircularReference(reason);
        else
            handleException(reason);
    });
}

// --- The command frame

TSSelection* PLDocument::commandSelection(bool needsCell) const
{
    // Null means the command has nothing to work on: no view, no sheet, or an empty selection
    // where cells are needed. Callers then return without a message.
    PLEditView* view = editView();
    TSSelection* selection = view && view->sheet() ? view->selection() : nullptr;
    if (!selection || (needsCell && selection->isEmpty()))
        return nullptr;
    return selection;
}

bool PLDocument::changeRegistered() const
{
    // An open group is taken as the sign that the running command has registered something to
    // undo.
    return m_undoManager && m_undoManager->groupingLevel() > 0;
}

bool PLDocument::nameUndoStep(const QString& name, bool force)
{
    // Without force, a name is set only when something was registered, so a command that changed
    // nothing does not rename an earlier step. The result tells whether a name was set.
    if (!m_undoManager || name.isEmpty() || (!force && !changeRegistered()))
        return false;
    // The placeholder is filled with the selection as it is now, after the change, or with nothing
    // when there is none.
    if (name.contains(QLatin1String("%@"))) {
        TSSelection* selection = commandSelection(false);
        m_undoManager->setActionName(PLLocalizedFormat(name, selection ? selection->string() : QString()));
    } else {
        m_undoManager->setActionName(PLLocalizedString(name));
    }
    return true;
}

namespace {

// The selection a step may have to bring back: read before the change, registered after it
// only when the change registered something.
struct SelectionBefore {
    // A counted reference, because the change may remove this sheet from the workbook while the
    // undo entry still has to show it.
    Ref<TSSheet> sheet;
    _TSPoint from{};
    _TSPoint to{};
    _TSPoint current{};
};

} // namespace

// Runs the change first and registers selections only if it left an open undo group, so a command
// without effect adds no empty undo step.
void PLDocument::runPlain(const CommandStep& step, const std::function<void(TSSelection*)>& change)
{
    TSSelection* selection = commandSelection(step.needsCell);
    if (!selection)
        return;
    // While a cell is being typed into, its view may differ from the active one; the selection to
    // restore is then the input view's.
    PLEditView* view = m_inputView && isInputRunning() ? m_inputView.data() : editView();
    // Copies the corner points, since the selection is a live object that the change may move.
    const SelectionBefore before{Ref<TSSheet>(selection->sheet()), view->selection()->from(), view->selection()->to(),
                                 view->selection()->current()};
    change(selection);
    if (!changeRegistered())
        return;
    // Undo runs registrations backwards. The later snapshot is therefore applied first and the
    // earlier selection after it, which leaves the user where the command began.
    if (step.snapshot == Snapshot::Around)
        registerCellSelection(before.sheet.get(), before.from, before.to, before.current);
    if (step.snapshot != Snapshot::None)
        snapshotCellSelection();
    nameUndoStep(step.undoName);
    if (step.refresh)
        updateInspector();
}

void PLDocument::runGuarded(const CommandStep& step, const std::function<void(TSSelection*)>& change)
{
    if (!commandSelection(step.needsCell))
        return;
    // The selection was tested before this point, so a command without one ends silently, with no
    // beep even while the model is held.
    perform([&] {
        try {
            runPlain(step, change);
        } catch (...) {
            // The alert's Undo takes back the group under the command's name.
            nameUndoStep(step.failureName.isEmpty() ? step.undoName : step.failureName, true);
            // Thrown on to perform, which shows the alert; this block only supplies the name of
            // the step.
            throw;
        }
    });
}

void PLDocument::runGraphic(const QString& undoName, const std::function<void(PLEditView*)>& change)
{
    PLEditView* view = editView();
    if (!view || !view->sheet())
        return;
    // A graphic made from the cells (a chart, a pasted picture) takes their selection: its
    // undo gives the cells back.
    if (!view->selection()->isEmpty())
        snapshotCellSelection();
    // One snapshot on each side of the change serves both directions. Undo ends with the first,
    // restoring the old selection; redo ends with the state recorded through the second, so the
    // changed graphics are selected again.
    snapshotGraphicSelection();
    change(view);
    snapshotGraphicSelection();
    nameUndoStep(undoName);
}

void PLDocument::snapshotCellSelection()
{
    // Cell input runs in its own view, which may not be the active one.
    PLEditView* view = m_inputView && isInputRunning() ? m_inputView.data() : editView();
    PLEditView* active = editView();
    if (!view || !active || !active->sheet() || !m_undoManager)
        return;
    registerCellSelection(active->sheet(), view->selection()->from(), view->selection()->to(), view->selection()->current());
}

void PLDocument::registerCellSelection(TSSheet* sheet, _TSPoint from, _TSPoint to, _TSPoint current)
{
    if (!m_undoManager || !sheet)
        return;
    QPointer<PLDocument> guard(this);
    // The entry holds the sheet by counted reference, so it can be shown even if the change being
    // undone had removed it. The document is held by a guarded pointer, as the entry must not keep
    // it alive.
    m_undoManager->registerUndo(this, [guard, sheet = Ref<TSSheet>(sheet), from, to, current] {
        if (!guard || guard->m_closed)
            return;
        // Registers the present selection before replacing it. During an undo this lands on the
        // redo side and the other way round, so one handler serves both directions.
        guard->snapshotCellSelection();
        // The sheet must be switched first, because editView() then returns the view in which the
        // points are meant.
        guard->setCurrentSheet(sheet.get());
        if (PLEditView* shown = guard->editView()) {
            // Only a selection with a current cell takes the graphics' selection away; without
            // one, selected graphics stay as they are.
            if (current != TSNotFoundPoint)
                shown->unselectGraphics();
            shown->setSelectionFrom(from, to);
            shown->selection()->setCurrent(current);
        }
    });
}

void PLDocument::snapshotGraphicSelection()
{
    PLEditView* view = editView();
    if (!view || !view->sheet() || !m_undoManager)
        return;
    QPointer<PLDocument> guard(this);
    // Works like the cell version: it records the present state for the opposite direction, shows
    // the sheet, then selects the recorded graphics.
    m_undoManager->registerUndo(this, [guard, sheet = Ref<TSSheet>(view->sheet()), graphics = view->selectedGraphics()] {
        if (!guard || guard->m_closed)
            return;
        guard->snapshotGraphicSelection();
        guard->setCurrentSheet(sheet.get());
        if (PLEditView* shown = guard->editView()) {
            // An empty list must not clear the cells, or undoing a graphic made from cells would
            // lose the cell selection.
            if (!graphics.isEmpty())
                shown->clearSelection();
            shown->selectGraphics(graphics);
        }
    });
}

// Tells whether inserting as many lines as are selected would push used lines out of the sheet. A
// sheet of dynamic size is taken to lose nothing.
bool PLDocument::wouldLoseContent(bool columns) const
{
    TSSelection* selection = commandSelection();
    TSSheet* sheet = selection ? selection->sheet() : nullptr;
    if (!sheet || sheet->isDynamicSize())
        return false;
    // Where the new lines go does not matter: what counts is whether the last used one
    // would be pushed past the end.
    const _TSPoint used = sheet->usedColumnsRows();
    const int last = columns ? used.column : used.row;
    const int count = columns ? selection->numberOfColumns() : selection->numberOfRows();
    // The maximum is the highest index allowed. With the last used column at 254 and a maximum of
    // 255, inserting one column gives 255 and fits, while three give 257 and lose content.
    return last + count > (columns ? sheet->maxColumns() : sheet->maxRows());
}

// The counterpart for shifting single cells: it looks only at the rows or columns the selection
// spans, not at the entire sheet.
bool PLDocument::wouldLoseCells(bool columns) const
{
    TSSelection* selection = commandSelection();
    TSSheet* sheet = selection ? selection->sheet() : nullptr;
    if (!sheet || sheet->isDynamicSize())
        return false;
    const _TSPoint from = selection->from();
    const _TSPoint to = selection->to();
    // Whole lines shift as the line commands insert them.
    if (columns ? from.row < 0 : from.column < 0)
        return wouldLoseContent(columns);
    // What the shift pushes past the end: the last lines' cells within the selected rows
    // (columns), from the selection on; only lines and cells that exist are looked at.
    const int count = columns ? to.column - from.column + 1 : to.row - from.row + 1;
    // With a maximum of 255 and a selection three columns wide, the columns 253, 254 and 255 are
    // pushed out, since 255 - 3 + 1 = 253. The search does not begin before the selection, as
    // cells ahead of it stay in place.
    const int last = columns ? sheet->maxColumns() : sheet->maxRows();
    const int firstLost = std::max(last - count + 1, columns ? from.column : from.row);
    const int acrossFrom = std::max(columns ? from.row : from.column, 0);
    const int acrossTo = columns ? std::min(to.row, int(sheet->rows().size()) - 1) : std::min(to.column, int(sheet->columns().size()) - 1);
    // Both ranges are cut to the rows and columns that exist. On a small sheet the first lost line
    // lies beyond them and the loop does not run at all.
    const int alongTo = std::min(last, int(columns ? sheet->columns().size() : sheet->rows().size()) - 1);
    for (int along = firstLost; along <= alongTo; ++along) {
        for (int across = acrossFrom; across <= acrossTo; ++across) {
            const int c = columns ? along : across;
            const int r = columns ? across : along;
            const TSRow* row = sheet->rowAtIndex(r);
            const TSColumn* column = row ? sheet->columnAtIndex(c) : nullptr;
            if (!column || !row->holdsCellAtColumn(column))
                continue;
            // A cell kept as its parts is a constant.
            const TSCell* cell = row->cellAtColumn(column);
            // A null cell at a place the row says is filled counts as content too, so the warning
            // errs on the side of being shown. One hit is enough to stop.
            if (!cell || cell->hasContent())
                return true;
        }
    }
    return false;
}

void PLDocument::runWithLossWarning(const LossWarning& warning, std::function<void()> proceed)
{
    TSSelection* selection = commandSelection();
    if (!selection)
        return;
    // A test supplied by the command comes first; otherwise the warning says whether single cells
    // or whole lines are moved.
    const bool loses = warning.loses ? warning.loses()
                       : warning.cells ? wouldLoseCells(warning.columns) : wouldLoseContent(warning.columns);
    if (!loses) {
        // Runs inside the caller's own frame, so an exception reaches whatever guard the caller
        // has set up. After an alert that frame is gone, which is why the handler below uses
        // perform.
        proceed();
        return;
    }
    // Title and button speak of one line or several, judged by the direction in which lines are
    // inserted.
    const bool plural = warning.columns ? selection->from().column != selection->to().column
                                        : selection->from().row != selection->to().row;
    // Until the sheet size dialog exists, resizing is offered but cannot be chosen.
    const PLCommandRegistry::Command* resize = PLCommandRegistry::shared().find(QStringLiteral("sheetSize"));
    PLAlert::Content content;
    content.warning = true;
    content.message = PLLocalizedString(plural ? warning.pluralTitle : warning.title);
    content.informativeText = PLLocalizedString(QStringLiteral("Resize the sheet when you don't want to lose that content."));
    content.defaultButton = PLLocalizedString(QStringLiteral("Resize..."));
    content.defaultEnabled = resize && resize->run;
    content.alternateButton = PLLocalizedString(plural ? warning.pluralButton : warning.button);
    content.otherButton = PLLocalizedString(QStringLiteral("Cancel"));
    QPointer<PLDocument> guard(this);
    PLAlert::show(m_mainWindow, content, [guard, proceed = std::move(proceed), resize](int code) {
        if (!guard || guard->m_closed)
            return;
        // Alternate goes ahead despite the loss and Default opens the resize command instead of
        // the insertion. Cancel matches neither branch and changes nothing.
        if (code == PLAlert::Alternate) {
            guard->perform(proceed);
        } else if (code == PLAlert::Default && resize && resize->run) {
            // After the warning has gone, so that the dialog can take the window.
            QTimer::singleShot(0, guard, [guard, run = resize->run] {
                // Checked again, since the document may have been closed between the alert and
                // this turn of the event loop.
                if (guard && !guard->m_closed)
                    guard->perform([&] { run(guard); });
            });
        }
    });
}

void PLDocument::runSheet(QDialog* dialog, std::function<void(int)> didEnd)
{
    // The dialog deletes itself when closed; callers must not delete it or keep using it
    // afterwards.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<PLDocument> guard(this);
    // The end handler runs through perform, so its exceptions become alerts. It is skipped once
    // the document is closed.
    connect(dialog, &QDialog::finished, this, [guard, didEnd = std::move(didEnd)](int code) {
        if (guard && !guard->m_closed && didEnd)
            guard->perform([&] { didEnd(code); });
    });
    PLApplication::beginSheet(dialog);
}

void PLDocument::saveDocument()
{
    saveDocumentWithCompletion({});
}

void PLDocument::saveDocumentAs()
{
    if (m_fileType != PLDocumentTypes::Native)
        m_fileType = PLDocumentTypes::Native;
    runSaveAs({});
}

void PLDocument::saveDocumentWithCompletion(std::function<void(bool)> completion)
{
    // What is being typed belongs to the saved workbook.
    endInputAndSwitchSheet(true);
    // After an import the model still carries the path of the foreign file. A suffix other than
    // the native one leads to Save As, as does a document without a path; upper and lower case do
    // not matter.
    const QString modelPath = m_document ? m_document->documentPath() : QString();
    // An imported file is never overwritten in its own format; the caller learns how the
    // Save As ended.
    if ((!modelPath.isEmpty() && QFileInfo(modelPath).suffix().compare(PLDocumentTypes::NativeExtension, Qt::CaseInsensitive) != 0)
        || m_filePath.isEmpty()) {
        m_fileType = PLDocumentTypes::Native;
        runSaveAs(std::move(completion));
        return;
    }
    // Reached only with a file path set and a model path that is empty or has the native
    // extension.
    saveToPath(m_filePath, std::move(completion));
}

void PLDocument::runSaveAs(std::function<void(bool)> completion, const QString& proposedPath)
{
    QString proposal = proposedPath;
    if (proposal.isEmpty()) {
        // Without a proposal from the caller, the document's own path is tried, then the model's,
        // and last the display name in the home folder.
        const QString known = !m_filePath.isEmpty() ? m_filePath : (m_document ? m_document->documentPath() : QString());
        proposal = !known.isEmpty() ? PLFilePanel::withNativeExtension(known)
                                    : QDir::home().filePath(displayName() + u'.' + PLDocumentTypes::NativeExtension);
    }
    QPointer<PLDocument> guard(this);
    PLFilePanel::runSavePanel(m_mainWindow, proposal, [guard, completion = std::move(completion)](const QString& path) {
        // An empty path means that no file was chosen. The completion still hears false, because a
        // close may be waiting for the answer.
        if (!guard || guard->m_closed || path.isEmpty()) {
            if (completion)
                completion(false);
            return;
        }
        guard->perform([&] { guard->saveToPath(path, completion); });
    });
}

// Puts a tilde before the last extension: "Budget.v2.abc" becomes "Budget.v2~.abc" and "Budget"
// becomes "Budget~", in the same folder.
QString PLDocument::backupPath(const QString& path)
{
    const QFileInfo info(path);
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return QDir(info.path()).filePath(base + u'~' + (info.suffix().isEmpty() ? QString() : u'.' + info.suffix()));
}

// Ends text editing, makes the backup, writes, and only then changes path, type and edited state,
// so a failed write leaves the document's identity as it was. A backup that fails is logged and
// does not stop the save.
void PLDocument::saveToPath(const QString& path, std::function<void(bool)> completion)
{
    // A header or footer being edited is part of what is saved.
    if (PLEditView* view = editView())
        view->endTextViewEditing();
    // The previous version stays beside the new one when the user keeps backups.
    if (keepBackupFile() && QFileInfo(path).isDir() && !copyPackage(path, backupPath(path)))
        qWarning().noquote() << QStringLiteral("The backup of %1 could not be made").arg(path);
    QString reason;
    if (!writeToURL(path, PLDocumentTypes::Native, &reason)) {
        presentSaveError(reason, std::move(completion));
        return;
    }
    // Taken before setFileURL, because autosavePath is derived from the file path. Asked
    // afterwards, it would name a different file and the old autosave would never be forgotten.
    const QString autosaved = autosavePath();
    setFileType(PLDocumentTypes::Native);
    if (path != m_filePath)
        setFileURL(path);
    PLAutosaveRecovery::forget(autosaved);
    // The adopted recovery file has done its duty; from here autosaves are named after the saved
    // file again.
    m_adoptedAutosavePath.clear();
    PLRecentDocuments::noteDocument(path, PLDocumentTypes::mimeType(PLDocumentTypes::Native));
    updateChangeCountCleared();
    if (completion)
        completion(true);
}

void PLDocument::presentSaveError(const QString& reason, std::function<void(bool)> completion)
{
    PLAlert::Content content;
    content.warning = true;
    content.message = PLLocalizedFormat(QStringLiteral("The document “%@” could not be saved."), displayName());
    content.informativeText = reason.isEmpty() ? PLLocalizedString(QStringLiteral("The workbook could not be written.")) : PLLocalizedString(reason);
    // The completion is told false only after the alert is dismissed, so a waiting close or caller
    // goes on once the user has seen the reason.
    PLAlert::show(m_mainWindow, content, [completion = std::move(completion)](int) {
        if (completion)
            completion(false);
    });
}

// Copies a folder recursively. The old target is removed first, since QFile::copy refuses to
// overwrite and files missing from the new version would stay behind. The first failure ends the
// copy and leaves what was copied so far.
bool PLDocument::copyPackage(const QString& from, const QString& to)
{
    QDir(to).removeRecursively();
    const QDir source(from);
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo& entry : source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        // Links are not followed: a package holds plain files and folders.
        if (entry.isSymLink())
            continue;
        if (entry.isDir() ? !copyPackage(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

QString PLDocument::autosavePath() const
{
    // A document opened from a recovered autosave goes on writing to that same file until it is
    // saved.
    if (!m_adoptedAutosavePath.isEmpty())
        return m_adoptedAutosavePath;
    // An untitled document has no path to tell it from others, so its address in memory becomes
    // part of the key.
    const QString key = !m_filePath.isEmpty() ? m_filePath : QStringLiteral("untitled:%1:%2").arg(displayName()).arg(quintptr(this));
    // Eight digits of the hash keep files of the same name in different folders apart, giving
    // names such as "Budget (Autosaved 1a2b3c4d)" plus the extension.
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
    QString name = !m_filePath.isEmpty() ? QFileInfo(m_filePath).completeBaseName() : displayName();
    // A slash in a display name would otherwise be read as a folder separator.
    name.replace(u'/', u'-');
    return QDir(PLAutosaveRecovery::folder()).filePath(QStringLiteral("%1 (Autosaved %2).%3").arg(name, hash, PLDocumentTypes::NativeExtension));
}

void PLDocument::adoptAutosave(const QString& path)
{
    m_adoptedAutosavePath = path;
    // Nothing of it is in a file yet: the window shows it as edited and closing asks.
    m_changeCount = 1;
    // The adopted file already holds this state, so there is nothing new to autosave, although the
    // document counts as edited.
    m_changedSinceAutosave = false;
    setEdited(true);
}

bool PLDocument::autosave()
{
    // Refuses while the document is closed or has no model, and while the model is held, since
    // writing would read it in the middle of that work.
    if (m_closed || !m_document || isModelHeld())
        return false;
    const QString path = autosavePath();
    // The record goes first: an autosave is never found without the run that wrote it.
    const bool existed = QFileInfo(path).isDir();
    PLAutosaveRecovery::noteAutosave(path, m_filePath, displayName(), m_fileType);
    // The flag makes writeToURL write in autosave mode. It must be off again before any later
    // save, which is why the block below catches everything.
    m_autosave = true;
    bool written = false;
    try {
        written = writeToURL(path, autosavingFileType());
    } catch (...) {
        written = false;
    }
    m_autosave = false;
    // The record is withdrawn only if no package was there before and none is there now. An older
    // or partly written one keeps its record, so it can still be found.
    if (!written && !existed && !QFileInfo(path).isDir())
        PLAutosaveRecovery::forget(path);
    // Only the autosave flag is cleared. The change count stays, because the user's own file has
    // not been written.
    if (written)
        m_changedSinceAutosave = false;
    return written;
}

void PLDocument::revertDocumentToSaved()
{
    if (m_filePath.isEmpty())
        return;
    PLAlert::Content content;
    content.message = PLLocalizedFormat(QStringLiteral("Do you want to revert to the most recently saved version of the document “%@”?"), displayName());
    content.informativeText = PLLocalizedString(QStringLiteral("Your current changes will be lost."));
    content.defaultButton = PLLocalizedString(QStringLiteral("Revert"));
    content.alternateButton = PLLocalizedString(QStringLiteral("Cancel"));
    QPointer<PLDocument> guard(this);
    PLAlert::show(m_mainWindow, content, [guard](int code) {
        if (!guard || guard->m_closed || code != PLAlert::Default)
            return;
        // The alert answers outside any command, so the revert gets its own guard. A failed read
        // shows an alert only if it supplied an error.
        guard->perform([&] {
            PLDocumentError error;
            if (!guard->revertToContentsOfURL(guard->m_filePath, guard->m_fileType, &error) && error.isSet())
                PLDocumentRegistry::shared().presentError(error, guard->m_mainWindow);
        });
    });
}

bool PLDocument::revertToContentsOfURL(const QString& path, const QString& type, PLDocumentError* error)
{
    // The panes give up their sheets before the model is replaced; documentDidLoad hands sheets to
    // them again on success and on failure.
    for (PLEditViewController* controller : std::as_const(m_editViewControllers))
        controller->closeAllSheets();
    // Reading collects warnings anew, so the earlier ones would otherwise be listed together with
    // them.
    m_documentWarnings.clear();
    if (!readFromURL(path, type, error)) {
        documentDidLoad(); // the old model stays: show it again
        return false;
    }
    if (m_openCSV) {
        // Delimited text is read again with the present settings, without the dialog.
        m_openCSV = false;
        QString reason;
        // The path is the one readFromURL has just stored in the model. On failure the panes are
        // filled again and the reason is passed on.
        if (!readCSVDocument(m_document->documentPath(), &reason)) {
            documentDidLoad();
            if (error)
                *error = {PLDocumentError::Domain, 0,
                          PLLocalizedFormat(QStringLiteral("The document “%@” could not be opened."), QFileInfo(path).fileName()), reason};
            return false;
        }
    } else {
        documentDidLoad();
    }
    updateChangeCountCleared();
    return true;
}

// --- Closing

void PLDocument::canCloseDocument(std::function<void(bool)> completion)
{
    // The completion receives true if the document may be closed. A held model refuses at once,
    // without asking the user.
    if (isModelHeld()) {
        completion(false);
        return;
    }
    // Remembers where the window of a workbook without a file stands; close() stores it as the
    // frame for later windows.
    if (m_document && m_document->documentPath().isEmpty() && m_mainWindow)
        m_frameString = m_mainWindow->stringWithSavedFrame();
    if (!isDocumentEdited()) {
        completion(true);
        return;
    }
    if (m_mainWindow) {
        m_mainWindow->show();
        m_mainWindow->raise();
    }
    PLAlert::Content content;
    content.warning = true;
    content.message = PLLocalizedFormat(QStringLiteral("Do you want to save the changes made to the document “%@”?"), displayName());
    content.informativeText = PLLocalizedString(QStringLiteral("Your changes will be lost if you don't save them."));
    content.defaultButton = PLLocalizedString(QStringLiteral("Save"));
    content.alternateButton = PLLocalizedString(QStringLiteral("Cancel"));
    content.otherButton = PLLocalizedString(QStringLiteral("Don't Save"));
    QPointer<PLDocument> guard(this);
    PLAlert::show(m_mainWindow, content, [guard, completion = std::move(completion)](int code) {
        if (!guard) {
            completion(false);
            return;
        }
        // Save passes the completion on, so a cancelled panel or a failed write answers false and
        // keeps the document open. Otherwise only Don't Save allows closing.
        if (code == PLAlert::Default)
            guard->saveDocumentWithCompletion(completion);
        else
            completion(code == PLAlert::Other);
    });
}

void PLDocument::performClose(std::function<void(bool)> completion)
{
    // A document already closed counts as success, so a caller closing several documents can go
    // on.
    if (m_closed) {
        if (completion)
            completion(true);
        return;
    }
    QPointer<PLDocument> guard(this);
    canCloseDocument([guard, completion = std::move(completion)](bool shouldClose) {
        // The document is closed before the completion runs, so the callback already finds it gone
        // from the registry.
        if (guard && shouldClose)
            guard->close();
        if (completion)
            completion(shouldClose);
    });
}

void PLDocument::close()
{
    if (m_closed)
        return;
    // Set before anything is taken down: events, timers and alert answers that arrive during the
    // steps below then see a closed document and return.
    m_closed = true;
    PLPreviousDocumentsController::sharedInstance().addDocument(this);
    // The shared warnings panel outlives this document: it must not go on listing its rows.
    if (PLDocumentWarningsController* warnings = PLDocumentWarningsController::existing(); warnings && warnings->document() == this)
        warnings->updateWithDocument(nullptr);
    auto* worker = new PLCloseDocument(this);

    if (m_document && m_document->documentPath().isEmpty()) {
        UserDefaults& defaults = UserDefaults::standard();
        // Prefers the frame noted when closing was asked about, and asks the window only if none
        // was noted.
        const QString frame = !m_frameString.isEmpty() ? m_frameString : (m_mainWindow ? m_mainWindow->stringWithSavedFrame() : QString());
        if (!frame.isEmpty())
            defaults.setValue(DocumentWindowFrameKey, frame);
        defaults.setValue(QStringLiteral("stylesDrawer open"), false);
        defaults.setValue(QStringLiteral("stylesDrawer edge"), 0);
    }

    // The panes let go of the sheets here, on the main thread.
    for (PLEditViewController* controller : std::as_const(m_editViewControllers))
        controller->close();
    // The list is emptied before the window is deleted, so code that runs during the deletion
    // finds no pane to use. The copy keeps the panes for deletion afterwards.
    const QList<PLEditViewController*> controllers = m_editViewControllers;
    m_editViewControllers.clear();
    m_editViewController = nullptr;
    if (m_mainWindow) {
        m_mainWindow->detachDocument();
        m_mainWindow->hide();
        delete m_mainWindow.data();
    }
    qDeleteAll(controllers);
    // A document closed in the regular way needs no recovery, so its autosave and record are
    // dropped.
    PLAutosaveRecovery::forget(autosavePath());
    PLDocumentRegistry::shared().removeDocument(this);
    clearInspectors();
    emit closed();
    // Started last, since the worker was given this document and everything above still uses it.
    worker->startThread();
}

void PLDocument::closeThread()
{
    // After close() the pane list is empty, so setDocument has no pane left to update and what
    // remains is mainly letting go of the model.
    setDocument(nullptr);
}

// --- Errors

void PLDocument::handleException(const QString& reason)
{
    qCWarning(plenarLog).noquote() << QStringLiteral("Exception: %1").arg(reason);
    PLAlert::Content content;
    content.warning = true;
    content.message = PLLocalizedFormat(QStringLiteral("The last action has resulted in an internal error:\n%@"), reason);
    content.informativeText = PLLocalizedString(QStringLiteral("Please save this document under a different name and keep the original document."));
    // The save offer comes after any answer, because the alert serves to announce it and gives no
    // choice.
    QPointer<PLDocument> guard(this);
    PLAlert::show(m_mainWindow, content, [guard](int) {
        if (guard && !guard->m_closed)
            guard->handleExceptionSave();
    });
}

void PLDocument::handleExceptionSave()
{
    QString proposal;
    const QString path = m_document ? m_document->documentPath() : QString();
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
        // For "Budget.csv" the proposal is "Budget Backup" with the native extension, so the
        // original is not overwritten unless the user picks its name. Without a path the proposal
        // stays empty and runSaveAs finds one.
        proposal = QDir(info.path()).filePath(base + QStringLiteral(" Backup.") + PLDocumentTypes::NativeExtension);
    }
    // Lets the alert disappear first, so that the file panel can attach to the window.
    QTimer::singleShot(0, this, [this, proposal] {
        if (m_closed)
            return;
        perform([&] {
            m_fileType = PLDocumentTypes::Native;
            runSaveAs({}, proposal);
        });
    });
}

void PLDocument::handleCircularReference(const QString& formula, QWidget* parent)
{
    PLAlert::Content content;
    content.title = PLLocalizedString(QStringLiteral("Can't calculate formula!"));
    content.message = PLLocalizedFormat(
        QStringLiteral("The formula '%@' is creating a circular reference, because references in the formula refer to the formula's result."), formula);
    content.defaultButton = PLLocalizedString(QStringLiteral("Undo"));
    content.warning = true;
    QPointer<PLDocument> guard(this);
    QPointer<QWidget> context(parent);
    // Shown over the panel that started the change, if one was given, otherwise over the document
    // window.
    PLAlert::show(parent ? parent : m_mainWindow.data(), content, [guard, context](int code) {
        // Its one button undoes; a panel closed some other way leaves the change.
        if (guard && !guard->m_closed && code == PLAlert::Default)
            guard->sheetCircularReferenceDidEnd(context);
    });
}

void PLDocument::sheetCircularReferenceDidEnd(QWidget* context)
{
    // The failed change and the recalculation it started go, and nothing is left to redo.
    if (!m_undoManager)
        return;
    UndoManager* undo = m_undoManager;
    // Closes the group of the failed change so that the undo below takes back all of it. This call
    // counts the change as +1 and the one after the undo counts -1, so an unedited document ends
    // at 0 again.
    noteEventEnded();
    // An optional, so that a failure with an empty reason still differs from no failure.
    std::optional<QString> failure;
    PLGuardedCall([undo] { undo->undoWithoutRedo(); }, [&failure](const QString&, const QString& reason) {
        qCWarning(plenarLog).noquote() << QStringLiteral("exception during undo:%1").arg(reason);
        failure = reason;
    });
    noteEventEnded();
    updateInspector();
    // A failed undo has put the change back as it was: the user is told it stands.
    if (failure) {
        handleException(*failure);
        return;
    }
    // The panel the alert stood for (find and replace) takes the keyboard back.
    if (context)
        QTimer::singleShot(0, context, [context] {
            if (context) {
                context->window()->raise();
                context->window()->activateWindow();
            }
        });
}

// --- Loader delegate

void PLDocument::setProgress(float progress)
{
    PLProgressWindow::shared().setProgress(progress);
}

void PLDocument::openDocumentWarning(const QVariantMap& warning)
{
    // Warnings without a position go to the log only.
    qCInfo(plenarLog).noquote() << QStringLiteral("warning:") << warning;
}

void PLDocument::openDocumentWarningSheet(const QVariantMap& warning, TSSheet* sheet, TSColumn* column, TSRow* row)
{
    QVariantMap entry;
    entry.insert(QStringLiteral("location"), locationForWarning(sheet, column, row));
    entry.insert(QStringLiteral("description"), descriptionForWarning(warning, [](const QString& key) { return PLLocalizedString(key); }));
    // Without a sheet the first one is meant; an empty name stands for it.
    entry.insert(QStringLiteral("sheet"), sheet ? sheet->name() : QString());
    // Column and row are entered only when known; a missing key, not a number, says that the
    // warning has no such position.
    if (column)
        entry.insert(QStringLiteral("column"), column->index());
    if (row)
        entry.insert(QStringLiteral("row"), row->index());
    addDocumentWarning(entry);
}

void PLDocument::selectSheet(const QString& sheetName, int column, int row)
{
    if (!m_document || m_document->count() == 0)
        return;
    // An empty or unknown name leads to the first sheet, so a warning about a sheet renamed since
    // then still shows something.
    TSSheet* sheet = sheetName.isEmpty() ? nullptr : m_document->sheetWithName(sheetName);
    if (!sheet)
        sheet = m_document->sheetAtIndex(0);
    // Running input ends before the switch, while the cell being typed into is still the one on
    // screen.
    endInputAndSwitchSheet(true);
    setCurrentSheet(sheet);
    PLEditView* view = editView();
    // The maximum itself is a valid index, hence "greater than". A position outside the sheet
    // leaves the selection alone, but the sheet has been switched already.
    if (!view || column < 0 || row < 0 || column > sheet->maxColumns() || row > sheet->maxRows())
        return;
    view->setSelectionTo({column, row});
    view->scrollColumnToVisible(column);
    view->scrollRowToVisible(row);
}

void PLDocument::buildUserData()
{
    QVariantMap userData = m_document->userData();
    // Read before the defaults are filled in; afterwards the map would never be empty and a new
    // workbook could not be told from a loaded one.
    const bool hadUserData = !userData.isEmpty();
    if (!userData.contains(UserDataSpotlight))
        userData.insert(UserDataSpotlight, 3);
    if (!userData.contains(UserDataShowReferences))
        userData.insert(UserDataShowReferences, true);
    if (!userData.contains(UserDataShowStylesDrawer)) {
        const UserDefaults& defaults = UserDefaults::standard();
        // A workbook with stored data but no drawer entry opens with the drawer closed. Only one
        // without data follows the user defaults.
        if (hadUserData) {
            userData.insert(UserDataShowStylesDrawer, false);
        } else if (defaults.boolForKey(QStringLiteral("stylesDrawer open"))) {
            userData.insert(UserDataShowStylesDrawer, true);
            userData.insert(UserDataStylesDrawerEdge, defaults.integerForKey(QStringLiteral("stylesDrawer edge")));
        }
    }
    m_document->setUserData(userData);
    PLStyleLibrary::prepare(m_document.get());
}

void PLDocument::toggleReferences()
{
    QVariantMap userData = m_document->userData();
    const bool show = !userData.value(UserDataShowReferences, false).toBool();
    userData.insert(UserDataShowReferences, show);
    m_document->setUserData(userData);
    // The command's text names what the next click does: once references are shown, it offers to
    // hide them.
    if (m_mainWindow)
        if (QAction* action = m_mainWindow->action(QStringLiteral("toggleReferences")))
            action->setText(PLLocalizedString(show ? QStringLiteral("Hide References") : QStringLiteral("Show References")));
    updateInspector();
}

void PLDocument::toggleStylesDrawer()
{
    if (!m_mainWindow)
        return;
    // Only the open state is turned round; the edge is passed back unchanged, so the drawer
    // reopens on the same side.
    m_mainWindow->setStylesDrawer(!m_mainWindow->isStylesDrawerOpen(), m_mainWindow->stylesDrawerEdge());
}

void PLDocument::addDocumentWarning(const QVariantMap& warning)
{
    m_documentWarnings.append(warning);
}
