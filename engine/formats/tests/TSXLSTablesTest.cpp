#include "PeerTools.h"
#include "TSColor.h"
#include "TSXLSColor.h"
#include "TSXLSFormat.h"
#include "TSXLSPaperSizes.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(TSXLSFormat, BuiltInFormats)
{
    const auto& formats = TSXLSFormat::builtInFormats();
    ASSERT_EQ(formats.size(), 33u);
    QSet<int> indexes;
    for (const TSXLSFormat::BuiltIn& format : formats)
        indexes.insert(format.index);
    QSet<int> expected;
    for (int i = 1; i <= 11; ++i)
        expected.insert(i);
    for (int i = 14; i <= 22; ++i)
        expected.insert(i);
    for (int i = 37; i <= 49; ++i)
        expected.insert(i);
    EXPECT_EQ(indexes, expected);
    for (const int missing : {0, 12, 13, 23, 36, 50, 164})
        EXPECT_EQ(TSXLSFormat::builtInFormatAtIndex(missing), nullptr) << missing;

    const TSXLSFormat::BuiltIn* currency = TSXLSFormat::builtInFormatAtIndex(8);
    ASSERT_NE(currency, nullptr);
    EXPECT_EQ(currency->kind, TSXLSFormat::Kind::Currency);
    EXPECT_EQ(currency->decimals, 2);
    EXPECT_TRUE(currency->thousandsSeparator);
    EXPECT_EQ(currency->negativeFormat, 17);
    EXPECT_EQ(currency->zeroFormat, 0);
    const TSXLSFormat::BuiltIn* accounting = TSXLSFormat::builtInFormatAtIndex(41);
    EXPECT_EQ(accounting->kind, TSXLSFormat::Kind::Number);
    EXPECT_TRUE(accounting->noPrefixOrSuffix);
    const TSXLSFormat::BuiltIn* elapsed = TSXLSFormat::builtInFormatAtIndex(46);
    EXPECT_EQ(elapsed->dateStyle, 0);
    EXPECT_EQ(elapsed->timeStyle, 4);
    EXPECT_STREQ(TSXLSFormat::builtInFormatAtIndex(20)->pattern, "H:mm");
    EXPECT_STREQ(TSXLSFormat::builtInFormatAtIndex(47)->pattern, "mm:ss.S");
    EXPECT_EQ(TSXLSFormat::builtInFormatAtIndex(49)->kind, TSXLSFormat::Kind::Text);
}

// The code texts against the built-in codes that python3-xlrd ships (std_format_strings).
TEST(TSXLSFormat, CodesAgreeWithXlrd)
{
    const QStringList lines = xlstest::runPython(QStringLiteral(
        "import xlrd.formatting as f\n"
        "for n, code in sorted(f.std_format_strings.items()):\n"
        "    print(n, code, sep='|')\n"));
    if (lines.isEmpty())
        GTEST_SKIP() << "python3 with xlrd (Debian package python3-xlrd) is not installed";
    int compared = 0;
    for (const QString& line : lines) {
        const qsizetype bar = line.indexOf(QLatin1Char('|'));
        const TSXLSFormat::BuiltIn* format = TSXLSFormat::builtInFormatAtIndex(line.left(bar).toInt());
        if (!format)
            continue;
        EXPECT_EQ(QString::fromLatin1(format->code), line.mid(bar + 1)) << format->index;
        ++compared;
    }
    EXPECT_EQ(compared, 33);
}

TEST(TSXLSPaperSizes, ByPaperIndex)
{
    const QList<QSizeF> sizes = TSXLSPaperSizes::paperSizes();
    ASSERT_EQ(sizes.size(), 50);
    for (const int undefined : {0, 48, 49})
        EXPECT_EQ(sizes[undefined], QSizeF(0, 0)) << undefined;
    EXPECT_EQ(sizes[1], QSizeF(612, 792));
    EXPECT_EQ(sizes[9], QSizeF(595.26f, 841.8677f));
    EXPECT_EQ(sizes[4], QSizeF(1224, 792));
    EXPECT_EQ(sizes[33], sizes[42]);
    // Every defined size is positive; a caller's change stays in its copy.
    for (int i = 1; i < 48; ++i)
        EXPECT_TRUE(sizes[i].width() > 0 && sizes[i].height() > 0) << i;
    QList<QSizeF> changed = TSXLSPaperSizes::paperSizes();
    changed[1] = QSizeF(1, 1);
    EXPECT_EQ(TSXLSPaperSizes::paperSizes()[1], QSizeF(612, 792));
}

TEST(TSXLSColor, DefaultColorMap)
{
    const QList<QColor> map = TSXLSColor::defaultColorMap();
    ASSERT_EQ(map.size(), 82);
    EXPECT_EQ(map[0], QColor(0, 0, 0));
    EXPECT_EQ(map[2], QColor(255, 0, 0));
    EXPECT_EQ(map[7], QColor(0, 255, 255));
    EXPECT_EQ(map[10], QColor(0xDD, 0x08, 0x06));
    EXPECT_EQ(map[22], QColor(0xC0, 0xC0, 0xC0));
    for (int i = 24; i < 32; ++i)
        EXPECT_EQ(map[i], map[i + 8]) << i;
    EXPECT_EQ(map[63], QColor(0x33, 0x0B, 0x33));
    EXPECT_EQ(map[TSXLSColor::SystemTextIndex], QColor(0, 0, 0));
    EXPECT_EQ(map[TSXLSColor::NoBackgroundIndex], TSColor::clearColor());
    for (int i = 66; i <= 76; ++i)
        EXPECT_EQ(map[i], QColor(170, 170, 170)) << i;
    EXPECT_EQ(map[78], QColor(255, 255, 255));
    EXPECT_EQ(map[81], QColor(0, 0, 0));
    for (const QColor& color : map)
        EXPECT_EQ(color.alpha(), 255);
}
