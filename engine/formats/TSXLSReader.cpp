#include "TSXLSReader.h"

#include "Exception.h"
#include "TSXLSCellRecords.h"
#include "TSXLSCompoundDocument.h"
#include "TSXLSData.h"
#include "TSXLSGlobalsHandler.h"
#include "TSXLSSheetHandler.h"
#include "TSXLSSheetRecords.h"
#include "TSXLSSstRecord.h"
#include "TSXLSXfRecord.h"

#include <algorithm>
#include <utility>

namespace {
// How many times the sheets' walks may cover the workbook stream: twice is the import's two
// passes, the rest is room for sheets that share a substream.
constexpr qint64 SheetWalksPerStream = 4;
} // namespace

TSXLSReader::TSXLSReader(const QByteArray& file)
    : m_fileSize(quint64(file.size()))
{
    if (!TSXLSData::isValidCompoundDocument(file)) {
        m_status = Status::NotCompoundDocument;
        return;
    }
    const TSXLSCompoundDocument document(file);
    openWorkbookStream(document.dataForWorkbook());
    m_damage = document.damage();
}

TSXLSReader TSXLSReader::readerForWorkbookStream(const QByteArray& workbookStream)
{
    TSXLSReader reader;
    reader.m_fileSize = quint64(workbookStream.size());
    reader.openWorkbookStream(workbookStream);
    return reader;
}

void TSXLSReader::openWorkbookStream(const QByteArray& workbookStream)
{
    if (workbookStream.isEmpty()) {
        m_status = Status::NoWorkbookStream;
        return;
    }
    m_stream.setData(workbookStream);
    m_globals = m_stream.scanForBofRecord();
    m_status = Status::NotExcel97;
    if (!m_globals || m_globals->data().size() < 2)
        return;
    m_version = m_globals->version();
    if (m_version < TSXLSBofRecord::BIFF8)
        return;
    m_globalsStart = m_stream.offset();
    m_sheetBudget = SheetWalksPerStream * workbookStream.size();
    m_status = Status::Ok;
}

bool TSXLSReader::readGlobals(TSXLSGlobalsHandler& handler)
{
    if (m_status != Status::Ok)
        return false;
    // The records a handler keeps (formats, fonts, sheet names) share the bytes they were
    // read from: when the sheets' records are to go, the globals get bytes of their own.
    const quint64 end = m_keepsRecords ? globalsEnd() : quint64(m_stream.data().size());
    if (end >= quint64(m_stream.data().size()))
        return walkGlobals(handler);
    struct Restore {
        TSXLSStream& stream;
        QByteArray whole;
        ~Restore() { stream.setData(whole); }
    } restore{m_stream, m_stream.data()};
    m_stream.setData(m_stream.data().first(qsizetype(end)));
    TSXLSStream bof(m_stream.data());
    bof.setOffset(m_globals->offset());
    m_globals = bof.scanForBofRecord();
    return walkGlobals(handler);
}

quint64 TSXLSReader::globalsEnd() const
{
    TSXLSStream walk(m_stream.data());
    walk.setOffset(m_globalsStart);
    TSXLSRecord record;
    while (walk.readRecord(record)) {
        if (record.code() == TSXLSRecordCode::Eof)
            break;
    }
    return walk.offset();
}

bool TSXLSReader::walkGlobals(TSXLSGlobalsHandler& handler)
{
    m_stream.setOffset(m_globalsStart);
    TSXLSRecord record;
    while (m_stream.readRecord(record)) {
        handler.handleRecord(record);
        switch (record.code()) {
        case TSXLSRecordCode::Eof:
            return true;
        case TSXLSRecordCode::Protect:
            handler.handleProtect(record.getInt2AtOffset(0) != 0);
            break;
        case TSXLSRecordCode::Password:
            handler.handlePassword();
            break;
        case TSXLSRecordCode::ExternSheet:
            handler.handleExternSheet(TSXLSExternSheetRecord(record));
            break;
        case TSXLSRecordCode::Name:
            handler.handleName(TSXLSNameRecord(record));
            break;
        case TSXLSRecordCode::DateMode:
            handler.handleDateMode(TSXLSDateModeRecord(record));
            break;
        case TSXLSRecordCode::Font:
            handler.handleFont(TSXLSFontRecord(record));
            break;
        case TSXLSRecordCode::Codepage:
            handler.handleCodepage(TSXLSCodepageRecord(record));
            break;
        case TSXLSRecordCode::Boundsheet:
            handler.handleBoundsheet(TSXLSBoundsheetRecord(record));
            break;
        case TSXLSRecordCode::Palette:
            handler.handlePalette(TSXLSPaletteRecord(record));
            break;
        case TSXLSRecordCode::Xf:
            if (!handler.handleXf(*TSXLSXfRecord::recordWithRecord(record, m_version)))
                return false;
            break;
        case TSXLSRecordCode::Sst: {
            TSXLSSstRecord table(record);
            handler.handleSharedStrings(table.readStrings());
            break;
        }
        case TSXLSRecordCode::Supbook:
            handler.handleSupbook(TSXLSSupbookRecord(record));
            break;
        case TSXLSRecordCode::ExternName:
            handler.handleExternName(TSXLSExternNameRecord(record));
            break;
        case TSXLSRecordCode::Format:
            handler.handleFormat(TSXLSFormatRecord(record));
            break;
        default:
            break;
        }
    }
    return true;
}

void TSXLSReader::readSheet(const TSXLSBoundsheetRecord& boundsheet, TSXLSSheetHandler& handler)
{
    if (m_status != Status::Ok)
        return;
    quint64 start = boundsheet.offsetInFile() + m_globals->offset();
    // A sheet whose records cannot be found is damage, never an empty sheet.
    const auto damaged = [](const QString& reason = QStringLiteral("A sheet of the workbook lies outside its records.")) {
        throw Exception(Exception::RangeError, reason, {{TSXLSCompoundDocument::Damaged, true}});
    };
    // Read as a sheet, the workbook's own settings would make an empty sheet.
    if (start == m_globals->offset())
        damaged(QStringLiteral("A sheet of the workbook points at the workbook's settings instead of its cells."));
    const auto kept =
        std::find_if(m_keptStarts.cbegin(), m_keptStarts.cend(), [start](const auto& k) { return k.first == start; });
    bool keep = false;
    if (m_dropped) {
        if (kept == m_keptStarts.cend())
            damaged();
        start = kept->second;
    }
    if (start >= quint64(m_stream.data().size()))
        damaged();
    if (!m_dropped && m_keepsRecords && kept == m_keptStarts.cend()) {
        keep = true;
        m_keptStarts.emplace_back(start, quint64(m_kept.size()));
    }
    m_stream.setOffset(start);
    TSXLSRecord record;
    bool seenOwnBof = false;
    bool first = true;
    // An embedded chart is a substream of its own inside the sheet's (BOF ... EOF), after
    // which the sheet goes on: its merged blocks and window settings often come later.
    int embedded = 0;
    while (m_stream.readRecord(record)) {
        if (std::exchange(first, false) && record.code() != TSXLSRecordCode::Bof)
            damaged();
        m_sheetBudget -= qint64(m_stream.offset() - record.offset());
        if (m_sheetBudget < 0)
            throw Exception(Exception::RangeError,
                            QStringLiteral("The sheets of the workbook share their records too often."));
        if (embedded > 0 || (seenOwnBof && isEmbeddedChart(record))) {
            if (record.code() == TSXLSRecordCode::Bof)
                ++embedded;
            else if (record.code() == TSXLSRecordCode::Eof)
                --embedded;
            else
                continue;
            if (keep)
                keepRecord(record);
            continue;
        }
        if (keep && isKeptCode(record.code()))
            keepRecord(record);
        handler.handleRecord(record);
        if (record.code() == TSXLSRecordCode::Eof)
            return;
        if (record.code() == TSXLSRecordCode::Bof) {
            // Another sheet's BOF: this one lacks its EOF.
            if (seenOwnBof)
                return;
            seenOwnBof = true;
            continue;
        }
        try {
            dispatchSheetRecord(record, handler);
        } catch (const Exception& exception) {
            handler.handleDroppedRecord(record, exception);
        }
    }
    if (first)
        damaged();
    // The stream ended the walk: an EOF ends the kept copy's walk there too.
    if (keep)
        m_kept.append("\x0A\x00\x00\x00", 4);
}

bool TSXLSReader::isEmbeddedChart(const TSXLSRecord& record)
{
    return record.code() == TSXLSRecordCode::Bof && record.data().size() >= 4
        && TSXLSData::getInt2AtOffset(record.data(), 2) == ChartSubstream;
}

void TSXLSReader::keepRecord(const TSXLSRecord& record)
{
    const quint64 from = record.offset();
    const quint64 to = m_stream.offset();
    quint64 whole = 4 + quint64(record.length());
    for (const TSXLSRecord::Continuation& continuation : record.continuations())
        whole += 4 + quint64(continuation.length);
    // A record cut short by the end of the stream would, copied, take what follows it as its
    // data: the later walks then read the whole stream, as they would without keeping.
    if (to - from != whole) {
        m_keptIntact = false;
        return;
    }
    m_kept.append(m_stream.data().constData() + from, qsizetype(to - from));
}

void TSXLSReader::keepSheetRecords(std::vector<quint16> codes)
{
    m_keptCodes.fill(0);
    m_keepsRecords = !codes.empty();
    if (m_keepsRecords) {
        codes.insert(codes.end(), {TSXLSRecordCode::Bof, TSXLSRecordCode::Eof});
        for (const quint16 code : codes)
            m_keptCodes[code >> 6] |= std::uint64_t(1) << (code & 63);
    }
}

void TSXLSReader::dropUnkeptSheetRecords()
{
    if (!m_keepsRecords || m_dropped)
        return;
    m_keepsRecords = false;
    if (!m_keptIntact) {
        m_kept.clear();
        m_keptStarts.clear();
        return;
    }
    m_kept.squeeze();
    m_stream.setData(std::exchange(m_kept, QByteArray()));
    m_dropped = true;
}

void TSXLSReader::dispatchSheetRecord(const TSXLSRecord& record, TSXLSSheetHandler& handler)
{
    switch (record.code()) {
    case TSXLSRecordCode::Formula:
        handler.handleFormula(TSXLSFormulaRecord8(record));
        break;
    case TSXLSRecordCode::Formula4:
        handler.handleFormula(TSXLSFormulaRecord4(record));
        break;
    case TSXLSRecordCode::SharedFormula:
        handler.handleSharedFormula(TSXLSSharedFormulaRecord(record));
        break;
    case TSXLSRecordCode::Array:
        handler.handleArray(TSXLSArrayRecord(record));
        break;
    case TSXLSRecordCode::Obj:
        handler.handleObject(TSXLSObjRecord(record));
        break;
    case TSXLSRecordCode::VerticalPageBreaks:
        handler.handleVerticalPageBreaks(TSXLSVerticalPageBreaksRecord(record));
        break;
    case TSXLSRecordCode::HorizontalPageBreaks:
        handler.handleHorizontalPageBreaks(TSXLSHorizontalPageBreaksRecord(record));
        break;
    case TSXLSRecordCode::LeftMargin:
    case TSXLSRecordCode::RightMargin:
    case TSXLSRecordCode::TopMargin:
    case TSXLSRecordCode::BottomMargin:
        handler.handlePageMargin(TSXLSPageMarginRecord(record));
        break;
    case TSXLSRecordCode::DefColWidth:
        handler.handleDefColWidth(TSXLSDefColWidthRecord(record));
        break;
    case TSXLSRecordCode::Colinfo:
        handler.handleColinfo(TSXLSColinfoRecord(record));
        break;
    case TSXLSRecordCode::Setup:
        handler.handleSetup(TSXLSSetupRecord(record));
        break;
    case TSXLSRecordCode::MulRk:
        handler.handleMulRk(TSXLSMulRkRecord(record));
        break;
    case TSXLSRecordCode::MulBlank:
        handler.handleMulBlank(TSXLSMulBlankRecord(record));
        break;
    case TSXLSRecordCode::MergedCells:
        handler.handleMergedCells(TSXLSCellRangeListRecord(record));
        break;
    case TSXLSRecordCode::LabelSst:
        handler.handleLabelSst(TSXLSLabelSstRecord(record));
        break;
    case TSXLSRecordCode::Dimensions:
        handler.handleDimensions(TSXLSDimensionsRecord(record));
        break;
    case TSXLSRecordCode::Blank:
        handler.handleBlank(TSXLSCellRecord(record));
        break;
    case TSXLSRecordCode::Number:
        handler.handleNumber(TSXLSNumberRecord(record));
        break;
    case TSXLSRecordCode::Label:
        handler.handleLabel(TSXLSLabelRecord(record));
        break;
    case TSXLSRecordCode::BoolErr:
        handler.handleBoolErr(TSXLSBoolErrRecord(record));
        break;
    case TSXLSRecordCode::Row:
        handler.handleRow(TSXLSRowRecord(record));
        break;
    case TSXLSRecordCode::DefaultRowHeight:
        handler.handleDefRowHeight(TSXLSDefRowHeightRecord(record));
        break;
    case TSXLSRecordCode::Rk:
        handler.handleRk(TSXLSRkRecord(record));
        break;
    default:
        // NOTE, IMDATA and MSODRAWING (comments and the drawings' data) are not imported,
        // nor anything else the import does not know.
        break;
    }
}
