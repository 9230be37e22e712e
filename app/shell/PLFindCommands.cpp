/*
 * Carries out find and replace on one document. A find first looks for a further match inside the
 * current cell's text; failing that, it searches the scope cell by cell, moves to the cell it
 * found and repeats the in-cell search there to select the text in the editor. That editor
 * selection is the state the steps share: the next find goes on from it and a single replace
 * overwrites it. Replacing everything bypasses the editor and works on the selection or the sheets
 * inside one undo group.
 */
#include "PLFindCommands.h"

#include "Exception.h"
#include "PLDocument.h"
#include "PLEditView.h"
#include "PLLocalizedFormat.h"
#include "PLTextField.h"
#include "TSDocument.h"
#include "TSSearchOptions.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// The editor's selection as (start, length); a caret is a selection of length 0.
struct FieldSelection {
    int start = 0;
    int length = 0;
};

// A QLineEdit reports selectionStart() as -1 without a selection, so a caret is read from
// cursorPosition(). A null field or another kind of widget gives {0, 0}.
FieldSelection selectionOf(PLTextField* field)
{
    QWidget* widget = field ? field->widget() : nullptr;
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        return line->hasSelectedText() ? FieldSelection{line->selectionStart(), int(line->selectedText().size())}
                                       : FieldSelection{line->cursorPosition(), 0};
    QTextCursor cursor;
    if (auto* edit = qobject_cast<QTextEdit*>(widget))
        cursor = edit->textCursor();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        cursor = plain->textCursor();
    else
        return {};
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

void select(PLTextField* field, int start, int length)
{
    QWidget* widget = field ? field->widget() : nullptr;
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        line->setSelection(start, length);
        return;
    }
    // textCursor() hands out a copy, so the moved cursor must be set back on the editor to take
    // effect.
    auto apply = [&](QTextCursor cursor) {
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        return cursor;
    };
    if (auto* edit = qobject_cast<QTextEdit*>(widget))
        edit->setTextCursor(apply(edit->textCursor()));
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        plain->setTextCursor(apply(plain->textCursor()));
}

// Negative coordinates are raised to 0. The result is the offset between positions counted inside
// the selection and positions in the sheet.
_TSPoint corner(const TSSelection* selection)
{
    return {std::max(0, selection->from().column), std::max(0, selection->from().row)};
}

} // namespace

PLFindCommands* PLFindCommands::of(PLDocument* document)
{
    // The constructor makes the object a child of the document, so later calls find it here and it
    // is deleted with the document.
    if (auto* found = document->findChild<PLFindCommands*>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new PLFindCommands(document);
}

PLFindCommands::PLFindCommands(PLDocument* document)
    : QObject(document)
    , m_document(document)
{
}

int PLFindCommands::findNext()
{
    return find(false, true);
}

int PLFindCommands::findPrevious()
{
    return find(true, true);
}

bool PLFindCommands::findInCurrentCell(bool backwards)
{
    PLDocument* document = m_document;
    PLEditView* view = document->editView();
    const QString& string = m_parameters.findString;
    if (!view || !view->sheet() || view->selection()->isEmpty() || string.isEmpty())
        return false;
    const bool editing = document->isInputRunning();
    const _TSPoint at = view->selection()->current();
    const QString text = editing ? document->inputField()->stringValue() : view->sheet()->cellContentAtColumnIndex(at.column, at.row);
    const Qt::CaseSensitivity cs = TSSearchOptions::sensitivity(m_parameters.mask);
    qsizetype found = -1;
    if (backwards) {
        // The match must end at or before the editor's selection: in "abcabc" with the second
        // "abc" selected, end is 3 and the search runs from 0. A negative start is kept out
        // because lastIndexOf would count it from the end.
        const qsizetype end = editing ? selectionOf(document->inputField()).start : text.size();
        if (end - string.size() >= 0)
            found = text.lastIndexOf(string, end - string.size(), cs);
    } else {
        // One past the start of the selected match, so that match is not found again but an
        // overlapping one is: in "aaa", "aa" is found at 0, then at 1.
        const qsizetype start = editing ? selectionOf(document->inputField()).start + 1 : 0;
        if (start < text.size())
            found = text.indexOf(string, start, cs);
    }
    if (found < 0)
        return false;
    // The position comes from the cell's content, so the editor must open with the same text for
    // it to fit. Without a running input the match is given up.
    if (!editing) {
        document->editCell();
        if (!document->isInputRunning())
            return false;
    }
    select(document->inputField(), int(found), int(string.size()));
    return true;
}

int PLFindCommands::find(bool backwards, bool retry)
{
    PLDocument* document = m_document;
    if (!document)
        return 0;
    if (findInCurrentCell(backwards))
        return 1;
    PLEditView* view = document->editView();
    TSDocument* workbook = document->document();
    if (!view || !view->sheet() || !workbook || m_parameters.findString.isEmpty()) {
        PLEditView::beep();
        return 0;
    }
    const QString& string = m_parameters.findString;
    const unsigned mask = m_parameters.mask;
    bool loop = m_parameters.isLoop;
    TSSelection* selection = view->selection();
    TSSheet* sheet = view->sheet();
    // With nothing selected, column -1 makes a forward search start at column 0 of row 0, while a
    // backward one arrives at row -1 and skips its first search.
    const _TSPoint current = selection->isEmpty() ? _TSPoint{-1, 0} : selection->current();
    _TSPoint found = TSNotFoundPoint;
    TSSheet* foundSheet = sheet;
    const int step = backwards ? -1 : 1;

    if (m_parameters.findIn == Selection && !selection->isEmpty()) {
        // Positions count from the selection's corner here. With columns 1 to 3 and rows 1 to 3
        // selected and the current cell at column 3, row 1, a forward step gives {3, 0}; 3 reaches
        // the width, so the start becomes {0, 1}. Past the last row it goes on at row 0 when
        // wrapping, else nothing is searched.
        const _TSPoint o = corner(selection);
        const int width = selection->to().column - o.column + 1;
        const int height = selection->to().row - o.row + 1;
        _TSPoint start{current.column - o.column + step, current.row - o.row};
        if (!backwards && start.column >= width) {
            start = {0, start.row + 1};
            if (loop && start.row >= height)
                start.row = 0;
        } else if (backwards && start.column < 0) {
            start = {width - 1, start.row - 1};
            if (loop && start.row < 0)
                start.row = height - 1;
        }
        const _TSPoint restart = backwards ? _TSPoint{width - 1, height - 1} : _TSPoint{0, 0};
        if (start.row >= 0 && start.row < height) {
            found = backwards ? selection->findPrevious(string, start, mask) : selection->findNext(string, start, mask);
            // The second pass is left out when the first already began at the restart cell, as it
            // would only repeat the same search.
            if (found.column == NSNotFound && loop && start != restart)
                found = backwards ? selection->findPrevious(string, restart, mask) : selection->findNext(string, restart, mask);
        }
        if (found.column != NSNotFound)
            found = {found.column + o.column, found.row + o.row};
    } else {
        _TSPoint start{current.column + step, current.row};
        if (backwards && start.column < 0)
            start = {sheet->usedColumnsRows().column, start.row - 1};
        auto lastUsed = [](const TSSheet* s) { return s->usedColumnsRows(); };
        auto search = [&](const TSSheet* s, _TSPoint from) {
            return backwards ? s->findPrevious(string, from, mask) : s->findNext(string, from, mask);
        };
        found = start.row >= 0 ? search(sheet, start) : TSNotFoundPoint;
        if (found.column == NSNotFound && m_parameters.findIn == ActiveSheet) {
            const _TSPoint restart = backwards ? lastUsed(sheet) : _TSPoint{0, 0};
            if (loop && start != restart)
                found = search(sheet, restart);
        } else if (found.column == NSNotFound) {
            // The other sheets in workbook order, the first again after the last when wrapping.
            const int count = workbook->count();
            int index = workbook->indexOfSheet(sheet);
            // With three sheets and the search begun on index 1, the visits are 2, 0 and 1: the
            // starting sheet comes last and is searched again from its restart cell, which covers
            // what the first search left out. Clearing loop lets the index wrap only once.
            for (int visited = 0; found.column == NSNotFound && visited < count; ++visited) {
                if (++index >= count) {
                    if (!loop)
                        break;
                    loop = false;
                    index = 0;
                }
                foundSheet = workbook->sheetAtIndex(index);
                if (foundSheet)
                    found = search(foundSheet, backwards ? lastUsed(foundSheet) : _TSPoint{0, 0});
            }
        }
    }
    if (found.column == NSNotFound || found.column < 0) {
        PLEditView::beep();
        return 0;
    }
    document->endInputAndSwitchSheet(false);
    if (foundSheet != document->currentSheet())
        document->setCurrentSheet(foundSheet);
    view = document->editView();
    if (!view)
        return 0;
    // In the Selection scope only the current cell moves: the next find takes its range from this
    // selection, which setSelectionTo would replace.
    if (m_parameters.findIn == Selection)
        view->selection()->setCurrent(found);
    else
        view->setSelectionTo(found);
    view->scrollColumnToVisible(found.column);
    view->scrollRowToVisible(found.row);
    // The match inside the new cell: its first occurrence, or its last going backwards.
    if (retry && findInCurrentCell(backwards))
        return 1;
    // The cell was found but no match could be selected in its editor; the selection has moved all
    // the same.
    PLEditView::beep();
    return 0;
}

// Overwrites whatever the editor has selected without comparing it with the find text, so a find
// has to come first.
int PLFindCommands::replace()
{
    PLDocument* document = m_document;
    if (!document)
        return 1;
    if (!document->isInputRunning())
        document->editCell();
    PLTextField* field = document->inputField();
    if (!field || !document->isInputRunning())
        return 1;
    field->insertText(m_parameters.replaceString);
    // Read after the insertion and put back once the cell is stored, so the next find goes on from
    // the end of the replacement.
    const FieldSelection kept = selectionOf(field);
    document->inputText(field->stringValue());
    document->markInputStored();
    if (UndoManager* undo = document->undoManager(); undo && undo->groupingLevel() > 0)
        undo->setActionName(PLLocalizedString(QStringLiteral("Replace")));
    select(field, kept.start, kept.length);
    return 1;
}

unsigned PLFindCommands::replaceAll()
{
    PLDocument* document = m_document;
    PLEditView* view = document ? document->editView() : nullptr;
    if (!view || !view->sheet() || !document->document() || m_parameters.findString.isEmpty())
        return 0;
    document->endInputAndSwitchSheet(false);
    view = document->editView();
    UndoManager* undo = document->undoManager();
    // The whole run is one step, also when a cycle stops it half way.
    if (undo)
        undo->beginUndoGrouping();
    unsigned total = 0;
    _TSPoint last = TSNotFoundPoint;
    TSSheet* lastSheet = nullptr;
    QString cycle;
    // The target is a TSSelection or a TSSheet, and offset turns its position into a sheet
    // position. A target without replacements leaves last alone: counts of 2, 0 and 3 give 5 and
    // end on the third sheet.
    auto replaceIn = [&](auto* target, TSSheet* sheet, _TSPoint offset) {
        _TSPoint at = TSNotFoundPoint;
        unsigned count = 0;
        try {
            count = target->replaceAll(m_parameters.findString, m_parameters.replaceString, m_parameters.mask, &at);
        } catch (const Exception& e) {
            // For a cycle the exception carries the number of replacements made, and its reason
            // doubles as the mark that stops the loop over the sheets. Other exceptions go on to
            // the outer catch.
            if (e.name() != QLatin1String("CircularReference"))
                throw;
            count = e.userInfo().value(TSSearchOptions::ReplacedCountKey).toUInt();
            cycle = e.reason();
        }
        if (count) {
            total += count;
            lastSheet = sheet;
            last = {at.column + offset.column, at.row + offset.row};
        }
    };
    try {
        if (m_parameters.findIn == Selection) {
            TSSelection* selection = view->selection();
            replaceIn(selection, view->sheet(), corner(selection));
        } else {
            QList<TSSheet*> sheets;
            if (m_parameters.findIn == ActiveSheet)
                sheets.append(view->sheet());
            else
                for (int i = 0; i < document->document()->count(); ++i)
                    sheets.append(document->document()->sheetAtIndex(i));
            for (TSSheet* sheet : std::as_const(sheets)) {
                replaceIn(sheet, sheet, {0, 0});
                if (!cycle.isNull())
                    break;
            }
        }
        if (total) {
            document->snapshotCellSelection();
            if (lastSheet && lastSheet != document->currentSheet())
                document->setCurrentSheet(lastSheet);
            if (PLEditView* shown = document->editView(); shown && last.column >= 0) {
                shown->setSelectionTo(last);
                shown->scrollColumnToVisible(last.column);
                shown->scrollRowToVisible(last.row);
            }
            document->snapshotCellSelection();
        }
    } catch (const Exception& e) {
        // The group has to be closed on this path too. Replacements already added to total stay in
        // the document.
        if (undo) {
            undo->setActionName(PLLocalizedString(QStringLiteral("Replace")));
            undo->endUndoGrouping();
        }
        document->handleException(e.reason());
        return total;
    }
    if (undo) {
        undo->setActionName(PLLocalizedString(QStringLiteral("Replace")));
        undo->endUndoGrouping();
    }
    // Comes after the group is closed, so that an undo offered by the alert covers the whole run.
    if (!cycle.isNull())
        document->handleCircularReference(cycle, m_alertWindow);
    return total;
}
