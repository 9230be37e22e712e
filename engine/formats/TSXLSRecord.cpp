#include "TSXLSRecord.h"

#include "TSXLSData.h"

#include <algorithm>

TSXLSRecord::TSXLSRecord(const TSXLSRecord& record, bool merge)
    : TSXLSRecord(record)
{
    if (merge && !m_continuations.empty())
        handleContinueRecord();
}

void TSXLSRecord::handleContinueRecord()
{
    if (m_merged)
        return;
    qsizetype total = m_data.size();
    for (const Continuation& continuation : m_continuations)
        total += continuation.data.size();
    QByteArray merged;
    merged.reserve(total);
    merged.append(m_data.data(), m_data.size());
    for (const Continuation& continuation : m_continuations)
        merged.append(continuation.data.data(), continuation.data.size());
    m_mergedBuffer = merged;
    m_data = QByteArrayView(m_mergedBuffer);
    m_length = quint32(merged.size());
    m_merged = true;
}

void TSXLSRecord::setHeader(quint64 offset, quint32 code, quint32 length)
{
    m_offset = offset;
    m_code = code;
    m_length = length;
    m_merged = false;
    m_mergedBuffer.clear();
}

void TSXLSRecord::setData(const QByteArray& buffer, QByteArrayView data)
{
    // Sharing the buffer (a reference count, no copy) keeps the view valid.
    if (buffer.constData() != m_buffer.constData())
        m_buffer = buffer;
    m_data = data;
}

double TSXLSRecord::getDouble8AtOffset(qsizetype offset) const
{
    return TSXLSData::getDouble8AtOffset(m_data, offset);
}

double TSXLSRecord::getDouble4AtOffset(qsizetype offset) const
{
    return TSXLSData::getDouble4AtOffset(m_data, offset);
}

QByteArrayView TSXLSRecord::bytesAtOffset(qsizetype offset, qsizetype count) const
{
    TSXLSData::checkRange(m_data, offset, count);
    return m_data.sliced(offset, count);
}

QByteArrayView TSXLSRecord::bytesFromOffset(qsizetype offset) const
{
    return bytesAtOffset(offset, std::max<qsizetype>(0, m_data.size() - offset));
}
