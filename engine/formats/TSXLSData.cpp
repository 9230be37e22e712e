#include "TSXLSData.h"

#include "Exception.h"

#include <QDebug>
#include <QtEndian>
#include <cstring>
#include <unicode/ucnv.h>

namespace {

// Flags of a BIFF8 string.
constexpr int SixteenBitCharacters = 0x01;
constexpr int FarEastData = 0x04;
constexpr int RichText = 0x08;

const char* bytesAt(QByteArrayView data, qsizetype offset)
{
    return data.data() + offset;
}

// ICU's name for a Windows code page; several spellings are tried because ICU files the
// pages under different families.
UConverter* openConverter(int codepage)
{
    QList<QByteArray> names;
    switch (codepage) {
    case 367:
        names << "US-ASCII";
        break;
    case 1200:
        names << "UTF-16LE";
        break;
    case 10000:
        names << "macintosh";
        break;
    case 65001:
        names << "UTF-8";
        break;
    default:
        names << "windows-" + QByteArray::number(codepage) << "cp" + QByteArray::number(codepage)
              << "ibm-" + QByteArray::number(codepage);
    }
    for (const QByteArray& name : names) {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open(name.constData(), &status);
        if (U_SUCCESS(status))
            return converter;
    }
    return nullptr;
}

} // namespace

void TSXLSData::raiseRange(qsizetype offset, qsizetype count, qsizetype size)
{
    throw Exception(Exception::RangeError,
                    QStringLiteral("A read of %1 bytes at offset %2 leaves the %3 bytes of data.")
                        .arg(count)
                        .arg(offset)
                        .arg(size));
}

double TSXLSData::getDouble8AtOffset(QByteArrayView data, qsizetype offset)
{
    checkRange(data, offset, 8);
    const quint64 bits = qFromLittleEndian<quint64>(bytesAt(data, offset));
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double TSXLSData::getDouble4AtOffset(QByteArrayView data, qsizetype offset)
{
    return doubleFromRk(getInt4AtOffset(data, offset));
}

double TSXLSData::doubleFromRk(quint32 rk)
{
    double value;
    if (rk & 0x02) {
        value = double(static_cast<qint32>(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    if (rk & 0x01)
        value /= 100.0;
    return value;
}

QString TSXLSData::stringFromUtf16LE(const char* bytes, qsizetype count)
{
    QString text(count, Qt::Uninitialized);
    char16_t* units = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < count; ++i)
        units[i] = char16_t(static_cast<unsigned char>(bytes[2 * i])
                            | static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    return text;
}

QString TSXLSData::getUnicodeStringAtOffset(QByteArrayView data, qsizetype offset, qsizetype* newOffset,
                                            int length)
{
    if (length < 0)
        raiseRange(offset, length, data.size());
    qsizetype position = offset;
    const int flags = getInt1AtOffset(data, position++);
    qsizetype runs = 0;
    qsizetype farEastSize = 0;
    if (flags & RichText) {
        runs = getInt2AtOffset(data, position);
        position += 2;
    }
    if (flags & FarEastData) {
        farEastSize = getInt4AtOffset(data, position);
        position += 4;
    }
    const bool wide = flags & SixteenBitCharacters;
    const qsizetype byteCount = wide ? 2 * qsizetype(length) : qsizetype(length);
    checkRange(data, position, byteCount);
    const QString text = wide ? stringFromUtf16LE(bytesAt(data, position), length)
                              : QString::fromLatin1(bytesAt(data, position), length);
    if (newOffset)
        *newOffset = position + byteCount + 4 * runs + farEastSize;
    return text;
}

QString TSXLSData::getUnicodeStringAtOffsetUse16BitLength(QByteArrayView data, qsizetype offset,
                                                          qsizetype* newOffset, bool use16BitLength)
{
    if (use16BitLength)
        return getUnicodeStringAtOffset(data, offset + 2, newOffset, getInt2AtOffset(data, offset));
    return getUnicodeStringAtOffset(data, offset + 1, newOffset, getInt1AtOffset(data, offset));
}

QString TSXLSData::getStringAtOffset(QByteArrayView data, qsizetype offset, qsizetype* newOffset,
                                     bool use16BitLength, int codepage)
{
    const qsizetype length = use16BitLength ? getInt2AtOffset(data, offset) : getInt1AtOffset(data, offset);
    const qsizetype position = offset + (use16BitLength ? 2 : 1);
    checkRange(data, position, length);
    if (newOffset)
        *newOffset = position + length;
    return stringFromCodepage(data.sliced(position, length), codepage);
}

QString TSXLSData::stringFromCodepage(QByteArrayView bytes, int codepage)
{
    if (bytes.isEmpty())
        return QString(QLatin1String(""));
    UConverter* converter = openConverter(codepage);
    if (!converter) {
        qWarning() << "No converter for code page" << codepage << "- reading the text as Latin-1.";
        return QString::fromLatin1(bytes.data(), bytes.size());
    }
    // A byte gives at most two UTF-16 units in every code page ICU knows.
    QString text(2 * bytes.size() + 1, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t units = ucnv_toUChars(converter, reinterpret_cast<UChar*>(text.data()), int32_t(text.size()),
                                        bytes.data(), int32_t(bytes.size()), &status);
    ucnv_close(converter);
    if (U_FAILURE(status))
        return QString::fromLatin1(bytes.data(), bytes.size());
    text.truncate(units);
    return text;
}

QByteArray TSXLSData::uncompress(QByteArrayView data)
{
    QByteArray wide(2 * data.size(), '\0');
    for (qsizetype i = 0; i < data.size(); ++i)
        wide[2 * i + 1] = data[i];
    return wide;
}

QByteArray TSXLSData::swapHiLo(QByteArrayView data)
{
    const qsizetype pairs = data.size() / 2;
    QByteArray swapped(2 * pairs, Qt::Uninitialized);
    for (qsizetype i = 0; i < pairs; ++i) {
        swapped[2 * i] = data[2 * i + 1];
        swapped[2 * i + 1] = data[2 * i];
    }
    return swapped;
}

bool TSXLSData::isValidCompoundDocument(QByteArrayView data)
{
    // A buffer too short for the signature is not a compound document.
    if (data.size() < 8)
        return false;
    return getInt4AtOffset(data, 0) == 0xE011CFD0u && getInt4AtOffset(data, 4) == 0xE11AB1A1u;
}

bool TSXLSData::startsWithBiffBof(QByteArrayView data)
{
    if (data.size() < 8)
        return false;
    // BOF ids 0x0009, 0x0209, 0x0409, 0x0809 with the record lengths their versions use; a
    // text file hardly starts with a tab and a control character.
    const quint16 id = quint16(getInt2AtOffset(data, 0));
    const quint16 length = quint16(getInt2AtOffset(data, 2));
    const bool knownId = id == 0x0009 || id == 0x0209 || id == 0x0409 || id == 0x0809;
    return knownId && length >= 4 && length <= 20 && data.size() >= 4 + length;
}
