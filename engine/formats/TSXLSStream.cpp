#include "TSXLSStream.h"

#include "TSXLSGlobalsRecords.h"
#include "TSXLSRecord.h"

#include <QtEndian>

TSXLSStream::TSXLSStream(const QByteArray& data)
    : m_data(data)
{
}

void TSXLSStream::setData(const QByteArray& data)
{
    if (data.constData() == m_data.constData() && data.size() == m_data.size())
        return;
    m_data = data;
    m_offset = 0;
}

bool TSXLSStream::readOne(quint64& position, quint32& code, quint32& length, QByteArrayView& data)
{
    const quint64 size = quint64(m_data.size());
    if (m_offset >= size || size - m_offset < 4)
        return false;
    const char* header = m_data.constData() + m_offset;
    position = m_offset;
    code = qFromLittleEndian<quint16>(header);
    length = qFromLittleEndian<quint16>(header + 2);
    m_offset += 4;
    data = QByteArrayView();
    if (length != 0 && length <= size - m_offset) {
        data = QByteArrayView(m_data).sliced(qsizetype(m_offset), length);
        m_offset += length;
    }
    return true;
}

bool TSXLSStream::readRecord(TSXLSRecord& record)
{
    quint64 position;
    quint32 code, length;
    QByteArrayView data;
    if (!readOne(position, code, length, data))
        return false;
    record.setHeader(position, code, length);
    record.setData(m_data, data);
    record.clearContinuations();
    const quint64 size = quint64(m_data.size());
    while (m_offset + 2 <= size
           && qFromLittleEndian<quint16>(m_data.constData() + m_offset) == TSXLSRecordCode::Continue) {
        TSXLSRecord::Continuation continuation;
        quint32 continuationCode;
        if (!readOne(continuation.offset, continuationCode, continuation.length, continuation.data))
            break;
        record.addContinuation(continuation);
    }
    return true;
}

std::optional<TSXLSRecord> TSXLSStream::scanForRecord(quint16 code)
{
    const quint64 size = quint64(m_data.size());
    while (m_offset + 2 <= size) {
        if (qFromLittleEndian<quint16>(m_data.constData() + m_offset) == code) {
            quint64 position;
            quint32 foundCode, length;
            QByteArrayView data;
            if (!readOne(position, foundCode, length, data))
                return std::nullopt;
            TSXLSRecord record;
            record.setHeader(position, foundCode, length);
            record.setData(m_data, data);
            return record;
        }
        m_offset += 2;
    }
    return std::nullopt;
}

std::optional<TSXLSBofRecord> TSXLSStream::scanForBofRecord()
{
    std::optional<TSXLSRecord> record = scanForRecord(TSXLSRecordCode::Bof);
    if (!record)
        return std::nullopt;
    return TSXLSBofRecord(*record);
}
