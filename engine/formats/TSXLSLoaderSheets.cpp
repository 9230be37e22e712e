// The two passes over each sheet substream: layout and constant cells, then formulas.

#include "TSXLSLoader.h"

#include "Exception.h"
#include "TSCell.h"
#include "TSMergedCell.h"
#include "TSChangeController.h"
#include "TSColumn.h"
#include "TSCustomDateFormatter.h"
#include "TSDateFormatter.h"
#include "TSDateSerial.h"
#include "TSDocument.h"
#include "TSExprBoolean.h"
#include "TSExprDate.h"
#include "TSExprError.h"
#include "TSExprNumber.h"
#include "TSExprRangeReference.h"
#include "TSExprReference.h"
#include "TSExprString.h"
#include "TSExprWrapper.h"
#include "PrintInfo.h"
#include "TSLoaderProtocol.h"
#include "TSPercentFormatter.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "TSXLSCellRecords.h"
#include "TSXLSData.h"
#include "TSXLSFormulaParser.h"
#include "TSXLSReader.h"
#include "TSXLSRecord.h"
#include "TSXLSSheetHandler.h"
#include "TSXLSSheetRecords.h"
#include "TSXLSXfRecord.h"

#include <QDebug>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// Excel keeps 256 columns; a run that claims more ends there.
constexpr int LastExcelColumn = 255;


// The text of a STRING record. A long text runs on through CONTINUE records, each of which
// starts with a flags byte of its own that may change the character width.
QString continuedString(const TSXLSRecord& record)
{
    std::vector<QByteArrayView> pieces{record.data()};
    for (const TSXLSRecord::Continuation& continuation : record.continuations())
        pieces.push_back(continuation.data);
    const QByteArrayView first = pieces.front();
    const int count = TSXLSData::getInt2AtOffset(first, 0);
    int flags = TSXLSData::getInt1AtOffset(first, 2);
    qsizetype position = 3 + ((flags & 0x08) ? 2 : 0) + ((flags & 0x04) ? 4 : 0);
    QString text;
    text.reserve(count);
    size_t piece = 0;
    while (text.size() < count) {
        const QByteArrayView bytes = pieces[piece];
        const bool wide = flags & 0x01;
        const qsizetype available = position < bytes.size() ? (bytes.size() - position) / (wide ? 2 : 1) : 0;
        const qsizetype take = std::min<qsizetype>(available, count - text.size());
        if (wide)
            text += TSXLSData::stringFromUtf16LE(bytes.data() + position, take);
        else
            text += QString::fromLatin1(bytes.data() + position, take);
        if (text.size() >= count || ++piece >= pieces.size() || pieces[piece].isEmpty())
            break;
        flags = TSXLSData::getInt1AtOffset(pieces[piece], 0);
        position = 1;
    }
    return text;
}

} // namespace

// What both passes share: the sheet, progress and the placing of values.
class TSXLSLoader::SheetPass : public TSXLSSheetHandler {
public:
    SheetPass(TSXLSLoader* loader, Boundsheet& boundsheet)
        : m_loader(loader)
        , m_boundsheet(boundsheet)
        , m_sheet(boundsheet.sheet.get())
    {
        // XF 0 is the sheet's default.
        m_loader->handleXfRecordSetting(0, m_sheet, -1, -1);
    }

    void handleRecord(const TSXLSRecord& record) override { m_loader->handleRecord(record); }

protected:
    // Grows the sheet, creates the cell and gives it its format; null (nothing placed) for
    // an XF index without record.
    TSCell* placeCell(int column, int row, int xfIndex)
    {
        rowReached(row);
        if (!m_loader->extendedFormatAtIndex(xfIndex))
            return nullptr;
        growSheet(m_sheet, column, row);
        TSCell* cell = m_sheet->createCellAtColumnIndex(column, row);
        if (cell)
            m_loader->handleXfRecordSettingOfCell(xfIndex, m_sheet, cell, column, row);
        return cell;
    }
    TSCell* placeCell(const TSXLSCellRecord& record)
    {
        return placeCell(record.columnIndex(), record.rowIndex(), record.xfIndex());
    }

    // Stores a constant within the import's one transaction: it is evaluated at once, and
    // what reads it hears of it when the transaction fires. `placed` is the cell placeCell
    // made, when it made one.
    TSCell* setConstant(Ref<TSExpression> expression, int column, int row, TSCell* placed = nullptr)
    {
        rowReached(row);
        TSCell* cell = placed;
        if (!cell) {
            m_sheet->checkIndexes(column, row, "setCellExpression: atColumnIndex: atRowIndex:");
            cell = m_sheet->createCellAtColumnIndex(column, row);
        }
        if (cell) {
            cell->setExpressionWithController(expression.get(), m_loader->changeController());
            expression = nullptr;
            cell->compactContent();
        }
        return cell;
    }

    void setNumber(double value, int column, int row, TSCell* placed = nullptr)
    {
        const TSStyle* style = placed && placed->style() ? placed->style() : m_sheet->styleAtColumnIndex(column, row);
        // A plain number, the most common cell of all, needs no node to be made and let go.
        if (placed && TSXLSLoader::isPlainNumberFormat(style->format()) && placed->setPlainNumber(value))
            return;
        setConstant(m_loader->expressionForNumber(value, style->format()), column, row, placed);
    }

    // A plain number or shared text at a position nothing holds yet goes into its row as
    // the parts the row's end would keep of its cell, without the cell being made and let
    // go; false where that state would differ.
    bool keepPlainNumber(double value, int column, int row, int xfIndex)
    {
        TSStyle* style = plainStyle(xfIndex);
        if (!style || !TSXLSLoader::isPlainNumberFormat(style->format()))
            return false;
        rowReached(row);
        growSheet(m_sheet, column, row);
        return m_sheet->keepPlainNumberAtColumnIndex(column, row, style, value);
    }
    bool keepPlainText(const QString& text, int column, int row, int xfIndex)
    {
        TSStyle* style = plainStyle(xfIndex);
        if (!style)
            return false;
        rowReached(row);
        growSheet(m_sheet, column, row);
        return m_sheet->keepPlainTextAtColumnIndex(column, row, style, text);
    }
    // The style of a locked extended format, which is all a kept constant holds; null for
    // one that unlocks its cell, quotes its text or has no style.
    TSStyle* plainStyle(int xfIndex) const
    {
        const TSXLSXfRecord* xf = m_loader->extendedFormatAtIndex(xfIndex);
        return xf && xf->isLocked() && !xf->isQuoted() ? m_loader->styleOfExtendedFormat(xfIndex) : nullptr;
    }

    // Cell records come row by row: a row left behind is complete, and its plain values can be
    // kept as their parts before the next one is read, which keeps a long sheet's peak down.
    void rowReached(int row)
    {
        if (!m_compactRows || row == m_currentRow)
            return;
        if (TSRow* done = m_currentRow >= 0 ? m_sheet->rowAtIndex(m_currentRow) : nullptr)
            done->compactCells();
        m_currentRow = row;
    }

    TSXLSLoader* m_loader;
    Boundsheet& m_boundsheet;
    TSSheet* m_sheet;
    bool m_compactRows = false;
    int m_currentRow = -1;
};

// Pass 1: layout, styles and constant cells.
class TSXLSLoader::LayoutPass : public SheetPass {
public:
    LayoutPass(TSXLSLoader* loader, Boundsheet& boundsheet) : SheetPass(loader, boundsheet) { m_compactRows = true; }

    void handleRecord(const TSXLSRecord& record) override
    {
        SheetPass::handleRecord(record);
        // A chart sheet's own substream is its chart, which a sheet cannot show.
        if (record.code() == TSXLSRecordCode::Bof && !std::exchange(m_seenBof, true) && record.data().size() >= 4
            && TSXLSBofRecord(record).type() == ChartSubstream)
            ++m_drawings;
    }

    void handleObject(const TSXLSObjRecord& record) override
    {
        if (record.isDrawing())
            ++m_drawings;
    }

    // What the sheet could not keep of its file, said once for the sheet.
    void finish()
    {
        mergeBlocks();
        if (m_drawings > 0 && m_loader->delegate())
            m_loader->delegate()->openDocumentWarningSheet(
                TSLoaderProtocol::warningWithMessage(QStringLiteral("The charts and pictures of the sheet %@ were not read."),
                                                     {m_sheet->name()}),
                m_sheet, nullptr, nullptr);
    }

    void handleBlank(const TSXLSCellRecord& record) override { placeCell(record); }
    void handleFormula(const TSXLSFormulaRecord& record) override { placeCell(record); }

    void handleLabel(const TSXLSLabelRecord& record) override
    {
        TSCell* cell = placeCell(record);
        setConstant(TSExprString::stringWithString(record.stringValue()), record.columnIndex(), record.rowIndex(), cell);
    }

    // A text cell whose text the file does not hold whole stays empty, with a word of why.
    void handleDroppedRecord(const TSXLSRecord& record, const Exception&) override
    {
        if (record.code() != TSXLSRecordCode::Label)
            return;
        const TSXLSCellRecord cell(record);
        if (cell.data().size() >= 4)
            warnAtCell(QStringLiteral("The text of this cell is longer than the file holds; it was not read."),
                       cell.columnIndex(), cell.rowIndex());
    }

    void warnAtCell(const QString& message, int column, int row)
    {
        if (!m_loader->delegate())
            return;
        TSColumn* at = nullptr;
        TSRow* in = nullptr;
        try {
            growSheet(m_sheet, column, row);
            at = m_sheet->createColumnAtIndex(column);
            in = m_sheet->createRowAtIndex(row);
        } catch (const Exception&) {
            // A place outside any sheet: the warning names the sheet only.
        }
        m_loader->delegate()->openDocumentWarningSheet(TSLoaderProtocol::warningWithMessage(message), m_sheet, at,
                                                       in);
    }

    void handleLabelSst(const TSXLSLabelSstRecord& record) override
    {
        if (!m_loader->hasSharedStringAtIndex(record.SstIndex()))
            warnAtCell(QStringLiteral("The text of this cell is missing from the file's shared texts; it was not read."),
                       record.columnIndex(), record.rowIndex());
        const QString& shared = m_loader->sharedStringAtIndex(record.SstIndex());
        if (keepPlainText(shared, record.columnIndex(), record.rowIndex(), record.xfIndex()))
            return;
        TSCell* cell = placeCell(record);
        // Text typed with a leading apostrophe stays text when edited.
        const TSXLSXfRecord* xf = m_loader->extendedFormatAtIndex(record.xfIndex());
        const bool quoted = xf && xf->isQuoted();
        if (!quoted && cell && cell->setPlainText(shared))
            return;
        Ref<TSExprString> text = TSExprString::stringWithString(shared);
        text->setQuoted(quoted);
        setConstant(std::move(text), record.columnIndex(), record.rowIndex(), cell);
    }

    void handleNumber(const TSXLSNumberRecord& record) override
    {
        if (keepPlainNumber(record.doubleValue(), record.columnIndex(), record.rowIndex(), record.xfIndex()))
            return;
        TSCell* cell = placeCell(record);
        setNumber(record.doubleValue(), record.columnIndex(), record.rowIndex(), cell);
    }

    void handleRk(const TSXLSRkRecord& record) override
    {
        if (keepPlainNumber(record.doubleValue(), record.columnIndex(), record.rowIndex(), record.xfIndex()))
            return;
        TSCell* cell = placeCell(record);
        setNumber(record.doubleValue(), record.columnIndex(), record.rowIndex(), cell);
    }

    void handleMulRk(const TSXLSMulRkRecord& record) override
    {
        const int row = record.rowIndex();
        const int first = record.columnIndex();
        const int last = std::min(record.lastColumnIndex(), LastExcelColumn);
        growSheet(m_sheet, last, row);
        for (int column = first; column <= last; ++column) {
            const int i = column - first;
            if (keepPlainNumber(record.doubleValueAtIndex(i), column, row, record.xfIndexAtIndex(i)))
                continue;
            TSCell* cell = placeCell(column, row, record.xfIndexAtIndex(i));
            setNumber(record.doubleValueAtIndex(i), column, row, cell);
        }
    }

    void handleMulBlank(const TSXLSMulBlankRecord& record) override
    {
        const int row = record.rowIndex();
        const int first = record.columnIndex();
        const int last = std::min(record.lastColumnIndex(), LastExcelColumn);
        growSheet(m_sheet, last, row);
        for (int column = first; column <= last; ++column)
            placeCell(column, row, record.xfIndexAtIndex(column - first));
    }

    void handleBoolErr(const TSXLSBoolErrRecord& record) override
    {
        TSCell* cell = placeCell(record);
        TSExpression* value = nullptr;
        if (record.isError())
            value = TSXLSFormulaParser::errorForCode(record.intValue());
        else
            value = record.intValue() == 1 ? TSExprBoolean::booleanTrue() : TSExprBoolean::booleanFalse();
        if (value)
            setConstant(value, record.columnIndex(), record.rowIndex(), cell);
    }

    // --- Layout

    void handleDimensions(const TSXLSDimensionsRecord& record) override
    {
        m_boundsheet.lastUsedRow = record.lastUsedRow();
    }

    void handleRow(const TSXLSRowRecord& record) override
    {
        const int row = record.rowIndex();
        if (m_boundsheet.lastUsedRow && row > *m_boundsheet.lastUsedRow)
            return;
        // Rows past the first 256 count as much as the cells below them.
        growSheet(m_sheet, 0, row);
        if (!record.isDefaultHeight()) {
            const float height = roundedPoints(float(record.rowHeight()) / 20.0f);
            if (height != m_sheet->rowHeightAtIndex(row)) {
                m_sheet->setRowHeight(height, row);
                m_sheet->setAutomaticRowHeight(false, row);
            }
        }
        if (record.isDefaultFormat())
            m_loader->handleXfRecordSetting(record.xfIndex(), m_sheet, -1, row);
        if (record.isHidden())
            m_sheet->setRowHidden(true, row);
    }

    void handleColinfo(const TSXLSColinfoRecord& record) override
    {
        const int first = record.firstColumnIndex();
        const int last = std::min(record.lastColumnIndex(), LastExcelColumn);
        if (first > last)
            return;
        growSheet(m_sheet, last, 0);
        const float width = roundedPoints(float(record.columnWidth()) / 42.5f);
        const bool hidden = record.hidden();
        for (int column = first; column <= last; ++column) {
            m_sheet->setColumnWidth(width, column);
            m_loader->handleXfRecordSetting(record.xfIndex(), m_sheet, column, -1);
            if (hidden)
                m_sheet->setColumnHidden(true, column);
        }
        if (!hidden && !m_loader->m_hasDefColWidthRecord && width > 0.0f)
            m_sheet->setDefaultColumnWidth(width);
    }

    void handleDefColWidth(const TSXLSDefColWidthRecord& record) override
    {
        m_sheet->setDefaultColumnWidth(float(record.defaultColumnWidth() * 6 + 5));
        m_loader->m_hasDefColWidthRecord = true;
    }

    void handleDefRowHeight(const TSXLSDefRowHeightRecord& record) override
    {
        m_sheet->setDefaultRowHeight(roundedPoints(float(record.defaultRowHeight()) / 20.0f));
    }

    void handlePageMargin(const TSXLSPageMarginRecord& record) override
    {
        PrintInfo* info = m_sheet->printInfo();
        if (!info)
            return;
        const float margin = float(record.pageMargin());
        switch (record.code()) {
        case TSXLSRecordCode::LeftMargin:
            info->setLeftMargin(margin);
            break;
        case TSXLSRecordCode::RightMargin:
            info->setRightMargin(margin);
            break;
        case TSXLSRecordCode::TopMargin:
            info->setTopMargin(margin);
            break;
        case TSXLSRecordCode::BottomMargin:
            info->setBottomMargin(margin);
            break;
        default:
            break;
        }
    }

    void handleSetup(const TSXLSSetupRecord& record) override
    {
        // Without printer data the paper, scaling and orientation fields are not to be read.
        if (record.isInitialised() && m_sheet->printInfo()) {
            QVariantMap dictionary = m_sheet->printInfo()->dictionary();
            const float scale = record.scaleFactor();
            if (scale != 1.0f)
                dictionary.insert(PrintInfo::ScalingFactorKey, double(std::clamp(scale, 0.25f, 4.0f)));
            auto info = makeRef<PrintInfo>(dictionary);
            const int paper = record.paperSizeIndex();
            const QList<QSizeF>& sizes = m_loader->m_paperSizes;
            if (paper >= 0 && paper < sizes.size() && sizes[paper].width() > 0 && sizes[paper].height() > 0)
                info->setPaperSize(sizes[paper]);
            info->setOrientation(record.orientation() == 1 ? PrintInfo::Landscape : PrintInfo::Portrait);
            m_sheet->setPrintInfo(info.get());
        }
        m_sheet->setHeaderMargin(float(record.headerMargin()));
        m_sheet->setFooterMargin(float(record.footerMargin()));
    }

    void handleHorizontalPageBreaks(const TSXLSHorizontalPageBreaksRecord& record) override
    {
        const int count = record.numberOfRowIndexes();
        for (int i = 0; i < count; ++i) {
            const int row = record.indexOfRow(i);
            growSheet(m_sheet, 0, row);
            m_sheet->createRowAtIndex(row)->setPageBreak(true);
        }
    }

    void handleVerticalPageBreaks(const TSXLSVerticalPageBreaksRecord& record) override
    {
        const int count = record.numberOfColumnIndexes();
        for (int i = 0; i < count; ++i) {
            const int column = std::min(record.indexOfColumn(i), LastExcelColumn + 1);
            growSheet(m_sheet, column, 0);
            m_sheet->createColumnAtIndex(column)->setPageBreak(true);
        }
    }

    // The blocks are merged when the sheet's cells are all in: a writer may put the record
    // before the cells it covers, which would otherwise land in the block's first cell.
    void handleMergedCells(const TSXLSCellRangeListRecord& record) override
    {
        const int count = record.count();
        for (int i = 0; i < count; ++i) {
            const _TSPoint from{record.firstColumnOfIndex(i), record.firstRowOfIndex(i)};
            const _TSPoint to{std::min(record.lastColumnOfIndex(i), LastExcelColumn), record.lastRowOfIndex(i)};
            if (to.column < from.column || to.row < from.row)
                continue;
            m_mergedBlocks.push_back({from, to});
        }
    }

    void mergeBlocks()
    {
        for (const _TSPointRange& block : m_mergedBlocks) {
            // A block that reaches past the sheet's size would be lost: it sizes the sheet
            // like a cell would.
            growSheet(m_sheet, block.to.column, block.to.row);
            m_sheet->mergeCellsFrom(block.from, block.to, block.from);
        }
        m_mergedBlocks.clear();
    }

private:
    static constexpr int ChartSubstream = 0x0020;
    bool m_seenBof = false;
    int m_drawings = 0;
    std::vector<_TSPointRange> m_mergedBlocks;
};

// Pass 2: formulas, with the cached results of the file.
class TSXLSLoader::FormulaPass : public SheetPass {
public:
    using SheetPass::SheetPass;

    void handleRecord(const TSXLSRecord& record) override
    {
        SheetPass::handleRecord(record);
        // The text result of a formula follows it in a STRING record (after a SHRFMLA or
        // ARRAY record, when the formula is the first of its block).
        if (record.code() == TSXLSRecordCode::String && m_pendingText) {
            Ref<TSCell> cell = std::exchange(m_pendingText, nullptr);
            try {
                const QString text = continuedString(record);
                // A formula on a cycle keeps its formula: the text is only what it shows.
                if (std::exchange(m_pendingTextOfFormula, false))
                    cell->setObject(TSCellValue::string(text), true);
                else
                    setResult(cell.get(), TSExprString::stringWithString(text).get());
            } catch (const Exception&) {
                // A damaged STRING record leaves the empty text.
            }
        } else if (record.code() == TSXLSRecordCode::Formula || record.code() == TSXLSRecordCode::Formula4) {
            m_pendingText = nullptr;
            m_pendingTextOfFormula = false;
        }
    }

    void handleFormula(const TSXLSFormulaRecord& record) override
    {
        const int column = record.columnIndex();
        const int row = record.rowIndex();
        growSheet(m_sheet, column, row);
        // A formula that a merged block covers stays hidden, as a covered value does: the
        // block shows its first cell, whose place the block's cell takes at every position.
        if (const TSCell* existing = m_sheet->cellAtColumnIndex(column, row); existing && existing->isMergedCell()) {
            const _TSPoint first = static_cast<const TSMergedCell*>(existing)->pointRange().from;
            if (first.column != column || first.row != row)
                return;
        }
        TSCell* cell = m_sheet->createCellAtColumnIndex(column, row);
        const QByteArrayView tokens = record.formulaData();
        m_lastAnchor.reset();
        if (!tokens.isEmpty() && tokens[0] == 0x01 && tokens.size() >= 5) {
            // A cell of a shared (or array) formula: it keeps its cached result unless the
            // formula of its block parses.
            setCachedResult(cell, record);
            const Anchor anchor{TSXLSData::getInt2AtOffset(tokens, 1), TSXLSData::getInt2AtOffset(tokens, 3)};
            m_lastAnchor = anchor;
            const Cached cached = cachedOf(record);
            const auto shared = m_sharedFormulas.constFind(anchor);
            // A cell is kept for a block record still to come; once its master's block is
            // known, no later record changes what its cells take.
            if (shared == m_sharedFormulas.cend() || !shared->master)
                m_sharedCells[anchor].push_back({cell, cached});
            if (shared != m_sharedFormulas.cend())
                setSharedFormula(cell, shared->formula, cached);
        } else {
            Ref<TSExpression> formula =
                tokens.isEmpty() ? nullptr : m_loader->parseFormula(tokens, record.formulaExtraData(), m_sheet, column, row);
            if (formula)
                setFormula(cell, formula.get(), record);
            else
                setCachedResult(cell, record);
        }
        placeCell(record);
    }

    void handleSharedFormula(const TSXLSSharedFormulaRecord& record) override
    {
        SharedFormula shared;
        shared.firstRow = record.firstRowIndex();
        shared.lastRow = record.lastRowIndex();
        shared.firstColumn = record.firstColumnIndex();
        shared.lastColumn = std::min(record.lastColumnIndex(), LastExcelColumn);
        const QByteArrayView tokens = record.formulaData();
        shared.tokens = tokens.toByteArray();
        shared.extraData = record.formulaExtraData().toByteArray();
        // The block's cells point to its master, the formula cell whose record comes just
        // before this one: often the block's top-left cell, but not always. Only the cells
        // whose own FORMULA record points to the block take its formula; constants inside
        // the block stay.
        const Anchor corner{shared.firstRow, shared.firstColumn};
        std::vector<Anchor> anchors;
        if (m_lastAnchor && shared.contains(m_lastAnchor->column, m_lastAnchor->row)) {
            anchors.push_back(*m_lastAnchor);
            m_sharedFormulas.insert(*m_lastAnchor, {shared, true});
        }
        // Cells that name the corner find the block there too, unless another block's master
        // stands there.
        if (anchors.empty() || !(anchors.front() == corner)) {
            const auto there = m_sharedFormulas.constFind(corner);
            if (there == m_sharedFormulas.cend() || !there->master) {
                anchors.push_back(corner);
                m_sharedFormulas.insert(corner, {shared, false});
            }
        }
        for (const Anchor& anchor : anchors)
            for (const PendingCell& pending : m_sharedCells.value(anchor))
                setSharedFormula(pending.cell.get(), shared, pending.cached);
    }

    // The engine holds no array formulas: the cells of the block keep the results the file
    // cached for them, and the sheet says so once.
    void handleArray(const TSXLSArrayRecord& record) override
    {
        const int lastColumn = std::min(record.lastColumnIndex(), LastExcelColumn);
        if (record.lastRowIndex() < record.firstRowIndex() || lastColumn < record.firstColumnIndex())
            return;
        m_arrays.push_back({_TSPoint{record.firstColumnIndex(), record.firstRowIndex()}, _TSPoint{lastColumn, record.lastRowIndex()}});
    }

    // What the sheet's formulas could not keep, said once for the sheet.
    void finish()
    {
        if (m_arrays.empty() || !m_loader->delegate())
            return;
        QStringList ranges;
        for (const _TSPointRange& range : m_arrays) {
            if (ranges.size() == MostListedRanges) {
                ranges << QStringLiteral("…");
                break;
            }
            const QString from = TSColumn::stringForIndex(range.from.column) + QString::number(range.from.row + 1);
            const QString to = TSColumn::stringForIndex(range.to.column) + QString::number(range.to.row + 1);
            ranges << (from == to ? from : from + u':' + to);
        }
        const _TSPoint first = m_arrays.front().from;
        m_loader->delegate()->openDocumentWarningSheet(
            TSLoaderProtocol::warningWithMessage(QStringLiteral("Array formulas were read as their values (%@)."),
                                                 {ranges.join(QStringLiteral(", "))}),
            m_sheet, m_sheet->columnAtIndex(first.column), m_sheet->rowAtIndex(first.row));
    }

private:
    struct Anchor {
        int row;
        int column;
        friend bool operator==(const Anchor&, const Anchor&) = default;
        friend size_t qHash(const Anchor& anchor, size_t seed = 0) { return qHashMulti(seed, anchor.row, anchor.column); }
    };
    struct SharedFormula {
        int firstRow = 0;
        int lastRow = 0;
        int firstColumn = 0;
        int lastColumn = 0;
        QByteArray tokens;
        QByteArray extraData;
        bool contains(int column, int row) const
        {
            return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
        }
    };
    // What a formula's record cached and asks of the reader.
    struct Cached {
        double number = 0;
        bool isNumber = false;
        // A writer that leaves the result to the reader (0, with the flags to calculate on load
        // or always) gets it calculated at the end of the import, as the other cells it reads.
        bool calculateOnLoad = false;
    };
    // A cell that points to a block whose record is still to come.
    struct PendingCell {
        Ref<TSCell> cell;
        Cached cached;
    };
    struct KeyedFormula {
        SharedFormula formula;
        // Found under its master's position, not only under its block's corner.
        bool master = false;
    };
    static constexpr qsizetype MostListedRanges = 8;
    // The FORMULA record's option flags that ask for a calculation.
    static constexpr int AlwaysCalculate = 0x0001;
    static constexpr int CalculateOnLoad = 0x0002;

    // A cell of a shared formula takes it as a cell's own formula is taken (setParsed).
    void setSharedFormula(TSCell* cell, const SharedFormula& shared, const Cached& cached)
    {
        const _TSPoint point = cell->point();
        if (!shared.contains(point.column, point.row))
            return;
        Ref<TSExpression> formula = m_loader->parseFormula(shared.tokens, shared.extraData, m_sheet, point.column, point.row);
        if (!formula)
            return;
        if (readsOwnCell(formula.get(), cell)) {
            setCircular(cell, formula.get());
            return;
        }
        try {
            setParsed(cell, formula.get(), cached);
            if (m_pendingText.get() == cell)
                m_pendingText = nullptr;
        } catch (const Exception&) {
            // The cell keeps its cached result.
        }
    }

    // A parsed formula: those with a number or date result show the file's cached result and
    // are not evaluated while loading; the others are evaluated when set.
    void setFormula(TSCell* cell, TSExpression* formula, const TSXLSFormulaRecord& record)
    {
        Ref<TSExpression> keep(formula);
        const QList<Ref<TSExpression>> searched = searchedNodes(formula);
        for (const Ref<TSExpression>& node : searched) {
            if (m_loader->delegate() && expressionKindOfClass<TSExprFuncNotAvailable>(node.get()))
                m_loader->delegate()->openDocumentWarningSheet(
                    TSLoaderProtocol::warningWithMessage(QStringLiteral("Unsupported function (%@)."),
                                                         {static_cast<TSExprFuncNotAvailable*>(node.get())->name()}),
                    m_sheet, m_sheet->columnAtIndex(record.columnIndex()), m_sheet->rowAtIndex(record.rowIndex()));
        }
        if (readsOwnCell(searched, cell)) {
            setCachedResult(cell, record);
            setCircular(cell, formula);
            return;
        }
        setParsed(cell, formula, cachedOf(record));
    }

    static Cached cachedOf(const TSXLSFormulaRecord& record)
    {
        return {record.doubleValue(), !hasNonNumberResult(record), bool(record.optionFlags() & (AlwaysCalculate | CalculateOnLoad))};
    }

    void setParsed(TSCell* cell, TSExpression* formula, const Cached& cached)
    {
        TSChangeController* controller = m_loader->changeController();
        const bool cachedNumber = cached.isNumber;
        const bool calculateOnLoad = cached.calculateOnLoad;
        try {
            if (cachedNumber && formula->isDate()) {
                cell->setExpression(formula, true);
                cell->setObject(TSCellValue::date(dateWithDouble(cached.number, m_loader->dateOffset())), true);
                cell->collectObserver(controller);
            } else if (cachedNumber && formula->isNumber() && !formula->isError() && !formula->isString()
                       && !formula->isBoolean()) {
                cell->setExpression(formula, true);
                cell->setObject(TSCellValue::number(cached.number), true);
                cell->collectObserver(controller);
            } else {
                m_loader->addCalculatedCell(cell);
                cell->setExpressionWithController(formula, controller);
            }
        } catch (const Exception&) {
            // Asking the formula for its type evaluates it, which raises for a function the
            // engine lacks: the cell keeps the formula and shows what evaluating it gives.
            m_loader->addCalculatedCell(cell);
            cell->setExpressionWithController(formula, controller);
            return;
        }
        if (calculateOnLoad || (m_loader->m_updateTransient && formula->isTransient() && !m_sheet->isLocked()))
            m_loader->addCalculatedCell(cell);
    }

    // The references, ranges and unknown functions of a formula, in one walk: what a loaded
    // formula is searched for.
    static QList<Ref<TSExpression>> searchedNodes(const TSExpression* formula)
    {
        return formula->expressionsKindOfClass(
            [](const TSExpression* node) { return node->searchedKind() != TSExpression::SearchedKind::Other; });
    }

    // The import's one transaction looks for no cycles, so a formula that reads its own cell is
    // caught here; a longer cycle is evaluated once with the values it finds.
    static bool readsOwnCell(TSExpression* formula, TSCell* cell) { return readsOwnCell(searchedNodes(formula), cell); }
    static bool readsOwnCell(const QList<Ref<TSExpression>>& searched, TSCell* cell)
    {
        for (const Ref<TSExpression>& node : searched)
            if (expressionKindOfClass<TSExprReference>(node.get()) && static_cast<TSExprReference*>(node.get())->boundCell() == cell)
                return true;
        const _TSPoint point = cell->point();
        for (const Ref<TSExpression>& node : searched) {
            if (!expressionKindOfClass<TSExprRangeReference>(node.get()))
                continue;
            const auto* range = static_cast<TSExprRangeReference*>(node.get());
            if (range->sheet() != cell->sheet() || !range->fromColumn() || !range->toColumn() || !range->fromRow()
                || !range->toRow())
                continue;
            const int from = range->fromColumn()->index(), to = range->toColumn()->index();
            const int top = range->fromRow()->index(), bottom = range->toRow()->index();
            if (point.column >= std::min(from, to) && point.column <= std::max(from, to) && point.row >= std::min(top, bottom)
                && point.row <= std::max(top, bottom))
                return true;
        }
        return false;
    }

    // A formula on a cycle keeps its formula and shows the result the file cached for it (the
    // text of a STRING record still to come included); it is not evaluated while loading, and
    // a whole recalculation leaves a cycle out as well.
    void setCircular(TSCell* cell, TSExpression* formula)
    {
        const TSCellValue cached = cell->object();
        cell->setExpression(formula, true);
        cell->setObject(cached, true);
        cell->collectObserver(m_loader->changeController());
        m_pendingTextOfFormula = m_pendingText.get() == cell;
    }

    // The cached result is not a number: bytes 12 and 13 are FF FF and byte 6 gives its type.
    static bool hasNonNumberResult(const TSXLSFormulaRecord& record) { return record.getInt2AtOffset(12) == 0xFFFF; }

    // The result the file stored, with its own type: a number (as its cell's format shows
    // it), a text, a boolean or an error.
    void setCachedResult(TSCell* cell, const TSXLSFormulaRecord& record)
    {
        const _TSPoint point = cell->point();
        if (!hasNonNumberResult(record)) {
            setNumber(record.doubleValue(), point.column, point.row, cell);
            return;
        }
        switch (record.getInt1AtOffset(6)) {
        case 0: // text, in the STRING record that follows
            setResult(cell, TSExprString::stringWithString(QStringLiteral("")).get());
            m_pendingText = cell;
            break;
        case 1:
            setResult(cell, record.getInt1AtOffset(8) ? TSExprBoolean::booleanTrue() : TSExprBoolean::booleanFalse());
            break;
        case 2:
            if (TSExpression* error = TSXLSFormulaParser::errorForCode(record.getInt1AtOffset(8)))
                setResult(cell, error);
            break;
        case 3: // the empty text
            setResult(cell, TSExprString::stringWithString(QStringLiteral("")).get());
            break;
        default:
            break;
        }
    }

    void setResult(TSCell* cell, TSExpression* value)
    {
        const _TSPoint point = cell->point();
        setConstant(value, point.column, point.row);
    }

    Ref<TSCell> m_pendingText;
    // The pending text is the shown result of a formula kept as it is.
    bool m_pendingTextOfFormula = false;
    QHash<Anchor, KeyedFormula> m_sharedFormulas;
    QHash<Anchor, std::vector<PendingCell>> m_sharedCells;
    // Where the last FORMULA record pointed, when it pointed to a block.
    std::optional<Anchor> m_lastAnchor;
    std::vector<_TSPointRange> m_arrays;
};

void TSXLSLoader::readSheets(TSXLSReader& reader)
{
    m_progressBase = 0.0f;
    m_progressScale = 0.5f;
    for (Boundsheet& boundsheet : m_boundsheets) {
        LayoutPass pass(this, boundsheet);
        reader.readSheet(boundsheet.record, pass);
        pass.finish();
    }
    reader.dropUnkeptSheetRecords();
    m_sharedStrings = QStringList();
    m_fileSize = quint64(reader.workbookStream().size());
    m_progressBase = 0.5f;
    for (Boundsheet& boundsheet : m_boundsheets) {
        FormulaPass pass(this, boundsheet);
        reader.readSheet(boundsheet.record, pass);
        pass.finish();
    }
}

// --- Cells

// In steps of 26 columns and 256 rows, which stop at Excel's last column and row (as the
// formulas' references grow it), so that a sheet read again from its export is as large.
void TSXLSLoader::growSheet(TSSheet* sheet, int column, int row)
{
    if (column > sheet->maxColumns())
        sheet->setMaxColumns(std::max(
            std::min(sheet->maxColumns() + 26 * ((column - sheet->maxColumns() + 25) / 26), LastExcelColumn), column));
    if (row > sheet->maxRows())
        sheet->setMaxRows(std::max(std::min(sheet->maxRows() + 256 * ((row - sheet->maxRows() + 255) / 256), 0xFFFF), row));
}

float TSXLSLoader::roundedPoints(float points)
{
    const float x = points * 100.0f;
    const float f = std::floor(x);
    return x - f >= 0.5f ? std::ceil(x) / 100.0f : f / 100.0f;
}

bool TSXLSLoader::isPlainNumberFormat(const TSFormatter* format)
{
    const TSFormatterKind kind = format ? format->kind() : TSFormatterKind::Abstract;
    return kind != TSFormatterKind::Percent && kind != TSFormatterKind::Date && kind != TSFormatterKind::CustomDate;
}

Ref<TSExpression> TSXLSLoader::expressionForNumber(double value, const TSFormatter* format) const
{
    const TSFormatterKind kind = format ? format->kind() : TSFormatterKind::Abstract;
    if (kind == TSFormatterKind::Percent)
        return TSExprPercent::wrapperForExpression(TSExprNumber::numberWithDouble(value * 100.0).get());
    if (kind == TSFormatterKind::Date) {
        const auto* date = static_cast<const TSDateFormatter*>(format);
        const QDateTime moment = dateWithDouble(value, m_dateOffset);
        if (moment.isValid()) {
            if (date->dateStyle() == 0)
                return TSExprTime::dateWithCalendarDate(moment);
            return TSExprDate::dateWithCalendarDate(moment);
        }
    } else if (kind == TSFormatterKind::CustomDate) {
        const QDateTime moment = dateWithDouble(value, m_dateOffset);
        if (moment.isValid())
            return TSExprDate::dateWithCalendarDate(moment);
    }
    return TSExprNumber::numberWithDouble(value);
}

Ref<TSExpression> TSXLSLoader::parseFormula(QByteArrayView tokens, QByteArrayView extraData, TSSheet* sheet,
                                            int column, int row)
{
    if (!m_readsFormulas)
        return nullptr;
    TSXLSFormulaContext context;
    context.version = m_version;
    context.sheet = sheet;
    context.columnIndex = column;
    context.rowIndex = row;
    QString why;
    Ref<TSExpression> formula = m_formulaParser->parseTokens(tokens, extraData, context, &why);
    if (!formula) {
        qWarning().noquote() << "Excel import:" << sheet->name() + u'!' + TSColumn::stringForIndex(column) + QString::number(row + 1)
                             << why;
        // The cell keeps the file's cached result; the user learns which formula is gone.
        if (m_delegate)
            m_delegate->openDocumentWarningSheet(
                TSLoaderProtocol::warningWithMessage(QStringLiteral("Formula not read (%@)."), {why.isEmpty() ? QStringLiteral("no formula") : why}),
                sheet, sheet->columnAtIndex(column), sheet->rowAtIndex(row));
    }
    return formula;
}
