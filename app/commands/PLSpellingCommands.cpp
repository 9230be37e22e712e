/*
 * Walks a sheet's cells for misspelled words and shows them one at a time.
 * checkSpellingWithoutPanel fixes the start point of a round and calls checkSpelling, which tries
 * the current cell and then later cells through checkCell, wrapping until the start point.
 * checkCell asks the checker about the runs from textRuns and, on a hit, selects the word and
 * records its place. The next checkSpelling call resumes from that record, and show passes the
 * result to listeners, with an empty word as the end signal.
 */
#include "PLTextFieldEditor.h"
#include "PLSpellingCommands.h"

#include "PLCommandRegistry.h"
#include "PLDocument.h"
#include "PLEditView.h"
#include "PLSpellingPanel.h"
#include "PLTextField.h"
#include "TSCell.h"
#include "TSCellWalk.h"
#include "TSDocument.h"
#include "TSExprString.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSSpellChecker.h"
#include "TSStyle.h"


namespace {

// A position's place in the sheet's row order.
qint64 order(_TSPoint p, int columns)
{
    // Widened to 64 bits before multiplying, so a large sheet does not overflow int. With 5
    // columns, column 3 of row 2 gives 2 * 5 + 3 = 13.
    return qint64(p.row) * columns + p.column;
}

} // namespace

// The object is made on first use and owned by the document, so that the round's state lasts from
// one command to the next.
PLSpellingCommands* PLSpellingCommands::of(PLDocument* document)
{
    if (auto* found = document->findChild<PLSpellingCommands*>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new PLSpellingCommands(document);
}

PLSpellingCommands::PLSpellingCommands(PLDocument* document)
    : QObject(document)
    , m_document(document)
{
}

QList<QPair<int, int>> PLSpellingCommands::textRuns(const TSCell* cell, const QString& content)
{
    QList<QPair<int, int>> runs;
    if (!cell)
        return runs;
    if (const auto* text = dynamic_cast<const TSExprString*>(cell->expression())) {
        const qsizetype at = content.indexOf(text->string());
        if (at >= 0 && !text->string().isEmpty())
            runs.append({int(at), int(text->string().size())});
        return runs;
    }
    if (!content.startsWith(QLatin1Char('=')))
        return runs;
    // The quoted constants of a formula; a doubled quote stands for one inside them.
    for (qsizetype i = 1; i < content.size(); ++i) {
        if (content[i] != QLatin1Char('"'))
            continue;
        // In ="a""b"&C1 the run starts at 2 with length 4: the doubled quote stays inside it, and
        // the quote at 6 ends it.
        const qsizetype start = i + 1;
        qsizetype end = start;
        while (end < content.size()) {
            if (content[end] == QLatin1Char('"')) {
                if (end + 1 < content.size() && content[end + 1] == QLatin1Char('"')) {
                    end += 2;
                    continue;
                }
                break;
            }
            ++end;
        }
        if (end > start)
            runs.append({int(start), int(end - start)});
        // end is at the closing quote; the loop's own step passes it, so it is not taken for an
        // opening one.
        i = end;
    }
    return runs;
}

void PLSpellingCommands::checkSpellingWithPanel()
{
    // The panel connects to misspelledWordChanged here, so this must come before the check that
    // emits it.
    PLSpellingPanel::shared()->showForDocument(m_document);
    checkSpellingWithoutPanel();
}

void PLSpellingCommands::checkSpellingWithoutPanel()
{
    PLEditView* view = m_document->editView();
    TSSheet* sheet = view ? view->sheet() : nullptr;
    if (!sheet || view->selection()->isEmpty()) {
        show(QString());
        return;
    }
    const _TSPoint current = view->selection()->current();
    m_startSheetIndex = m_document->currentSheetIndex();
    // Clamped to the sheet: column 7 of 5 becomes 4. A coordinate still at -1 becomes 0 below,
    // unless both are negative, which ends the check.
    m_startPoint = {std::min<int>(current.column, int(sheet->columns().size()) - 1),
                    std::min<int>(current.row, int(sheet->rows().size()) - 1)};
    // Forgets the last word shown, so the current cell is checked from its beginning.
    m_shownCell = {-1, -1};
    if (m_startPoint.column < 0 && m_startPoint.row < 0) {
        show(QString());
        return;
    }
    m_startPoint = {std::max(m_startPoint.column, 0), std::max(m_startPoint.row, 0)};
    checkSpelling();
}

bool PLSpellingCommands::checkCell(TSCell* cell, _TSPoint at, int from)
{
    TSSheet* sheet = m_document->editView()->sheet();
    const QString language = sheet->styleAtColumnIndex(at.column, at.row)->spellCheckerLanguage();
    if (!cell || language.isEmpty())
        return false;
    const QString content = cell->content();
    if (content.isEmpty())
        return false;
    // ignoreSpelling uses the same tag, which ties ignored words to this workbook.
    const int tag = m_document->document()->uniqueIdentifier();
    for (const auto& [start, length] : textRuns(cell, content)) {
        // from counts in the whole content, offset within the run. With from at 5, a run {2, 4} is
        // checked from 3 and a later run {10, 3} from 0.
        const int offset = std::max(0, from - start);
        if (offset >= length)
            continue;
        const auto [location, size] = TSSpellChecker::shared().checkSpellingOfString(content.mid(start, length), offset, language, tag);
        if (location < 0)
            continue;
        PLEditView* view = m_document->editView();
        view->setSelectionTo(at);
        // The editor has to be open before the word can be selected in it; if input is already
        // running, it is not opened again.
        if (!m_document->isInputRunning())
            m_document->editCell();
        if (PLTextFieldEditor* editor = m_document->content())
            editor->setSelectedRange({start + location, size});
        m_shownCell = at;
        m_shownLocation = start + location;
        show(content.mid(start + location, size));
        return true;
    }
    return false;
}

void PLSpellingCommands::checkSpelling()
{
    PLEditView* view = m_document->editView();
    TSSheet* sheet = view ? view->sheet() : nullptr;
    if (!sheet || view->selection()->isEmpty()) {
        show(QString());
        return;
    }
    // A check carried on to another sheet makes one round of that sheet.
    if (m_document->currentSheetIndex() != m_startSheetIndex) {
        m_startSheetIndex = m_document->currentSheetIndex();
        m_startPoint = view->selection()->current();
        m_shownCell = {-1, -1};
    }
    const int columns = int(sheet->columns().size());
    const int rows = int(sheet->rows().size());
    if (columns == 0 || rows == 0) {
        show(QString());
        return;
    }
    _TSPoint current = view->selection()->current();
    // The current cell first: after a word shown in it, from just past that word.
    const bool continuing = current == m_shownCell && m_document->isInputRunning();
    if (checkCell(sheet->cellAtColumnIndex(current.column, current.row), current, continuing ? m_shownLocation + 1 : 0))
        return;
    m_document->endInputAndSwitchSheet(false);

    // Then the cells that exist, in row order, wrapping, up to the start point.
    auto checkable = [sheet](int c, int r, TSCell* cell) {
        // checkCell returns early on the same conditions, so the walk passes over such cells at
        // once.
        return !cell->content().isEmpty() && !sheet->styleAtColumnIndex(c, r)->spellCheckerLanguage().isEmpty();
    };
    const qint64 start = order(m_startPoint, columns);
    while (true) {
        const qint64 here = order(current, columns);
        const _TSPoint after = current.column + 1 < columns ? _TSPoint{current.column + 1, current.row} : _TSPoint{0, current.row + 1};
        _TSPoint next{-1, -1};
        if (after.row < rows)
            next = TSCellWalk::findCell(sheet, 0, 0, columns - 1, rows - 1, after, false, checkable);
        // Before the start the walk must stop short of it; past it, it wraps to the top.
        if (here < start && next.row >= 0 && order(next, columns) >= start)
            next = {-1, -1};
        // Only a position at or past the start may wrap. With the start at 8, order 12 goes on
        // from the top and accepts cells up to order 7; from there, a next cell at 8 or more ends
        // the round.
        if (next.row < 0 && here >= start) {
            next = TSCellWalk::findCell(sheet, 0, 0, columns - 1, rows - 1, {0, 0}, false, checkable);
            if (next.row >= 0 && order(next, columns) >= start)
                next = {-1, -1};
        }
        if (next.row < 0) {
            show(QString());
            return;
        }
        if (checkCell(sheet->cellAtColumnIndex(next.column, next.row), next, 0))
            return;
        current = next;
    }
}

void PLSpellingCommands::ignoreSpelling(const QString& word)
{
    if (word.isEmpty())
        return;
    // Recorded before the view is looked at, so the word is ignored even without a current cell.
    TSSpellChecker::shared().ignoreWord(word, m_document->document()->uniqueIdentifier());
    PLEditView* view = m_document->editView();
    if (!view || !view->sheet() || view->selection()->isEmpty())
        return;
    const _TSPoint current = view->selection()->current();
    if (TSCell* cell = view->sheet()->cellAtColumnIndex(current.column, current.row))
        cell->updateSpellChecking();
}

void PLSpellingCommands::show(const QString& word)
{
    // Stored before the signal, so that a listener reading misspelledWord gets the new value.
    m_word = word;
    if (word.isEmpty())
        m_shownCell = {-1, -1};
    emit misspelledWordChanged(word);
}

void PLSpellingCommands::registerCommands(PLCommandRegistry& registry)
{
    registry.add("showGuessPanel", nullptr, [](PLDocument* d) { of(d)->checkSpellingWithPanel(); });
    registry.add("checkSpelling", nullptr, [](PLDocument* d) { of(d)->checkSpellingWithoutPanel(); });
}
