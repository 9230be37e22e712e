// Plain property-list values as binary property lists: the round trip of every kind, and
// data that is not one.

#include "Exception.h"
#include "PropertyListData.h"

#include <QDateTime>
#include <QPoint>
#include <QVariantMap>
#include <gtest/gtest.h>

TEST(PropertyListData, RoundTripOfEveryKind)
{
    const QVariantMap value{
        {"text", QStringLiteral("Grüße")},
        {"yes", true},
        {"count", qint64(-42)},
        {"ratio", 0.75},
        {"bytes", QByteArray("\x00\x01\x02", 3)},
        {"when", QDateTime::fromSecsSinceEpoch(978307200 + 3600, Qt::UTC)},
        {"list", QVariantList{1, QStringLiteral("x"), QVariantMap{{"inner", 2.5}}}},
    };
    const QByteArray data = PropertyListData::binaryData(value);
    EXPECT_TRUE(data.startsWith("bplist00"));
    const QVariantMap back = PropertyListData::valueFromData(data).toMap();
    EXPECT_EQ(back.value("text").toString(), QStringLiteral("Grüße"));
    EXPECT_EQ(back.value("yes"), QVariant(true));
    EXPECT_EQ(back.value("count").toLongLong(), -42);
    EXPECT_EQ(back.value("ratio").toDouble(), 0.75);
    EXPECT_EQ(back.value("bytes").toByteArray(), QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(back.value("when").toDateTime(), value.value("when").toDateTime());
    const QVariantList list = back.value("list").toList();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[1].toString(), "x");
    EXPECT_EQ(list[2].toMap().value("inner").toDouble(), 2.5);
}

TEST(PropertyListData, RefusesWhatIsNotAPropertyList)
{
    EXPECT_THROW(PropertyListData::binaryData(QVariantMap{{"p", QPoint(1, 2)}}), Exception);
    for (const QByteArray& bad : {QByteArray(), QByteArray("typedstream\x81\xe8\x03", 14), QByteArray("bplist00garbage")}) {
        QString problem;
        EXPECT_FALSE(PropertyListData::valueFromData(bad, &problem).isValid());
        EXPECT_FALSE(problem.isEmpty());
    }
}
