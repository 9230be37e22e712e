#include "TSXLSSstRecord.h"

#include "TSXLSData.h"

#include <QDebug>
#include <QStringList>
#include <algorithm>

namespace {
constexpr qsizetype FirstString = 8;
constexpr int SixteenBitCharacters = 0x01;
constexpr int FarEastData = 0x04;
constexpr int RichText = 0x08;
} // namespace

TSXLSSstRecord::TSXLSSstRecord(const TSXLSRecord& record)
    : TSXLSRecord(record, false)
{
    m_position = std::min(FirstString, data().size());
    m_remaining = data().size() - m_position;
    for (const Continuation& continuation : continuations())
        m_remaining += continuation.data.size();
}

QByteArrayView TSXLSSstRecord::piece() const
{
    if (m_piece == 0)
        return data();
    if (m_piece <= continuations().size())
        return continuations()[m_piece - 1].data;
    return {};
}

bool TSXLSSstRecord::nextPiece()
{
    if (m_piece > continuations().size())
        return false;
    m_remaining -= piece().size() - m_position;
    ++m_piece;
    m_position = 0;
    return m_piece <= continuations().size();
}

bool TSXLSSstRecord::readNumber(int count, quint32& value)
{
    value = 0;
    for (int i = 0; i < count; ++i) {
        while (m_position >= piece().size()) {
            if (!nextPiece())
                return false;
        }
        value |= quint32(static_cast<unsigned char>(piece()[m_position])) << (8 * i);
        ++m_position;
        --m_remaining;
    }
    return true;
}

void TSXLSSstRecord::skip(qint64 count)
{
    while (count > 0) {
        const qint64 available = piece().size() - m_position;
        if (available <= 0) {
            if (!nextPiece())
                return;
            continue;
        }
        const qint64 step = std::min(available, count);
        m_position += qsizetype(step);
        m_remaining -= step;
        count -= step;
    }
}

std::optional<QString> TSXLSSstRecord::nextString()
{
    quint32 count, flags;
    if (atEnd() || !readNumber(2, count) || !readNumber(1, flags))
        return std::nullopt;
    quint32 runs = 0, farEastSize = 0;
    if ((flags & RichText) && !readNumber(2, runs))
        return QString();
    if ((flags & FarEastData) && !readNumber(4, farEastSize))
        return QString();

    QString text;
    text.reserve(qsizetype(std::min<qint64>(count, m_remaining)));
    qint64 missing = count;
    bool firstPart = true;
    while (missing > 0) {
        const qsizetype available = piece().size() - m_position;
        const bool wide = flags & SixteenBitCharacters;
        const qsizetype characters = qsizetype(std::min<qint64>(missing, wide ? available / 2 : available));
        if (characters == 0) {
            // The characters go on in the next CONTINUE record, behind a flags byte of its own
            // (an odd byte left in this one cannot hold a character and is passed over).
            if (!nextPiece() || !readNumber(1, flags))
                break;
            firstPart = false;
            continue;
        }
        const char* bytes = piece().data() + m_position;
        const qsizetype byteCount = wide ? 2 * characters : characters;
        if (wide) {
            QString part = TSXLSData::stringFromUtf16LE(bytes, characters);
            if (firstPart && part.startsWith(QChar(0xFEFF))) {
                qInfo("Skip BOM in unicode string!");
                part.remove(0, 1);
            }
            text += part;
        } else {
            text += QLatin1String(bytes, characters);
        }
        firstPart = false;
        m_position += byteCount;
        m_remaining -= byteCount;
        missing -= characters;
    }
    skip(4 * qint64(runs) + qint64(farEastSize));
    return text;
}

QStringList TSXLSSstRecord::readStrings()
{
    QStringList strings;
    const quint32 count = data().size() >= FirstString ? numberOfStrings() : 0;
    for (quint32 i = 0; i < count; ++i) {
        std::optional<QString> text = nextString();
        if (!text)
            break;
        strings.append(*text);
    }
    return strings;
}
