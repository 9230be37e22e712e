#include "KeyedArchiver.h"
#include "QtTestPrinters.h"
#include "TSShadow.h"
#include "TSStroke.h"

#include <gtest/gtest.h>

namespace {

// Writes chosen keys under a class name, as another writer of the format might.
class HandWrittenArchive : public Codable {
public:
    HandWrittenArchive(QString name, std::function<void(KeyedArchiver&)> write) : m_name(std::move(name)), m_write(std::move(write)) {}
    QString archiveClassName() const override { return m_name; }
    void encodeWithCoder(KeyedArchiver& coder) const override { m_write(coder); }
    void initWithCoder(KeyedUnarchiver&) override {}

private:
    QString m_name;
    std::function<void(KeyedArchiver&)> m_write;
};

template <typename T>
Ref<T> decoded(const Codable& archive)
{
    Codable* root = KeyedUnarchiver::unarchiveRoot(KeyedArchiver::archivedData(&archive));
    return Ref<T>(dynamic_cast<T*>(root));
}

QList<qreal> dash(qreal on, qreal off)
{
    return {on, off};
}

} // namespace

TEST(TSStroke, DashesFollowTheTypeAndScaleWithTheWidth)
{
    Ref<TSStroke> stroke = TSStroke::defaultStroke();
    EXPECT_EQ(stroke->type(), TSStroke::None);
    EXPECT_EQ(stroke->lineWidth(), 1.0f);
    EXPECT_EQ(stroke->color(), QColor(Qt::black));

    stroke->setLineWidth(2);
    stroke->setType(TSStroke::Dashed);
    EXPECT_EQ(stroke->dashPattern(), dash(6, 6));
    stroke->setLineWidth(0.5);
    EXPECT_EQ(stroke->type(), TSStroke::Dashed);
    EXPECT_EQ(stroke->dashPattern(), dash(1.5, 1.5));
    stroke->setType(TSStroke::Dotted);
    EXPECT_EQ(stroke->dashPattern(), dash(0.5, 0.5));
    stroke->setType(TSStroke::LongDashes);
    EXPECT_EQ(stroke->dashPattern(), dash(3, 3));
    stroke->setType(TSStroke::Solid);
    EXPECT_TRUE(stroke->dashPattern().isEmpty());
    // No outline keeps the last pattern.
    stroke->setType(TSStroke::Dotted);
    stroke->setType(TSStroke::None);
    EXPECT_EQ(stroke->dashPattern(), dash(0.5, 0.5));
}

TEST(TSStroke, ArchiveAndCopyKeepTheScaledPattern)
{
    HandWrittenArchive archive(QStringLiteral("TSStroke"), [](KeyedArchiver& coder) {
        coder.encodeInt32(4, QStringLiteral("type"));
        coder.encodeFloat(3, QStringLiteral("lineWidth"));
    });
    Ref<TSStroke> stroke = decoded<TSStroke>(archive);
    ASSERT_TRUE(stroke);
    EXPECT_EQ(stroke->dashPattern(), dash(18, 18));

    stroke->setColor(QColor(10, 20, 30));
    Ref<TSStroke> again = decoded<TSStroke>(*stroke);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->type(), 4);
    EXPECT_EQ(again->lineWidth(), 3.0f);
    EXPECT_EQ(again->color(), QColor(10, 20, 30));
    Ref<TSStroke> copy = stroke->copy();
    EXPECT_EQ(copy->dashPattern(), dash(18, 18));
    EXPECT_EQ(copy->color(), stroke->color());
}

TEST(TSStroke, OutlineIsInsetByHalfAPoint)
{
    EXPECT_EQ(TSStroke::outlinePoints(QRectF(10, 20, 30, 40)),
              (QList<QPointF>{{10.5, 20.5}, {10.5, 59.5}, {39.5, 59.5}, {39.5, 20.5}}));
}

TEST(TSShadow, OffsetVectorFromAngleAndDistance)
{
    struct Case {
        int angle, offset;
        double x, y;
    } cases[] = {{315, 6, 4.24264, -4.24264}, {45, 6, 4.24264, 4.24264}, {0, 10, 10, 0}, {90, 3, 0, 3}};
    for (const Case& c : cases) {
        auto shadow = makeRef<TSShadow>();
        shadow->setOffset(c.offset);
        shadow->setAngle(c.angle);
        EXPECT_NEAR(shadow->offsetVector().x(), c.x, 1e-5) << c.angle;
        EXPECT_NEAR(shadow->offsetVector().y(), c.y, 1e-5) << c.angle;
    }
    Ref<TSShadow> standard = TSShadow::defaultShadow();
    EXPECT_EQ(standard->blur(), 10.0f);
    EXPECT_EQ(standard->offset(), 6);
    EXPECT_EQ(standard->angle(), 315);
    EXPECT_EQ(standard->color(), QColor(Qt::black));
    EXPECT_NEAR(standard->offsetVector().x(), 4.24264, 1e-5);
}

TEST(TSShadow, OpacityIsTheColoursAlpha)
{
    Ref<TSShadow> shadow = TSShadow::defaultShadow();
    shadow->setOpacity(0.5f);
    EXPECT_EQ(shadow->opacity(), 0.5f);
    EXPECT_NEAR(shadow->color().alphaF(), 0.5, 1e-3);
    EXPECT_EQ(shadow->color().rgb(), QColor(Qt::black).rgb());
}

TEST(TSShadow, ArchiveTruncatesTheOffset)
{
    HandWrittenArchive archive(QStringLiteral("TSShadow"), [](KeyedArchiver& coder) {
        coder.encodeFloat(4.5f, QStringLiteral("blur"));
        coder.encodeFloat(6.9f, QStringLiteral("offset"));
        coder.encodeInt32(0, QStringLiteral("angle"));
    });
    Ref<TSShadow> shadow = decoded<TSShadow>(archive);
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->offset(), 6);
    EXPECT_EQ(shadow->blur(), 4.5f);
    EXPECT_NEAR(shadow->offsetVector().x(), 6.0, 1e-6);

    Ref<TSShadow> settings = TSShadow::defaultShadow();
    settings->setOpacity(0.25f);
    Ref<TSShadow> again = decoded<TSShadow>(*settings);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->angle(), 315);
    EXPECT_EQ(again->offset(), 6);
    EXPECT_NEAR(again->opacity(), 0.25, 1e-3);
    EXPECT_EQ(settings->copy()->opacity(), 0.25f);
}
