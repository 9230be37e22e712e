// The text functions, typed as formulas into cells of a workbook in the internal locale, and
// FIXED and VALUE under pinned en_US and de_DE workbooks. Rows marked "mended" differ on
// purpose from the behaviour one might copy from older spreadsheets.

#include "TSFunctionTestSupport.h"

#include "TSExprList.h"
#include "TSExprString.h"
#include "TSLocale.h"
#include "TSStyle.h"
#include "TSTextFunctions.h"

using namespace functiontest;

namespace {

// A workbook whose locale (parser, separators) is that of a platform locale identifier; the
// user's settings and the process locale are pinned to the same locale while it lives.
class LocaleBook : public FunctionSheet {
public:
    explicit LocaleBook(const char* identifier) : m_pinned(QString::fromLatin1(identifier))
    {
        document()->setLocale(TSLocale::localeWithLocaleIdentifier(QString::fromLatin1(identifier)));
    }

private:
    PinnedLocale m_pinned;
};

// The outcome of a call of F with one text argument, stored in a scratch cell.
template <typename F>
QString callWithText(FunctionSheet& book, const QString& text)
{
    Ref<TSExprList> arguments = TSExprList::createWithExpression(TSExprString::stringWithString(text).get());
    return outcomeOf(book.store(makeRef<F>(arguments.get()).get(), 20, 201));
}

} // namespace

TEST(TSTextFunctions, LeftRightMidLen)
{
    FunctionSheet book;
    expectTable(book, {
        {"=LEFT(\"abcdef\";2)", "\"ab\""},
        {"=LEFT(\"abc\";-1)", "\"\""},
        {"=LEFT(\"abc\";3)", "\"abc\""},
        {"=LEFT(\"abc\";99)", "\"abc\""},
        {"=LEFT(\"abc\";1.9)", "\"a\""},
        {"=LEFT(\"abc\";\"x\")", "#VALUE!"},
        {"=LEFT(12345;2)", "\"12\""},
        {"=LEFT(\"\";2)", "empty"}, // the empty literal reads as no text
        {"=LEFT(\"abc\")", "#ARG!"},
        {"=RIGHT(\"abcdef\";2)", "\"ef\""},
        {"=RIGHT(\"abc\";5)", "\"abc\""},
        {"=RIGHT(\"abc\";-1)", "\"\""},
        {"=RIGHT(TRUE;2)", "\"UE\""},
        {"=MID(\"abcdef\";2;3)", "\"bcd\""},
        {"=MID(\"abcdef\";0;3)", "#VALUE!"},
        {"=MID(\"abcdef\";0.5;2)", "\"ab\""},
        {"=MID(\"abc\";4;2)", "\"\""},   // one past the end: the empty text
        {"=MID(\"abc\";5;2)", "empty"},  // two past the end: no text
        {"=MID(\"abc\";1;0)", "empty"},
        {"=MID(\"abc\";1;-1)", "#VALUE!"},
        {"=MID(\"abc\";2;99)", "\"bc\""},
        {"=LEN(\"abc\")", "3"},
        {"=LEN(\"\")", "0"},
        {"=LEN(1/4)", "4"},
        {"=LEN(1/0)", "#DIV/0!"},
    });
    // Lengths count UTF-16 units: a character beyond the basic plane counts twice.
    EXPECT_EQ(callWithText<TSFuncLen>(book, QString::fromUtf8("x\xF0\x9D\x84\x9Ey")), "4");
}

TEST(TSTextFunctions, CaseAndBlanks)
{
    FunctionSheet book;
    expectTable(book, {
        {"=LOWER(\"AbC\")", "\"abc\""},
        {"=UPPER(\"straße\")", "\"STRASSE\""},
        {"=UPPER(\"\")", "empty"},
        {"=PROPER(\"hello wORLD\tagain\")", "\"Hello World\tAgain\""},
        {"=PROPER(\"o'neil 2nd\")", "\"O'neil 2nd\""},
        {"=TRIM(\"  a  b  \")", "\"a  b\""},
        {"=TRIM(\"\ta\t\")", "\"a\""},
        {"=TRIM(\"   \")", "\"\""},
    });
    // The no-break space is trimmed; line ends are not.
    EXPECT_EQ(callWithText<TSFuncTrim>(book, QString::fromUtf8("\xC2\xA0x\n")), "\"x\n\"");
}

TEST(TSTextFunctions, FindAndSearch)
{
    FunctionSheet book;
    expectTable(book, {
        {"=FIND(\"b\";\"abcb\")", "2"},
        {"=FIND(\"b\";\"abcb\";3)", "4"},
        {"=FIND(\"B\";\"abc\")", "#VALUE!"},
        {"=SEARCH(\"B\";\"abc\")", "2"},
        {"=FIND(\"\";\"abc\")", "1"},
        {"=FIND(\"\";\"abc\";4)", "4"}, // an empty needle: the start, up to one past the end
        {"=FIND(\"\";\"abc\";5)", "#VALUE!"},
        {"=FIND(\"a\";\"abc\";4)", "#VALUE!"},
        {"=FIND(\"a\";\"abc\";0)", "#VALUE!"},
        {"=FIND(\"x\";\"abc\")", "#VALUE!"},
        {"=SEARCH(\"?\";\"abc\")", "#VALUE!"}, // no wildcards
        {"=FIND(\"a\";\"\")", "#VALUE!"},
        {"=FIND(\"a\";\"abc\";\"x\")", "#VALUE!"},
        {"=FIND(\"a\")", "#ARG!"},
    });
    EXPECT_EQ(TSFuncFind::option(), 2);
    EXPECT_EQ(TSFuncSearch::option(), 1);
}

TEST(TSTextFunctions, ReplaceSubstituteRept)
{
    FunctionSheet book;
    expectTable(book, {
        {"=REPLACE(\"abcdef\";2;3;\"X\")", "\"aXef\""},
        {"=REPLACE(\"abc\";2;0;\"X\")", "\"abc\""}, // length 0 inserts nothing
        {"=REPLACE(\"abc\";9;1;\"X\")", "\"abcX\""},
        {"=REPLACE(\"\";1;1;\"X\")", "empty"},
        {"=REPLACE(\"abc\";1;3;\"\")", "empty"},
        {"=REPLACE(\"abc\";0;1;\"X\")", "#VALUE!"},
        {"=REPLACE(\"abc\";1;-1;\"X\")", "#VALUE!"},
        {"=SUBSTITUTE(\"aaaa\";\"aa\";\"b\";2)", "\"aba\""},
        {"=SUBSTITUTE(\"aaaa\";\"aa\";\"b\")", "\"bb\""},
        {"=SUBSTITUTE(\"aaaa\";\"aa\";\"b\";4)", "\"aaaa\""},
        {"=SUBSTITUTE(\"abcabc\";\"b\";\"\")", "\"acac\""},
        {"=SUBSTITUTE(\"aa\";\"a\";\"\")", "empty"},
        {"=SUBSTITUTE(\"abc\";\"\";\"x\")", "\"abc\""},
        {"=SUBSTITUTE(\"aBc\";\"b\";\"x\")", "\"aBc\""},
        {"=SUBSTITUTE(\"abc\";\"b\";\"x\";0)", "#VALUE!"},
        {"=SUBSTITUTE(\"abc\";\"b\")", "#ARG!"},
        {"=REPT(\"ab\";3)", "\"ababab\""},
        {"=REPT(\"ab\";0)", "empty"},
        {"=REPT(\"ab\";-1)", "#VALUE!"},
        {"=REPT(\"ab\";2.9)", "\"abab\""},
    });
}

TEST(TSTextFunctions, BuiltTextsStopAtTheLengthLimit)
{
    // Mended: a text longer than 32,767 units is "#VALUE!", however it is built.
    FunctionSheet book;
    EXPECT_EQ(book.result("=LEN(REPT(\"a\";32767))"), "32767");
    expectTable(book, {
        {"=REPT(\"a\";32768)", "#VALUE!"},
        {"=REPT(\"ab\";1E9)", "#VALUE!"},
        {"=REPT(\"ab\";1E300)", "#VALUE!"},
        {"=SUBSTITUTE(REPT(\"a\";20000);\"a\";\"bb\")", "#VALUE!"},
        {"=LEN(REPLACE(REPT(\"a\";32767);1;0;\"b\"))", "32767"}, // length 0: nothing inserted
        {"=LEN(REPLACE(REPT(\"a\";32767);1;1;\"b\"))", "32767"},
        {"=REPLACE(REPT(\"a\";32767);1;1;\"bb\")", "#VALUE!"},
    });
}

TEST(TSTextFunctions, ExactCharCodeT)
{
    FunctionSheet book;
    expectTable(book, {
        {"=EXACT(\"a\";\"a\")", "TRUE"},
        {"=EXACT(\"a\";\"A\")", "FALSE"},
        {"=EXACT(1;1)", "TRUE"},
        {"=EXACT(\"1\";1)", "FALSE"}, // a text and a number are never equal
        {"=EXACT(DATE(2001;1;1);35430)", "TRUE"},
        {"=EXACT(TRUE;TRUE)", "TRUE"},
        {"=EXACT(TRUE;1)", "FALSE"},
        {"=CHAR(65)", "\"A\""},
        {"=CHAR(255)", "\"ÿ\""},
        {"=CHAR(256)", "#NUM!"},
        {"=CHAR(0)", "#NUM!"},
        {"=CHAR(\"A\")", "#VALUE!"},
        {"=CODE(\"A\")", "65"},
        {"=CODE(\"\")", "#VALUE!"},
        {"=CODE(1)", "49"},
        {"=T(\"x\")", "\"x\""},
        {"=T(1)", "\"\""},
        {"=T(1/0)", "#DIV/0!"},
    });
}

TEST(TSTextFunctions, ValueReadsLiteralsNeverFormulas)
{
    FunctionSheet book;
    book.enter("2", 0, 0);
    expectTable(book, {
        {"=VALUE(\"12.5\")", "12.5"},
        {"=VALUE(\" 1E3\")", "1000"},
        {"=VALUE(\"-7\")", "-7"},
        {"=VALUE(\"1/1/2001\")", "35430"},
        {"=VALUE(\"18:00\")", "0.75"},
        {"=VALUE(\"50%\")", "#VALUE!"},
        {"=VALUE(\"abc\")", "#VALUE!"},
        {"=VALUE(\"TRUE\")", "#VALUE!"},
        {"=VALUE(12)", "#VALUE!"},
        // Mended: a text is never read as a formula, nor does it bind a reference.
        {"=VALUE(\"=A1*3\")", "#VALUE!"},
        {"=VALUE(\"=SUM(1;2)\")", "#VALUE!"},
    });
}

TEST(TSTextFunctions, FixedGroupsDigitsUnderTheLocale)
{
    {
        LocaleBook book("en_US");
        expectTable(book, {
            {"=FIXED(1234.5;1)", "\"1,234.5\""},
            {"=FIXED(1234.5;1;TRUE)", "\"1,234.5\""},
            {"=FIXED(1234.5;1;1)", "\"1234.5\""},
            {"=FIXED(1234.5;1;0)", "\"1,234.5\""},
            {"=FIXED(-2.5;0)", "\"-3\""},
            {"=FIXED(0.125;2)", "\"0.13\""},
            {"=FIXED(1234567;-3)", "\"1,235,000\""},
            {"=FIXED(\"1\";1)", "#VALUE!"},
            {"=FIXED(1)", "#ARG!"},
            {"=VALUE(\"1,234.5\")", "1234.5"},
        });
    }
    {
        LocaleBook book("de_DE");
        expectTable(book, {
            {"=FIXED(1234,5;1)", "\"1.234,5\""},
            {"=FIXED(1234,5;1;1)", "\"1234,5\""},
            {"=VALUE(\"1.234,5\")", "1234.5"},
            {"=VALUE(\"15.03.2008\")", "38060"},
        });
    }
}

TEST(TSTextFunctions, TextWritesDatesThroughPatterns)
{
    FunctionSheet book;
    expectTable(book, {
        {"=TEXT(15.5;\"yyyy-MM-dd HH:mm\")", "\"1904-01-16 12:00\""}, // serial 15.5
        {"=TEXT(15.5;\"yyyy-mm-dd hh:mm\";TRUE)", "\"1904-01-16 12:00\""},
        {"=TEXT(38060.25;\"dd.mm.yyyy h:mm AM/PM\";TRUE)", "\"15.03.2008 6:00 AM\""},
        // Mended: hh keeps two digits, dddd is the full weekday.
        {"=TEXT(38060.25;\"hh:mm dddd\";TRUE)", "\"06:00 Saturday\""},
        {"=TEXT(38060.25;\"ddd mmm\";TRUE)", "\"Sat Mar\""},
        {"=TEXT(38060;\"x\";1)", "#NUM!"},
        {"=TEXT(\"a\";\"yyyy\")", "#VALUE!"},
    });
    EXPECT_EQ(TSFuncText::convertExcelFormatString("M/D/YYYY h:mm:ss.00"), "M/d/yyyy H:mm:ss.SS");
    EXPECT_EQ(TSFuncText::convertExcelFormatString("mmmm \\d"), "MMMM d");

    // The kept formatter follows a format that changes.
    TSCell* date = book.enter("15.5", 0, 0);
    TSCell* format = book.enter("yyyy", 1, 0);
    Ref<TSExprList> arguments = makeRef<TSExprList>();
    arguments->addExpression(date);
    arguments->addExpression(format);
    TSCell* cell = book.store(makeRef<TSFuncText>(arguments.get()).get(), 2, 0);
    EXPECT_EQ(outcomeOf(cell), "\"1904\"");
    book.enter("MM", 1, 0);
    EXPECT_EQ(outcomeOf(cell), "\"01\"");
}

TEST(TSTextFunctions, ResultsAgreeWithGnumeric)
{
    // The peer ran in the C locale: en_US separators, month/day/year dates.
    const std::vector<PeerRow> rows = readPeerRows(QStringLiteral(PLENAR_SOURCE_DIR "/engine/formulas/tests/data/text_peer.tsv"));
    ASSERT_GT(rows.size(), 100u) << "data/text_peer.tsv is missing or malformed";
    PinnedLocale pinned(QStringLiteral("en_US"));
    FunctionSheet book;
    expectPeerRows(book, rows);
}

TEST(TSTextFunctions, TypedWithCellReferences)
{
    FunctionSheet book;
    TSCell* probe = book.enter("=A1", 7, 0);
    if (!probe->expression() || !probe->expression()->containsReference())
        GTEST_SKIP() << "cell references are not in the parser yet";
    book.enter("Hello World", 0, 0);
    book.enter("15.5", 0, 1);
    book.enter("yyyy", 1, 1);
    TSCell* left = book.enter("=LEFT(A1;5)", 2, 0);
    TSCell* text = book.enter("=TEXT(A2;B2)", 2, 1);
    expectTable(book, {
        {"=LEN(A1)", "11"},
        {"=FIND(\"World\";A1)", "7"},
        {"=SUBSTITUTE(A1;\"o\";\"0\")", "\"Hell0 W0rld\""},
        {"=EXACT(A1;\"hello world\")", "FALSE"},
        {"=VALUE(A1)", "#VALUE!"},
        {"=T(A2)", "\"\""},
        {"=UPPER(A9)", "empty"}, // mended: an empty cell is no text "0"
        {"=LEN(A9)", "0"},
        {"=CONCATENATE(LEFT(A9;1);\"x\")", "\"x\""},
    });
    EXPECT_EQ(outcomeOf(left), "\"Hello\"");
    EXPECT_EQ(outcomeOf(text), "\"1904\"");
    book.enter("Howdy", 0, 0);
    book.enter("MM", 1, 1);
    EXPECT_EQ(outcomeOf(left), "\"Howdy\"");
    EXPECT_EQ(outcomeOf(text), "\"01\"");
}
