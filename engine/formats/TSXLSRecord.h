#pragma once

#include "TSXLSData.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <vector>

// Record codes of the BIFF8 records the import reads.
namespace TSXLSRecordCode {
enum : quint16 {
    Formula = 0x0006,
    Eof = 0x000A,
    Protect = 0x0012,
    Password = 0x0013,
    ExternSheet = 0x0017,
    Name = 0x0018,
    ExternName = 0x0023,
    VerticalPageBreaks = 0x001A,
    HorizontalPageBreaks = 0x001B,
    Note = 0x001C,
    DateMode = 0x0022,
    LeftMargin = 0x0026,
    RightMargin = 0x0027,
    TopMargin = 0x0028,
    BottomMargin = 0x0029,
    Font = 0x0031,
    Continue = 0x003C,
    Codepage = 0x0042,
    DefColWidth = 0x0055,
    Obj = 0x005D,
    Colinfo = 0x007D,
    ImData = 0x007F,
    Boundsheet = 0x0085,
    Palette = 0x0092,
    Setup = 0x00A1,
    MulRk = 0x00BD,
    MulBlank = 0x00BE,
    Xf = 0x00E0,
    MergedCells = 0x00E5,
    MsoDrawing = 0x00EC,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    Dimensions = 0x0200,
    Blank = 0x0201,
    Number = 0x0203,
    Array = 0x0221,
    Label = 0x0204,
    BoolErr = 0x0205,
    String = 0x0207,
    Row = 0x0208,
    DefaultRowHeight = 0x0225,
    Rk = 0x027E,
    Formula4 = 0x0406,
    Format = 0x041E,
    SharedFormula = 0x04BC,
    Supbook = 0x01AE,
    Bof = 0x0809,
};
}

// One BIFF record: its stream position, code, length and data, and the CONTINUE records that
// directly follow it. A record read from the stream keeps its continuations apart; the record
// classes built from it (every class but the shared-string table) see the concatenation.
//
// The bytes stay owned by the stream's buffer, which every record shares, so records are
// cheap to copy and stay valid after the stream is gone. Field reads check their bounds and
// raise Exception::RangeError past the data.
class TSXLSRecord {
public:
    // A CONTINUE record that follows the record.
    struct Continuation {
        quint64 offset = 0;
        quint32 length = 0;
        QByteArrayView data;
    };

    TSXLSRecord() = default;

    quint64 offset() const { return m_offset; }
    quint32 code() const { return m_code; }
    // The announced length; after merging the length of the merged data.
    quint32 length() const { return m_length; }
    // Empty when the record has no data: length 0, or data that would run past the stream.
    QByteArrayView data() const { return m_data; }
    bool hasData() const { return !m_data.isEmpty(); }
    const std::vector<Continuation>& continuations() const { return m_continuations; }

    int getInt1AtOffset(qsizetype offset) const { return TSXLSData::getInt1AtOffset(m_data, offset); }
    int getInt2AtOffset(qsizetype offset) const { return TSXLSData::getInt2AtOffset(m_data, offset); }
    quint32 getInt4AtOffset(qsizetype offset) const { return TSXLSData::getInt4AtOffset(m_data, offset); }
    double getDouble8AtOffset(qsizetype offset) const;
    double getDouble4AtOffset(qsizetype offset) const;
    // The bytes [offset, offset + count) of the data.
    QByteArrayView bytesAtOffset(qsizetype offset, qsizetype count) const;
    // The bytes from offset to the end of the data.
    QByteArrayView bytesFromOffset(qsizetype offset) const;

    // Filling, for the stream.
    void setHeader(quint64 offset, quint32 code, quint32 length);
    void setData(const QByteArray& buffer, QByteArrayView data);
    void clearContinuations() { m_continuations.clear(); }
    void addContinuation(const Continuation& continuation) { m_continuations.push_back(continuation); }

protected:
    // A record class over a read record; `merge` joins the CONTINUE data to its own.
    TSXLSRecord(const TSXLSRecord& record, bool merge);
    void handleContinueRecord();

private:
    quint64 m_offset = 0;
    quint32 m_code = 0;
    quint32 m_length = 0;
    QByteArray m_buffer;       // the stream's bytes, which the views point into
    QByteArray m_mergedBuffer; // the record's data joined with its continuations
    QByteArrayView m_data;
    std::vector<Continuation> m_continuations;
    bool m_merged = false;
};
