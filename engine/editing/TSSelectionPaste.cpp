// Clipboard blocks of the selection and the paste engine that writes them.

#include "TSSelection.h"

#include "TSBlockLayout.h"
#include "TSBlockRecalculation.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSExprString.h"
#include "TSExpressionUnarchiver.h"
#include "TSFormatter.h"
#include "TSMergedCell.h"
#include "TSPasteboardCell.h"
#include "TSPasteboardColumn.h"
#include "TSPasteboardData.h"
#include "TSPasteboardMergedCell.h"
#include "TSPasteboardRow.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "TSUndoBookends.h"
#include "UndoManager.h"
#include "UndoRegistrationOff.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>

// --- Building a block

Ref<TSPasteboardData> TSSelection::pasteboardDataWithMode(int mode, _TSPoint from, _TSPoint to) const
{
    TSSheet* sheet = m_sheet.get();
    // A column or row of -1 in from marks whole rows or whole columns. The loops start at the
    // first real index instead: from (-1, 2) to (4, 5) gives 5 columns, 4 rows and 20 cells.
    const int c0 = std::max(from.column, 0);
    const int r0 = std::max(from.row, 0);
    QList<Ref<TSPasteboardColumn>> columns;
    QList<Ref<TSPasteboardRow>> rows;
    QList<Ref<TSPasteboardCell>> cells;
    // A selection without a cell gives a block without lines, which no paste accepts.
    if (!rangeWithoutCell(from, to) && to.column >= c0 && to.row >= r0) {
        columns.reserve(to.column - c0 + 1);
        for (int c = c0; c <= to.column; ++c) {
            TSColumn* column = sheet->columnAtIndex(c);
            // An index without a column of its own takes the default column's record, so the list
            // has one entry for each index of the range. pasteBlock picks records by position and
            // relies on that; the rows below follow the same rule.
            columns.append(TSPasteboardColumn::pasteboardColumnWithColumn(column ? column : sheet->defaultColumn()));
        }
        rows.reserve(to.row - r0 + 1);
        for (int r = r0; r <= to.row; ++r) {
            TSRow* row = sheet->rowAtIndex(r);
            rows.append(TSPasteboardRow::pasteboardRowWithRow(row ? row : sheet->defaultRow()));
        }
        cells.reserve(qsizetype(columns.size()) * rows.size());
        // Cells that share a style in the sheet share one copy in the block, and a later change to
        // the sheet's style object does not reach that copy.
        std::unordered_map<const TSStyle*, Ref<TSStyle>> styleCopies;
        const auto styleCopy = [&](TSStyle* style) {
            if (!style)
                return Ref<TSStyle>();
            // The lookup inserts a null entry the first time a style is met, and the reference
            // lets the new copy be stored in that same entry. The next cell with this style finds
            // it filled.
            Ref<TSStyle>& copy = styleCopies[style];
            if (!copy)
                copy = TSStyle::styleWithStyle(style);
            return copy;
        };
        // Cells are appended row by row, left to right, and each position adds exactly one entry,
        // whether or not there is a cell. Leaving one out would shift all that follow it.
        for (int r = r0; r <= to.row; ++r) {
            TSRow* row = sheet->rowAtIndex(r);
            for (int c = c0; c <= to.column; ++c) {
                TSColumn* column = row && row->hasCells() ? sheet->columnAtIndex(c) : nullptr;
                TSCell* cell = column ? row->cellAtColumn(column) : nullptr;
                if (!cell) {
                    cells.append(Ref<TSPasteboardCell>(TSPasteboardCell::emptyPasteboardCell()));
                } else if (cell->isMergedCell()) {
                    auto* block = static_cast<TSMergedCell*>(cell);
                    // A merged cell turns up at every position it covers. With columns 1 to 2 and
                    // rows 1 to 2 merged, only (1, 1) gets the full record and the other three get
                    // empty merged entries. If the selection leaves out that corner, the block
                    // holds no record of the merge at all.
                    if (block->fromColumn()->index() == c && block->fromRow()->index() == r)
                        cells.append(TSPasteboardMergedCell::pasteboardMergedCellWithMergedCell(block));
                    else
                        cells.append(Ref<TSPasteboardCell>(TSPasteboardMergedCell::emptyPasteboardMergedCell()));
                } else {
                    cells.append(makeRef<TSPasteboardCell>(cell, styleCopy(cell->style())));
                }
            }
        }
    }
    // from and to go in unclamped, because pasteBlock reads a -1 in the block's start as the sign
    // that whole-line attributes may be pasted too.
    return makeRef<TSPasteboardData>(from, to, sheet->styleAtColumnIndex(-1, -1),
                                     TSPasteboardColumn::pasteboardColumnWithColumn(sheet->defaultColumn()).get(),
                                     TSPasteboardRow::pasteboardRowWithRow(sheet->defaultRow()).get(), std::move(columns),
                                     std::move(rows), std::move(cells), mode, sheet->name());
}

Ref<TSPasteboardData> TSSelection::pasteboardDataWithMode(int mode) const
{
    return pasteboardDataWithMode(mode, m_from, m_to);
}

// Wraps cells the caller has already made. Nothing is clamped or checked here, so the caller must
// supply cells that match the range: columns 2 to 4 and rows 0 to 1 call for six. A reversed range
// gives no column or row records.
Ref<TSPasteboardData> TSSelection::blockOf(_TSPoint from, _TSPoint to, QList<Ref<TSPasteboardCell>> cells) const
{
    TSSheet* sheet = m_sheet.get();
    Ref<TSPasteboardColumn> defaultColumn = TSPasteboardColumn::pasteboardColumnWithColumn(sheet->defaultColumn());
    Ref<TSPasteboardRow> defaultRow = TSPasteboardRow::pasteboardRowWithRow(sheet->defaultRow());
    // Never read (the block holds no whole lines), but the block keeps its shape.
    QList<Ref<TSPasteboardColumn>> columns(std::max(to.column - from.column + 1, 0), defaultColumn);
    QList<Ref<TSPasteboardRow>> rows(std::max(to.row - from.row + 1, 0), defaultRow);
    return makeRef<TSPasteboardData>(from, to, sheet->styleAtColumnIndex(-1, -1), defaultColumn.get(), defaultRow.get(),
                                     std::move(columns), std::move(rows), std::move(cells), TSPasteboardData::CopyMode,
                                     sheet->name());
}

// --- The undo primitive

void TSSelection::registerWithUndoManager(UndoManager* manager, TSCell* cell, TSExpression* expression,
                                          TSChangeController* controller, bool calculate)
{
    // Both are held for the length of the call. The undo entry captures the cell's reference as
    // well, so it can still write to the cell after the sheet has let go of it.
    Ref<TSCell> keep(cell);
    Ref<TSExpression> keepExpression(expression);
    if (manager && manager->isUndoRegistrationEnabled()) {
        Ref<TSExpression> old(cell->expression());
        // The entry runs this same method, which registers the expression it finds before writing
        // the old one. If 5 was replaced by 7, undo writes 5 and registers 7, and that makes the
        // redo.
        manager->registerUndo(this, [self = Ref<TSSelection>(this), manager, keep, old] {
            self->registerWithUndoManager(manager, keep.get(), old.get(), nullptr, false);
        });
    }
    // calculate counts only when a controller is given. Undo passes none and so comes through the
    // plain setter, which is also told whether an undo is running.
    if (!controller)
        cell->setExpression(expression, false, manager && manager->isUndoing());
    else
        cell->setExpressionWithController(expression, calculate ? controller : nullptr);
}

// --- The paste engine

namespace {

bool hasPlainTextFormat(const TSStyle* style)
{
    const TSFormatter* format = style ? style->format() : nullptr;
    return format && format->kind() == TSFormatterKind::Text;
}

// The styles and comments a block write replaces in cells that were there, taken back by
// one undo entry for the whole block instead of one per cell.
struct ReplacedAttributes {
    struct Entry {
        int column, row;
        Ref<TSStyle> style; // null: the style was not replaced
        QString comment;
        // Needed beside the text, since a cell without a comment gives an empty one, and that too
        // must be put back.
        bool commentReplaced = false;
    };
    std::vector<Entry> entries;
    std::unordered_map<const TSStyle*, Ref<TSStyle>> copies; // one undo copy per style met

    // Joins the style and the comment of one position in one entry. Only the last entry is
    // compared, which is enough because BlockWriter::position keeps both before it moves on. A
    // position met again later gets a second entry.
    Entry& at(int c, int r)
    {
        if (entries.empty() || entries.back().column != c || entries.back().row != r)
            entries.push_back({c, r, {}, {}, false});
        return entries.back();
    }
    void keepStyle(int c, int r, TSStyle* old)
    {
        Ref<TSStyle>& copy = copies[old];
        if (!copy)
            copy = TSStyle::styleWithStyle(old);
        at(c, r).style = copy;
    }
    void keepComment(int c, int r, const QString& old)
    {
        Entry& e = at(c, r);
        e.comment = old;
        e.commentReplaced = true;
    }
    static void restore(TSSheet* sheet, const std::vector<Entry>& entries)
    {
        // Backwards, so that where a position has two entries the one kept first is written last
        // and the oldest state wins. Within an entry the comment goes back before the style, the
        // reverse of the order in which position writes them.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if (it->commentReplaced)
                sheet->setCellComment(it->comment, it->column, it->row);
            if (it->style)
                sheet->setStyle(it->style.get(), it->column, it->row, true);
        }
    }
};

// The cells a block write made where there were none, as rectangles (a row's run of
// columns, grown down while the next row's run is the same), so that undo takes them out
// again with one entry for the block instead of one per cell.
struct CreatedCells {
    struct Block {
        int fromColumn, toColumn, fromRow, toRow;
    };
    std::vector<Block> blocks;

    // Cells must come row by row, left to right. Columns 1, 2, 3 of row 5 grow one run; the first
    // cell of row 6 starts another. A finished run is folded only when the next one starts, so
    // whoever reads blocks must call foldLastRun once more at the end.
    void add(int c, int r)
    {
        if (!blocks.empty()) {
            Block& last = blocks.back();
            if (last.fromRow == r && last.toRow == r && last.toColumn + 1 == c) {
                last.toColumn = c;
                return;
            }
        }
        foldLastRun();
        blocks.push_back({c, c, r, r});
    }
    // The last run joins the block above it when it spans the same columns on the next row.
    void foldLastRun()
    {
        if (blocks.size() < 2)
            return;
        const Block run = blocks.back();
        Block& above = blocks[blocks.size() - 2];
        // Columns 1 to 3 on row 5 and again on row 6 become one block of rows 5 to 6. Had row 6
        // only columns 1 to 2, both would stay, as a joined rectangle would take in a cell that
        // was not created.
        if (run.fromRow == run.toRow && above.fromColumn == run.fromColumn && above.toColumn == run.toColumn
            && above.toRow + 1 == run.fromRow) {
            above.toRow = run.toRow;
            blocks.pop_back();
        }
    }
    // Last made first, as the cells' own inverses would run.
    static void remove(TSSheet* sheet, const std::vector<Block>& blocks)
    {
        for (auto b = blocks.rbegin(); b != blocks.rend(); ++b)
            for (int r = b->toRow; r >= b->fromRow; --r)
                for (int c = b->toColumn; c >= b->fromColumn; --c)
                    sheet->removeCellAtColumnIndex(c, r);
    }
};

// One call of the engine: the block, the target sheet and what the writes leave behind.
struct BlockWriter {
    TSSheet* sheet;
    TSPasteboardData* data;
    // When content and values are both set, content wins: position takes the expression and does
    // not look at the value.
    bool content, values, comment, style;
    bool formulaTextInTextCells;
    // The style a place without one gives a cell that is there; none leaves it.
    TSStyle* (*emptyStyleAt)(TSSheet* sheet, int column, int row);
    int mode;
    bool undoable;
    _TSPointRange sourceRange;
    TSBlockRecalculation& recalculation;
    // Both lists are also held by the undo entry that pasteBlock registered before the first
    // write, so what is appended here reaches that entry.
    TSBlockRecalculation::SavedExpressions& saved;
    TSBlockRecalculation::SavedNumbers& savedNumbers;
    // Set where the inverses of replaced styles and comments are gathered (not with merged
    // blocks, whose own inverses must interleave with them).
    UndoManager* gathering = nullptr;
    ReplacedAttributes replaced;
    CreatedCells created;
    std::vector<int> rowsToFit;
    // Set by the writes of the row in progress; endRow reads it and clears it for the next row.
    bool rowMarked = false;

    void setExpression(TSCell* cell, TSExpression* expression, bool created)
    {
        // The old expression must be read before the write below. A cell made by this paste has
        // none worth keeping, since undo takes the whole cell out.
        if (undoable && !created) {
            TSExpression* old = cell->expression();
            // A plain number is kept as a bare double, which spares holding an expression object
            // for each cell of a large block of numbers.
            if (TSBlockRecalculation::isPlainNumber(old))
                savedNumbers.emplace_back(cell, old->doubleValue());
            else
                saved.emplace_back(cell, old);
        }
        cell->setExpressionWithController(expression, nullptr);
        // Only collected here. pasteBlock fires the recalculation once, when the whole block
        // stands, so no formula is worked out from a half-written block.
        recalculation.add(cell);
        rowMarked = true;
    }

    void position(int c, int r, TSPasteboardCell* e, bool oneColumnShape)
    {
        const bool merged = e->isMergedCell();
        // The merge made at the block's corner takes in this place, so nothing is written for it.
        if (merged && static_cast<TSPasteboardMergedCell*>(e)->isCoveredSlot())
            return;
        TSCell* cell = nullptr;
        bool madeHere = false;
        if (content || values) {
            TSExpression* source = content ? e->expression() : e->value();
            if (source) {
                bool created = false;
                {
                    // Gathered: the block's record takes the new cell out on undo.
                    UndoRegistrationOff off(gathering);
                    cell = sheet->createCellAtColumnIndex(c, r, &created);
                }
                if (created && gathering) {
                    this->created.add(c, r);
                    madeHere = true;
                }
                // A formula goes through the unarchiver with the mode and the source range,
                // because its references depend on where the block came from and whether it is
                // copied or moved. A value has no references and goes in as it is.
                Ref<TSExpression> expression = content ? TSExpressionUnarchiver::unarchivedExpression(source, cell, mode, sourceRange)
                                                       : Ref<TSExpression>(source);
                // The format tested is the one the cell has at this moment, before the pasted
                // style is applied further down. Moving the style step up would change which cells
                // take the formula as text.
                if (expression && formulaTextInTextCells && hasPlainTextFormat(cell->style())) {
                    // A text cell takes what the formula reads, "=" included.
                    expression->setSheet(sheet);
                    expression = TSExprString::stringWithString(expression->content());
                }
                setExpression(cell, expression.get(), created);
            } else if ((cell = sheet->cellAtColumnIndex(c, r))) {
                // An empty place of the block empties the target; a new empty cell would
                // show nothing more, so none is made.
                setExpression(cell, nullptr, false);
            }
        }
        if (style) {
            TSStyle* s = e->style();
            // cell is set only by the content and values step above, so a paste of styles alone
            // leaves the places without a style as they are.
            if (!s && cell && emptyStyleAt)
                s = emptyStyleAt(sheet, c, r);
            // A style equal to the one in place is not written, which saves an undo record for it.
            if (s && !s->isEqual(sheet->styleAtColumnIndex(c, r))) {
                TSCell* existing = gathering ? sheet->cellAtColumnIndex(c, r) : nullptr;
                if (existing && madeHere) {
                    // Undo takes the cell out, and its style with it.
                    UndoRegistrationOff off(gathering);
                    sheet->setStyle(s, c, r, oneColumnShape);
                } else if (existing) {
                    replaced.keepStyle(c, r, existing->style());
                    // The caller keeps this call's inverse itself.
                    UndoRegistrationOff off(gathering);
                    sheet->setStyle(s, c, r, oneColumnShape);
                } else {
                    // Reached with no gathering or with no cell at this place. Registration stays
                    // on here, so the inverse is left to the call itself.
                    sheet->setStyle(s, c, r, oneColumnShape);
                }
                rowMarked = !oneColumnShape;
            }
        }
        if (comment) {
            TSCell* existing = gathering ? sheet->cellAtColumnIndex(c, r) : nullptr;
            // QString treats a null and an empty string as equal, so isNull is compared as well.
            // Going from no comment to an empty one therefore still counts as a change.
            if (existing && !(existing->comment() == e->comment() && existing->comment().isNull() == e->comment().isNull())) {
                replaced.keepComment(c, r, existing->comment());
                UndoRegistrationOff off(gathering);
                sheet->setCellComment(e->comment(), c, r);
            } else if (!existing) {
                sheet->setCellComment(e->comment(), c, r);
            }
        }
        if (merged) {
            const auto* block = static_cast<const TSPasteboardMergedCell*>(e);
            // Cut off at the sheet's last column and row: a merge 3 columns wide at column 5 ends
            // at column 7, or at 6 if that is the last. It comes after the other steps, when the
            // corner already has its content, style and comment.
            const int lastColumn = std::min(c + block->numberOfColumns() - 1, sheet->maxColumns());
            const int lastRow = std::min(r + block->numberOfRows() - 1, sheet->maxRows());
            sheet->mergeCellsFrom({c, r}, {lastColumn, lastRow}, {c, r});
        }
    }

    void endRow(int r)
    {
        if (rowMarked) {
            const TSRow* row = sheet->rowAtIndex(r);
            // Only rows that size themselves are noted. A row with a height set by hand keeps it.
            if (row && row->isAutomaticHeight())
                rowsToFit.push_back(r);
        }
        rowMarked = false;
    }
};

} // namespace

void TSSelection::pastePasteboardData(TSPasteboardData* data, bool content, bool values, bool comment, bool style,
                                      int mode, bool swap, _TSPoint from, _TSPoint to)
{
    Q_UNUSED(swap)
    if (!data || !m_sheet || !data->isWellFormed())
        return;
    // Whether the target is a single cell is settled here and passed on, so that a redo lays the
    // block out the same way even if the selection has changed in the meantime.
    pasteBlock(Ref<TSPasteboardData>(data), PasteParts{content, values, comment, style}, mode, from, to, !isRange(),
               nullptr);
}

void TSSelection::pasteBlock(const Ref<TSPasteboardData>& data, const PasteParts& parts, int mode, _TSPoint from,
                             _TSPoint to, bool singleCell, std::vector<Ref<TSCell>>* alsoChanged,
                             std::function<void()> lineAttributes, std::function<void()> redo,
                             const ElementSource& elements)
{
    Ref<TSSelection> self(this);
    Ref<TSSheet> sheet = m_sheet;
    UndoManager* um = undoManager();
    TSUndoBookends bookends(um, this);
    const bool undoable = bookends.isActive();
    auto saved = std::make_shared<TSBlockRecalculation::SavedExpressions>();
    auto savedNumbers = std::make_shared<TSBlockRecalculation::SavedNumbers>();
    // Registered while both lists are still empty, and it works because the entry shares them. As
    // the first entry it is undone last, after the created cells are gone and the styles and
    // comments are back.
    bookends.registerUndo([saved, savedNumbers] { TSBlockRecalculation::restore(*saved, *savedNumbers); });
    const auto closeUndo = [&] {
        if (redo) {
            bookends.close(std::move(redo));
            return;
        }
        // This default redo passes on neither alsoChanged nor elements. A caller whose paste
        // depends on them must hand in its own redo.
        bookends.close([self, data, parts, mode, from, to, singleCell, lineAttributes] {
            self->pasteBlock(data, parts, mode, from, to, singleCell, nullptr, lineAttributes);
        });
    };

    const QVariantMap locale = sheet->document() ? sheet->document()->locale() : QVariantMap();
    // Found by name, so it is null if the workbook has no such sheet. A move then collects no
    // dependants and the relocation loop has nothing to do.
    TSSheet* source = sheet->document() ? sheet->document()->sheetWithName(data->sheetname()) : nullptr;
    if (!source && data->sheetname().compare(sheet->name(), Qt::CaseInsensitive) == 0)
        source = sheet.get(); // a sheet not (yet) listed in its workbook
    const int W = data->width();
    const int H = data->height();
    const int c0 = std::max(from.column, 0);
    const int r0 = std::max(from.row, 0);
    const int TW = to.column - c0 + 1;
    const int TH = to.row - r0 + 1;
    const _TSPoint blockFrom = data->from();

    // Moving: who read the block, before anything is written.
    QList<Ref<TSExpression>> dependants;
    if (mode == TSPasteboardData::MoveMode && source)
        dependants = observerForRange(data->range(), source);

    TSBlockRecalculation recalculation;
    // Stays null for any other setting, and the writer then leaves the style of such a place
    // alone.
    TSStyle* (*emptyStyleAt)(TSSheet*, int, int) = nullptr;
    if (parts.emptyStyle == EmptyStyle::Inherited)
        emptyStyleAt = [](TSSheet* s, int c, int r) { return s->defaultStyleAtColumnIndex(c, r); };
    else if (parts.emptyStyle == EmptyStyle::SheetDefault)
        emptyStyleAt = [](TSSheet* s, int, int) { return s->styleAtColumnIndex(-1, -1); };
    // The values are matched to the members by order alone, so a member added to BlockWriter needs
    // its value at the same place here.
    BlockWriter writer{sheet.get(), data.get(), parts.content, parts.values, parts.comment, parts.style,
                       parts.formulaTextInTextCells, emptyStyleAt, mode, undoable, data->range(), recalculation,
                       *saved, *savedNumbers, nullptr, {}, {}, {}, false};
    TSBlockLayout layout(sheet.get(), W, H, from, to, singleCell);
    const auto isAnchor = [](const Ref<TSPasteboardCell>& e) {
        return e->isMergedCell() && !static_cast<const TSPasteboardMergedCell*>(e.get())->isCoveredSlot();
    };
    // One corner of a merge in the block is enough to turn gathering off. With elements given, the
    // data's own cells are not the ones written, so they are not searched.
    if (undoable && (elements || std::none_of(data->cells().begin(), data->cells().end(), isAnchor)))
        writer.gathering = um;
    // Registered after the writes, so that undo runs it before the inverses of the cells
    // the writes created.
    const auto keepReplaced = [&] {
        // Closes the last run, which no further cell will do.
        writer.created.foldLastRun();
        if (!writer.created.blocks.empty())
            bookends.registerUndo([sheet, blocks = std::move(writer.created.blocks)] { CreatedCells::remove(sheet.get(), blocks); });
        // The catch branch calls this again if something throws after the first call. Emptied
        // lists make that second call register nothing.
        writer.created.blocks.clear();
        // Registered after the removal of the created cells and so undone before it: styles and
        // comments go back while those cells are still there.
        if (!writer.replaced.entries.empty())
            bookends.registerUndo([sheet, entries = std::move(writer.replaced.entries)] { ReplacedAttributes::restore(sheet.get(), entries); });
        writer.replaced.entries.clear();
    };
    try {
        // Called inside the try, so that an exception from it still closes the undo group.
        if (lineAttributes)
            lineAttributes();
        // Attributes of whole rows, whole columns and the whole sheet.
        if (parts.style && (blockFrom.column == -1 || blockFrom.row == -1)) {
            // The sheet's defaults are replaced only when block and target both span the whole
            // sheet. Whole columns or whole rows alone go to the two branches below.
            if (blockFrom.column == -1 && blockFrom.row == -1 && from.column == -1 && from.row == -1) {
                sheet->setDefaultStyle(data->defaultStyle());
                // Fetched before the defaults are replaced, for the undo entry below. The
                // references keep both alive once the sheet has dropped them.
                Ref<TSColumn> oldColumn(sheet->defaultColumn());
                Ref<TSRow> oldRow(sheet->defaultRow());
                if (data->defaultColumn())
                    sheet->setDefaultColumn(data->defaultColumn()->column().get());
                if (data->defaultRow())
                    sheet->setDefaultRow(data->defaultRow()->row().get());
                bookends.registerUndo([sheet, oldColumn, oldRow] {
                        sheet->setDefaultColumn(oldColumn.get());
                        sheet->setDefaultRow(oldRow.get());
                    });
            }
            if (blockFrom.row == -1 && (from.row == 0 || from.row == -1)) {
                const auto& records = data->columns();
                if (TW >= 2) {
                    // A target of two or more columns is filled by repeating the records: two
                    // records over columns 3 to 7 go in as 0, 1, 0, 1, 0. W must not be 0, as the
                    // remainder is taken by it.
                    for (int c = c0, i = 0; c <= std::min(to.column, sheet->maxColumns()); ++c, i = (i + 1) % W)
                        sheet->setColumnAttributes(records[i]->column().get(), c);
                } else {
                    // A target one column wide takes the full width of the block, so three records
                    // at column 4 go to 4, 5 and 6, unless the layout stops sooner.
                    for (int i = 0; i < W && layout.reachColumn(c0 + i); ++i)
                        sheet->setColumnAttributes(records[i]->column().get(), c0 + i);
                }
            }
            if (blockFrom.column == -1 && (from.column == 0 || from.column == -1)) {
                const auto& records = data->rows();
                if (TH >= 2) {
                    // Rows repeat in the same way, and here H must not be 0.
                    for (int r = r0, j = 0; r <= std::min(to.row, sheet->maxRows()); ++r, j = (j + 1) % H)
                        sheet->setRowAttributes(records[j]->row().get(), r);
                } else {
                    for (int j = 0; j < H && layout.reachRow(r0 + j); ++j)
                        sheet->setRowAttributes(records[j]->row().get(), r0 + j);
                }
            }
        }

        const bool oneColumn = layout.shape() == TSBlockLayout::Shape::OneColumn;
        // c and r are the target position, i and j the place within the block. What elements
        // returns is a temporary that lives until position has returned, so the writer must not
        // keep the bare pointer.
        if (elements)
            layout.walk([&](int c, int r, int i, int j) { writer.position(c, r, elements(i, j).get(), oneColumn); },
                        [&](int r) { writer.endRow(r); });
        else
            layout.walk([&](int c, int r, int i, int j) { writer.position(c, r, data->cellAt(i, j), oneColumn); },
                        [&](int r) { writer.endRow(r); });

        keepReplaced();

        // Moving: formulas elsewhere that read the block now read its new place.
        if (mode == TSPasteboardData::MoveMode) {
            const _TSPointRange target{from, to};
            const auto inside = [](const _TSPointRange& range, _TSPoint p) {
                return range.from.column <= p.column && p.column <= range.to.column && range.from.row <= p.row
                       && p.row <= range.to.row;
            };
            for (const Ref<TSExpression>& dependant : dependants) {
                if (!dependant->isCell())
                    continue;
                auto* cell = static_cast<TSCell*>(dependant.get());
                const bool here = cell->sheet() == sheet.get();
                // Cells in the target have just been written from the block and must not be
                // relocated on top of that. A cell without an expression has nothing to relocate.
                if ((here && inside(target, cell->point())) || (here && inside(data->range(), cell->point())) || !cell->expression())
                    continue;
                Ref<TSExpression> moved = TSExpressionUnarchiver::relocateExpression(cell->expression(), data->range(), target, source);
                // Getting the same object back means that no reference changed, so neither an undo
                // record nor a recalculation is needed.
                if (moved.get() == cell->expression())
                    continue;
                if (undoable)
                    saved->emplace_back(cell, cell->expression());
                cell->setExpressionWithController(moved.get(), nullptr);
                recalculation.add(cell);
            }
        }

        // Cells the caller changed itself join the same recalculation. Their old expressions are
        // not saved here, so undoing them is up to the caller.
        if (alsoChanged)
            for (const Ref<TSCell>& cell : *alsoChanged)
                recalculation.add(cell.get());
        recalculation.fire(true, locale);
        // After the recalculation, because a row's best height depends on the results its cells
        // now show.
        if (parts.refitRows)
            for (int r : writer.rowsToFit)
                sheet->setOptimalRowHeightAtIndex(r);
    } catch (...) {
        // What was written before the exception is still registered and the group closed, so a
        // partly written block can be undone.
        keepReplaced();
        closeUndo();
        throw;
    }
    closeUndo();
}
