#include "QtTestPrinters.h"
#include "StringTable.h"
#include "TSExprBoolean.h"
#include "TSLocale.h"

#include <gtest/gtest.h>

TEST(TSExprBoolean, TranslatedTextsFollowTheLocalizationSwitch)
{
    StringTable::setLanguageForTesting(QStringLiteral("de"));
    TSLocale::setLocalizeFunctions(true);
    EXPECT_EQ(TSExprBoolean::trueStringValue(), "WAHR");
    EXPECT_EQ(TSExprBoolean::falseStringValue(), "FALSCH");
    StringTable::setLanguageForTesting(QStringLiteral("en"));
    TSLocale::setLocalizeFunctions(true);
    EXPECT_EQ(TSExprBoolean::trueStringValue(), "TRUE");
    TSLocale::setLocalizeFunctions(false);
    StringTable::setLanguageForTesting(QString());
}
