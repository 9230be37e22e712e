#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

// A cursor over a byte buffer for readers that walk a structure field by field (the tokens of
// a formula, the entries of a record). Every read checks its bounds against the buffer and
// raises Exception::RangeError instead of leaving it; the cursor does not move on a failed
// read. The buffer is not owned and must outlive the reader.
class TSXLSDataReader {
public:
    explicit TSXLSDataReader(QByteArrayView data, qsizetype position = 0);

    QByteArrayView data() const { return m_data; }
    qsizetype size() const { return m_data.size(); }
    qsizetype position() const { return m_position; }
    // Positions outside the buffer (the end itself is allowed) raise.
    void setPosition(qsizetype position);
    qsizetype remaining() const { return m_data.size() - m_position; }
    bool atEnd() const { return m_position >= m_data.size(); }

    int readUInt8();
    int readUInt16();
    int readInt16();
    quint32 readUInt32();
    double readDouble();
    double readRk();
    QByteArrayView readBytes(qsizetype count);
    void skip(qsizetype count);

    // BIFF8 strings: with an 8-bit or 16-bit character count (`countSize` 1 or 2), or from
    // the flags byte with the count known. Formatting runs and far-east data are passed over.
    QString readUnicodeString(int countSize);
    QString readUnicodeStringWithLength(int length);
    // The byte string of workbooks before BIFF8, in the given Windows code page.
    QString readByteString(int countSize, int codepage);

private:
    QByteArrayView m_data;
    qsizetype m_position = 0;
};
