#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <memory>

// Text in one of the platform's text encodings, named by the platform's encoding numbers
// (the numbers the CSV preferences store). A codec converts in steps, so that a large file
// passes through in chunks: a character split between two chunks comes out whole.
//
// Decoding is strict: bytes the encoding does not define fail the conversion. Encoding is
// lossy: a character the encoding cannot represent is written as "?".
class TSTextCodec {
public:
    enum Encoding : quint32 {
        ASCII = 1,
        NEXTSTEP = 2,
        JapaneseEUC = 3,
        UTF8 = 4,
        ISOLatin1 = 5,
        Symbol = 6,
        NonLossyASCII = 7,
        ShiftJIS = 8,
        ISOLatin2 = 9,
        Unicode = 10,
        WindowsCP1251 = 11,
        WindowsCP1252 = 12,
        WindowsCP1253 = 13,
        WindowsCP1254 = 14,
        WindowsCP1250 = 15,
        MacOSRoman = 30,
        InstallationSpecific = 65536,
        UTF16BigEndian = 0x90000100,
        UTF16LittleEndian = 0x94000100,
    };

    explicit TSTextCodec(quint32 encoding);
    ~TSTextCodec();
    TSTextCodec(const TSTextCodec&) = delete;
    TSTextCodec& operator=(const TSTextCodec&) = delete;

    // False for a number the platform does not know.
    bool isValid() const;
    quint32 encoding() const { return m_encoding; }

    // Appends the characters of the next bytes to `text`; `last` ends the input (a character
    // still incomplete then fails). False, and the codec unusable, at the first byte sequence
    // the encoding does not define.
    bool toUnicode(QByteArrayView bytes, bool last, QString* text);
    // The bytes of the next characters; `last` ends the input.
    QByteArray fromUnicode(QStringView text, bool last);

    // What a message calls the encoding ("UTF-8", "7-bit ASCII"); the number for one it
    // does not know.
    static QString displayName(quint32 encoding);

    // One-shot forms; decoding gives a null string when it fails.
    static QString decode(QByteArrayView bytes, quint32 encoding);
    static QByteArray encode(QStringView text, quint32 encoding);

private:
    struct Impl;
    quint32 m_encoding;
    std::unique_ptr<Impl> d;
};
