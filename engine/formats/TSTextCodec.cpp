/*
 * Converts text between the bytes of a numbered encoding and UTF-16, either in chunks through one
 * codec object or in a single call through decode and encode. The constructor settles which of
 * three engines serves the encoding: an ICU converter, a 256-entry byte table, or the escape
 * parser for non-lossy ASCII. Chunks must be passed in order, with `last` set on the final one,
 * because the codec carries unfinished sequences from one chunk to the next. Reading is strict: a
 * byte that cannot be converted fails the codec for good. Writing has no failure result and puts a
 * substitute where a character has no form in the encoding.
 */
#include "TSTextCodec.h"

#include <QHash>
#include <array>
#include <unicode/ucnv.h>

namespace {

// U+FFFF is a Unicode noncharacter, so the marker cannot clash with a real entry of the tables.
constexpr char16_t Undefined = 0xFFFF;
constexpr char16_t ByteOrderMark = 0xFEFF;

// The two single-byte encodings that ICU does not carry, taken from Perl's Encode tables
// ("nextstep" and "AdobeSymbol"); Undefined marks a byte without character.
constexpr std::array<char16_t, 128> NextstepHigh = {
    0x00A0, 0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB,
    0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D9,
    0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00B5, 0x00D7, 0x00F7, 0x00A9, 0x00A1, 0x00A2, 0x00A3,
    0x2044, 0x00A5, 0x0192, 0x00A7, 0x00A4, 0x2019, 0x201C, 0x00AB, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x00AE, 0x2013, 0x2020, 0x2021, 0x00B7, 0x00A6, 0x00B6, 0x2022, 0x201A, 0x201E, 0x201D, 0x00BB,
    0x2026, 0x2030, 0x00AC, 0x00BF, 0x00B9, 0x02CB, 0x00B4, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9,
    0x00A8, 0x00B2, 0x02DA, 0x00B8, 0x00B3, 0x02DD, 0x02DB, 0x02C7, 0x2014, 0x00B1, 0x00BC, 0x00BD,
    0x00BE, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB,
    0x00EC, 0x00C6, 0x00ED, 0x00AA, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x0141, 0x00D8, 0x0152, 0x00BA,
    0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00E6, 0x00F9, 0x00FA, 0x00FB, 0x0131, 0x00FC, 0x00FD,
    0x0142, 0x00F8, 0x0153, 0x00DF, 0x00FE, 0x00FF, Undefined, Undefined,
};

// Adobe Symbol from 0x20 on (below it the control characters stand for themselves).
constexpr std::array<char16_t, 224> SymbolFrom20 = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B,
    0x002C, 0x2212, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x2245, 0x0391, 0x0392, 0x03A7,
    0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B,
    0x2234, 0x005D, 0x22A5, 0x005F, 0xF8E5, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x00B5, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3,
    0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, Undefined,
    Undefined, Undefined, Undefined, Undefined, Undefined, Undefined, Undefined, Undefined, Undefined, Undefined, Undefined, Undefined,
    Undefined, Undefined, Undefined, Undefined, Undefined, Undefined, Undefined, Undefined, Undefined, Undefined, Undefined, Undefined,
    Undefined, Undefined, Undefined, Undefined, Undefined, Undefined, Undefined, Undefined, 0x20AC, 0x03D2, 0x2032, 0x2264,
    0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248,
    0x2026, 0xF8E6, 0xF8E7, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229,
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209, 0x2220, 0x2207, 0xF6DA, 0xF6D9,
    0xF6DB, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,
    0x25CA, 0x2329, 0xF8E8, 0xF8E9, 0xF8EA, 0x2211, 0xF8EB, 0xF8EC, 0xF8ED, 0xF8EE, 0xF8EF, 0xF8F0,
    0xF8F1, 0xF8F2, 0xF8F3, 0xF8F4, Undefined, 0x232A, 0x222B, 0x2320, 0xF8F5, 0x2321, 0xF8F6, 0xF8F7,
    0xF8F8, 0xF8F9, 0xF8FA, 0xF8FB, 0xF8FC, 0xF8FD, 0xF8FE, Undefined,
};

// A full byte-to-character table and its inverse.
struct ByteTable {
    // Indexed by the byte as an unsigned value; makeTable fills all 256 entries.
    std::array<char16_t, 256> characters{};
    // Holds no entry for Undefined, so a lookup that finds nothing means the encoding cannot show
    // the character.
    QHash<char16_t, char> bytes;
};

// Bytes below `first` stand for the characters of the same number; the rest come from
// `upper` in order.
template <std::size_t N>
ByteTable makeTable(int first, const std::array<char16_t, N>& upper)
{
    // The caller must keep first + N at 256, as 128 + 128 and 32 + 224 do here; with a smaller
    // `first` the index b - first would run past the end of `upper`.
    static_assert(N <= 256);
    ByteTable t;
    // For Symbol, where `first` is 0x20, byte 0x22 takes upper[2], which is U+2200, while byte
    // 0x09 stays U+0009.
    for (int b = 0; b < 256; ++b)
        t.characters[b] = b < first ? char16_t(b) : upper[b - first];
    // Where two bytes show one character, writing takes the lower byte.
    for (int b = 255; b >= 0; --b)
        if (t.characters[b] != Undefined)
            t.bytes.insert(t.characters[b], char(b));
    return t;
}

const ByteTable& nextstepTable()
{
    // Built on first use and kept until the program ends, so a codec can hold a plain pointer to
    // it without owning it.
    static const ByteTable table = makeTable(128, NextstepHigh);
    return table;
}

const ByteTable& symbolTable()
{
    static const ByteTable table = makeTable(0x20, SymbolFrom20);
    return table;
}

// A null result has two meanings that the constructor must tell apart: an encoding ICU is not
// asked for, or InstallationSpecific, for which ucnv_open takes a null name as its default
// converter.
const char* icuName(quint32 encoding)
{
    switch (encoding) {
    case TSTextCodec::ASCII:
        return "US-ASCII";
    case TSTextCodec::JapaneseEUC:
        return "EUC-JP";
    case TSTextCodec::UTF8:
        return "UTF-8";
    case TSTextCodec::ISOLatin1:
        return "ISO-8859-1";
    case TSTextCodec::ShiftJIS:
        return "Shift_JIS";
    case TSTextCodec::ISOLatin2:
        return "ISO-8859-2";
    case TSTextCodec::Unicode:
        return "UTF-16"; // reads either byte order by its mark, writes a mark
    case TSTextCodec::WindowsCP1251:
        return "windows-1251";
    case TSTextCodec::WindowsCP1252:
        return "windows-1252";
    case TSTextCodec::WindowsCP1253:
        return "windows-1253";
    case TSTextCodec::WindowsCP1254:
        return "windows-1254";
    case TSTextCodec::WindowsCP1250:
        return "windows-1250";
    case TSTextCodec::MacOSRoman:
        return "macintosh";
    // This name and the next fix the byte order, so no mark is written, unlike plain UTF-16 above.
    case TSTextCodec::UTF16BigEndian:
        return "UTF-16BE";
    case TSTextCodec::UTF16LittleEndian:
        return "UTF-16LE";
    default:
        return nullptr;
    }
}

// Gives -1 for anything but a hexadecimal digit; both letter cases are accepted although
// fromUnicode writes lower case.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isOctal(char c)
{
    return c >= '0' && c <= '7';
}

} // namespace

// A valid codec has exactly one of converter, table and nonLossy set; with none set, isValid is
// false, toUnicode fails and fromUnicode gives no bytes.
struct TSTextCodec::Impl {
    // Owned, and stateful: between calls it holds the start of a multi-byte character whose
    // remaining bytes have yet to come.
    UConverter* converter = nullptr;
    const ByteTable* table = nullptr;
    bool nonLossy = false;
    // Set by the first failed toUnicode and never cleared, since the place in the input is lost
    // after a bad byte.
    bool failed = false;
    // Stays true until some text comes out, not merely until the first call, so a byte-order mark
    // split over chunks is still recognised.
    bool atStart = true;
    // Bytes of an escape that the next chunk completes (7-bit verbose ASCII only).
    QByteArray pending;

    ~Impl()
    {
        if (converter)
            ucnv_close(converter);
    }

    bool icuToUnicode(QByteArrayView bytes, bool last, QString* text);
    QByteArray icuFromUnicode(QStringView text, bool last);
    bool nonLossyToUnicode(QByteArrayView bytes, bool last, QString* text);
};

// An unknown encoding or a converter that ICU cannot open raises no error here; it leaves the
// codec invalid, and isValid tells.
TSTextCodec::TSTextCodec(quint32 encoding)
    : m_encoding(encoding)
    , d(std::make_unique<Impl>())
{
    if (encoding == NEXTSTEP) {
        d->table = &nextstepTable();
    } else if (encoding == Symbol) {
        d->table = &symbolTable();
    } else if (encoding == NonLossyASCII) {
        d->nonLossy = true;
    } else if (const char* name = icuName(encoding); name || encoding == InstallationSpecific) {
        // The installation's encoding is ICU's default converter (the system locale's).
        UErrorCode status = U_ZERO_ERROR;
        d->converter = ucnv_open(name, &status);
        if (U_SUCCESS(status)) {
            // With the stop callback ICU ends with an error at a malformed or unassigned byte. Its
            // default would put a replacement character there, and icuToUnicode would then report
            // success.
            ucnv_setToUCallBack(d->converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
            // Multi-byte forms of "?" (UTF-16) keep ICU's own substitute.
            UErrorCode substitution = U_ZERO_ERROR;
            ucnv_setSubstChars(d->converter, "?", 1, &substitution);
        }
        // Reached with an open converter only when the callback could not be set. Such a converter
        // would not read strictly, so it is given up; the pointer is cleared to keep ~Impl from
        // closing it again.
        if (U_FAILURE(status) && d->converter) {
            ucnv_close(d->converter);
            d->converter = nullptr;
        }
    }
}

TSTextCodec::~TSTextCodec() = default;

bool TSTextCodec::isValid() const
{
    return d->converter || d->table || d->nonLossy;
}

// Appends to the text by letting ICU write straight into its buffer. False means a malformed byte
// or, when `last` is set, a character cut off at the end.
bool TSTextCodec::Impl::icuToUnicode(QByteArrayView bytes, bool last, QString* text)
{
    const char* source = bytes.data();
    const char* sourceEnd = source + bytes.size();
    const qsizetype start = text->size();
    qsizetype written = 0;
    // Two UTF-16 units per byte cover every encoding offered; the loop grows it otherwise.
    qsizetype room = 2 * bytes.size() + 8;
    for (;;) {
        text->resize(start + written + room);
        // Taken anew on each pass because the resize may have moved the buffer.
        UChar* base = reinterpret_cast<UChar*>(text->data()) + start;
        UChar* target = base + written;
        UErrorCode status = U_ZERO_ERROR;
        // ICU moves `source` and `target` forward as it works, so the pass after an overflow goes
        // on where this one stopped instead of starting over.
        ucnv_toUnicode(converter, &target, base + written + room, &source, sourceEnd, nullptr, last, &status);
        written = target - base;
        // Running out of room is no failure. Ten bytes start with room for 28 units; a second pass
        // would offer 56 more behind those already written.
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            room *= 2;
            continue;
        }
        // Trims the unused room on failure too, so the text keeps what was converted before the
        // bad byte.
        text->resize(start + written);
        return U_SUCCESS(status);
    }
}

// Characters the encoding lacks come out as the substitute set in the constructor, since ICU
// substitutes by default in this direction.
QByteArray TSTextCodec::Impl::icuFromUnicode(QStringView text, bool last)
{
    const UChar* source = reinterpret_cast<const UChar*>(text.utf16());
    const UChar* sourceEnd = source + text.size();
    QByteArray bytes;
    qsizetype written = 0;
    // For an encoding of at most 2 bytes a character, 5 units get 18 bytes; the extra 8 leave room
    // for output that belongs to no character, such as a byte-order mark.
    qsizetype room = qsizetype(ucnv_getMaxCharSize(converter)) * text.size() + 8;
    for (;;) {
        bytes.resize(written + room);
        char* base = bytes.data();
        char* target = base + written;
        UErrorCode status = U_ZERO_ERROR;
        // Without `last`, a high surrogate at the end of the text waits in the converter for its
        // other half in the next call.
        ucnv_fromUnicode(converter, &target, base + written + room, &source, sourceEnd, nullptr, last, &status);
        written = target - base;
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            room *= 2;
            continue;
        }
        bytes.resize(written);
        return bytes;
    }
}

bool TSTextCodec::Impl::nonLossyToUnicode(QByteArrayView chunk, bool last, QString* text)
{
    // Bytes held back from the previous chunk go in front, so an escape cut in two is parsed as if
    // it had come whole.
    const QByteArray bytes = pending + chunk.toByteArray();
    pending.clear();
    const qsizetype n = bytes.size();
    text->reserve(text->size() + n);
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        // The encoding is 7-bit, so a high byte is an error; the text before it stays appended.
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
        if (c != '\\') {
            text->append(QChar(char16_t(c)));
            continue;
        }
        // An escape: \\, \ooo (three octal digits) or \uXXXX; any other backslash is itself.
        const qsizetype left = n - i - 1;
        // The zero stands for "nothing follows" and matches none of the escape forms below.
        const char next = left > 0 ? bytes[i + 1] : '\0';
        // Counts the bytes wanted after the backslash: "u" and four digits, three octal digits, or
        // one byte to decide what it is.
        const qsizetype needed = next == 'u' ? 5 : isOctal(next) ? 3 : 1;
        if (left < needed && !last) {
            pending = bytes.mid(i);
            return true;
        }
        if (next == '\\') {
            text->append(QLatin1Char('\\'));
            ++i;
        } else if (next == 'u' && left >= 5) {
            int value = 0;
            bool ok = true;
            for (int k = 0; k < 4; ++k) {
                const int h = hexValue(bytes[i + 2 + k]);
                ok = ok && h >= 0;
                // A bad digit adds -1 here, which does no harm because `ok` is then false and the
                // value is dropped.
                value = value * 16 + h;
            }
            if (ok) {
                // Each escape gives one UTF-16 unit, so a character beyond the first plane takes
                // two of them, one for each surrogate.
                text->append(QChar(char16_t(value)));
                // Together with the loop's own step this passes the six characters of the escape.
                i += 5;
            } else {
                text->append(QLatin1Char('\\'));
            }
        } else if (isOctal(next) && left >= 3 && isOctal(bytes[i + 2]) && isOctal(bytes[i + 3])) {
            // "\351" gives 3 * 64 + 5 * 8 + 1 = 233, which is U+00E9. The largest, "\777", is 511
            // and still fits one unit.
            text->append(QChar(char16_t((next - '0') * 64 + (bytes[i + 2] - '0') * 8 + (bytes[i + 3] - '0'))));
            i += 3;
        } else {
            text->append(QLatin1Char('\\'));
        }
    }
    return true;
}

// Needs no codec and does not check that one can be opened; an unknown encoding is shown as its
// decimal number.
QString TSTextCodec::displayName(quint32 encoding)
{
    switch (encoding) {
    case ASCII:
        return QStringLiteral("7-bit ASCII");
    case NEXTSTEP:
        return QStringLiteral("NEXTSTEP");
    case JapaneseEUC:
        return QStringLiteral("Japanese (EUC)");
    case UTF8:
        return QStringLiteral("UTF-8");
    case ISOLatin1:
        return QStringLiteral("ISO Latin 1");
    case Symbol:
        return QStringLiteral("Symbol");
    case NonLossyASCII:
        return QStringLiteral("Non-lossy ASCII");
    case ShiftJIS:
        return QStringLiteral("Japanese (Shift JIS)");
    case ISOLatin2:
        return QStringLiteral("ISO Latin 2");
    case Unicode:
        return QStringLiteral("UTF-16");
    case WindowsCP1251:
        return QStringLiteral("Windows Cyrillic (CP 1251)");
    case WindowsCP1252:
        return QStringLiteral("Windows Latin 1 (CP 1252)");
    case WindowsCP1253:
        return QStringLiteral("Windows Greek (CP 1253)");
    case WindowsCP1254:
        return QStringLiteral("Windows Turkish (CP 1254)");
    case WindowsCP1250:
        return QStringLiteral("Windows Latin 2 (CP 1250)");
    case MacOSRoman:
        return QStringLiteral("Mac OS Roman");
    case InstallationSpecific:
        return QStringLiteral("the system's encoding");
    case UTF16BigEndian:
        return QStringLiteral("UTF-16 (big-endian)");
    case UTF16LittleEndian:
        return QStringLiteral("UTF-16 (little-endian)");
    default:
        return QString::number(encoding);
    }
}

// Appends the chunk's characters to the text and leaves what was there before. After a false
// result the text may hold part of the chunk, and later calls fail at once.
bool TSTextCodec::toUnicode(QByteArrayView bytes, bool last, QString* text)
{
    if (d->failed)
        return false;
    const qsizetype start = text->size();
    bool ok = true;
    if (d->converter) {
        ok = d->icuToUnicode(bytes, last, text);
    } else if (d->table) {
        text->reserve(start + bytes.size());
        for (const char byte : bytes) {
            // Plain char may be signed; without the cast, bytes from 0x80 up could give a negative
            // index.
            const char16_t c = d->table->characters[static_cast<unsigned char>(byte)];
            if (c == Undefined) {
                ok = false;
                break;
            }
            text->append(QChar(c));
        }
    } else if (d->nonLossy) {
        ok = d->nonLossyToUnicode(bytes, last, text);
    } else {
        ok = false;
    }
    if (!ok) {
        d->failed = true;
        return false;
    }
    // A byte-order mark that begins a UTF-8 text is a signature, not content.
    if (d->atStart && text->size() > start) {
        // Cleared by the first output whether or not it was a mark, so a U+FEFF further on remains
        // content.
        d->atStart = false;
        if (m_encoding == UTF8 && text->at(start) == QChar(ByteOrderMark))
            text->remove(start, 1);
    }
    return true;
}

// `last` matters only to the ICU converter; the table and escape branches keep nothing between
// calls.
QByteArray TSTextCodec::fromUnicode(QStringView text, bool last)
{
    if (d->converter)
        return d->icuFromUnicode(text, last);
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (d->table) {
            const auto byte = d->table->bytes.constFind(c);
            bytes.append(byte != d->table->bytes.cend() ? *byte : '?');
            // A character beyond the first plane is one "?" for its two units.
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
        } else if (d->nonLossy) {
            if (c == u'\\')
                bytes.append("\\\\");
            else if (c < 0x80)
                bytes.append(char(c));
            else if (c < 0x100)
                bytes.append('\\').append(QByteArray::number(c, 8).rightJustified(3, '0'));
            else
                bytes.append("\\u").append(QByteArray::number(c, 16).rightJustified(4, '0'));
        }
    }
    return bytes;
}

// Gives a null string when the encoding is not supported or the bytes do not convert, dropping any
// part that did. The bytes must be the whole text, as a character cut off at the end counts as a
// failure.
QString TSTextCodec::decode(QByteArrayView bytes, quint32 encoding)
{
    TSTextCodec codec(encoding);
    QString text(QLatin1String(""));
    if (!codec.isValid() || !codec.toUnicode(bytes, true, &text))
        return QString();
    return text;
}

// An unsupported encoding gives an empty array, just as empty text may, so a caller that must tell
// them apart has to ask isValid of a codec.
QByteArray TSTextCodec::encode(QStringView text, quint32 encoding)
{
    TSTextCodec codec(encoding);
    return codec.isValid() ? codec.fromUnicode(text, true) : QByteArray();
}
