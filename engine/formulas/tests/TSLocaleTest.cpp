#include "TSLocale.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <atomic>
#include <thread>
#include <vector>

namespace {

QString text(const QVariantMap& locale, const QString& key)
{
    return locale.value(key).toString();
}

// Pins the locale that the Default, AppleWorks and UniversalAccess dictionaries are made
// from, and returns to the process locale afterwards.
class SystemLocale : public ::testing::Test {
protected:
    void TearDown() override { TSLocale::setSystemLocaleIdentifierForTesting({}); }
};

} // namespace

TEST(TSLocaleTest, FixedDictionariesHoldTheNeutralForms)
{
    const QVariantMap& internal = TSLocale::internalLocale();
    const QVariantMap expected{
        {"LocaleType", "Internal"},
        {"NSDateTimeOrdering", "MDYH"},
        {"DateSeparator", "/"},
        {"TimeSeparator", ":"},
        {"MillisecondSeparator", "."},
        {"NSShortDateFormatString", "%m/%d/%Y"},
        {"NSShortTimeDateFormatString", "%m/%d/%Y %H:%M:%S"},
        {"NSTimeFormatString", "[#]:%M:%S"},
        {"NSDecimalSeparator", "."},
        {"NSThousandsSeparator", ","},
        {"MinusSign", "-"},
        {"NegativePrefix", "-"},
        {"NegativeSuffix", ""},
        {"TwoDigitsYear", 29},
        {"ArgumentSeparator", ";"},
        {"LocalizeFunctions", "NO"},
    };
    EXPECT_EQ(internal, expected);
    EXPECT_EQ(internal.value(TSTwoDigitsYear).toInt(), 29);
    EXPECT_EQ(&TSLocale::internalLocale(), &internal);

    // Excel differs only in its type and argument separator, OpenDocument only in its type.
    QVariantMap excel = TSLocale::excelLocale();
    EXPECT_EQ(text(excel, TSLocaleType), "Excel");
    EXPECT_EQ(text(excel, TSArgumentSeparator), ",");
    excel.insert(TSLocaleType, TSInternalLocaleType);
    excel.insert(TSArgumentSeparator, ";");
    EXPECT_EQ(excel, internal);

    QVariantMap openDocument = TSLocale::openDocumentLocale();
    EXPECT_EQ(text(openDocument, TSLocaleType), "OpenDocument");
    openDocument.insert(TSLocaleType, TSInternalLocaleType);
    EXPECT_EQ(openDocument, internal);
}

TEST(TSLocaleTest, KeyConstantsAreTheKeyTexts)
{
    const QStringList constants{TSLocaleType, TSDateSeparator, TSTimeSeparator, TSMillisecondSeparator,
                                TSMinusSign, TSNegativePrefix, TSNegativeSuffix, TSTwoDigitsYear,
                                TSArgumentSeparator, TSLocalizeFunctions, TSDefaultLocaleType,
                                TSInternalLocaleType, TSExcelLocaleType, TSOpenDocumentLocaleType,
                                TSAppleWorksLocaleType, TSUniversalAccessLocaleType};
    const QStringList texts{"LocaleType", "DateSeparator", "TimeSeparator", "MillisecondSeparator",
                            "MinusSign", "NegativePrefix", "NegativeSuffix", "TwoDigitsYear",
                            "ArgumentSeparator", "LocalizeFunctions", "Default", "Internal", "Excel",
                            "OpenDocument", "AppleWorks", "UniversalAccess"};
    EXPECT_EQ(constants, texts);
}

TEST(TSLocaleTest, ConvertDateFormatString)
{
    struct Case {
        const char* format;
        const char* result;
        const char* separator;
        const char* timeSeparator;
        const char* ordering;
    };
    const Case cases[] = {
        {"%d.%m.%Y", "%d.%m.%Y", ".", "", "DMYH"},
        {"%1m/%e/%y", "%m/%d/%Y", "/", "", "MDYH"},
        {"%Y-%m-%d", "%Y-%m-%d", "-", "", "YMDH"},
        {"%d %m %Y", "%d %m %Y", "", "", "DMYH"},
        {"%b %e, %Y", "%b %d, %Y", "", "", "MDYH"},
        {"%a %d", "%a %d", "", "", "aDH"},
        // Seconds are added after the minutes, joined by the time separator.
        {"%m/%d/%Y %H:%M", "%m/%d/%Y %H:%M:%S", "/", ":", "MDYHMH"},
        {"%m/%d/%Y %H:%M:%S", "%m/%d/%Y %H:%M:%S", "/", ":", "MDYHMSH"},
        {"%d.%m.%Y, %1I.%M %p", "%d.%m.%Y, %I.%M.%S %p", ".", ".", "DMYIMpH"},
        {"%H:%M", "%H:%M:%S", "", ":", "HMH"},
        {"%M", "%M", "", "", "MH"},  // no hours: nothing to join seconds with
        {"", "", "", "", "H"},
    };
    for (const Case& c : cases) {
        QString separator, timeSeparator, ordering;
        EXPECT_EQ(TSLocale::convertDateFormatString(c.format, &separator, &timeSeparator, &ordering), c.result)
            << c.format;
        EXPECT_EQ(separator, c.separator) << c.format;
        EXPECT_EQ(timeSeparator, c.timeSeparator) << c.format;
        EXPECT_EQ(ordering, c.ordering) << c.format;
        EXPECT_EQ(TSLocale::convertDateFormatString(c.format, nullptr, nullptr, nullptr), c.result) << c.format;
    }

    // Out parameters that already hold a value keep it.
    QString separator = "x", timeSeparator = "y", ordering = "z";
    TSLocale::convertDateFormatString("%d.%m.%Y %H:%M", &separator, &timeSeparator, &ordering);
    EXPECT_EQ(separator, "x");
    EXPECT_EQ(timeSeparator, "y");
    EXPECT_EQ(ordering, "z");

    // A stray "%" at the end does not read past the text.
    EXPECT_EQ(TSLocale::convertDateFormatString("%d%", nullptr, nullptr, nullptr), "%d%");
    EXPECT_EQ(TSLocale::convertDateFormatString("%d%1", nullptr, nullptr, nullptr), "%d%");
}

TEST(TSLocaleTest, ConvertTimeFormatString)
{
    const std::pair<const char*, const char*> cases[] = {
        {"%1H:%M:%S", "[#]:%M:%S"},
        {"%H:%M:%S", "[##]:%M:%S"},
        {"%1I:%M:%S %p", "[*]:%M:%S %p"},
        {"%I:%M %p", "[**]:%M %p"},
        {"%M:%S", "%M:%S"},
    };
    for (const auto& [format, expected] : cases)
        EXPECT_EQ(TSLocale::convertTimeFormatString(format), expected) << format;
}

TEST(TSLocaleTest, ConvertFormatterString)
{
    const std::pair<const char*, const char*> cases[] = {
        {"dd.MM.yy", "%d.%m.%Y"},
        {"y-MM-dd", "%Y-%m-%d"},
        {"dd/MM/yyyy", "%d/%m/%Y"},
        {"HH:mm:ss", "%H:%M:%S"},
        // Fields without leading zeros get the calendar codes that drop them.
        {"M/d/yy", "%1m/%e/%Y"},
        {"h:mm:ss a", "%1I:%M:%S %p"},
        {"H:mm", "%1H:%M"},
        {"hh:mm a", "%I:%M %p"},
        {"dd-MMM-y", "%d-%b-%Y"},
        {"EEEE d MMMM", "%A %e %B"},
        // Quoted text is literal, '' is one apostrophe, "%" is escaped.
        {"HH 'h' mm", "%H h %M"},
        {"d 'de' MMMM", "%e de %B"},
        {"HH'''h'", "%H'h"},
        {"'o''clock' h", "o'clock %1I"},
        {"d.M.y '%'", "%e.%1m.%Y %%"},
        // Letters without a calendar code stay as they are.
        {"G y", "G %Y"},
        {"", ""},
    };
    for (const auto& [pattern, expected] : cases)
        EXPECT_EQ(TSLocale::convertFormatterString(pattern), expected) << pattern;
}

TEST(TSLocaleTest, DictionaryFromLocaleIdentifier)
{
    struct Case {
        const char* identifier;
        const char16_t* decimal;
        const char16_t* grouping;
        const char* ordering;
        const char* dateSeparator;
        const char* shortDate;
        const char16_t* shortDateTime;
        const char16_t* time;
    };
    // Formats as ICU 72 (CLDR 42) gives them; en_US writes a narrow no-break space before AM/PM.
    const Case cases[] = {
        {"en_US", u".", u",", "MDYH", "/", "%m/%d/%Y", u"%m/%d/%Y, %I:%M:%S\u202F%p", u"[*]:%M:%S\u202F%p"},
        {"de_DE", u",", u".", "DMYH", ".", "%d.%m.%Y", u"%d.%m.%Y, %H:%M:%S", u"[##]:%M:%S"},
        {"fr_FR", u",", u"\u202F", "DMYH", "/", "%d/%m/%Y", u"%d/%m/%Y %H:%M:%S", u"[##]:%M:%S"},
        {"de-CH", u".", u"\u2019", "DMYH", ".", "%d.%m.%Y", u"%d.%m.%Y, %H:%M:%S", u"[##]:%M:%S"},
        {"ja_JP", u".", u",", "YMDH", "/", "%Y/%m/%d", u"%Y/%m/%d %H:%M:%S", u"[#]:%M:%S"},
    };
    for (const Case& c : cases) {
        const QVariantMap& locale = TSLocale::localeWithLocaleIdentifier(c.identifier);
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(text(locale, TSLocaleType), c.identifier);
        EXPECT_EQ(text(locale, NSDecimalSeparator), QString::fromUtf16(c.decimal));
        EXPECT_EQ(text(locale, TSMillisecondSeparator), QString::fromUtf16(c.decimal));
        EXPECT_EQ(text(locale, NSThousandsSeparator), QString::fromUtf16(c.grouping));
        EXPECT_EQ(text(locale, NSDateTimeOrdering), c.ordering);
        EXPECT_EQ(text(locale, TSDateSeparator), c.dateSeparator);
        EXPECT_EQ(text(locale, TSTimeSeparator), ":");
        EXPECT_EQ(text(locale, NSShortDateFormatString), c.shortDate);
        EXPECT_EQ(text(locale, NSShortTimeDateFormatString), QString::fromUtf16(c.shortDateTime));
        EXPECT_EQ(text(locale, NSTimeFormatString), QString::fromUtf16(c.time));
        EXPECT_EQ(text(locale, TSMinusSign), "-");
        EXPECT_EQ(text(locale, TSNegativePrefix), "-");
        EXPECT_EQ(text(locale, TSNegativeSuffix), "");
        EXPECT_EQ(locale.value(TSTwoDigitsYear).toInt(), 29);
        EXPECT_EQ(text(locale, TSArgumentSeparator), ";");
        EXPECT_EQ(text(locale, TSLocalizeFunctions), "YES");
        EXPECT_EQ(&TSLocale::localeWithLocaleIdentifier(c.identifier), &locale);
    }
}

TEST(TSLocaleTest, UnknownIdentifierGivesACachedCopyOfTheDefault)
{
    for (const char* identifier : {"xx_YY", "not a locale!!", ""}) {
        SCOPED_TRACE(identifier);
        const QVariantMap& locale = TSLocale::localeWithLocaleIdentifier(identifier);
        EXPECT_EQ(locale, TSLocale::defaultLocale());
        EXPECT_EQ(text(locale, TSLocaleType), "Default");
        EXPECT_NE(&locale, &TSLocale::defaultLocale());
        EXPECT_EQ(&TSLocale::localeWithLocaleIdentifier(identifier), &locale);
    }
}

TEST_F(SystemLocale, DefaultAppleWorksAndUniversalAccessFollowTheSystemLocale)
{
    TSLocale::setSystemLocaleIdentifierForTesting("de_DE");
    const QVariantMap& defaults = TSLocale::defaultLocale();
    const QVariantMap expected{
        {"LocaleType", "Default"},
        {"NSDateTimeOrdering", "DMYH"},
        {"DateSeparator", "."},
        {"TimeSeparator", ":"},
        {"MillisecondSeparator", ","},
        {"NSShortDateFormatString", "%d.%m.%Y"},
        {"NSShortTimeDateFormatString", "%d.%m.%Y, %H:%M:%S"},
        {"NSTimeFormatString", "[##]:%M:%S"},
        {"NSDecimalSeparator", ","},
        {"NSThousandsSeparator", "."},
        {"MinusSign", "-"},
        {"NegativePrefix", "-"},
        {"NegativeSuffix", ""},
        {"TwoDigitsYear", 29},
        {"ArgumentSeparator", ";"},
        {"LocalizeFunctions", "YES"},
    };
    EXPECT_EQ(defaults, expected);
    EXPECT_EQ(&TSLocale::defaultLocale(), &defaults);

    QVariantMap universalAccess = TSLocale::universalAccessLocale();
    EXPECT_EQ(text(universalAccess, TSLocaleType), "UniversalAccess");
    universalAccess.insert(TSLocaleType, TSDefaultLocaleType);
    EXPECT_EQ(universalAccess, defaults);

    // AppleWorks keeps the user's formats and separators but fixed signs and no translation.
    QVariantMap appleWorks = TSLocale::appleWorksLocale();
    EXPECT_EQ(text(appleWorks, TSLocaleType), "AppleWorks");
    EXPECT_EQ(text(appleWorks, TSLocalizeFunctions), "NO");
    appleWorks.insert(TSLocaleType, TSDefaultLocaleType);
    appleWorks.insert(TSLocalizeFunctions, "YES");
    EXPECT_EQ(appleWorks, defaults);

    // Switching again makes new dictionaries; references handed out before stay valid.
    TSLocale::setSystemLocaleIdentifierForTesting("en_US");
    const QVariantMap& american = TSLocale::defaultLocale();
    EXPECT_EQ(text(american, NSDecimalSeparator), ".");
    EXPECT_EQ(text(american, NSDateTimeOrdering), "MDYH");
    EXPECT_EQ(text(defaults, NSDecimalSeparator), ",");
    EXPECT_EQ(text(TSLocale::appleWorksLocale(), NSShortDateFormatString), "%m/%d/%Y");
}

TEST_F(SystemLocale, ProcessLocaleAlwaysGivesADictionary)
{
    TSLocale::setSystemLocaleIdentifierForTesting({});
    const QVariantMap& defaults = TSLocale::defaultLocale();
    EXPECT_EQ(text(defaults, TSLocaleType), "Default");
    EXPECT_FALSE(text(defaults, TSDateSeparator).isEmpty());
    EXPECT_FALSE(text(defaults, TSTimeSeparator).isEmpty());
    EXPECT_FALSE(text(defaults, NSDecimalSeparator).isEmpty());
    EXPECT_TRUE(text(defaults, NSDateTimeOrdering).endsWith('H'));
    EXPECT_EQ(text(defaults, TSArgumentSeparator), ";");

    // A system locale that ICU has no data for still gives every key, from ICU's fallback data.
    TSLocale::setSystemLocaleIdentifierForTesting("xx_YY");
    const QVariantMap& unknown = TSLocale::defaultLocale();
    for (const QString& key : {TSDateSeparator, TSTimeSeparator, TSMillisecondSeparator, NSDecimalSeparator,
                               NSThousandsSeparator, NSDateTimeOrdering, NSShortDateFormatString,
                               NSShortTimeDateFormatString, NSTimeFormatString, TSMinusSign, TSNegativePrefix})
        EXPECT_FALSE(text(unknown, key).isEmpty()) << key.toStdString();
    EXPECT_EQ(text(unknown, TSLocalizeFunctions), "YES");
    EXPECT_EQ(unknown.value(TSTwoDigitsYear).toInt(), 29);
}

namespace {
std::atomic<int> observerCalls{0};
std::atomic<bool> flagSeenByObserver{false};
void recordLocalizeFunctions()
{
    ++observerCalls;
    flagSeenByObserver = TSLocale::localizeFunctions();
}
} // namespace

TEST(TSLocaleTest, SetLocalizeFunctionsStoresTheFlagBeforeCallingObservers)
{
    const bool before = TSLocale::localizeFunctions();
    TSLocale::addLocalizeFunctionsObserver(&recordLocalizeFunctions);
    TSLocale::addLocalizeFunctionsObserver(&recordLocalizeFunctions);  // registered once
    TSLocale::addLocalizeFunctionsObserver(nullptr);
    observerCalls = 0;

    TSLocale::setLocalizeFunctions(true);
    EXPECT_TRUE(TSLocale::localizeFunctions());
    EXPECT_EQ(observerCalls, 1);
    EXPECT_TRUE(flagSeenByObserver);

    // Every call notifies, also one that does not change the flag.
    TSLocale::setLocalizeFunctions(false);
    TSLocale::setLocalizeFunctions(false);
    EXPECT_FALSE(TSLocale::localizeFunctions());
    EXPECT_EQ(observerCalls, 3);
    EXPECT_FALSE(flagSeenByObserver);

    TSLocale::setLocalizeFunctions(before);
}

TEST(TSLocaleTest, ConcurrentFirstRequestsShareOneDictionary)
{
    constexpr int threadCount = 8;
    std::vector<const QVariantMap*> identifierResults(threadCount);
    std::vector<const QVariantMap*> universalResults(threadCount);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back([&, i] {
            while (!go)
                std::this_thread::yield();
            identifierResults[i] = &TSLocale::localeWithLocaleIdentifier("it_IT");
            universalResults[i] = &TSLocale::universalAccessLocale();
        });
    }
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 1; i < threadCount; ++i) {
        EXPECT_EQ(identifierResults[i], identifierResults[0]);
        EXPECT_EQ(universalResults[i], universalResults[0]);
    }
    EXPECT_EQ(text(*identifierResults[0], NSDecimalSeparator), ",");
}
