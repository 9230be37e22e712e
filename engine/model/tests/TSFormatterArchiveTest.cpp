// Keyed-archive forms of the formatters.

#include "KeyedArchiver.h"
#include "TSCurrencyFormatter.h"
#include "TSCustomDateFormatter.h"
#include "TSDateFormatter.h"
#include "TSNumberFormatter.h"
#include "TSPercentFormatter.h"
#include "TSScientificFormatter.h"
#include "TSStandardFormatter.h"
#include "TSTextFormatter.h"
#include "QtTestPrinters.h"

#include <functional>
#include <gtest/gtest.h>

namespace {
// Reads back an archive of one root object.
Ref<TSFormatter> unarchive(const QByteArray& data)
{
    std::unique_ptr<KeyedUnarchiver> keep;
    Codable* root = KeyedUnarchiver::unarchiveRoot(data, &keep);
    return Ref<TSFormatter>(dynamic_cast<TSFormatter*>(root));
}

Ref<TSFormatter> roundTrip(const TSFormatter* formatter)
{
    return unarchive(KeyedArchiver::archivedData(formatter));
}

// Writes the keys an older writer wrote, under a formatter's class name.
class OlderArchive : public Codable {
public:
    OlderArchive(QString className, std::function<void(KeyedArchiver&)> write)
        : m_className(std::move(className)), m_write(std::move(write)) {}
    QString archiveClassName() const override { return m_className; }
    void encodeWithCoder(KeyedArchiver& coder) const override { m_write(coder); }
    void initWithCoder(KeyedUnarchiver&) override {}

private:
    QString m_className;
    std::function<void(KeyedArchiver&)> m_write;
};

TEST(TSFormatterArchive, RoundTripsGiveEqualFormatters)
{
    Ref<TSCurrencyFormatter> currency = makeRef<TSCurrencyFormatter>(3, false, 33, 1);
    currency->setCurrencySymbol(QStringLiteral("CHF"));
    currency->setLocaleIdentifier(QStringLiteral("de_CH"));
    Ref<TSDateFormatter> date = TSDateFormatter::formatterWithDateStyle(2, 4);
    date->setLocaleIdentifier(QStringLiteral("de_DE"));
    const std::vector<Ref<TSFormatter>> formatters = {
        TSStandardFormatter::formatter(),
        TSTextFormatter::formatter(),
        makeRef<TSNumberFormatter>(3, true, 17, 1, QStringLiteral("it's "), QStringLiteral("")),
        makeRef<TSPercentFormatter>(1, false, 16, 0),
        makeRef<TSScientificFormatter>(4, false, 32, 0, QString(), QStringLiteral(" m")),
        currency,
        date,
        makeRef<TSDateFormatter>(0, 3),
        TSCustomDateFormatter::formatterWithFormatString(QStringLiteral("QQ yyyy [H]:mm")),
        TSCustomDateFormatter::formatter(),
    };
    for (const Ref<TSFormatter>& formatter : formatters) {
        Ref<TSFormatter> read = roundTrip(formatter);
        ASSERT_TRUE(read) << formatter->archiveClassName().toStdString();
        EXPECT_TRUE(read->isEqual(formatter)) << formatter->archiveClassName().toStdString();
        EXPECT_EQ(read->stringWithDouble(-39585.75, 0, {}), formatter->stringWithDouble(-39585.75, 0, {}));
    }
}

TEST(TSFormatterArchive, CustomDateFormatKeepsItsLocale)
{
    Ref<TSCustomDateFormatter> custom = TSCustomDateFormatter::formatterWithFormatString(QStringLiteral("MMMM"));
    custom->setLocaleIdentifier(QStringLiteral("de_DE"));
    Ref<TSFormatter> read = roundTrip(custom);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->localeIdentifier(), "de_DE");
    EXPECT_EQ(read->stringWithDouble(0, 0, {}), "Januar");

    // Archives without the key read as before: no locale.
    OlderArchive older(QStringLiteral("TSCustomDateFormatter"),
        [](KeyedArchiver& coder) { coder.encodeString(QStringLiteral("d.M."), QStringLiteral("formatString")); });
    Ref<TSFormatter> olderRead = unarchive(KeyedArchiver::archivedData(&older));
    ASSERT_TRUE(olderRead);
    EXPECT_TRUE(olderRead->localeIdentifier().isNull());
    EXPECT_EQ(objectCast<TSCustomDateFormatter>(olderRead.get())->formatString(), "d.M.");
}

TEST(TSFormatterArchive, OlderKeys)
{
    OlderArchive red(QStringLiteral("TSNumberFormatter"), [](KeyedArchiver& coder) {
        coder.encodeInt32(2, QStringLiteral("decimalPlaces"));
        coder.encodeBool(true, QStringLiteral("negativeInRed"));
        coder.encodeInt32(32, QStringLiteral("negativeFormat"));
    });
    Ref<TSFormatter> read = unarchive(KeyedArchiver::archivedData(&red));
    auto* number = objectCast<TSNumberFormatter>(read.get());
    ASSERT_TRUE(number);
    EXPECT_EQ(number->negativeFormat(), 17);
    EXPECT_EQ(number->decimals(), 2);
    EXPECT_FALSE(number->textAttributesForNegativeValues().isEmpty());

    OlderArchive pattern(QStringLiteral("TSDateFormatter"), [](KeyedArchiver& coder) {
        coder.encodeString(QStringLiteral("en_US"), QStringLiteral("localeIdentifier"));
        coder.encodeString(QStringLiteral("d mmm yyyy h:mm AM/PM"), QStringLiteral("format"));
    });
    Ref<TSFormatter> readDate = unarchive(KeyedArchiver::archivedData(&pattern));
    auto* date = objectCast<TSDateFormatter>(readDate.get());
    ASSERT_TRUE(date);
    EXPECT_TRUE(date->isCustomFormat());
    EXPECT_EQ(date->formatString(), "d MMM yyyy h:mm a");
    EXPECT_EQ(date->stringWithDouble(0.5, 0, {}), "1 Jan 2001 12:00 PM");
}
}
