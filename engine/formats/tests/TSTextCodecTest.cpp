/*
 * Checks that text survives a round trip through each sample encoding, and pins down how reading
 * and writing treat what an encoding can't represent. Each sample is encoded once, then decoded
 * both whole and in one-byte steps, and both must give the original text. Reading is strict and
 * signals failure with a null string, while writing substitutes or escapes characters.
 */
#include "TSTextCodec.h"

#include "EncodingSamples.h"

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
    // The empty step marks the end of input, and its result counts as well.
    if (*ok)
        *ok = codec.toUnicode({}, true, &text);
    return text;
}

} // namespace

TEST(TSTextCodec, EveryEncodingReadsBackWhatItWritesInAnySteps)
{
    for (const EncodingSample& k : encodingSamples()) {
        SCOPED_TRACE("encoding " + std::to_string(k.encoding));
        const QByteArray bytes = TSTextCodec::encode(k.text, k.encoding);
        // Without bytes the stepwise loop would never run; a failure here also ends the test for
        // the remaining encodings.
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
    // For example, 0xC3 opens a two-byte UTF-8 sequence that the input ends without completing.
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
    // The emoji takes two UTF-16 units in the QString but must give a single "?".
    EXPECT_EQ(TSTextCodec::encode(u"\U0001F600!"_qs, TSTextCodec::NEXTSTEP), "?!");
    // U+00E9 is octal 351.
    EXPECT_EQ(TSTextCodec::encode(u"\u00e9\u65e5\\"_qs, TSTextCodec::NonLossyASCII), "\\351\\u65e5\\\\");
}
