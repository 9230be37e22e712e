#include "TSCSVProposal.h"
#include "TSTextCodec.h"

#include <gtest/gtest.h>

namespace {

const QStringList Candidates = {QStringLiteral(","), QStringLiteral(";"), QStringLiteral("\t")};

} // namespace

TEST(TSCSVProposal, TheSeparatorIsTheOneThatSplitsTheFirstLinesEvenly)
{
    const struct {
        const char* text;
        const char* preferred;
        bool whole;
        const char* separator;   // "": the file does not decide
    } cases[] = {
        {"a,b,c\n1,2,3\n", ";", true, ","},
        {"a;b;c\r\n1;2,5;3\r\n", ",", true, ";"},
        {"a\tb\n1\t2\n", ";", true, "\t"},
        {"name,\"Smith; John\",x\n1,2,3\n", ";", true, ","},
        {"\"line\nbreak\",b\n1,2\n", ";", true, ","},
        {"a;b,c\n1;2,3\n", ";", true, ";"},          // both split evenly: the preference holds
        {"a;b,c\n1;2,3\n", "\t", true, ","},         // else the first candidate that does
        {"a,b,c\n1,2\n", ";", true, ""},              // uneven
        {"one\ntwo\n", ";", true, ""},                // a single column decides nothing
        {"", ";", true, ""},
        {"a,b\n1,2\n3", ";", false, ","},             // a cut last line is not counted
        {"a,b\n1,2\n3", ";", true, ""},               // the whole file's last line is
    };
    for (const auto& c : cases) {
        const QByteArray bytes(c.text);
        EXPECT_EQ(TSCSVProposal::separatorOf(bytes, Candidates, QString::fromLatin1(c.preferred), c.whole), QString::fromLatin1(c.separator))
            << c.text;
    }
    // UTF-16 with its mark.
    const QByteArray utf16 = TSTextCodec::encode(u"\uFEFFa;b\n1;2\n", TSTextCodec::UTF16LittleEndian);
    EXPECT_EQ(TSCSVProposal::separatorOf(utf16, Candidates, QStringLiteral(","), true), QStringLiteral(";"));
}

TEST(TSCSVProposal, UTF8IsProposedForValidUTF8AndAMarkOnly)
{
    const struct {
        QByteArray bytes;
        bool whole;
        quint32 encoding;
    } cases[] = {
        {"a,b\n1,2\n", true, 0},                  // ASCII reads alike in every encoding offered
        {"caf\xc3\xa9,cr\xc3\xa8me\n", true, TSTextCodec::UTF8},
        {"\xef\xbb\xbf" "a,b\n", true, TSTextCodec::UTF8},
        {"caf\xe9,cr\xe8me\n", true, 0},           // Latin-1
        {"caf\xc3", false, TSTextCodec::UTF8},     // a character cut by the end of what was read
        {"caf\xc3", true, 0},
        {"\xed\xa0\x80", true, 0},                 // a surrogate
        {"\xc0\xaf", true, 0},                     // overlong
        {"", true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSCSVProposal::encodingOf(c.bytes, c.whole), c.encoding) << c.bytes.toStdString();
}
