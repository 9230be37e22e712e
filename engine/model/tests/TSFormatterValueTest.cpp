// Formatters as values: dictionary forms, the class registry, equality, copies, settings by
// key and the patterns they build.

#include "Exception.h"
#include "TSCurrencyFormatter.h"
#include "TSCustomDateFormatter.h"
#include "TSDateFormatter.h"
#include "TSDateSerial.h"
#include "TSNumberFormatter.h"
#include "TSPercentFormatter.h"
#include "TSScientificFormatter.h"
#include "TSStandardFormatter.h"
#include "TSTextFormatter.h"
#include "QtTestPrinters.h"

#include <QColor>
#include <gtest/gtest.h>

namespace {
const QString Locale = QStringLiteral("de_DE");

template <typename T>
Ref<T> localized(Ref<T> formatter)
{
    formatter->setLocaleIdentifier(Locale);
    return formatter;
}

// One formatter of every class, each with settings other than the defaults.
std::vector<Ref<TSFormatter>> sampleFormatters()
{
    Ref<TSCurrencyFormatter> currency = makeRef<TSCurrencyFormatter>(3, false, 33, 1);
    currency->setCurrencySymbol(QStringLiteral("CHF"));
    return {
        TSStandardFormatter::formatter(),
        TSTextFormatter::formatter(),
        localized(makeRef<TSNumberFormatter>(3, true, 17, 1, QStringLiteral("it's "), QString())),
        makeRef<TSNumberFormatter>(0, false, 32, 0, QString(), QStringLiteral("")),
        localized(makeRef<TSPercentFormatter>(1, false, 16, 0)),
        makeRef<TSScientificFormatter>(4, false, 32, 0, QString(), QStringLiteral(" m")),
        currency,
        localized(TSDateFormatter::formatterWithDateStyle(2, 4)),
        makeRef<TSDateFormatter>(0, 3),
        localized(TSCustomDateFormatter::formatterWithFormatString(QStringLiteral("QQ yyyy [H]:mm"))),
    };
}

TEST(TSFormatterValue, DictionaryRoundTripsGiveEqualFormatters)
{
    for (const Ref<TSFormatter>& formatter : sampleFormatters()) {
        const QVariantMap dictionary = formatter->dictionaryRepresentation();
        Ref<TSFormatter> read = TSFormatter::formatterWithDictionaryRepresentation(dictionary);
        ASSERT_TRUE(read) << formatter->archiveClassName().toStdString();
        EXPECT_TRUE(read->isEqual(formatter)) << formatter->archiveClassName().toStdString();
        EXPECT_EQ(read->hash(), formatter->hash());
        EXPECT_EQ(read->dictionaryRepresentation(), dictionary);
        EXPECT_EQ(read->stringWithDouble(-1234.5, 0, {}), formatter->stringWithDouble(-1234.5, 0, {}));
    }
}

TEST(TSFormatterValue, DictionaryKeys)
{
    const QVariantMap number = makeRef<TSNumberFormatter>(3, true, 17, 1, QStringLiteral("$"), QString())->dictionaryRepresentation();
    EXPECT_EQ(number, (QVariantMap{{"Formatter", "TSNumberFormatter"}, {"Decimals", 3}, {"ThousandsSeparator", true},
                          {"NegativeFormat", 17}, {"ZeroFormat", 1}, {"Prefix", "$"}}));
    EXPECT_EQ(TSDateFormatter::formatter()->dictionaryRepresentation(),
        (QVariantMap{{"Formatter", "TSDateFormatter"}, {"DateStyle", 1}, {"TimeStyle", 0}}));
    EXPECT_EQ(localized(TSCustomDateFormatter::formatterWithFormatString("d.M."))->dictionaryRepresentation(),
        (QVariantMap{{"Formatter", "TSCustomDateFormatter"}, {"LocaleIdentifier", Locale}, {"FormatString", "d.M."}}));

    // Absent keys read as zero, NO and none.
    Ref<TSFormatter> sparse = TSFormatter::formatterWithDictionaryRepresentation({{"Formatter", "TSCurrencyFormatter"}});
    auto* currency = objectCast<TSCurrencyFormatter>(sparse.get());
    ASSERT_TRUE(currency);
    EXPECT_EQ(currency->decimals(), 0);
    EXPECT_FALSE(currency->isThousandsSeparator());
    EXPECT_TRUE(currency->currencySymbol().isNull());
    EXPECT_TRUE(currency->localeIdentifier().isNull());
}

TEST(TSFormatterValue, RegistryKnowsOnlyFormatterClasses)
{
    for (const char* name : {"TSFormatter", "TSStandardFormatter", "TSTextFormatter", "TSNumberFormatter", "TSPercentFormatter",
             "TSScientificFormatter", "TSCurrencyFormatter", "TSDateFormatter", "TSCustomDateFormatter"}) {
        Ref<TSFormatter> formatter = TSFormatter::formatterWithDictionaryRepresentation({{"Formatter", name}});
        ASSERT_TRUE(formatter) << name;
        EXPECT_EQ(formatter->archiveClassName(), name);
    }
    for (const QVariantMap& bad : {QVariantMap(), QVariantMap{{"Formatter", "TS"}}, QVariantMap{{"Formatter", "TSSheet"}},
             QVariantMap{{"Formatter", 42}}, QVariantMap{{"Formatter", "NSNumberFormatter"}}})
        EXPECT_FALSE(TSFormatter::formatterWithDictionaryRepresentation(bad)) << bad.value("Formatter").toString().toStdString();

    // The general and text formats always come back as their shared instances, unchanged.
    Ref<TSFormatter> general = TSFormatter::formatterWithDictionaryRepresentation(
        {{"Formatter", "TSStandardFormatter"}, {"LocaleIdentifier", "fr_FR"}});
    EXPECT_EQ(general.get(), TSFormatter::standardFormatter());
    EXPECT_TRUE(general->localeIdentifier().isNull());
    EXPECT_EQ(TSFormatter::formatterWithDictionaryRepresentation({{"Formatter", "TSTextFormatter"}}).get(),
        static_cast<TSFormatter*>(TSTextFormatter::formatter()));

    // The abstract base shows nothing.
    Ref<TSFormatter> abstract = TSFormatter::formatterWithDictionaryRepresentation({{"Formatter", "TSFormatter"}});
    ASSERT_TRUE(abstract);
    EXPECT_TRUE(abstract->stringWithDouble(1, 0, {}).isNull());
}

TEST(TSFormatterValue, Equality)
{
    Ref<TSNumberFormatter> number = TSNumberFormatter::formatterWithDecimals(2, true);
    Ref<TSCurrencyFormatter> currency = makeRef<TSCurrencyFormatter>(2, true, 0, 0);
    EXPECT_FALSE(number->isEqual(currency));
    EXPECT_FALSE(number->isEqual(nullptr));
    EXPECT_TRUE(number->isEqual(TSNumberFormatter::formatterWithDecimals(2, true)));

    Ref<TSNumberFormatter> withLocale = TSNumberFormatter::formatterWithDecimals(2, true);
    withLocale->setLocaleIdentifier(QStringLiteral("en_US"));
    EXPECT_FALSE(number->isEqual(withLocale));

    // No prefix and an empty one differ.
    Ref<TSNumberFormatter> emptyPrefix = TSNumberFormatter::formatterWithDecimals(2, true);
    emptyPrefix->setPrefix(QStringLiteral(""));
    EXPECT_FALSE(number->isEqual(emptyPrefix));

    EXPECT_TRUE(TSDateFormatter::formatter()->isEqual(makeRef<TSDateFormatter>(1, 0)));
    EXPECT_FALSE(TSDateFormatter::formatter()->isEqual(makeRef<TSDateFormatter>(1, 1)));
    EXPECT_FALSE(TSCustomDateFormatter::formatterWithFormatString("d")->isEqual(TSCustomDateFormatter::formatterWithFormatString("dd")));
}

TEST(TSFormatterValue, CopiesAreEqualAndIndependent)
{
    for (const Ref<TSFormatter>& formatter : sampleFormatters()) {
        Ref<TSFormatter> copy = formatter->copy();
        EXPECT_NE(copy.get(), formatter.get());
        EXPECT_TRUE(copy->isEqual(formatter)) << formatter->archiveClassName().toStdString();
        EXPECT_EQ(copy->stringWithDouble(39585.25, 0, {}), formatter->stringWithDouble(39585.25, 0, {}));
        copy->setLocaleIdentifier(QStringLiteral("ja_JP"));
        EXPECT_FALSE(copy->isEqual(formatter));
    }
    EXPECT_TRUE(TSFormatter::standardFormatter()->localeIdentifier().isNull());
}

TEST(TSFormatterValue, SettingsByKey)
{
    Ref<TSNumberFormatter> number = makeRef<TSNumberFormatter>(2, false, 0, 0, QString(), QString());
    number->setLocaleIdentifier(QStringLiteral("en_US"));
    number->setValueForKey(4, QStringLiteral("decimals"));
    number->setValueForKey(true, QStringLiteral("thousandsSeparator"));
    number->setValueForKey(QStringLiteral(" kg"), QStringLiteral("suffix"));
    EXPECT_EQ(number->stringWithDouble(1234.5, 0, {}), "1,234.5000 kg");
    EXPECT_EQ(number->valueForKey(QStringLiteral("decimals")), 4);
    EXPECT_FALSE(number->valueForKey(QStringLiteral("prefix")).isValid());
    number->setValueForKey(QStringLiteral("de_DE"), QStringLiteral("localeIdentifier"));
    EXPECT_EQ(number->stringWithDouble(1234.5, 0, {}), "1.234,5000 kg");

    Ref<TSDateFormatter> date = TSDateFormatter::formatter();
    date->setValueForKey(3, QStringLiteral("timeStyle"));
    date->setValueForKey(0, QStringLiteral("dateStyle"));
    EXPECT_EQ(date->stringWithDouble(1.5, 0, {}), "36:00");

    Ref<TSCustomDateFormatter> custom = TSCustomDateFormatter::formatter();
    custom->setValueForKey(QStringLiteral("[HH]:mm"), QStringLiteral("formatString"));
    EXPECT_EQ(custom->stringWithDouble(0.5, 0, {}), "12:00");

    try {
        number->setValueForKey(1, QStringLiteral("dateStyle"));
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.name(), "NSUnknownKeyException");
    }
    EXPECT_THROW(TSStandardFormatter::formatter()->valueForKey(QStringLiteral("decimals")), Exception);
}

class Recorder : public Observer {
public:
    void observeValueForKey(ObservationKey, Observable*, ObservationPhase phase, void*) override
    {
        if (phase == ObservationPhase::Did)
            ++count;
    }
    int count = 0;
};

TEST(TSFormatterValue, NegativeAttributesAnnounceEveryRebuild)
{
    Ref<TSNumberFormatter> number = TSNumberFormatter::formatterWithDecimals(2, false, 0);
    EXPECT_TRUE(number->textAttributesForNegativeValues().isEmpty());
    Recorder recorder;
    number->addObserver(&recorder, TSNumberFormatter::textAttributesForNegativeValuesKey());
    number->setNegativeFormat(17);
    EXPECT_EQ(number->textAttributesForNegativeValues().value("NSColor").value<QColor>(), QColor(Qt::red));
    number->setDecimals(3);
    number->setDecimals(3);
    EXPECT_EQ(recorder.count, 2);
    number->removeObserver(&recorder);
}

TEST(TSFormatterValue, Patterns)
{
    EXPECT_EQ(TSNumberFormatter::formatterWithDecimals(2, true)->formatString(), "#,##0.00");
    EXPECT_EQ(TSNumberFormatter::formatterWithDecimals(2, true, 32)->formatString(), "#,##0.00;'('#,##0.00')'");
    EXPECT_EQ(makeRef<TSNumberFormatter>(2, true, 32, 0, "$", QString())->formatString(), "'$'#,##0.00;'($'#,##0.00')'");
    EXPECT_EQ(makeRef<TSNumberFormatter>(0, false, 0, 0, "it's", QString())->formatString(), "'it''s'0");
    EXPECT_EQ(makeRef<TSPercentFormatter>(1, false, 0, 0)->formatString(), "0.0%");
    EXPECT_EQ(TSScientificFormatter::formatter()->formatString(), "0.00E00");

    Ref<TSCurrencyFormatter> currency = makeRef<TSCurrencyFormatter>(0, true, 0, 0);
    currency->setLocaleIdentifier(QStringLiteral("en_US"));
    EXPECT_EQ(currency->formatString(), QStringLiteral("\u00a4#,##0"));
    EXPECT_EQ(currency->formatterCurrencySymbol(), "$");
    currency->setLocaleIdentifier(QStringLiteral("de_DE"));
    EXPECT_EQ(currency->formatterCurrencySymbol(), QStringLiteral("\u20ac"));

    EXPECT_EQ(makeRef<TSDateFormatter>(0, 4)->format(), "[#]:mm:ss");
    Ref<TSDateFormatter> shortDate = TSDateFormatter::formatter();
    shortDate->setLocaleIdentifier(QStringLiteral("de_DE"));
    EXPECT_EQ(shortDate->formatString(), "dd.MM.yy");
    shortDate->invalidateFormatter();
    EXPECT_TRUE(shortDate->format().isNull());
    EXPECT_EQ(shortDate->formatString(), "dd.MM.yy");
    EXPECT_EQ(shortDate->stringWithDouble(0, 0, {}), "01.01.01");
}

TEST(TSFormatterValue, UnknownLocaleFallsBackToCurrent)
{
    for (Ref<TSFormatter> formatter : std::vector<Ref<TSFormatter>>{TSDateFormatter::formatterWithDateStyle(4, 2),
             TSCustomDateFormatter::formatterWithFormatString("MMMM"), TSNumberFormatter::formatterWithDecimals(2, true)}) {
        Ref<TSFormatter> unknown = formatter->copy();
        unknown->setLocaleIdentifier(QStringLiteral("zz_ZZ"));
        EXPECT_EQ(unknown->stringWithDouble(39585.5, 0, {}), formatter->stringWithDouble(39585.5, 0, {}));
    }
}

TEST(TSFormatterValue, FixedExponent)
{
    Ref<TSScientificFormatter> scientific = makeRef<TSScientificFormatter>(2, false, 32, 0);
    scientific->setLocaleIdentifier(QStringLiteral("en_US"));
    EXPECT_EQ(scientific->stringWithDoubleExponent(1234.0, 3, 0, {}), "1.23E3");
    EXPECT_EQ(scientific->stringWithDoubleExponent(-1234.0, 3, 0, {}), "(1.23E3)");
    EXPECT_EQ(scientific->stringWithDoubleExponent(0.0125, -2, 0, {}), "1.25E-2");
    EXPECT_EQ(scientific->stringWithDoubleExponent(1125.0, 0, 0, {}), "1.12E03");
    // The ordinary pattern keeps its rounding after a fixed exponent was shown (half up there).
    EXPECT_EQ(scientific->stringWithDoubleExponent(1125.0, 3, 0, {}), "1.13E3");
    EXPECT_EQ(scientific->stringWithDouble(1125.0, 0, {}), "1.12E03");
    scientific->setSuffix(QStringLiteral(" m"));
    EXPECT_EQ(scientific->stringWithDoubleExponent(-1234.0, 3, 0, {}), "(1.23E3 m)");
}

TEST(TSFormatterValue, SharedFixedFormatter)
{
    EXPECT_EQ(TSNumberFormatter::stringWithDoubleDecimals(1234.567, 2, true, QStringLiteral("en_US")), "1,234.57");
    EXPECT_EQ(TSNumberFormatter::stringWithDoubleDecimals(1234.567, 2, true, QStringLiteral("de_DE")), "1.234,57");
    EXPECT_EQ(TSNumberFormatter::stringWithDoubleDecimals(-1234.567, 0, false, QStringLiteral("en_US")), "-1235");
}

TEST(TSFormatterValue, DatesAndTheirAbsence)
{
    const QDateTime may17 = QDateTime(QDate(2008, 5, 17), QTime(12, 0), Qt::UTC);
    const double serial = doubleValueWithDateOffset(may17, 0);
    Ref<TSFormatter> general = TSStandardFormatter::formatter()->copy();
    general->setLocaleIdentifier(QStringLiteral("en_US"));
    EXPECT_EQ(general->stringWithDate(may17, 0, {}), general->stringWithDouble(serial, 0, {}));
    EXPECT_EQ(TSNumberFormatter::formatterWithDecimals(1)->stringWithDate(may17, 0, {}), "2693.5");

    Ref<TSCustomDateFormatter> custom = TSCustomDateFormatter::formatterWithFormatString("yyyy-MM-dd HH:mm");
    EXPECT_EQ(custom->stringWithDate(may17, 0, {}), "2008-05-17 12:00");
    EXPECT_EQ(custom->stringWithDoubleDate(serial, may17, 0, {}), "2008-05-17 12:00");
    EXPECT_TRUE(custom->stringWithDate(QDateTime(), 0, {}).isNull());
    EXPECT_TRUE(TSDateFormatter::formatter()->stringWithDate(QDateTime(), 0, {}).isNull());
    EXPECT_EQ(custom->stringWithDouble(std::nan(""), 0, {}), "Error!");

    // A format that ICU cannot build.
    Ref<TSNumberFormatter> tooPrecise = TSNumberFormatter::formatterWithDecimals(5000);
    EXPECT_EQ(tooPrecise->stringWithDouble(1, 0, {}), "Error!");
    EXPECT_TRUE(tooPrecise->formatString().isNull());
}

TEST(TSFormatterValue, OlderAndCustomPatterns)
{
    EXPECT_EQ(TSDateFormatter::convertedFormat("h:mm AM/PM"), "h:mm a");
    EXPECT_EQ(TSDateFormatter::convertedFormat("hh:mm"), "HH:mm");
    EXPECT_EQ(TSDateFormatter::convertedFormat("d mmm yyyy"), "d MMM yyyy");
    EXPECT_EQ(TSDateFormatter::convertedFormat("nnnn, mmmm d h:mm:ss.000"), "EEEE, MMMM d H:mm:ss.SSS");

    Ref<TSDateFormatter> older = makeRef<TSDateFormatter>();
    older->setLocaleIdentifier(QStringLiteral("en_US"));
    older->convertFormat(QStringLiteral("d mmm yyyy"));
    EXPECT_TRUE(older->isCustomFormat());
    EXPECT_EQ(older->formatString(), "d MMM yyyy");
    EXPECT_EQ(older->stringWithDouble(0, 0, {}), "1 Jan 2001");
    EXPECT_FALSE(older->copy()->isEqual(older));

    EXPECT_EQ(TSCustomDateFormatter::cleanFormatString("yyyyqQ 'quoted' x"), "yyyyQ 'quoted' ");
    EXPECT_EQ(TSCustomDateFormatter::cleanFormatString("dd.MM.yy"), "dd.MM.yy");
    EXPECT_TRUE(TSCustomDateFormatter::cleanFormatString(QString()).isNull());
    EXPECT_EQ(TSCustomDateFormatter::formatterWithFormatString("yyyyqQ")->formatString(), "yyyyqQ");
}
}
