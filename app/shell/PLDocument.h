#pragma once

#include "Observable.h"
#include "RefCounted.h"
#include "TSLoaderProtocol.h"
#include "TSTypes.h"
#include "TSViewGeometry.h"

#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

class PLCellTextField;
class QDialog;
class PLDocumentWindow;
class PLEditView;
class PLEditViewController;
class PLEditTextField;
class PLImportCSVController;
class PLReferencePointing;
class PLTextField;
class PLTextFieldEditor;
class PLToolTip;
class QKeyEvent;
class QMouseEvent;
class TSSelection;
class TSDocument;
class TSSheet;
class UndoManager;
struct PLDocumentError;

// One open workbook in one document window. It owns the engine model for its whole life and
// shares the model's undo manager. Created untitled (with a throw-away model that opening a
// file replaces), read, shown, saved, autosaved and closed; the model is released on the
// close worker, away from the main thread.
class PLDocument : public QObject, public TSLoaderProtocol, private Observer {
    Q_OBJECT
public:
    // A new untitled workbook with the default number of sheets.
    explicit PLDocument(QObject* parent = nullptr);
    ~PLDocument() override;

    // --- Reading and writing
    // For delimited text only the path is kept: the import runs after the window is loaded.
    bool readFromURL(const QString& path, const QString& type, PLDocumentError* error);
    // Outside an autosave only the native type is written. `reason` says why a write failed.
    bool writeToURL(const QString& path, const QString& type, QString* reason = nullptr);
    static QString autosavingFileType();
    bool keepBackupFile() const;

    // --- Window
    // Builds the document window and its first pane (once), restores the frame, loads the
    // sheets into the pane.
    void makeWindowControllers();
    void showWindows();
    PLDocumentWindow* mainWindow() const;
    QWidget* mainView() const;
    const QList<PLEditViewController*>& editViewControllers() const { return m_editViewControllers; }
    PLEditViewController* editViewController() const { return m_editViewController; }
    void addEditViewController(PLEditViewController* controller);
    void removeEditViewController(PLEditViewController* controller);
    // The active pane and its view: the one that last took a click or a command.
    void setEditViewController(PLEditViewController* controller);
    PLEditView* editView() const;
    void setEditView(PLEditView* view);
    PLEditViewController* editViewControllerForEditView(const PLEditView* view) const;
    // Writes the sheet's view state (zoom, scroll point, mode, selection) into its user data.
    void updateUserDataForSheet(TSSheet* sheet);

    // --- Panes (PLDocumentPanes.cpp): splits and a frozen header, their tree in the
    // workbook's user data.
    static inline const QString UserDataSplitViewsKey = QStringLiteral("splitViewsSettings");
    static constexpr int MaximumSplits = 8;
    int splitViews() const { return m_splitViews; }
    bool isFreezedSplit() const { return m_freezedSplit; }
    bool canSplit() const;
    bool canFreeze() const;
    bool canClosePane() const;
    void splitViewHorizontal();
    void splitViewVertical();
    void freezeColumnHeader();
    void closeView();
    // A new pane controller with the given one's per-sheet settings and selections.
    PLEditViewController* newEditViewControllerFromController(PLEditViewController* source);
    // The pane tree under a split or pane container; empty for any other widget.
    QVariantMap splitViewSettings(QWidget* view) const;
    void splitViewWithSettings(QWidget* container, const QVariantMap& node);
    void updateEditViewWithSettings(QWidget* container, const QVariantMap& node);
    // The tree of the window's panes as saved, empty with one pane.
    QVariantMap splitViewsSettings() const;
    // Builds the sheet's view in every pane from the settings stored in the sheet (a frozen
    // split's two panes share the new view's selection), and drops them again.
    void addSheet(TSSheet* sheet);
    void closeSheet(TSSheet* sheet);
    // Makes the next (or previous) pane's view the active one, wrapping.
    void activateNextPane(bool backwards);
    // Where a frozen divider may go: a row boundary of the active view.
    float constrainSplitPosition(float proposed) const;

    // --- Cell input (PLDocumentInput.cpp)
    // A printable key on the sheet: input begins with it.
    void insertText(const QString& text, const QKeyEvent* event);
    void beginInput(const QKeyEvent* event = nullptr);
    // Ctrl+;: today's date entered in the current cell as if typed there.
    void enterTodaysDate();
    // The in-cell editor over the current cell, with the cell's text.
    void editCellWithEvent(const QMouseEvent* event);
    // The same from a command: the caret stays, the arrows move within the text.
    void editCell();
    bool isInputRunning() const;
    // The field input runs in: the in-cell editor, or the formula bar.
    PLTextField* inputField() const;
    PLTextFieldEditor* content() const;
    PLEditView* inputView() const;
    PLCellTextField* cellEditTextField();
    // The formula bar, made by the window.
    PLEditTextField* editTextField() const;
    void setEditTextField(PLEditTextField* field);
    // Input in the formula bar (find and replace, spelling).
    void edit();
    // Inserts text at the caret of the running input as one step of its undo history.
    void continueInput(const QString& text);
    // The screen-reader mode: the formula bar is the only input field.
    static bool useVoiceOverCompatibleEditing();

    // --- The in-cell editor and the formula bar (PLDocumentEditors.cpp)
    // Lays the in-cell editor over the input cell in the cell's font and alignment.
    void setUpCellEditor();
    // Grows the editor by whole columns and rows while its text needs them, within sight.
    void resizeCellEditor();
    // Keeps the caret of the in-cell editor in sight.
    void movedCursor();
    // The active view points for input whose text is a formula.
    void updatePointingDelegate();
    // The formula bar shows the current cell's text while no input runs.
    void showCurrentCell(PLEditView* view);
    PLReferencePointing* pointing();
    PLToolTip* toolTip();
    PLToolTip* existingToolTip() const;

    // --- Functions (PLDocumentFunctions.cpp)
    // The function call at the caret of the input (begun when none runs), with its
    // argument placeholders, the first filled from a one-line range selection.
    void insertFunctionWithName(const QString& name);
    void cleanOptionalFunctionParameter();
    // Function names for a formula, the texts above and below in the column otherwise.
    QStringList completions(const QString& text, const QString& partial) const;
    // The formula with its missing closing brackets; a null text for empty input.
    static QString completeFormula(const QString& text);
    // Stores text into the input cell with undo, adopting a format for what was typed.
    void inputText(const QString& text);
    // The field's present text is what the cell holds now (a command stored it itself), so
    // ending the input stores nothing again.
    void markInputStored();
    // Commits changed text; true when that moved the user to another view.
    bool endInputAndSwitchSheet(bool switchBack);
    void abortInput();
    void deleteForward();
    void deleteBackward();
    // Every cell of the active view's sheet.
    void selectAllCells();
    // Registers the undo step that brings back the current sheet and selection.
    void snapshotCellSelection();

    // --- Clipboard (PLDocumentClipboard.cpp): the active view's cells, or the text field
    // while a cell is being edited. A paste that ends in a cycle gets the alert with Undo.
    bool canCopyCells() const;
    bool canPasteCells() const;
    bool canPasteSpecial() const;
    void copy();
    void cut();
    void paste();
    // The dialog choosing what to paste, then the paste of what it chose.
    void pasteSpecial();
    // The dialog of the forms to copy, then the copy of the selection in those forms.
    void copySpecial();

    // --- Block moves. Moving or copying cells and whole lines are the selection's
    // commands; a mover set here stands in for them (tests record the calls).
    using BlockMover = std::function<void(TSSheet* sheet, _TSPointRange from, _TSPointRange to, bool copy)>;
    static void setBlockMover(BlockMover mover);
    using LineMover = std::function<bool(TSSelection* selection, bool vertical, bool forward)>;
    static void setLineMover(LineMover mover);
    // Images from files placed on the active view's sheet, on a page at a point in it.
    using ImageInserter = std::function<void(PLDocument* document, const QStringList& paths, TSSizeF page, TSPointF point)>;
    static void setImageInserter(ImageInserter inserter);
    void insertImagesWithPaths(const QStringList& paths, TSSizeF page, TSPointF point);
    // The dragged block lands at `to`: moved, or copied with Alt; "Drag and Drop".
    void moveFrom(_TSPointRange from, _TSPointRange to, Qt::KeyboardModifiers modifiers);
    bool moveLines(TSSelection* selection, bool vertical, bool forward);
    void windowDidBecomeMain();
    void windowDidResignMain();

    // --- The model
    TSDocument* document() const { return m_document.get(); }
    void setDocument(TSDocument* document);
    UndoManager* undoManager() const { return m_undoManager; }
    TSSheet* currentSheet() const;
    void setCurrentSheet(TSSheet* sheet);
    int sheetCount() const;
    int currentSheetIndex() const;
    void previousSheet();
    void nextSheet();

    // --- File identity
    const QString& filePath() const { return m_filePath; }
    void setFileURL(const QString& path);
    const QString& fileType() const { return m_fileType; }
    void setFileType(const QString& type) { m_fileType = type; }
    QString displayName() const;
    void setUntitledName(const QString& name) { m_untitledName = name; }

    // --- Changes
    bool isDocumentEdited() const;
    // Counts the change the last event made; the document controller calls it once per
    // turn of the event loop, after closing the event's undo group.
    void noteEventEnded();
    // Edited since the last autosave (or save).
    bool hasUnautosavedChanges() const { return m_changedSinceAutosave && isDocumentEdited(); }
    void updateChangeCountCleared();
    void undo();
    void redo();

    // --- Commands
    // Runs a command; a circular reference gets its alert with an Undo button, any other
    // exception the internal-error alert. Nothing escapes.
    void perform(const std::function<void()>& command);

    // --- The command frame: every editing command runs in one of its three forms, which
    // name the undo group the change opened, record the selection for undo where it matters
    // and refresh the inspectors, all only when the change registered something.
    enum class Snapshot {
        None,
        After,  // the selection stays: one snapshot after the change
        Around, // the change moves the selection: one before and one after
    };
    struct CommandStep {
        // "%@" takes the range text read after the change.
        QString undoName;
        // Guarded form: the name set when the engine raises; the undo name when empty.
        QString failureName;
        // The empty test: nothing happens without a current cell.
        bool needsCell = true;
        Snapshot snapshot = Snapshot::None;
        bool refresh = true;
    };
    // The active view's selection; null without a view, or without a current cell when the
    // command needs one (graphics are selected).
    TSSelection* commandSelection(bool needsCell = true) const;
    // Plain form: an exception of the engine is not answered here (the menu's guard ends it).
    void runPlain(const CommandStep& step, const std::function<void(TSSelection* selection)>& change);
    // Guarded form, for the commands that write or move formulas: the step is named also when
    // the engine raises; a circular reference then gets its alert, whose Undo takes the change
    // back without a redo, anything else the internal-error alert.
    void runGuarded(const CommandStep& step, const std::function<void(TSSelection* selection)>& change);
    // Graphic form: the graphic selection recorded before and after the change (and the cell
    // selection before, when there is one); the name when it registered. The inspectors follow the graphic selection by themselves.
    void runGraphic(const QString& undoName, const std::function<void(PLEditView* view)>& change);
    // Names the undo group of this event: only when something registered (grouping level
    // above 0), or always with `force`. "%@" takes the active selection's range text.
    bool nameUndoStep(const QString& name, bool force = false);
    // Whether this event registered something that can be undone.
    bool changeRegistered() const;
    // Records the graphic selection (and its sheet) for undo; undo selects those graphics
    // again, redo what was selected when the undo ran.
    void snapshotGraphicSelection();

    // The loss warning before columns or rows are pushed past the end of a fixed-size sheet:
    // `proceed` runs at once when nothing would be lost, else after the user chose to go on.
    // "Resize..." opens the sheet size dialog instead, once the warning has closed.
    struct LossWarning {
        bool columns = true;
        // Cells of the selected rows (columns) shift right (down), not whole lines.
        bool cells = false;
        // Where set, what says whether content would be lost (in place of the lines' count).
        std::function<bool()> loses;
        QString title;        // singular (one column or row selected) ...
        QString pluralTitle;  // ... and plural
        QString button;       // the command's name, singular and plural
        QString pluralButton;
    };
    // Whether inserting the selected number of columns (rows) would push content out.
    bool wouldLoseContent(bool columns) const;
    // Whether inserting cells at the selection, shifting the cells of its rows right
    // (`columns`) or of its columns down, would push content out.
    bool wouldLoseCells(bool columns) const;
    void runWithLossWarning(const LossWarning& warning, std::function<void()> proceed);

    // A dialog as a sheet on the document window (PLApplication::beginSheet: window-modal,
    // announced by "beginSheet" and "endSheet"): `didEnd` gets its return code (1 confirmed,
    // 0 cancelled) once it has closed, while the document is still open; the dialog is freed
    // afterwards. Its buttons end it with accept() or reject().
    void runSheet(QDialog* dialog, std::function<void(int returnCode)> didEnd);

    // --- Delimited text (PLDocumentCSVImport.cpp): a CSV or text file opens through the
    // import dialog once its window shows; until the dialog ends the window holds a
    // throw-away workbook that only knows the file's path.
    bool isOpeningCSV() const { return m_openCSV; }
    // Runs the import dialog for the file as a sheet on the document window.
    void insertCSVWithPath(const QString& path);
    // The dialog's buttons: the sheet ends confirmed (1) or cancelled (0).
    void sheetImportCSVControllerDidOk(PLImportCSVController* controller);
    void sheetImportCSVControllerDidCancel(PLImportCSVController* controller);

    // --- The inspector context (PLDocumentInspector.cpp)
    // Fills the shared context from the current cell and selection, or the selected
    // graphics, and brings the formula bar, its markers and the line menu items along.
    void updateInspector();
    // The same once, on the next turn of the event loop, however often it is asked before.
    void setNeedsInspectorUpdate();
    void clearInspectors();
    bool isUpdatingInspector() const { return m_updatingInspector; }
    // The fonts of the selected cells, kept for the font items' validation.
    const QList<QFont>& selectedFonts() const { return m_selectedFonts; }
    void setSelectedFonts(const QList<QFont>& fonts) { m_selectedFonts = fonts; }
    // While long work runs on the model between turns of the event loop, commands (with a
    // beep), autosave and closing are refused.
    void holdModel(bool hold) { m_modelHeld += hold ? 1 : -1; }
    bool isModelHeld() const { return m_modelHeld > 0; }
    void saveDocument();
    void saveDocumentAs();
    // The save entry of closing: `completion` gets whether the workbook was saved.
    void saveDocumentWithCompletion(std::function<void(bool saved)> completion);
    void runSaveAs(std::function<void(bool saved)> completion, const QString& proposedPath = QString());
    bool autosave();
    QString autosavePath() const;
    // The document was read back from an autosave a run of the program left when it ended:
    // it shows as edited, and autosaves there until it is saved or closed.
    void adoptAutosave(const QString& path);
    // "Book~.plenar" beside "Book.plenar": the previous version kept with "KeepBackupFiles".
    static QString backupPath(const QString& path);
    static bool copyPackage(const QString& from, const QString& to);
    void revertDocumentToSaved();
    bool revertToContentsOfURL(const QString& path, const QString& type, PLDocumentError* error);

    // --- Closing
    // The close review: `completion` gets whether the document may close.
    void canCloseDocument(std::function<void(bool shouldClose)> completion);
    // Asks (when edited) and closes.
    void performClose(std::function<void(bool closed)> completion = {});
    void close();
    bool isClosed() const { return m_closed; }
    // Runs on the close worker: the model is closed and released there.
    void closeThread();
    const QString& frameString() const { return m_frameString; }

    // --- Errors
    void handleException(const QString& reason);
    // The end of the circular-reference alert: undoes the last undo group with registration
    // off, so that the failed change cannot be redone.
    void sheetCircularReferenceDidEnd(QWidget* context);
    void handleExceptionSave();
    // The alert goes on `parent` (a panel acting for the document) or on the window.
    void handleCircularReference(const QString& formula, QWidget* parent = nullptr);

    // --- Loader delegate
    void setProgress(float progress) override;
    void openDocumentWarning(const QVariantMap& warning) override;
    void openDocumentWarningSheet(const QVariantMap& warning, TSSheet* sheet, TSColumn* column, TSRow* row) override;
    const QVariantList& documentWarnings() const { return m_documentWarnings; }
    void addDocumentWarning(const QVariantMap& warning);
    void setDocumentWarnings(const QVariantList& warnings) { m_documentWarnings = warnings; }
    // After an export that added warnings: offers to show them, as after an import.
    void showExportWarningsAlert();
    // Shows a sheet (the first one for an empty name) and, with a column and a row, the cell.
    void selectSheet(const QString& sheetName, int column, int row);

    // --- Workbook user data the program keeps
    static inline const QString UserDataShowStylesDrawer = QStringLiteral("showStylesDrawer");
    static inline const QString UserDataStylesDrawerEdge = QStringLiteral("stylesDrawerEdge");
    static inline const QString UserDataSpotlight = QStringLiteral("spotlight");
    static inline const QString UserDataShowReferences = QStringLiteral("showReferences");
    // The keys of the edit views' range markers: the current formula's references and the
    // selected charts' data ranges.
    static inline const QString FormulaMarkerKey = QStringLiteral("Formula");
    static inline const QString ChartMarkerKey = QStringLiteral("Chart");
    // Completes the user data of a model as it is installed.
    void buildUserData();
    void toggleReferences();
    void toggleStylesDrawer();

    // Saves refresh these keys of the model's user data.
    static inline const QString UserDataFrameKey = QStringLiteral("frame");

signals:
    void documentEditedChanged(bool edited);
    void displayNameChanged();
    void closed();
    // At the end of every inspector update: the items' states may have changed with it.
    void inspectorUpdated();

private:
    // The cell selection the clipboard commands work on: none when empty or locked.
    TSSelection* clipboardSelection() const;
    // Runs a paste and names its undo step "<format> at <range>"; whether it pasted
    // something without an exception.
    bool pasteCells(const QString& actionName, const std::function<void()>& paste);
    // The loss warning of a paste (Paste Special with `blockOnly`) that would be cut by the
    // sheet's end.
    LossWarning pasteLossWarning(bool blockOnly = false);
    void windowControllerDidLoadNib();
    void documentDidLoad();
    void openCSVDocument();
    // Open mode confirmed: the whole file read with the document as loader delegate; cancelled:
    // the document closes on the next turn.
    void importCSVSheetDidEnd(int returnCode, PLImportCSVController* controller);
    // Reads the whole file with the present CSV settings and installs it; false, with the
    // reason, when it could not be read.
    bool readCSVDocument(const QString& path, QString* reason);
    void showWarningsAlert();
    void showWarningsAlert(const QString& question);
    void updateUserDataForSave();
    void updateWindowTitle();
    void setEdited(bool edited);
    void undoStep(bool redo);
    void observeValueForKey(ObservationKey key, Observable* object, ObservationPhase phase, void* context) override;
    void forgetRemovedSheets();
    void saveToPath(const QString& path, std::function<void(bool)> completion);
    void split(bool vertical);
    void updatePaneCommands();
    // The fixed pane of a frozen split shows the sheet the scrolling one shows.
    void followInFrozenPane(TSSheet* sheet);
    void presentSaveError(const QString& reason, std::function<void(bool)> completion);
    void connectField(PLTextFieldEditor* field);
    void fieldTextDidChange(PLTextFieldEditor* field);
    void editTextFieldDidBecomeFirstResponder();
    void closeCellEditor(PLEditView* input);
    void activeViewChanged(PLEditView* before);
    // Registers the undo step that brings back that sheet and selection (and registers its
    // own inverse when it runs).
    void registerCellSelection(TSSheet* sheet, _TSPoint from, _TSPoint to, _TSPoint current);

    Ref<TSDocument> m_document;
    UndoManager* m_undoManager = nullptr;
    std::unique_ptr<UndoManager> m_ownedUndoManager;
    std::vector<std::unique_ptr<UndoManager>> m_retiredUndoManagers;
    QPointer<PLDocumentWindow> m_mainWindow;
    QList<PLEditViewController*> m_editViewControllers;
    PLEditViewController* m_editViewController = nullptr;
    // Cell input: the view it started in, the field's text then, and the field.
    QPointer<PLEditView> m_inputView;
    QString m_inputFieldContent;
    QPointer<PLCellTextField> m_cellEditTextField;
    QPointer<PLEditTextField> m_editTextField;
    QPointer<PLTextFieldEditor> m_content;
    std::unique_ptr<PLToolTip> m_toolTip;
    PLReferencePointing* m_pointing = nullptr;
    int m_cellEditorAlignment = 0;
    int m_splitViews = 0;
    bool m_freezedSplit = false;
    QVariantList m_documentWarnings;
    QString m_filePath;
    QString m_fileType;
    QString m_untitledName;
    QString m_frameString;
    // Change tracking: changes since the last save, and whether an undo past the save
    // followed by a new change made the saved state unreachable.
    int m_changeCount = 0;
    bool m_savePointLost = false;
    bool m_edited = false;
    std::size_t m_seenUndoGroups = 0;
    std::size_t m_seenRedoGroups = 0;
    bool m_changedSinceAutosave = false;
    bool m_openCSV = false;
    bool m_closed = false;
    bool m_autosave = false;
    QString m_adoptedAutosavePath;
    bool m_windowLoaded = false;
    int m_modelHeld = 0;
    bool m_updatingInspector = false;
    bool m_inspectorUpdatePending = false;
    QList<QFont> m_selectedFonts;
};
