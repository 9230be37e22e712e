/*
 * Checks TSStyle as a value: its defaults, equality, conversions, and its dictionary and archive
 * forms. A convertStyleTo call answers a new style and leaves the one it was called on unchanged,
 * so the tests chain such calls to build a style with several changes. convertInsets works
 * differently and changes the style in place. Styles read back are compared with isEqual, while
 * the standard formatter and a patterned line are expected to come back as the shared objects.
 */
#include "Exception.h"
#include "KeyedArchiver.h"
#include "QtTestPrinters.h"
#include "TSColor.h"
#include "TSCustomDateFormatter.h"
#include "TSFontSubstitution.h"
#include "TSNumberFormatter.h"
#include "TSPatternedLine.h"
#include "TSStandardFormatter.h"
#include "TSStyle.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

namespace {

// The returned Ref is made while keep still holds the reader, so the style is already held when
// the reader goes. A root of another class gives an empty Ref, which the callers check for.
Ref<TSStyle> roundTrip(const TSStyle* style)
{
    const QByteArray data = KeyedArchiver::archivedData(style);
    std::unique_ptr<KeyedUnarchiver> keep;
    auto* decoded = dynamic_cast<TSStyle*>(KeyedUnarchiver::unarchiveRoot(data, &keep));
    return Ref<TSStyle>(decoded);
}

// Adds nothing to TSStyle, so when a comparison with it fails, the class alone is the reason.
class TSStyleSubclass : public TSStyle {};

} // namespace

TEST(TSStyle, Defaults)
{
    auto style = makeRef<TSStyle>();
    EXPECT_EQ(style->horizontalAlignment(), TSStyle::General);
    EXPECT_EQ(style->verticalAlignment(), TSStyle::Bottom);
    EXPECT_FALSE(style->isAutomaticLineBreak());
    EXPECT_EQ(style->font().pointSizeF(), 11.0);
    EXPECT_EQ(style->fontColor(), QColor(Qt::black));
    EXPECT_EQ(style->backgroundColor(), TSColor::clearColor());
    EXPECT_TRUE(style->isBackgroundSharedClearColor());
    EXPECT_FALSE(style->hasBackground());
    EXPECT_EQ(style->format(), TSFormatter::standardFormatter());
    EXPECT_EQ(style->topInset(), 1.0f);
    EXPECT_EQ(style->bottomInset(), 1.0f);
    EXPECT_EQ(style->leftInset(), 0.0f);
    EXPECT_EQ(style->rightInset(), 0.0f);
    EXPECT_FALSE(style->hasLines());
    EXPECT_GT(style->defaultFontHeight(), 0.0f);
    // The 2 is the default top and bottom inset, 1 each, added to the height of the font.
    EXPECT_FLOAT_EQ(style->defaultHeight(), style->defaultFontHeight() + 2.0f);
}

TEST(TSStyle, DictionaryFormOfANewStyleHasExactlyTheDefaultKeys)
{
    // Background, lines and spell checker language are unset in a new style and leave no key. The
    // keys are sorted so that the comparison does not depend on their order in the dictionary.
    QStringList keys = makeRef<TSStyle>()->dictionaryRepresentation().keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"AutomaticLineBreak", "BottomInset", "Font", "FontColor", "Format", "HorizontalAlignment",
                                 "LeftInset", "RightInset", "TopInset", "VerticalAlignment"}));

    // An explicit white equals the default background, so isEqual cannot tell the two styles
    // apart. The dictionary form can: it writes the key once a colour has been set.
    auto white = makeRef<TSStyle>()->convertStyleToBackgroundColor(QColor(Qt::white));
    EXPECT_TRUE(white->dictionaryRepresentation().contains("BackgroundColor"));
    EXPECT_TRUE(white->isEqual(makeRef<TSStyle>().get())); // equal colours, whatever the object
}

TEST(TSStyle, EqualityIgnoresCachesAndRefusesSubclasses)
{
    auto a = makeRef<TSStyle>();
    auto b = makeRef<TSStyle>();
    (void)a->defaultFontHeight(); // fills only a's cache
    EXPECT_TRUE(a->isEqual(b.get()));
    EXPECT_EQ(a->hash(), b->hash());
    auto sub = makeRef<TSStyleSubclass>();
    EXPECT_FALSE(a->isEqual(sub.get()));
    EXPECT_FALSE(a->isEqual(nullptr));

    // Each entry differs from a in a single property, so a property left out of isEqual would make
    // its own entry fail, and what names it in the message.
    struct Change {
        const char* what;
        Ref<TSStyle> style;
    } changes[] = {
        {"alignment", a->convertStyleToHorizontalAlignment(TSStyle::Center)},
        {"vertical", a->convertStyleToVerticalAlignment(TSStyle::Top)},
        {"line break", a->convertStyleToAutomaticLineBreak(true)},
        {"language", a->convertStyleToSpellCheckerLanguage(QStringLiteral("en_US"))},
        {"font colour", a->convertStyleToFontColor(Qt::red)},
        {"background", a->convertStyleToBackgroundColor(Qt::yellow)},
        {"format", a->convertStyleToFormat(TSNumberFormatter::formatterWithDecimals(2).get())},
        {"top line", a->convertStyleToTopLine(TSPatternedLine::patternedLineForLineStyle(6, Qt::black))},
        {"right inset", a->convertStyleToRightInset(3.0f)},
    };
    for (const Change& c : changes) {
        EXPECT_FALSE(a->isEqual(c.style.get())) << c.what;
        // A copy must equal its source for each changed property too, which fails if copying drops
        // one.
        EXPECT_TRUE(c.style->isEqual(TSStyle::styleWithStyle(c.style.get()).get())) << c.what;
    }
}

TEST(TSStyle, ConversionsReturnFreshObjects)
{
    auto style = makeRef<TSStyle>();
    // 1 is already the default top inset, and the conversion still answers a new object instead of
    // the style itself.
    auto same = style->convertStyleToTopInset(1.0f);
    EXPECT_NE(same.get(), style.get());
    EXPECT_TRUE(same->isEqual(style.get()));
    // The key names the property, and valueForKey reads it back under the same name. An unknown
    // key throws and is not silently ignored.
    auto byKey = style->convertStyleToValue(2.5f, QStringLiteral("leftInset"));
    EXPECT_EQ(byKey->leftInset(), 2.5f);
    EXPECT_EQ(byKey->valueForKey(QStringLiteral("leftInset")).toFloat(), 2.5f);
    EXPECT_THROW(style->convertStyleToValue(1, QStringLiteral("nonsense")), Exception);
}

TEST(TSStyle, ConvertInsetsAddsOnePointTopAndBottom)
{
    auto style = makeRef<TSStyle>()->convertStyleToTopInset(0.0f)->convertStyleToBottomInset(0.0f);
    style->convertInsets();
    EXPECT_EQ(style->topInset(), 1.0f);
    EXPECT_EQ(style->bottomInset(), 1.0f);
    // The point is added on each call, 0 to 1 to 2, so code that converts old insets must call
    // this once per style.
    style->convertInsets();
    EXPECT_EQ(style->topInset(), 2.0f);
}

TEST(TSStyle, DictionaryRoundTrip)
{
    auto style = makeRef<TSStyle>()
                     ->convertStyleToHorizontalAlignment(TSStyle::Right)
                     ->convertStyleToFontColor(Qt::blue)
                     ->convertStyleToBackgroundColor(Qt::yellow)
                     ->convertStyleToFormat(TSNumberFormatter::formatterWithDecimals(3).get())
                     ->convertStyleToBottomLine(TSPatternedLine::patternedLineForLineStyle(12, Qt::red))
                     ->convertStyleToLeftInset(4.0f);
    auto back = makeRef<TSStyle>(style->dictionaryRepresentation());
    EXPECT_TRUE(back->isEqual(style.get()));
    // Expects the same line object and not an equal one, so reading the dictionary has to find the
    // existing line for style 12 in red.
    EXPECT_EQ(back->bottomLine(), style->bottomLine()); // the shared line comes back

    // Unreadable parts keep the defaults; a line dictionary without a style removes the line.
    QVariantMap broken = style->dictionaryRepresentation();
    broken["Font"] = QVariantMap{{"FontName", "No Such Family 987"}, {"FontSize", 30}};
    broken["FontColor"] = QVariantMap{{"Components", QVariantList{1, 0, 0}}};
    broken["BottomLine"] = QVariantMap{{"LineType", 3}};
    auto fallback = makeRef<TSStyle>(broken);
    EXPECT_EQ(fallback->fontColor(), QColor(Qt::black));
    EXPECT_EQ(fallback->bottomLine(), nullptr);
    // A family not installed here takes fontconfig's choice, at the size asked for; a font
    // without a name keeps the default.
    EXPECT_EQ(fallback->font().family(), TSFontSubstitution::familyFor(QStringLiteral("No Such Family 987")).family);
    EXPECT_DOUBLE_EQ(fallback->font().pointSizeF(), 30.0);
    // The size of 30 is dropped along with the missing name: the whole default font is used, not
    // the default family at 30 points.
    broken["Font"] = QVariantMap{{"FontSize", 30}};
    EXPECT_EQ(makeRef<TSStyle>(broken)->font(), makeRef<TSStyle>()->font());
}

TEST(TSStyle, ArchiveRoundTripAndFormatterNormalisation)
{
    auto style = makeRef<TSStyle>()
                     ->convertStyleToVerticalAlignment(TSStyle::Middle)
                     ->convertStyleToSpellCheckerLanguage(QStringLiteral("de_DE"))
                     ->convertStyleToFontColor(Qt::darkGreen)
                     ->convertStyleToTopLine(TSPatternedLine::patternedLineForLineStyle(13, Qt::black))
                     ->convertStyleToRightInset(2.0f);
    // The format was not changed here, so the archive carries the standard formatter, and decoding
    // must answer the shared object and not a new equal one.
    Ref<TSStyle> back = roundTrip(style.get());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqual(style.get()));
    EXPECT_EQ(back->format(), TSFormatter::standardFormatter()); // the shared general formatter

    // A custom formatter has no such shared object to come back as, so the check is that the
    // decoded style is equal, its format string included.
    auto custom = makeRef<TSStyle>()->convertStyleToFormat(TSCustomDateFormatter::formatterWithFormatString(QStringLiteral("yyyy-MM-dd")).get());
    Ref<TSStyle> customBack = roundTrip(custom.get());
    ASSERT_TRUE(customBack);
    EXPECT_TRUE(customBack->isEqual(custom.get()));
}
