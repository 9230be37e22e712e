#include "AttributedString.h"
#include "Exception.h"
#include "QtTestPrinters.h"

#include <gtest/gtest.h>

namespace {

using Range = AttributedString::Range;

const QString Bold = QStringLiteral("bold");

// "plain" + "BOLD" (bold) + "tail"
AttributedString sample()
{
    AttributedString s(QStringLiteral("plain"));
    s.append(AttributedString(QStringLiteral("BOLD"), {{Bold, true}}));
    s.append(AttributedString(QStringLiteral("tail")));
    return s;
}

QString runText(const AttributedString& s)
{
    QStringList parts;
    int at = 0;
    for (const auto& run : s.runs()) {
        parts << s.string().mid(at, run.length) + (run.attributes.isEmpty() ? QString() : QStringLiteral("*"));
        at += run.length;
    }
    return parts.join(u'|');
}

} // namespace

TEST(AttributedStringTest, RunsMergeAndSplitAsAttributesChange)
{
    AttributedString s = sample();
    EXPECT_EQ(runText(s), QStringLiteral("plain|BOLD*|tail"));
    s.removeAttribute(Bold, Range{5, 4});
    EXPECT_EQ(runText(s), QStringLiteral("plainBOLDtail"));
    s.addAttribute(Bold, true, Range{2, 3});
    EXPECT_EQ(runText(s), QStringLiteral("pl|ain*|BOLDtail"));
    s.setAttributes({}, Range{0, s.length()});
    EXPECT_EQ(s, AttributedString(QStringLiteral("plainBOLDtail")));
}

TEST(AttributedStringTest, EqualityComparesTextAndEveryCharactersAttributes)
{
    EXPECT_EQ(sample(), sample());
    AttributedString built(QStringLiteral("plainBOLDtail"));
    built.addAttribute(Bold, true, Range{5, 2});
    built.addAttribute(Bold, true, Range{7, 2});
    EXPECT_EQ(built, sample());
    built.addAttribute(Bold, false, Range{8, 1});
    EXPECT_NE(built, sample());
    EXPECT_NE(AttributedString(QStringLiteral("a")), AttributedString(QStringLiteral("b")));
}

TEST(AttributedStringTest, LongestEffectiveRangeStaysWithinTheLimit)
{
    AttributedString s = sample();
    s.addAttribute(QStringLiteral("other"), 1, Range{6, 1}); // splits the bold run, same "bold" value
    Range range;
    EXPECT_EQ(s.attribute(Bold, 6, &range, Range{0, s.length()}), QVariant(true));
    EXPECT_EQ(range, (Range{5, 4}));
    EXPECT_EQ(s.attribute(Bold, 7, &range, Range{6, 7}), QVariant(true));
    EXPECT_EQ(range, (Range{6, 3}));
    EXPECT_FALSE(s.attribute(Bold, 0, &range, Range{0, s.length()}).isValid());
    EXPECT_EQ(range, (Range{0, 5}));
    Range effective;
    s.attributesAtIndex(6, &effective);
    EXPECT_EQ(effective, (Range{6, 1}));
}

TEST(AttributedStringTest, ReplacingTakesTheReplacementsAttributes)
{
    AttributedString s = sample();
    s.replaceCharacters(Range{5, 4}, AttributedString(QStringLiteral("x"), {{Bold, false}}));
    EXPECT_EQ(s.string(), QStringLiteral("plainxtail"));
    EXPECT_EQ(s.attribute(Bold, 5), QVariant(false));
    s.replaceCharacters(Range{5, 1}, QStringLiteral("yy"));
    EXPECT_EQ(s.string(), QStringLiteral("plainyytail"));
    EXPECT_EQ(s.attribute(Bold, 6), QVariant(false));
    s.replaceCharacters(Range{0, s.length()}, AttributedString());
    EXPECT_TRUE(s.isEmpty());
    EXPECT_TRUE(s.runs().empty());
}

TEST(AttributedStringTest, RangesOutsideTheTextRaise)
{
    AttributedString s = sample();
    for (const Range r : {Range{-1, 1}, Range{0, 14}, Range{13, 1}, Range{2, -1}}) {
        try {
            s.addAttribute(Bold, 1, r);
            ADD_FAILURE() << r.location << "," << r.length;
        } catch (const Exception& e) {
            EXPECT_EQ(e.name(), Exception::RangeError);
        }
    }
    EXPECT_THROW(s.attributesAtIndex(13), Exception);
    EXPECT_THROW(AttributedString().attribute(Bold, 0), Exception);
    EXPECT_EQ(s, sample());
}
