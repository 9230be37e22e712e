#include "Exception.h"
#include "QtTestPrinters.h"
#include "TSPlaceholderString.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

using Range = AttributedString::Range;

QVariantMap marking(const QString& kind)
{
    return {{TSPlaceholderAttributeName, kind}, {QStringLiteral("locale-id"), QString()}};
}

AttributedString plain(const QString& text)
{
    return AttributedString(text);
}

AttributedString run(const QString& text, const QVariant& value)
{
    return AttributedString(text, {{TSPlaceholderAttributeName, value}});
}

// "Page # of #"
AttributedString pageFooter()
{
    AttributedString s = plain(QStringLiteral("Page "));
    s.append(run(QStringLiteral("#"), marking(TSPageNumberPlaceholder)));
    s.append(plain(QStringLiteral(" of ")));
    s.append(run(QStringLiteral("#"), marking(TSPageCountPlaceholder)));
    return s;
}

QVariantMap dateMarking(QVariant autoUpdate, int dateStyle = 3, int timeStyle = 0)
{
    QVariantMap m = marking(TSDateTimePlaceholder);
    m.insert(QStringLiteral("date-style"), dateStyle);
    m.insert(QStringLiteral("time-style"), timeStyle);
    if (autoUpdate.isValid())
        m.insert(QStringLiteral("auto-update"), autoUpdate);
    return m;
}

} // namespace

TEST(TSPlaceholderStringTest, ReplacingAKindLeavesTheOthersAndKeepsTheMarking)
{
    AttributedString footer = pageFooter();
    EXPECT_TRUE(TSPlaceholderString::hasPageNumberPlaceholder(footer));
    EXPECT_TRUE(TSPlaceholderString::hasPageCountPlaceholder(footer));
    EXPECT_FALSE(TSPlaceholderString::hasDateTimePlaceholder(footer));

    EXPECT_EQ(TSMutablePlaceholderString::replaceAllPlaceholder(footer, TSPageNumberPlaceholder, QStringLiteral("12")), 1);
    EXPECT_EQ(footer.string(), QStringLiteral("Page 12 of #"));
    Range range;
    EXPECT_EQ(TSPlaceholderString::placeholder(footer, TSPageNumberPlaceholder, &range).toMap(), marking(TSPageNumberPlaceholder));
    EXPECT_EQ(range, (Range{5, 2}));
    // The filled template can be filled again.
    EXPECT_EQ(TSMutablePlaceholderString::replaceAllPlaceholder(footer, TSPageNumberPlaceholder, QStringLiteral("3")), 1);
    EXPECT_EQ(TSMutablePlaceholderString::replaceAllPlaceholder(footer, TSPageCountPlaceholder, QStringLiteral("9")), 1);
    EXPECT_EQ(footer.string(), QStringLiteral("Page 3 of 9"));
}

TEST(TSPlaceholderStringTest, RunsAreFoundByKindWhateverTheirValueForm)
{
    AttributedString s = plain(QStringLiteral("x"));
    s.append(run(QStringLiteral("#"), TSPageCountPlaceholder)); // a plain string value
    s.append(run(QStringLiteral("#"), QVariantMap{{QStringLiteral("date-style"), 1}})); // no kind
    Range range;
    EXPECT_EQ(TSPlaceholderString::placeholder(s, TSPageCountPlaceholder, &range), QVariant(TSPageCountPlaceholder));
    EXPECT_EQ(range, (Range{1, 1}));
    EXPECT_FALSE(TSPlaceholderString::hasPlaceholder(s, TSDateTimePlaceholder));
    EXPECT_FALSE(TSPlaceholderString::hasPlaceholder(AttributedString(), TSPageCountPlaceholder));
}

TEST(TSPlaceholderStringTest, NeighbouringRunsWithEqualValuesAreOnePlaceholder)
{
    AttributedString s = plain(QStringLiteral("p"));
    s.append(run(QStringLiteral("#"), marking(TSPageNumberPlaceholder)));
    s.append(AttributedString(QStringLiteral("#"), {{TSPlaceholderAttributeName, marking(TSPageNumberPlaceholder)},
                                                    {QStringLiteral("NSFont"), QStringLiteral("other")}}));
    EXPECT_EQ(TSMutablePlaceholderString::replaceAllPlaceholder(s, TSPageNumberPlaceholder, QStringLiteral("3")), 1);
    EXPECT_EQ(s.string(), QStringLiteral("p3"));
}

TEST(TSPlaceholderStringTest, AnEmptyTextRemovesTheRun)
{
    AttributedString footer = pageFooter();
    EXPECT_EQ(TSMutablePlaceholderString::replaceAllPlaceholder(footer, TSPageCountPlaceholder, QString()), 1);
    EXPECT_EQ(footer.string(), QStringLiteral("Page # of "));
    EXPECT_FALSE(TSPlaceholderString::hasPageCountPlaceholder(footer));
    EXPECT_EQ(TSMutablePlaceholderString::replaceAllPlaceholder(footer, TSPageCountPlaceholder, QStringLiteral("1")), 0);
}

TEST(TSPlaceholderStringTest, SearchingFromAnIndex)
{
    const AttributedString footer = pageFooter(); // page-number at 5, page-count at 10
    Range range;
    AttributedString wide = plain(QStringLiteral("a"));
    wide.append(run(QStringLiteral("####"), marking(TSPageNumberPlaceholder)));
    EXPECT_TRUE(TSPlaceholderString::placeholder(wide, TSPageNumberPlaceholder, 3, &range).isValid());
    EXPECT_EQ(range, (Range{3, 2}));
    EXPECT_TRUE(TSPlaceholderString::placeholder(footer, TSPageCountPlaceholder, 6, &range).isValid());
    EXPECT_EQ(range, (Range{10, 1}));
    EXPECT_FALSE(TSPlaceholderString::placeholder(footer, TSPageNumberPlaceholder, 6, &range).isValid());
    EXPECT_FALSE(TSPlaceholderString::placeholder(footer, TSPageCountPlaceholder, 11).isValid());
    EXPECT_FALSE(TSPlaceholderString::placeholder(footer, TSPageCountPlaceholder, -1).isValid());
}

TEST(TSPlaceholderStringTest, PlaceholderInRange)
{
    const AttributedString footer = pageFooter();
    const struct {
        Range range;
        bool expected;
    } cases[] = {{{0, 5}, false}, {{0, 6}, true}, {{5, 1}, true}, {{6, 4}, false}, {{7, 4}, true}, {{10, 1}, true}, {{3, 0}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(TSPlaceholderString::hasPlaceholderInRange(footer, c.range), c.expected)
            << c.range.location << "," << c.range.length;
    EXPECT_THROW(TSPlaceholderString::hasPlaceholderInRange(footer, Range{8, 4}), Exception);
}

TEST(TSPlaceholderStringTest, DatesAreRewrittenOnlyWhereTheFlagMatches)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    AttributedString s = run(QStringLiteral("old"), dateMarking(1));
    s.append(plain(QStringLiteral(" / ")));
    s.append(run(QStringLiteral("kept"), dateMarking(0)));
    s.append(plain(QStringLiteral(" / ")));
    s.append(run(QStringLiteral("none"), dateMarking(QVariant())));
    s.append(plain(QStringLiteral(" / ")));
    s.append(run(QStringLiteral("plain"), TSDateTimePlaceholder));
    const QDateTime date(QDate(2026, 3, 4), QTime(15, 30), Qt::UTC);

    EXPECT_EQ(TSMutablePlaceholderString::replaceAllDateTimePlaceholderWithAutoUpdate(s, 1, date), 1);
    EXPECT_EQ(s.string(), QStringLiteral("March 4, 2026 / kept / none / plain"));
    // Formatted at GMT: the time style shows the wall-clock time the caller passed.
    AttributedString timed = run(QStringLiteral("t"), dateMarking(0, 0, 1));
    EXPECT_EQ(TSMutablePlaceholderString::replaceAllDateTimePlaceholderWithAutoUpdate(timed, 0, date), 1);
    EXPECT_EQ(timed.string(), QStringLiteral("3:30\u202FPM"));
    QLocale::setDefault(QLocale::c());
}
