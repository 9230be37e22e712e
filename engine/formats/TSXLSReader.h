#pragma once

#include "TSXLSGlobalsRecords.h"
#include "TSXLSStream.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class TSXLSGlobalsHandler;
class TSXLSSheetHandler;

// Walks the bytes of an Excel 97 workbook and hands every record it knows, decoded into its
// record class, to a handler: the workbook globals to a TSXLSGlobalsHandler, each sheet
// substream to a TSXLSSheetHandler. The reader builds nothing; the handlers build the
// workbook. One reader serves one import, on one thread.
class TSXLSReader {
public:
    enum class Status {
        Ok,
        NotCompoundDocument, // the file lacks the compound-document signature
        NoWorkbookStream,    // no "Workbook" or "Book" stream, or an empty one
        NotExcel97,          // no BOF record, or a BOF version below BIFF8
    };

    // Opens a whole file. A compound document too damaged to read (a header cut short,
    // impossible sector sizes) raises Exception::RangeError; every other failure is a status.
    explicit TSXLSReader(const QByteArray& file);
    // A reader over a workbook stream taken out of its compound document already.
    static TSXLSReader readerForWorkbookStream(const QByteArray& workbookStream);

    Status status() const { return m_status; }
    quint64 fileSize() const { return m_fileSize; }
    // Damage of the file's structure that the reading went past, in the user's words: the
    // cause to give should the workbook not read.
    const QString& damage() const { return m_damage; }
    const QByteArray& workbookStream() const { return m_stream.data(); }
    // The BOF record that opens the globals; only when the status is Ok.
    const TSXLSBofRecord& workbookGlobals() const { return *m_globals; }
    int version() const { return m_version; }

    // Walks the globals from their BOF to their EOF (or the end of the stream). Exceptions of
    // the handler and of field reads leave the walk. False when the handler ended it early.
    bool readGlobals(TSXLSGlobalsHandler& handler);
    // Walks one sheet's substream from the BOF that its BOUNDSHEET record names to its EOF, or
    // to the BOF of an embedded substream (a chart), or to the end of the stream. The sheets'
    // walks together may cover the stream four times at most: sheets whose substreams
    // overlap beyond that raise Exception::RangeError instead of reading the stream again
    // and again.
    void readSheet(const TSXLSBoundsheetRecord& boundsheet, TSXLSSheetHandler& handler);

    // For an import that walks every sheet twice and needs only some records the second
    // time. Called before readGlobals: the sheets' walks keep aside the records with these
    // codes (with their continuations and the BOF and EOF around them). After
    // dropUnkeptSheetRecords, the walks see only those, and the rest of the workbook stream
    // is let go; a sheet not walked before then reads as damage.
    void keepSheetRecords(std::vector<quint16> codes);
    void dropUnkeptSheetRecords();

private:
    TSXLSReader() = default;
    void openWorkbookStream(const QByteArray& workbookStream);
    bool walkGlobals(TSXLSGlobalsHandler& handler);
    // Where the globals' walk ends: after their EOF, or at the end of the stream.
    quint64 globalsEnd() const;
    bool isKeptCode(quint32 code) const { return code <= 0xFFFF && (m_keptCodes[code >> 6] >> (code & 63) & 1); }
    void keepRecord(const TSXLSRecord& record);
    // The BOF of a chart's substream, as an embedded chart has inside a sheet's.
    static bool isEmbeddedChart(const TSXLSRecord& record);
    static constexpr int ChartSubstream = 0x0020;
    void dispatchSheetRecord(const TSXLSRecord& record, TSXLSSheetHandler& handler);

    Status m_status = Status::NotCompoundDocument;
    QString m_damage;
    quint64 m_fileSize = 0;
    TSXLSStream m_stream;
    std::optional<TSXLSBofRecord> m_globals;
    int m_version = 0;
    quint64 m_globalsStart = 0;
    qint64 m_sheetBudget = 0;

    // What keepSheetRecords asked for; the kept records, and where each walked sheet's
    // records start in the original stream and among the kept ones.
    std::array<std::uint64_t, 1024> m_keptCodes{}; // a bit for each record code
    bool m_keepsRecords = false;
    QByteArray m_kept;
    std::vector<std::pair<quint64, quint64>> m_keptStarts;
    bool m_keptIntact = true; // no record was cut short by the end of the stream
    bool m_dropped = false;
};
