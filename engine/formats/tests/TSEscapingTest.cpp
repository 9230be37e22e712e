#include "TSEscaping.h"

#include "QtTestPrinters.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>

namespace {

struct Case {
    const char16_t* input;
    const char16_t* expected;
};

QString q(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// The result shares the argument's characters: nothing was copied.
bool isSameString(const QString& result, const QString& argument)
{
    return result.constData() == argument.constData();
}

std::string s(const QString& text)
{
    return text.toStdString();
}

// True when every backslash of LaTeX output begins one of the escapes that print a
// character, and no special character stands unescaped.
bool isInertLaTeX(const QString& latex)
{
    static const QStringList escapes{"\\textbackslash{}", "\\textasciicircum{}", "\\textasciitilde{}",
                                     "\\&", "\\%", "\\#", "\\_", "\\{", "\\}", "\\$"};
    qsizetype i = 0;
    while (i < latex.size()) {
        const QChar c = latex.at(i);
        if (c == u'\\') {
            const QStringView rest = QStringView(latex).mid(i);
            auto escape = std::find_if(escapes.begin(), escapes.end(),
                                       [&](const QString& e) { return rest.startsWith(e); });
            if (escape == escapes.end())
                return false;
            i += escape->size();
            continue;
        }
        if (QStringLiteral("&$%#_{}^~").contains(c))
            return false;
        ++i;
    }
    return true;
}

} // namespace

TEST(TSEscapingTest, EncodeHTMLEntities)
{
    const Case basic[] = {
        {u"a<b & c", u"a&lt;b &amp; c"},
        {u"\"'<>&", u"&quot;&apos;&lt;&gt;&amp;"},
        {u"&amp;", u"&amp;amp;"},
        {u"<script>alert('x')</script>", u"&lt;script&gt;alert(&apos;x&apos;)&lt;/script&gt;"},
        {u"<a href=\"x\" onclick='y'>", u"&lt;a href=&quot;x&quot; onclick=&apos;y&apos;&gt;"},
        {u"Gr\u00FC\u00DFe <", u"Gr\u00FC\u00DFe &lt;"},
    };
    for (const Case& c : basic)
        EXPECT_EQ(TSHTMLString::stringWithEncodedHTMLEntities(q(c.input), false), q(c.expected)) << s(q(c.input));

    const Case umlauts[] = {
        {u"Gr\u00FC\u00DFe", u"Gr&uuml;&szlig;e"},
        {u"\u00E4\u00F6\u00FC\u00C4\u00D6\u00DC\u00DF", u"&auml;&ouml;&uuml;&Auml;&Ouml;&Uuml;&szlig;"},
        {u"M\u00FCller & S\u00F6hne", u"M&uuml;ller &amp; S&ouml;hne"},
        {u"caf\u00E9 \u00C5", u"caf\u00E9 \u00C5"},  // other accented letters pass through
    };
    for (const Case& c : umlauts)
        EXPECT_EQ(TSHTMLString::stringWithEncodedHTMLEntities(q(c.input), true), q(c.expected)) << s(q(c.input));
}

TEST(TSEscapingTest, UnchangedTextIsReturnedAsItIs)
{
    for (const QString& input : {QStringLiteral("plain text 123"), QStringLiteral(""), QStringLiteral("caf\u00E9")}) {
        EXPECT_TRUE(isSameString(TSHTMLString::stringWithEncodedHTMLEntities(input, true), input)) << s(input);
        EXPECT_TRUE(isSameString(TSHTMLString::stringWithDecodedHTMLEntities(input), input)) << s(input);
        EXPECT_TRUE(isSameString(TSLaTeXString::stringWithEscapedLaTeXCharacters(input), input)) << s(input);
    }
    const QString noKnownEntity = QStringLiteral("a &nbsp; &#60; & b");
    EXPECT_TRUE(isSameString(TSHTMLString::stringWithDecodedHTMLEntities(noKnownEntity), noKnownEntity));
    const QString umlautsOnly = QStringLiteral("\u00FC");
    EXPECT_TRUE(isSameString(TSHTMLString::stringWithEncodedHTMLEntities(umlautsOnly, false), umlautsOnly));
}

TEST(TSEscapingTest, DecodeHTMLEntities)
{
    const Case cases[] = {
        {u"&lt;", u"<"},
        {u"&amp;lt;", u"&lt;"},  // an encoded ampersand before "lt;" is the text of the entity
        {u"&amp;amp;", u"&amp;"},
        {u"a &lt;b&gt; &quot;c&quot; &apos;d&apos; &amp; e", u"a <b> \"c\" 'd' & e"},
        {u"Gr&uuml;&szlig;e &Auml;&Ouml;&Uuml;&auml;&ouml;", u"Gr\u00FC\u00DFe \u00C4\u00D6\u00DC\u00E4\u00F6"},
        {u"&#60; &#x3C; &nbsp; &eacute;", u"&#60; &#x3C; &nbsp; &eacute;"},
        {u"&gt", u"&gt"},
        {u"a & b &", u"a & b &"},
        {u"&&lt;&", u"&<&"},
        {u"&LT; &Amp;", u"&LT; &Amp;"},  // entities are case-sensitive
    };
    for (const Case& c : cases)
        EXPECT_EQ(TSHTMLString::stringWithDecodedHTMLEntities(q(c.input)), q(c.expected)) << s(q(c.input));
}

TEST(TSEscapingTest, DecodingUndoesEncoding)
{
    const char16_t* texts[] = {u"&lt;", u"&amp;amp;", u"<b>M\u00FCller & 'S\u00F6hne'</b>", u"&&&;;;",
                               u"&szlig; \u00DF", u"x"};
    for (const char16_t* text : texts) {
        for (bool umlauts : {false, true}) {
            const QString encoded = TSHTMLString::stringWithEncodedHTMLEntities(q(text), umlauts);
            EXPECT_FALSE(encoded.contains(u'<') || encoded.contains(u'>') || encoded.contains(u'"')
                         || encoded.contains(u'\''));
            EXPECT_EQ(TSHTMLString::stringWithDecodedHTMLEntities(encoded), q(text)) << s(q(text));
        }
    }
}

TEST(TSEscapingTest, EscapeLaTeXCharacters)
{
    const Case cases[] = {
        {u"50% of $10", u"50\\% of \\$10"},
        {u"C:\\temp\\file", u"C:\\textbackslash{}temp\\textbackslash{}file"},
        // Both a backslash and a dollar: still every character escaped.
        {u"\\input{x} costs $5", u"\\textbackslash{}input\\{x\\} costs \\$5"},
        {u"$\\backslash$", u"\\$\\textbackslash{}backslash\\$"},
        {u"a_b{c}", u"a\\_b\\{c\\}"},
        {u"x^2 ~ y", u"x\\textasciicircum{}2 \\textasciitilde{} y"},
        {u"#1 & #2", u"\\#1 \\& \\#2"},
        {u"\\\\", u"\\textbackslash{}\\textbackslash{}"},
        {u"caf\u00E9 < >", u"caf\u00E9 < >"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TSLaTeXString::stringWithEscapedLaTeXCharacters(q(c.input)), q(c.expected)) << s(q(c.input));
}

TEST(TSEscapingTest, EscapedLaTeXIsNeverActive)
{
    const char16_t* hostile[] = {u"\\end{tabular}\\input{/etc/passwd}", u"$x^2$ \\\\ \\hline",
                                 u"}{\\textbf{", u"\\def\\x{~}\\x", u"100%\\", u"^^5c"};
    for (const char16_t* text : hostile) {
        const QString escaped = TSLaTeXString::stringWithEscapedLaTeXCharacters(q(text));
        EXPECT_TRUE(isInertLaTeX(escaped)) << s(escaped);
    }
}

TEST(TSEscapingTest, CharacterSets)
{
    for (const QChar c : TSHTMLString::HTMLEntityCharacterSet())
        EXPECT_NE(TSHTMLString::stringWithEncodedHTMLEntities(QString(c), false), QString(c)) << s(QString(c));
    for (const QChar c : TSHTMLString::umlautCharacterSet()) {
        EXPECT_EQ(TSHTMLString::stringWithEncodedHTMLEntities(QString(c), false), QString(c)) << s(QString(c));
        EXPECT_NE(TSHTMLString::stringWithEncodedHTMLEntities(QString(c), true), QString(c)) << s(QString(c));
    }
    EXPECT_EQ(TSLaTeXString::LaTeXSpecialCharacterSet().size(), 10);
    for (const QChar c : TSLaTeXString::LaTeXSpecialCharacterSet())
        EXPECT_NE(TSLaTeXString::stringWithEscapedLaTeXCharacters(QString(c)), QString(c)) << s(QString(c));
}

TEST(TSEscapingTest, ReplaceOccurrences)
{
    struct Replace {
        const char* string;
        const char* target;
        const char* replacement;
        const char* expected;
    };
    const Replace cases[] = {
        {"a-b-c", "-", "+", "a+b+c"},
        {"aaa", "aa", "b", "ba"},
        {"Aa", "a", "x", "Ax"},  // literal, case-sensitive
        {"abc", "", "x", "abc"},
        {"abc", "d", "x", "abc"},
        {"a\tb", "\t", "", "ab"},
    };
    for (const Replace& c : cases)
        EXPECT_EQ(TSStringAdditions::stringByReplacingOccurrencesOfString(c.string, c.target, c.replacement),
                  c.expected)
            << c.string;
    const QString unchanged = QStringLiteral("abc");
    EXPECT_TRUE(isSameString(TSStringAdditions::stringByReplacingOccurrencesOfString(unchanged, "d", "x"), unchanged));
}
