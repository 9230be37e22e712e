#include "TSXLSDataReader.h"

#include "TSXLSData.h"

TSXLSDataReader::TSXLSDataReader(QByteArrayView data, qsizetype position)
    : m_data(data)
{
    setPosition(position);
}

void TSXLSDataReader::setPosition(qsizetype position)
{
    TSXLSData::checkRange(m_data, position, 0);
    m_position = position;
}

int TSXLSDataReader::readUInt8()
{
    const int value = TSXLSData::getInt1AtOffset(m_data, m_position);
    m_position += 1;
    return value;
}

int TSXLSDataReader::readUInt16()
{
    const int value = TSXLSData::getInt2AtOffset(m_data, m_position);
    m_position += 2;
    return value;
}

int TSXLSDataReader::readInt16()
{
    return static_cast<qint16>(readUInt16());
}

quint32 TSXLSDataReader::readUInt32()
{
    const quint32 value = TSXLSData::getInt4AtOffset(m_data, m_position);
    m_position += 4;
    return value;
}

double TSXLSDataReader::readDouble()
{
    const double value = TSXLSData::getDouble8AtOffset(m_data, m_position);
    m_position += 8;
    return value;
}

double TSXLSDataReader::readRk()
{
    return TSXLSData::doubleFromRk(readUInt32());
}

QByteArrayView TSXLSDataReader::readBytes(qsizetype count)
{
    TSXLSData::checkRange(m_data, m_position, count);
    const QByteArrayView bytes = m_data.sliced(m_position, count);
    m_position += count;
    return bytes;
}

void TSXLSDataReader::skip(qsizetype count)
{
    TSXLSData::checkRange(m_data, m_position, count);
    m_position += count;
}

QString TSXLSDataReader::readUnicodeString(int countSize)
{
    qsizetype end = 0;
    const QString text = TSXLSData::getUnicodeStringAtOffsetUse16BitLength(m_data, m_position, &end, countSize == 2);
    // Runs and far-east data that the string announces must lie inside the buffer too.
    setPosition(end);
    return text;
}

QString TSXLSDataReader::readUnicodeStringWithLength(int length)
{
    qsizetype end = 0;
    const QString text = TSXLSData::getUnicodeStringAtOffset(m_data, m_position, &end, length);
    setPosition(end);
    return text;
}

QString TSXLSDataReader::readByteString(int countSize, int codepage)
{
    qsizetype end = 0;
    const QString text = TSXLSData::getStringAtOffset(m_data, m_position, &end, countSize == 2, codepage);
    m_position = end;
    return text;
}
