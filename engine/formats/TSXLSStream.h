#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

class TSXLSBofRecord;
class TSXLSRecord;

// A cursor over a workbook stream that cuts it into BIFF records (16-bit code, 16-bit length,
// data) and attaches the CONTINUE records that directly follow a record. Every read moves
// the cursor forward by at least the 4 bytes of a header, so a walk over the stream ends.
class TSXLSStream {
public:
    explicit TSXLSStream(const QByteArray& data = QByteArray());

    const QByteArray& data() const { return m_data; }
    void setData(const QByteArray& data);
    quint64 offset() const { return m_offset; }
    void setOffset(quint64 offset) { m_offset = offset; }

    // Fills the record with the next record and its continuations; false at the end of the
    // data (also when fewer bytes than a header remain). A record whose data would run past
    // the end comes without data, and the cursor stays behind its header.
    bool readRecord(TSXLSRecord& record);
    // Searches forward in steps of two bytes for the code and reads that record (without
    // continuations); none when the code is not found.
    std::optional<TSXLSRecord> scanForRecord(quint16 code);
    std::optional<TSXLSBofRecord> scanForBofRecord();

private:
    // Reads the header and data at the cursor; false when no header fits.
    bool readOne(quint64& position, quint32& code, quint32& length, QByteArrayView& data);

    QByteArray m_data;
    quint64 m_offset = 0;
};
