#include "TSColorDictionary.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

TEST(TSColorDictionary, FontRoundTrip)
{
    const QString family = QFontDatabase::families().value(0);
    if (family.isEmpty())
        GTEST_SKIP() << "no fonts installed";
    QFont font(family);
    font.setPointSizeF(11.0);
    const QVariantMap d = fontDictionaryRepresentation(font);
    EXPECT_EQ(d.value("FontName").toString(), family);
    EXPECT_FLOAT_EQ(d.value("FontSize").toFloat(), 11.0f);
    auto back = fontWithDictionaryRepresentation(d);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->family(), family);
    EXPECT_DOUBLE_EQ(back->pointSizeF(), 11.0);
    EXPECT_FALSE(fontWithDictionaryRepresentation({{"FontName", ""}, {"FontSize", 11.0}}).has_value());
}

// A family not installed here is shown in what fontconfig chooses for it, never dropped.
TEST(TSColorDictionary, FontsNotInstalledTakeFontconfigsChoice)
{
    auto arial = fontWithDictionaryRepresentation({{"FontName", "Arial"}, {"FontSize", 9.0}});
    ASSERT_TRUE(arial.has_value());
    EXPECT_EQ(arial->family(), QStringLiteral("Liberation Sans"));
    EXPECT_DOUBLE_EQ(arial->pointSizeF(), 9.0);
    auto unknown = fontWithDictionaryRepresentation({{"FontName", "No Such Font Family 123"}, {"FontSize", 11.0}});
    ASSERT_TRUE(unknown.has_value());
    EXPECT_TRUE(QFontDatabase::hasFamily(unknown->family())) << unknown->family().toStdString();
}

TEST(TSColorDictionary, ColourRoundTripIsOpaqueRgb)
{
    const QVariantMap grey = colorDictionaryRepresentation(QColor::fromRgbF(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(grey.value("ColorSpace").toString(), TSCalibratedRGBColorSpace);
    const QVariantList c = grey.value("Components").toList();
    ASSERT_EQ(c.size(), 3);
    for (const QVariant& v : c)
        EXPECT_NEAR(v.toDouble(), 0.5, 1e-4);

    auto translucent = colorWithDictionaryRepresentation(colorDictionaryRepresentation(QColor::fromRgbF(1, 0, 0, 0.3f)));
    ASSERT_TRUE(translucent.has_value());
    EXPECT_EQ(translucent->alphaF(), 1.0f);
    EXPECT_EQ(translucent->red(), 255);
}

TEST(TSColorDictionary, MisshapenColourDictionariesReadAsNothing)
{
    EXPECT_FALSE(colorWithDictionaryRepresentation({{"Components", QVariantList{1, 0, 0}}}).has_value());
    EXPECT_FALSE(colorWithDictionaryRepresentation({{"ColorSpace", "x"}, {"Components", QVariantList{1, 0, 0, 1}}}).has_value());
    EXPECT_FALSE(colorWithDictionaryRepresentation({{"ColorSpace", "x"}, {"Components", QVariantList{}}}).has_value());
    EXPECT_TRUE(colorDictionaryRepresentation(QColor()).isEmpty());
}

TEST(TSColorDictionary, ScriptingRgb)
{
    const QByteArray data = scriptingRGBColorData(QColor::fromRgbF(1.0f, 0.5f, 0.0f));
    ASSERT_EQ(data.size(), 6);
    const auto* values = reinterpret_cast<const quint16*>(data.constData());
    EXPECT_EQ(values[0], 65535);
    EXPECT_NEAR(values[1], 32767, 1);
    EXPECT_EQ(values[2], 0);
    const quint16 red[3] = {65535, 0, 0};
    auto color = colorWithScriptingRGBData(QByteArray(reinterpret_cast<const char*>(red), 6));
    ASSERT_TRUE(color.has_value());
    EXPECT_EQ(*color, QColor(Qt::red));
    EXPECT_FALSE(colorWithScriptingRGBData(QByteArray(5, 0)).has_value());
}
