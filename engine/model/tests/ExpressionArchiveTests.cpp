#include "ExpressionTestSupport.h"

#include "KeyedArchiver.h"
#include "TSDateSerial.h"
#include "TSDocument.h"
#include "TSExprBoolean.h"
#include "TSExprDate.h"
#include "TSExprNone.h"
#include "TSExprString.h"

#include <gtest/gtest.h>

#include <memory>

using namespace modeltest;

namespace {

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

} // namespace

TEST(ExpressionArchive, NumbersAndTexts)
{
    RoundTrip read;
    auto number = TSExprNumber::numberWithDouble(-12.5);
    number->setNegative(true);
    TSExprNumber* copy = read.of<TSExprNumber>(number.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->archiveClassName(), "TSExprNumber");
    EXPECT_EQ(copy->doubleValue(), -12.5);
    EXPECT_FALSE(copy->isNegative()); // not archived

    // The exponent is not archived: a copy prints its whole value with E0.
    auto scientific = TSExprScientific::numberWithDouble(1500, 3);
    TSExprScientific* sciCopy = read.of<TSExprScientific>(scientific.get());
    ASSERT_NE(sciCopy, nullptr);
    EXPECT_EQ(sciCopy->exponent(), 0);
    EXPECT_EQ(sciCopy->descriptionWithLocale(internalLocale()), "1500E0");

    auto text = TSExprString::stringWithString("12");
    text->setQuoted(true);
    TSExprString* textCopy = read.of<TSExprString>(text.get());
    ASSERT_NE(textCopy, nullptr);
    EXPECT_EQ(textCopy->string(), "12");
    EXPECT_TRUE(textCopy->isQuoted());
}

TEST(ExpressionArchive, BooleansKeepTheirTruthAndTheGapStaysShared)
{
    RoundTrip read;
    TSExprBoolean* yes = read.of<TSExprBoolean>(TSExprBoolean::booleanTrue());
    TSExprBoolean* no = read.of<TSExprBoolean>(TSExprBoolean::booleanFalse());
    ASSERT_TRUE(yes && no);
    EXPECT_TRUE(yes->booleanValue());
    EXPECT_FALSE(no->booleanValue());
    EXPECT_EQ(yes->descriptionWithLocale(internalLocale()), "TRUE");
    EXPECT_EQ(read.of<TSExprNone>(TSExprNone::noneExpression()), TSExprNone::noneExpression());
}

TEST(ExpressionArchive, DatesAndTimes)
{
    RoundTrip read;
    auto date = TSExprDate::dateWithCalendarDate(utc(2005, 3, 7, 13, 45, 30, 250));
    date->setHasMilliseconds(true);
    TSExprDate* copy = read.of<TSExprDate>(date.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isTime());
    EXPECT_EQ(copy->date(), date->date());
    EXPECT_TRUE(copy->hasMilliseconds());
    EXPECT_EQ(copy->descriptionWithLocale(internalLocale()), "03/07/2005 13:45:30.25");

    auto time = TSExprTime::dateWithCalendarDate(dateWithDouble(1.5, TSDocument::DefaultDateOffset));
    TSExprTime* timeCopy = read.of<TSExprTime>(time.get());
    ASSERT_NE(timeCopy, nullptr);
    EXPECT_EQ(timeCopy->descriptionWithLocale(internalLocale()), "36:00:00");
}

TEST(ExpressionArchive, SharedErrorsComeBackSharedAndCallsKeepTheCall)
{
    RoundTrip read;
    for (TSExprError* shared : {TSExprError::sharedInstance(), static_cast<TSExprError*>(TSExprDivisionNull::sharedInstance()),
                                static_cast<TSExprError*>(TSExprWrongName::sharedInstance()),
                                static_cast<TSExprError*>(TSExprNotAvailable::sharedInstance())})
        EXPECT_EQ(read.of<TSExprError>(shared), shared) << shared->errorString().toStdString();

    auto arguments = argumentList({3});
    auto call = TSExprFuncNotAvailable::functionNotAvailableWithName("FOO", arguments.get());
    auto* copy = read.of<TSExprFuncNotAvailable>(call.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, call.get());
    EXPECT_EQ(copy->name(), "FOO");
    EXPECT_EQ(copy->descriptionWithLocale(internalLocale()), "FOO(3)");

    auto count = TSExprWrongNumberOfArguments::wrongNumberOfArgumentsWithName("ABS", nullptr);
    auto* countCopy = read.of<TSExprWrongNumberOfArguments>(count.get());
    ASSERT_NE(countCopy, nullptr);
    EXPECT_EQ(countCopy->descriptionWithLocale({}), "ABS()");
    EXPECT_EQ(countCopy->parameter(), nullptr);
}

TEST(ExpressionArchive, EveryValueClassIsRegistered)
{
    for (const char* name : {"TSExprNumber", "TSExprScientific", "TSExprString", "TSExprBoolean", "TSExprNone", "TSExprDate",
                             "TSExprTime", "TSExprError", "TSExprBrokenReference", "TSExprWrongDataType", "TSExprDivisionNull",
                             "TSExprValueRange", "TSExprNullError", "TSExprWrongName", "TSExprNotAvailable",
                             "TSExprFuncNotAvailable", "TSExprWrongNumberOfArguments"})
        EXPECT_TRUE(KeyedUnarchiver::isRegistered(name)) << name;
    EXPECT_FALSE(KeyedUnarchiver::isRegistered("TSExpression"));
}
