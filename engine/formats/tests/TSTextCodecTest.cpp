#include "TSTextCodec.h"

#include "QtTestPrinters.h"

#include <gtest/gtest.h>

namespace {

// Decodes one byte at a time, so that every character and escape is split across steps.
QString decodeBytewise(const QByteArray& bytes, quint32 encoding, bool* ok)
{
    TSTextCodec codec(encoding);
    QString text;
    *ok = codec.isValid();
    for (qsizetype i = 0; *ok && i < bytes.size(); ++i)
        *ok = codec.toUnicode(bytes.sliced(i, 1), false, &text);
    if (*ok)
        *ok = codec.toUnicode({}, true, &text);
    return text;
}

} // namespace

TEST(TSTextCodec, EveryEncodingReadsBackWhatItWritesInAnySteps)
{
    struct Case {
        quint32 encoding;
        QString text;
    };
    const QList<Case> cases = {
        {TSTextCodec::ASCII, "plain \\ text"},
        {TSTextCodec::NEXTSTEP, u"Caf\u00e9 \ufb01 \u2014"_qs},
        {TSTextCodec::JapaneseEUC, u"\u65e5\u672c\u8a9e"_qs},
        {TSTextCodec::UTF8, u"Gr\u00fc\u00dfe \U0001F600"_qs},
        {TSTextCodec::ISOLatin1, u"Gr\u00fc\u00dfe"_qs},
        {TSTextCodec::Symbol, u"\u03b1\u03b2 \u2211\u221e"_qs},
        {TSTextCodec::NonLossyASCII, u"a\\b \u00e9 \u65e5 \\u12"_qs},
        {TSTextCodec::ShiftJIS, u"\u30c6\u30ad\u30b9\u30c8"_qs},
        {TSTextCodec::ISOLatin2, u"\u0141\u00f3d\u017a"_qs},
        {TSTextCodec::Unicode, u"Gr\u00fc\u00dfe \U0001F600"_qs},
        {TSTextCodec::WindowsCP1251, u"\u041f\u0440\u0438"_qs},
        {TSTextCodec::WindowsCP1252, u"\u20ac \u00e9"_qs},
        {TSTextCodec::WindowsCP1253, u"\u039a\u03b1\u03bb\u03ac"_qs},
        {TSTextCodec::WindowsCP1254, u"\u0130\u011f\u015f"_qs},
        {TSTextCodec::WindowsCP1250, u"\u010d\u0159\u0165"_qs},
        {TSTextCodec::MacOSRoman, u"\u2122 \u00e9"_qs},
        {TSTextCodec::InstallationSpecific, "plain"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("encoding " + std::to_string(k.encoding));
        const QByteArray bytes = TSTextCodec::encode(k.text, k.encoding);
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_EQ(TSTextCodec::decode(bytes, k.encoding), k.text);
        bool ok = false;
        EXPECT_EQ(decodeBytewise(bytes, k.encoding, &ok), k.text);
        EXPECT_TRUE(ok);
    }
}

TEST(TSTextCodec, StrictReadingLossyWriting)
{
    struct Bad {
        quint32 encoding;
        QByteArray bytes;
    };
    for (const Bad& k : {Bad{TSTextCodec::ASCII, "caf\xe9"}, Bad{TSTextCodec::UTF8, "a\xff"},
                         Bad{TSTextCodec::UTF8, "cut \xc3"}, Bad{TSTextCodec::NEXTSTEP, "\xfe"},
                         Bad{TSTextCodec::Symbol, "\x80"}, Bad{TSTextCodec::NonLossyASCII, "\xe9"}}) {
        EXPECT_TRUE(TSTextCodec::decode(k.bytes, k.encoding).isNull()) << k.encoding;
    }
    EXPECT_FALSE(TSTextCodec(99).isValid());
    EXPECT_TRUE(TSTextCodec::decode("x", 99).isNull());
    // A UTF-8 signature is no character; an empty text decodes to an empty, non-null text.
    EXPECT_EQ(TSTextCodec::decode("\xef\xbb\xbfid", TSTextCodec::UTF8), "id");
    EXPECT_FALSE(TSTextCodec::decode("", TSTextCodec::ASCII).isNull());
    // Characters an encoding lacks become "?".
    EXPECT_EQ(TSTextCodec::encode(u"caf\u00e9 \u65e5"_qs, TSTextCodec::ASCII), "caf? ?");
    EXPECT_EQ(TSTextCodec::encode(u"\U0001F600!"_qs, TSTextCodec::NEXTSTEP), "?!");
    EXPECT_EQ(TSTextCodec::encode(u"\u00e9\u65e5\\"_qs, TSTextCodec::NonLossyASCII), "\\351\\u65e5\\\\");
}
