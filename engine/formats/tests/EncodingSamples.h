#pragma once

#include "TSTextCodec.h"

#include <QList>
#include <QString>

// A text beyond ASCII for every encoding the CSV preferences offer, each made only of
// characters that encoding holds.
struct EncodingSample {
    quint32 encoding;
    QString text;
};

inline QList<EncodingSample> encodingSamples()
{
    return {
        {TSTextCodec::ASCII, "plain \\ text"},
        {TSTextCodec::NEXTSTEP, u"Caf\u00e9 \ufb01n \u2014"_qs},
        {TSTextCodec::JapaneseEUC, u"\u65e5\u672c\u8a9e"_qs},
        {TSTextCodec::UTF8, u"Gr\u00fc\u00dfe \u65e5\u672c \U0001F600"_qs},
        {TSTextCodec::ISOLatin1, u"Gr\u00fc\u00dfe"_qs},
        // The symbol encoding puts Greek letters where ASCII has Latin ones.
        {TSTextCodec::Symbol, u"\u03b1\u03b2 \u2211\u221e"_qs},
        {TSTextCodec::NonLossyASCII, u"a\\b \u00e9 \u65e5 \\u12"_qs},
        {TSTextCodec::ShiftJIS, u"\u65e5\u672c\u8a9e\u30c6\u30ad\u30b9\u30c8"_qs},
        {TSTextCodec::ISOLatin2, u"\u0141\u00f3d\u017a"_qs},
        {TSTextCodec::Unicode, u"Gr\u00fc\u00dfe \u65e5\u672c \U0001F600"_qs},
        {TSTextCodec::WindowsCP1251, u"\u041f\u0440\u0438\u0432\u0435\u0442"_qs},
        {TSTextCodec::WindowsCP1252, u"Gr\u00fc\u00dfe \u20ac"_qs},
        {TSTextCodec::WindowsCP1253, u"\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1"_qs},
        {TSTextCodec::WindowsCP1254, u"\u0130stanbul \u011f"_qs},
        {TSTextCodec::WindowsCP1250, u"\u0141\u00f3d\u017a \u010d\u0159"_qs},
        {TSTextCodec::MacOSRoman, u"Caf\u00e9 \u2122"_qs},
        {TSTextCodec::InstallationSpecific, "plain"},
    };
}
