// DATEVALUE and TIMEVALUE: texts read as the workbook reads typed dates, never as formulas.

#include "TSFunctionTestSupport.h"

#include "TSDateFunctions.h"
#include "TSExprList.h"
#include "TSExprString.h"

using namespace functiontest;

TEST(TSDateValue, DatesAndTimesOfTexts)
{
    FunctionSheet book; // internal locale: month/day/year
    expectTable(book, {
        {"=DATEVALUE(\"3/15/2008\")", "date:38060"},
        {"=DATEVALUE(\"3/15/2008 18:00\")", "date:38060"},
        {"=TIMEVALUE(\"3/15/2008 18:00\")", "date:0.75"},
        {"=TIMEVALUE(\"18:00\")", "date:0.75"},
        {"=TIMEVALUE(\"6:30:36\")", "date:0.271250000000000"},
        {"=DATEVALUE(\"1/1/1904\")", "date:0"},
        {"=DATEVALUE(42)", "#VALUE!"},
        {"=DATEVALUE(DATE(2008;3;15))", "#VALUE!"}, // a date is no text
        {"=DATEVALUE(\"no date\")", "#VALUE!"},
        {"=DATEVALUE(\"=DATE(2008;3;15)\")", "#VALUE!"}, // never a formula
        {"=DATEVALUE(1/0)", "#DIV/0!"},
        {"=DATEVALUE(\"1\";\"2\")", "#ARG!"},
        {"=TIMEVALUE()", "#ARG!"},
    });
}

TEST(TSDateValue, BeforeTheBaseDate)
{
    FunctionSheet book;
    // 1903-12-31 06:00 is serial -0.75: DATEVALUE truncates toward zero, to the later
    // midnight; TIMEVALUE keeps what it read.
    expectTable(book, {
        {"=DATEVALUE(\"12/31/1903 6:00\")", "date:0"},
        {"=TIMEVALUE(\"12/31/1903 6:00\")", "date:-0.75"},
    });
}

TEST(TSDateValue, TheWorkbookLocaleAndDateSystem)
{
    FunctionSheet book;
    book.document()->setLocale(TSLocale::localeWithLocaleIdentifier("de_DE"));
    expectTable(book, {{"=DATEVALUE(\"15.03.2008\")", "date:38060"}});
    // The 1900 system moves serials by 1462 days.
    QVariantMap settings = book.document()->settings();
    settings.insert("dateOffset", TSDocument::DefaultDateOffset + 1462.0 * 86400.0);
    book.document()->setSettings(settings);
    expectTable(book, {{"=DATEVALUE(\"15.03.2008\")", "date:39522"}});
}
