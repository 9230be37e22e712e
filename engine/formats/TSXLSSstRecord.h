#pragma once

#include "TSXLSRecord.h"

#include <optional>

// SST: the shared-string table. Its strings run on through the CONTINUE records that follow
// it, and a string's characters may be split between two of them (the continuation then
// starts with a fresh flags byte that may change the character width), so the table is not
// merged but walked piece by piece.
//
// The walk is bounded by the data: a string that announces more characters than remain ends
// with the characters read, and every string after it is none.
class TSXLSSstRecord : public TSXLSRecord {
public:
    explicit TSXLSSstRecord(const TSXLSRecord& record);

    // The count of unique strings the table announces.
    quint32 numberOfStrings() const { return getInt4AtOffset(4); }
    // The next string of the table; none when the table's data are used up.
    std::optional<QString> nextString();
    bool atEnd() const { return m_remaining <= 0; }
    // Up to numberOfStrings() strings from the current position, fewer when the data end.
    QStringList readStrings();

private:
    QByteArrayView piece() const;
    bool nextPiece();
    // Reads `count` bytes (at most 4) as a little-endian number, across piece boundaries.
    bool readNumber(int count, quint32& value);
    // Passes over `count` bytes, across piece boundaries.
    void skip(qint64 count);

    size_t m_piece = 0;
    qsizetype m_position = 0;
    qint64 m_remaining = 0;
};
