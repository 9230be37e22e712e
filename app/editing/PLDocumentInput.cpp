// The document's side of cell input: from the first key on the sheet to the stored cell,
// and the block moves the edit views ask for.

#include "PLDocument.h"

#include "Exception.h"
#include "PLCellTextField.h"
#include "PLDeleteFillCommands.h"
#include "PLEditTextField.h"
#include "PLReferencePointing.h"
#include "PLTextFieldEditor.h"
#include "PLToolTip.h"
#include "UserDefaults.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLEditViewController.h"
#include "PLGraphicCommands.h"
#include "PLLocalizedFormat.h"
#include "TSCell.h"
#include "TSDateFormatter.h"
#include "TSDocument.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSExprWrapper.h"
#include "TSColumn.h"
#include "TSMergedCell.h"
#include "TSRow.h"
#include "TSParser.h"
#include "TSPercentFormatter.h"
#include "TSScientificFormatter.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSStandardFormatter.h"
#include "TSStyle.h"
#include "TSTextFormatter.h"
#include "UndoManager.h"

#include <QKeyEvent>
#include <QTimer>
#include <cmath>

namespace {

PLDocument::BlockMover& blockMover()
{
    // One mover serves all documents. While it is empty, moveFrom() does the move through the
    // selection.
    static PLDocument::BlockMover mover;
    return mover;
}

PLDocument::ImageInserter& imageInserter()
{
    static PLDocument::ImageInserter inserter;
    return inserter;
}

PLDocument::LineMover& lineMover()
{
    static PLDocument::LineMover mover;
    return mover;
}

bool lockedAgainstInput(TSSheet* sheet, _TSPoint point)
{
    if (!sheet->isLocked())
        return false;
    // A missing cell has no unlocked style of its own to show, so it counts as locked.
    const TSCell* cell = sheet->cellAtColumnIndex(point.column, point.row);
    return !cell || cell->isLocked();
}

} // namespace

PLTextField* PLDocument::inputField() const
{
    return content();
}

PLTextFieldEditor* PLDocument::content() const
{
    // Until an input has chosen its field this answers the in-cell editor, which is null before
    // its first use.
    if (m_content)
        return m_content.data();
    return m_cellEditTextField.data();
}

PLEditView* PLDocument::inputView() const
{
    return m_inputView.data();
}

bool PLDocument::isInputRunning() const
{
    // The state is read from the field itself, so it turns false as soon as the field's editing is
    // aborted.
    PLTextField* field = inputField();
    return field && field->isEditing();
}

bool PLDocument::useVoiceOverCompatibleEditing()
{
    return UserDefaults::standard().boolForKey(QStringLiteral("UniversalAccessCompatibleEditing"));
}

// Wires a field to the document; both the in-cell editor and the formula bar go through here, so
// they behave alike. The handlers hold guarded pointers, because the field may still call them
// after the document is gone.
void PLDocument::connectField(PLTextFieldEditor* field)
{
    QPointer<PLDocument> guard(this);
    field->setKeyHandler([guard](QKeyEvent* event) {
        if (!guard || !guard->m_mainWindow)
            return false;
        return guard->m_mainWindow->handleSheetKey(event);
    });
    field->setCommitHandler([guard] {
        if (guard)
            guard->perform([guard] { guard->endInputAndSwitchSheet(true); });
    });
    field->setCursorHandler([guard] {
        if (guard)
            guard->movedCursor();
    });
    field->setFlagsHandler([guard](Qt::KeyboardModifiers modifiers) {
        if (!guard)
            return;
        // While a reference is being dragged the modifiers belong to the pointing; at other times
        // they go to the active view.
        if (guard->m_pointing && guard->m_pointing->isTracking())
            guard->m_pointing->modifiersChanged(modifiers);
        else if (PLEditView* view = guard->editView())
            view->flagsChanged(modifiers);
    });
    QPointer<PLTextFieldEditor> sender(field);
    field->setTextHandler([guard, sender](const QString&) {
        if (guard && sender)
            guard->fieldTextDidChange(sender);
    });
    field->setCompletionSource([guard](const QString& text, const QString& partial) {
        return guard ? guard->completions(text, partial) : QStringList();
    });
    field->setFunctionInserter([guard](const QString& name) {
        if (guard)
            guard->insertFunctionWithName(name);
    });
}

// Made on first use and without a parent; setUpCellEditor() puts it into the view that takes the
// input.
PLCellTextField* PLDocument::cellEditTextField()
{
    if (!m_cellEditTextField) {
        m_cellEditTextField = new PLCellTextField;
        connectField(m_cellEditTextField);
    }
    return m_cellEditTextField;
}

PLEditTextField* PLDocument::editTextField() const
{
    return m_editTextField.data();
}

void PLDocument::setEditTextField(PLEditTextField* field)
{
    m_editTextField = field;
    if (!field)
        return;
    connectField(field);
    QPointer<PLDocument> guard(this);
    // Only the bar can start an input by getting the focus, so this handler is not part of
    // connectField().
    field->setFocusHandler([guard] {
        if (guard)
            guard->editTextFieldDidBecomeFirstResponder();
    });
}

void PLDocument::insertText(const QString& text, const QKeyEvent* event)
{
    PLEditView* view = editView();
    if (!view || view->selection()->isEmpty()) {
        PLEditView::beep();
        return;
    }
    Q_UNUSED(text);
    // The key reaches the field through the event, which beginInput() delivers once the old
    // content is selected.
    beginInput(event);
    updatePointingDelegate();
}

void PLDocument::enterTodaysDate()
{
    if (isInputRunning()) {
        // During an input the date goes into the text being typed, and that input goes on.
        inputField()->insertText(PLTextFieldEditor::todaysDateText());
        return;
    }
    // The typed path: a locked cell beeps, the entry is one undo step.
    beginInput(nullptr);
    if (!isInputRunning())
        return;
    // beginInput() has selected the old content, so the date replaces it.
    inputField()->insertText(PLTextFieldEditor::todaysDateText());
    endInputAndSwitchSheet(true);
}

// Starts an input that replaces the cell's content: the old text is loaded and selected, and then
// the key that started it is delivered as the first one typed.
void PLDocument::beginInput(const QKeyEvent* event)
{
    PLEditView* view = editView();
    if (!view || view->selection()->isEmpty() || !view->sheet()) {
        PLEditView::beep();
        return;
    }
    // Checked here as well as in editCellWithEvent(), so that a locked cell beeps once and an
    // input already running is left as it is.
    if (lockedAgainstInput(view->sheet(), view->selection()->current())) {
        PLEditView::beep();
        return;
    }
    editCellWithEvent(nullptr);
    if (!isInputRunning())
        return;
    // The selection must be made before the key is delivered, or the key would be added to the old
    // text.
    inputField()->selectAll();
    inputField()->setAutoInputMode(true);
    if (event)
        inputField()->deliverKey(*event);
}

// Opens the current cell with its content in place, in the in-cell editor or, for accessible
// editing, in the formula bar. The order matters: an earlier input is stored while m_inputView and
// m_inputFieldContent still describe it, and only then are they set for the new one.
void PLDocument::editCellWithEvent(const QMouseEvent* event)
{
    PLEditView* view = editView();
    if (!view || !view->sheet() || view->selection()->isEmpty())
        return;
    TSSheet* sheet = view->sheet();
    const _TSPoint current = view->selection()->current();
    if (lockedAgainstInput(sheet, current)) {
        PLEditView::beep();
        return;
    }
    if (isInputRunning())
        endInputAndSwitchSheet(false);
    if (m_mainWindow)
        m_mainWindow->setCurrentCellName(TSColumn::stringForIndex(current.column) + TSRow::stringForIndex(current.row));
    const TSCell* cell = sheet->cellAtColumnIndex(current.column, current.row);
    // The text to compare with at the end and to restore on abort. A missing cell counts as empty.
    m_inputFieldContent = cell ? cell->content() : QString();
    m_inputView = view;
    // Pointing state left by an earlier formula must not carry over into this one.
    pointing()->reset();
    PLTextFieldEditor* field = nullptr;
    if (!useVoiceOverCompatibleEditing() || !m_editTextField) {
        PLCellTextField* cellField = cellEditTextField();
        m_content = cellField;
        // The editor is placed before its text is set, and sized again below once the text is
        // there.
        setUpCellEditor();
        cellField->setStringValue(m_inputFieldContent);
        // The selection would show around the editor; closeCellEditor() turns it on again.
        view->setHideSelection(true);
        field = cellField;
    } else {
        m_content = m_editTextField.data();
        m_editTextField->setStringValue(m_inputFieldContent);
        field = m_editTextField;
    }
    field->beginEditing(event);
    if (field == m_cellEditTextField)
        resizeCellEditor();
}

void PLDocument::edit()
{
    // Without a formula bar the input opens in the cell.
    if (!m_editTextField) {
        editCell();
        return;
    }
    if (isInputRunning())
        endInputAndSwitchSheet(false);
    m_content = m_editTextField.data();
    m_editTextField->beginEditing(nullptr);
}

void PLDocument::continueInput(const QString& text)
{
    PLTextFieldEditor* field = content();
    if (!field)
        return;
    // A running input takes the text as typing; a field at rest gets it appended to what it shows.
    if (field->isEditing())
        field->insertText(text);
    else
        field->setStringValue(field->stringValue() + text);
}

void PLDocument::editCell()
{
    editCellWithEvent(nullptr);
    // Unlike beginInput(), this leaves the content unselected and the auto input mode off, so
    // typing changes the text instead of replacing it.
    if (inputField())
        inputField()->setAutoInputMode(false);
}

// Adds the closing brackets missing at the end of a formula. Blank text becomes empty, and text
// that is no formula, or has no opening bracket, comes back unchanged with its spaces.
QString PLDocument::completeFormula(const QString& text)
{
    if (text.isEmpty())
        return QString();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QString();
    if (!trimmed.startsWith(u'=') || !trimmed.contains(u'('))
        return text;
    // In =IF(SUM(A1 two brackets stay open, so two are added. In =LEN("(" the quoted bracket is
    // skipped and one is added.
    int depth = 0;
    bool quoted = false;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == quote) {
                // A doubled double quote stands for a quote inside the string, so both characters
                // are skipped and the string goes on.
                if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"')
                    ++i;
                else
                    quoted = false;
            }
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quoted = true;
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        }
    }
    QString completed = text;
    // With as many closing brackets as opening ones, or more, the count is zero or below and
    // nothing is added.
    for (int i = 0; i < depth; ++i)
        completed.append(u')');
    return completed;
}

// Parses the text and stores it in the input cell, then adapts the format and names the undo step.
// Errors are reported here and do not leave this method, so endInputAndSwitchSheet() can finish
// closing the input.
void PLDocument::inputText(const QString& text)
{
    // The text belongs to the view where the input began, even if another sheet is active now.
    PLEditView* view = m_inputView ? m_inputView.data() : editView();
    if (!view || !view->sheet() || !m_document)
        return;
    const QString completed = completeFormula(text);
    TSSheet* sheet = view->sheet();
    const _TSPoint at = view->selection()->current();
    try {
        Ref<TSExpression> expression;
        TSFormatter* format = nullptr;
        // For empty text the expression stays null, and that is what is stored.
        if (!completed.isEmpty()) {
            const TSCell* cell = sheet->cellAtColumnIndex(at.column, at.row);
            // The cell's own style comes first; without one the sheet's style for that position
            // applies.
            TSStyle* style = cell && cell->style() ? cell->style() : sheet->styleAtColumnIndex(at.column, at.row);
            format = style ? style->format() : nullptr;
            // A text cell keeps what was typed as a string, so =1+1 is stored there as those
            // characters and not calculated.
            if (dynamic_cast<TSTextFormatter*>(format))
                expression = TSExprString::stringWithString(completed);
            else
                expression = m_document->parser()->parseExpression(completed, sheet);
            if (expression) {
                // Typed line breaks would not show in a cell that keeps to one line.
                if (style && !style->isAutomaticLineBreak() && (completed.contains(u'\n') || completed.contains(u'\r')))
                    sheet->setCellAutomaticLineBreak(true, at.column, at.row);
                // A plain number typed into a percent cell means that many percent.
                if (format && format->kind() == TSFormatterKind::Percent && dynamic_cast<TSExprNumber*>(expression.get()))
                    expression = TSExprPercent::wrapperForExpression(expression.get());
            }
        }
        sheet->setCellExpression(expression.get(), at.column, at.row, true);

        // Only a cell still in the standard format takes a format from its value; one the user has
        // chosen stays.
        if (expression && format && format->kind() == TSFormatterKind::Standard) {
            try {
                Ref<TSFormatter> adopted;
                if (expression->isTime()) {
                    int style = expression->dateValue().time().second() == 0 ? 1 : 2;
                    const double days = expression->doubleValue();
                    // A time that is a result strictly between 0 and 1 day keeps style 1 or 2. So
                    // 14:30, about 0.6 of a day, gets 1, while a value of a day or more with
                    // seconds gets 2 + 2 = 4. Exactly 0 days also takes the higher pair.
                    if (!(expression->isResult() && days > 0.0 && days < 1.0))
                        style += 2;
                    adopted = TSDateFormatter::formatterWithDateStyle(0, style);
                } else if (expression->isDate()) {
                    adopted = TSDateFormatter::formatter();
                } else if (dynamic_cast<TSExprPercent*>(expression.get())) {
                    const double value = expression->doubleValue();
                    adopted = makeRef<TSPercentFormatter>(value - std::trunc(value) > 0.0 ? 2 : 0, false, 0, 0);
                } else if (dynamic_cast<TSExprScientific*>(expression.get())) {
                    adopted = TSScientificFormatter::formatter();
                }
                if (adopted) {
                    // The locale of the replaced format is kept, so the new one is written in the
                    // same language.
                    adopted->setLocaleIdentifier(format->localeIdentifier());
                    sheet->setCellFormat(adopted.get(), at.column, at.row);
                }
            } catch (...) {
                // The value is stored; a format it cannot take is no reason to lose it.
            }
        }

        // The name belongs to the open undo group; without one there is no step to name.
        if (m_undoManager && m_undoManager->groupingLevel() > 0) {
            snapshotCellSelection();
            // Text of more than 20 characters is cut to its first 20 and marked with dots.
            const QString label = completed.size() > 20 ? PLLocalizedFormat(QStringLiteral("%@..."), completed.left(20)) : completed;
            m_undoManager->setActionName(PLLocalizedFormat(QStringLiteral("Input \"%@\" at %@"), label, view->selection()->string()));
        }
    } catch (const Exception& e) {
        if (e.name() == QStringLiteral("CircularReference")) {
            // The cell that caused the circle is brought into view before the message about it.
            if (view != editView())
                setCurrentSheet(sheet);
            view->scrollColumnToVisible(at.column);
            view->scrollRowToVisible(at.row);
            handleCircularReference(e.reason());
        } else {
            handleException(e.reason());
        }
    } catch (const std::exception& e) {
        handleException(QString::fromUtf8(e.what()));
    }
}

// Makes the present text the new starting point. Ending the input then finds no change and does
// not store it a second time, and aborting goes back to this text.
void PLDocument::markInputStored()
{
    if (isInputRunning())
        m_inputFieldContent = inputField()->stringValue();
}

void PLDocument::closeCellEditor(PLEditView* input)
{
    if (!m_cellEditTextField)
        return;
    // Read before the editor closes, because this is the area of the view that it covered.
    const QRect frame = m_cellEditTextField->geometry();
    m_cellEditTextField->abortEditing();
    if (input) {
        // The area is taken 10 pixels wider on each side, so what was drawn around the editor is
        // repainted too.
        input->update(frame.adjusted(-10, -10, 10, 10));
        input->setHideSelection(false);
    }
}

// Ends the input and stores its text if it changed. With switchBack the sheet where the input
// began becomes active again and scrolls to the cell; without it the active sheet stays. The
// answer is true only without switchBack, when storing has itself changed the active view, as a
// circular reference on another sheet does.
bool PLDocument::endInputAndSwitchSheet(bool switchBack)
{
    if (!isInputRunning()) {
        if (m_mainWindow)
            m_mainWindow->focusSheet();
        return false;
    }
    if (m_toolTip)
        m_toolTip->hide();
    PLEditView* input = m_inputView;
    if (switchBack && input && input != editView()) {
        setEditViewController(editViewControllerForEditView(input));
        setCurrentSheet(input->sheet());
    }
    if (switchBack && input) {
        const _TSPoint at = input->selection()->current();
        input->scrollColumnToVisible(at.column);
        input->scrollRowToVisible(at.row);
    }
    PLEditView* target = switchBack ? nullptr : editView();
    // This changes the text, so it must run before the text is read.
    cleanOptionalFunctionParameter();
    PLTextFieldEditor* field = content();
    const QString text = field->stringValue();
    // Unchanged text is not stored, so merely opening a cell neither parses it again nor changes
    // its format.
    const bool changed = text != m_inputFieldContent;
    // Leave the field first, so that nothing a commit shows (an alert) finds it editing.
    field->abortEditing();
    // Needed even when the bar had the input, since the in-cell editor is then open as its mirror.
    closeCellEditor(input);
    if (changed)
        inputText(text);
    // The view is asked for again here, because storing may have switched sheets.
    if (PLEditView* view = editView())
        view->setDelegate(nullptr);
    if (m_mainWindow)
        m_mainWindow->focusSheet();
    updateInspector();
    return !switchBack && editView() != target;
}

// Drops the typed text and returns to the cell where the input began. Nothing is stored, so the
// cell needs no undo.
void PLDocument::abortInput()
{
    if (!isInputRunning())
        return;
    if (m_toolTip)
        m_toolTip->hide();
    if (PLEditView* view = editView())
        view->clearHandle();
    PLEditView* input = m_inputView;
    if (input && input != editView()) {
        setEditViewController(editViewControllerForEditView(input));
        setCurrentSheet(input->sheet());
    }
    if (input) {
        const _TSPoint at = input->selection()->current();
        input->scrollColumnToVisible(at.column);
        input->scrollRowToVisible(at.row);
    }
    PLTextFieldEditor* field = content();
    // The field gets back the text from the start of the input, or the text last marked by
    // markInputStored().
    field->setStringValue(m_inputFieldContent);
    if (PLEditView* view = editView())
        view->setDelegate(nullptr);
    field->abortEditing();
    if (m_mainWindow)
        m_mainWindow->focusSheet();
    closeCellEditor(input);
    updateInspector();
}

void PLDocument::deleteForward()
{
    // During an input the key belongs to the text, and the cells must not be cleared.
    if (isInputRunning())
        return;
    PLEditView* view = editView();
    if (!view)
        return;
    if (view->selection()->isEmpty()) {
        // Graphics are selected.
        perform([this] { PLGraphicCommands::deleteSelectedGraphicObjects(this); });
        return;
    }
    TSSelection* selection = view->selection();
    // Only a single cell is checked here. A range may mix locked and unlocked cells, so it is
    // passed on to deleteContent().
    if (view->sheet()->isLocked() && !selection->isRange() && lockedAgainstInput(view->sheet(), selection->current())) {
        PLEditView::beep();
        return;
    }
    perform([this] { PLDeleteFillCommands::deleteContent(this); });
}

void PLDocument::deleteBackward()
{
    PLEditView* view = editView();
    if (!view)
        return;
    if (view->selection()->isEmpty()) {
        PLGraphicCommands::deleteSelectedGraphicObjects(this);
        return;
    }
    // With no input running the cell is opened and emptied, and the input stays open: the old
    // content is replaced when the input ends, and an abort brings it back.
    if (!isInputRunning()) {
        beginInput(nullptr);
        if (isInputRunning()) {
            inputField()->selectAll();
            inputField()->deleteBackward();
        }
        return;
    }
    const QString text = inputField()->stringValue();
    if (!text.isEmpty())
        inputField()->setStringValue(text.left(text.size() - 1));
}

void PLDocument::selectAllCells()
{
    // The running input is stored first, since it relies on the selection to know its cell. This
    // may also change the active view, so the view is fetched afterwards.
    endInputAndSwitchSheet(true);
    PLEditView* view = editView();
    if (!view || !view->sheet())
        return;
    // The cells take over from any selected graphic.
    view->unselectGraphics();
    view->setSelectionFrom({-1, -1}, {view->sheet()->maxColumns(), view->sheet()->maxRows()});
}

void PLDocument::setBlockMover(BlockMover mover)
{
    blockMover() = std::move(mover);
}

void PLDocument::setImageInserter(ImageInserter inserter)
{
    imageInserter() = std::move(inserter);
}

void PLDocument::insertImagesWithPaths(const QStringList& paths, TSSizeF page, TSPointF point)
{
    perform([this, paths, page, point] {
        // An inserter that has been set takes over completely; otherwise the graphic commands do
        // the work.
        if (imageInserter())
            imageInserter()(this, paths, page, point);
        else
            PLGraphicCommands::insertImagesWithPaths(this, paths, page, point);
    });
}

void PLDocument::setLineMover(LineMover mover)
{
    lineMover() = std::move(mover);
}

// Moves or, with the Option key, copies a block on the active sheet and selects it at its new
// place.
void PLDocument::moveFrom(_TSPointRange from, _TSPointRange to, Qt::KeyboardModifiers modifiers)
{
    PLEditView* view = editView();
    if (!view || !view->sheet())
        return;
    TSSheet* sheet = view->sheet();
    const bool copy = modifiers & PLEditView::OptionKey;
    // The current cell travels with the block.
    const _TSPoint old = view->selection()->current();
    // The current cell keeps its offset in the block: with column 3 current, a block moved from
    // column 2 to column 5 makes column 6 current.
    const _TSPoint current{old.column + to.from.column - from.from.column, old.row + to.from.row - from.from.row};
    perform([this, sheet, from, to, copy, view, current] {
        // The selection is recorded before the move and, in an open undo group, once more after
        // it, when it lies on the target.
        snapshotCellSelection();
        const bool grouped = m_undoManager && m_undoManager->groupingLevel() > 0;
        // Named first: a circular reference raised by the move still leaves a named step.
        if (grouped)
            m_undoManager->setActionName(PLLocalizedString(QStringLiteral("Drag and Drop")));
        if (blockMover()) {
            blockMover()(sheet, from, to, copy);
        } else {
            Ref<TSSelection> block = TSSelection::selectionWithRange(sheet, from.from, from.to);
            copy ? block->copyTo(to) : block->moveTo(to);
        }
        view->setSelectionFrom(to.from, to.to);
        // Set after the selection, so that the new range does not decide which cell is current.
        view->selection()->setCurrent(current);
        if (grouped)
            snapshotCellSelection();
    });
}

bool PLDocument::moveLines(TSSelection* selection, bool vertical, bool forward)
{
    // The answer of a mover that has been set is passed on; the built-in moves below answer true.
    if (lineMover())
        return lineMover()(selection, vertical, forward);
    // Vertical moves rows, down when forward; otherwise columns move, to the right when forward.
    if (vertical)
        forward ? selection->moveRowsDown() : selection->moveRowsUp();
    else
        forward ? selection->moveColumnsRight() : selection->moveColumnsLeft();
    return true;
}
