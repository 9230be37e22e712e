#include "PrintInfo.h"
#include "QtTestPrinters.h"

#include <gtest/gtest.h>

namespace {

struct KeyLog : Observer {
    QStringList keys;
    void observeValueForKey(ObservationKey key, Observable*, ObservationPhase phase, void*) override
    {
        if (phase == ObservationPhase::Did)
            keys << key.name();
    }
};

} // namespace

TEST(PrintInfoTest, DefaultsAreALetterPageAndTheDictionaryIsAPropertyList)
{
    PrintInfo info;
    EXPECT_EQ(info.paperSize(), QSizeF(612, 792));
    EXPECT_EQ(info.orientation(), PrintInfo::Portrait);
    EXPECT_EQ(info.topMargin(), 90.0f);
    EXPECT_EQ(info.bottomMargin(), 90.0f);
    EXPECT_EQ(info.leftMargin(), 72.0f);
    EXPECT_EQ(info.rightMargin(), 72.0f);
    EXPECT_EQ(info.scaleFactor(), 1.0f);
    const QVariantMap d = info.dictionary();
    EXPECT_EQ(d.value(QStringLiteral("NSPaperSize")).toString(), QStringLiteral("{612, 792}"));
    EXPECT_EQ(d.value(QStringLiteral("NSPrintScalingFactor")).toDouble(), 1.0);
    EXPECT_EQ(d.value(QStringLiteral("NSOrientation")).toInt(), 0);
    for (const QString& key : {"NSTopMargin", "NSBottomMargin", "NSLeftMargin", "NSRightMargin"})
        EXPECT_TRUE(d.contains(key)) << key.toStdString();
}

TEST(PrintInfoTest, TheDictionaryFormRoundTripsAndKeepsUnknownKeys)
{
    PrintInfo info;
    info.setPaperSize(QSizeF(595.28, 841.89));
    info.setTopMargin(36.5f);
    info.setLeftMargin(20.0f);
    info.setScaleFactor(0.5f);
    QVariantMap d = info.dictionary();
    d.insert(QStringLiteral("HorizontallyFlipped"), true);
    PrintInfo copy(d);
    EXPECT_EQ(copy.paperSize(), QSizeF(595.28, 841.89));
    EXPECT_EQ(copy.topMargin(), 36.5f);
    EXPECT_EQ(copy.leftMargin(), 20.0f);
    EXPECT_EQ(copy.scaleFactor(), 0.5f);
    EXPECT_TRUE(copy.value(QStringLiteral("HorizontallyFlipped")).toBool());
    EXPECT_EQ(copy.dictionary(), d);
}

TEST(PrintInfoTest, BadEntriesFallBackToTheDefaults)
{
    const PrintInfo info(QVariantMap{{"NSPaperSize", "{-1, x}"},
                                     {"NSTopMargin", "wide"},
                                     {"NSOrientation", QVariantList{}},
                                     {"NSPrintScalingFactor", 0.0}});
    EXPECT_EQ(info.paperSize(), QSizeF(612, 792));
    EXPECT_EQ(info.topMargin(), 90.0f);
    EXPECT_EQ(info.orientation(), PrintInfo::Portrait);
    // A zero factor would make every scaled size infinite.
    EXPECT_EQ(info.scaleFactor(), 1.0f);
    EXPECT_EQ(info.scaledPaperSize(), QSizeF(612, 792));

    EXPECT_EQ(PrintInfo::sizeFromValue(QSizeF(100, 200)), QSizeF(100, 200));
    EXPECT_EQ(PrintInfo::sizeFromValue(QStringLiteral(" { 10.5 ,20 } ")), QSizeF(10.5, 20));
    EXPECT_FALSE(PrintInfo::sizeFromValue(QStringLiteral("{0, 20}")).isValid());
    EXPECT_FALSE(PrintInfo::sizeFromValue(QStringLiteral("{inf, 20}")).isValid());
}

TEST(PrintInfoTest, ScalingDividesPaperAndImageableBounds)
{
    PrintInfo info;
    const struct {
        float factor;
        QSizeF paper;
    } cases[] = {{1.0f, {612, 792}}, {0.5f, {1224, 1584}}, {2.0f, {306, 396}}};
    for (const auto& c : cases) {
        info.setScaleFactor(c.factor);
        EXPECT_EQ(info.scaledPaperSize(), c.paper) << c.factor;
        EXPECT_EQ(info.scaledImageablePageBounds(), QRectF(QPointF(0, 0), c.paper)) << c.factor;
    }
}

TEST(PrintInfoTest, OrientationTurnsThePaper)
{
    PrintInfo info;
    info.setOrientation(PrintInfo::Landscape);
    EXPECT_EQ(info.paperSize(), QSizeF(792, 612));
    info.setOrientation(PrintInfo::Landscape);
    EXPECT_EQ(info.paperSize(), QSizeF(792, 612));
    info.setPaperSize(QSizeF(500, 700));
    EXPECT_EQ(info.orientation(), PrintInfo::Portrait);
}

TEST(PrintInfoTest, MarginSettersAnnounceTheirKeys)
{
    PrintInfo info;
    KeyLog log;
    for (const char* key : {"topMargin", "leftMargin", "bottomMargin", "rightMargin", "paperSize"})
        info.addObserver(&log, ObservationKey::named(QString::fromLatin1(key)));
    info.setTopMargin(1);
    info.setLeftMargin(2);
    info.setBottomMargin(3);
    info.setRightMargin(4);
    info.setPaperSize(QSizeF(100, 100));
    info.setScaleFactor(3);
    EXPECT_EQ(log.keys, (QStringList{"topMargin", "leftMargin", "bottomMargin", "rightMargin"}));
    info.removeObserver(&log);
}

TEST(PrintInfoTest, TheSharedPrintInfoCanBeReplaced)
{
    PrintInfo* original = PrintInfo::sharedPrintInfo();
    ASSERT_NE(original, nullptr);
    Ref<PrintInfo> keep(original);
    Ref<PrintInfo> a4 = makeRef<PrintInfo>();
    a4->setPaperSize(QSizeF(595, 842));
    PrintInfo::setSharedPrintInfo(a4.get());
    EXPECT_EQ(PrintInfo::sharedPrintInfo()->paperSize(), QSizeF(595, 842));
    PrintInfo::setSharedPrintInfo(keep.get());
    EXPECT_EQ(PrintInfo::sharedPrintInfo(), original);
}
