#include "QtTestPrinters.h"
#include "StringTable.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The tables come from tests/strings.qrc: "Test" in en, de and de_CH, and "Broken" whose
// only file is not valid JSON.
namespace {

TEST(StringTableTest, FallsBackFromRegionToLanguageToEnglishToTheKey)
{
    struct Case {
        const char* language;
        const char* key;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"de_CH", "Chart", "Grafik"},
        {"de-CH", "Chart", "Grafik"},
        {"de_CH", "SUM", "SUMME"},
        {"de_AT", "Chart", "Diagramm"},
        {"de", "TRUE", "WAHR"},
        {"de", "OnlyEnglish", "only in English"},
        {"de", "Number", "Number"}, // not a text: as if missing
        {"fr_FR", "SUM", "SUM"},
        {"C", "Chart", "Chart"},
        {"de_CH", "NoSuchKey", "NoSuchKey"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringTable::localizedString(QStringLiteral("Test"), QString::fromLatin1(c.key), QString::fromLatin1(c.language)),
                  QString::fromUtf8(c.text))
            << c.language << " " << c.key;
}

TEST(StringTableTest, MissingOrBrokenTablesAnswerTheKey)
{
    EXPECT_EQ(StringTable::localizedString(QStringLiteral("NoSuchTable"), QStringLiteral("SUM"), QStringLiteral("de")), QStringLiteral("SUM"));
    EXPECT_EQ(StringTable::localizedString(QStringLiteral("Broken"), QStringLiteral("SUM"), QStringLiteral("en")), QStringLiteral("SUM"));
}

TEST(StringTableTest, LanguageCanBePinned)
{
    StringTable::setLanguageForTesting(QStringLiteral("de_CH"));
    EXPECT_EQ(StringTable::currentLanguage(), QStringLiteral("de_CH"));
    EXPECT_EQ(StringTable::localizedString(QStringLiteral("Test"), QStringLiteral("Chart")), QStringLiteral("Grafik"));
    StringTable::setLanguageForTesting(QString());
    EXPECT_EQ(StringTable::currentLanguage(), QLocale().uiLanguages().value(0, QLocale().name()));
}

TEST(StringTableTest, LookupsFromSeveralThreads)
{
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&wrong, t] {
            const QString language = t % 2 ? QStringLiteral("de") : QStringLiteral("en_GB");
            const QString expected = t % 2 ? QStringLiteral("SUMME") : QStringLiteral("SUM");
            for (int i = 0; i < 500; ++i)
                if (StringTable::localizedString(QStringLiteral("Test"), QStringLiteral("SUM"), language) != expected)
                    ++wrong;
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
