// The formula syntax through stand-in node makers: the token stream, the order of the
// operator passes and the shape of the trees they build.

#include "TSParserTestSupport.h"

#include "TSFormulaSyntax.h"
#include "TSLocale.h"
#include "TSParser.h"
#include "TSReferenceSyntax.h"

#include <gtest/gtest.h>

using namespace parsertest;

namespace {

// Each test gets its own builder, factory and parser, so nothing is carried from one test to the
// next. The tests compare strings: a text goes in as QString, and the tree or token list that
// comes out is flattened by shape() into a line such as Add(1,Mul(2,3)). A wrong tree then shows
// as a readable difference.
class Syntax : public ::testing::Test {
protected:
    // The names are chosen for the syntax they strain: a space, digits only, a wildcard, an
    // apostrophe, an error-like name and one that reads as a cell (S2). Sheet1 must stay first,
    // since sheet(0) is where the formulas stand; that is why "Sheet1!A1" comes back as plain A1.
    Syntax()
        : factory({"Sheet1", "Sheet2", "Sheet 2", "2007", "Data*", "Bob's", "#REF", "S2"})
        , parser(makeRef<TSParser>(TSLocale::internalLocale()))
    {
        // The parser is handed the addresses of fixture members, so both must outlive its use.
        parser->setFormulaBuilder(&builder);
        parser->setReferenceFactory(&factory);
        // Calls are read here as unknown functions: the syntax, not call building, is tested.
        parser->setFunctions({});
    }

    // Runs the whole way from text to tree. A text that yields no node reads "null", which differs
    // from a text kept as a string, such as [abc]. With shouldExpression false a lone word stays
    // text and a criterion such as ">5" gives no node.
    std::string parsed(const QString& text, bool shouldExpression = true)
    {
        return shape(parser->parseExpression(text, factory.sheet(0), false, shouldExpression)).toStdString();
    }

    // Stops after the tokenizer, before any operator pass, so a row can show what is already
    // joined at that point. A failed tokenize becomes "no formula", which parsed() would report
    // only as "null".
    std::string tokens(const QString& text)
    {
        TSFormulaSyntax syntax(*parser, factory.sheet(0), 0);
        TSFormulaTokens list;
        if (!syntax.tokenize(text, true, &list))
            return "no formula";
        QStringList parts;
        // Operators are printed as their text between apostrophes, operands as the shape of their
        // node. In "1 <= 2" this gives 1 '<=' 2.
        for (const TSFormulaToken& token : list)
            parts << (token.isOperator() ? "'" + token.text + "'" : shape(token.node));
        return parts.join(" ").toStdString();
    }

    // Declared before the parser, as is the factory, so that both are destroyed after the fixture
    // lets go of its parser reference.
    ShapeBuilder builder;
    SheetsFactory factory;
    Ref<TSParser> parser;
};

// One input and the shape it must give. In the expected text "_" is a missing operand, square
// brackets hold plain text, and Quote([...]) is a quoted string.
struct Case {
    const char* text;
    const char* expected;
};

} // namespace

TEST_F(Syntax, TokenStreams)
{
    // Signs, brackets, calls and known sheet names are joined here already: "-(1+2)*3^2" leaves
    // only '*' and '^' for the passes. An unknown sheet leaves its '!' as an operator, and a ':'
    // between references also waits for a pass. In "1 2" the first number ends up in the
    // operator's place after a missing operand, which later gives no tree.
    const Case cases[] = {
        {"-(1+2)*3^2", "Minus(Bracket(Add(1,2))) '*' 3 '^' 2"},
        {"1 <= 2", "1 '<=' 2"},
        {"A1<>B2", "A1 '<>' B2"},
        {"1!=2", "1 '!=' 2"},
        {"--1", "Minus(-1)"},
        {">=5", "_ '>=' 5"},
        {"1---1", "1 '-' Minus(-1)"},
        {"12abc", "[12abc]"},
        {"2007!A1", "'2007'!A1"},
        {"Nosuch!A1", "[Nosuch] '!' A1"},
        {"A1:Sheet2!B2", "A1 ':' Sheet2!B2"},
        {"\"a\"\"b\"&'c\"d'", "Quote([a\"\"b]) '&' Quote([c\"\"d])"},
        {"SUM(1;2)", "NotAvailable SUM(List(1,2))"},
        {"1 2", "_ '1' 2"},
        {"(1", "no formula"},
        {"\"abc", "no formula"},
        {"1e+", "[1e+]"},
        {"1ex", "no formula"},
        {"", "no formula"},
    };
    // The streamed text names the failing row, and EXPECT lets the remaining rows run.
    for (const Case& c : cases)
        EXPECT_EQ(tokens(c.text), c.expected) << c.text;
}

TEST_F(Syntax, PassesJoinByPrecedenceLeftToRight)
{
    // Equal precedence joins from the left, powers too: "2^3^2" is (2^3)^2 = 64, not 2^9 = 512,
    // and "10-4-3" is 3, not 9. A sign binds tighter than "^", so "-2^2" is Pow(-2,2). The sign
    // next to a number becomes part of it while the signs further out make nodes: "---1" is
    // Minus(Minus(-1)). Plain words are refused by "+" but accepted by "&".
    const Case cases[] = {
        {"1+2*3", "Add(1,Mul(2,3))"},
        {"2^3^2", "Pow(Pow(2,3),2)"},
        {"10-4-3", "Sub(Sub(10,4),3)"},
        {"8/4*2", "Mul(Div(8,4),2)"},
        {"1-2+3", "Add(Sub(1,2),3)"},
        {"1<2=TRUE()", "Equal(Less(1,2),NotAvailable TRUE())"},
        {"-(1+2)*3^2", "Mul(Minus(Bracket(Add(1,2))),Pow(3,2))"},
        {"-2^2", "Pow(-2,2)"},
        {"-A1^2", "Pow(Minus(A1),2)"},
        {"2^-2", "Pow(2,-2)"},
        {"+A1", "Plus(A1)"},
        {"1--1", "Sub(1,-1)"},
        {"1---1", "Sub(1,Minus(-1))"},
        {"---1", "Minus(Minus(-1))"},
        {"-+1", "Minus(Plus(1))"},
        {"+-1", "Plus(-1)"},
        {"- -A1", "Minus(Minus(A1))"},
        {"--(1)", "Minus(Minus(Bracket(1)))"},
        {"--SUM(1)", "Minus(Minus(NotAvailable SUM(List(1))))"},
        {"2*--3", "Mul(2,Minus(-3))"},
        {"1&2+3", "Concat(1,Add(2,3))"},
        {"\"a\"&\"b\"=\"ab\"", "Equal(Concat(Quote([a]),Quote([b])),Quote([ab]))"},
        {"1>=2<>3<4<=5>6", "Greater(LessOrEqual(Less(NotEqual(GreaterOrEqual(1,2),3),4),5),6)"},
        {"50%*2", "Mul(50%,2)"},
        {"1E5", "1E5"},
        {"(1)", "Bracket(1)"},
        {"((1))", "Bracket(Bracket(1))"},
        {"abc", "[abc]"},
        {"12abc", "[12abc]"},
        {"abc+1", "null"},
        {"abc&1", "Concat([abc],1)"},
        {"1 2", "null"},
        {"1+", "null"},
        {"()", "null"},
        {"   ", "null"},
        {"(1", "null"},
        {"1)", "[1)]"},
        {"1Ex", "null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsed(c.text), c.expected) << c.text;
}

TEST_F(Syntax, PassOrderIsRangeSheetPowerProductSumConcatenationComparisonList)
{
    // The log of built nodes grows with each parse, so it is emptied before every text whose build
    // order is checked.
    builder.made.clear();
    // The operators stand from weakest to strongest, so the nodes must be built in the reverse of
    // their order in the text. Passes run in text order would give another tree and another log.
    EXPECT_EQ(parsed("1=2&3+4*5^6;7"), "List(Equal(1,Concat(2,Add(3,Mul(4,Pow(5,6))))),7)");
    // Numbers and the list leave no entry in this log; it holds the operators alone, with the
    // power first and the comparison last.
    EXPECT_EQ(builder.made, QStringList({"Pow", "Mul", "Add", "Concat", "Equal"}));
    builder.made.clear();
    // A bracket is built while tokenizing, before the passes of the text around it.
    EXPECT_EQ(parsed("2*(3+4)"), "Mul(2,Bracket(Add(3,4)))");
    // Add and Bracket come before Mul although "*" stands first in the text.
    EXPECT_EQ(builder.made, QStringList({"Add", "Bracket", "Mul"}));
}

TEST_F(Syntax, ReferencesRangesAndSheets)
{
    // A1 and Z256 are cells here while A257, AA1 and A0 stay text, so column and row limits decide
    // between reference and word. Corners keep the order in which they were written (B7:A1), and
    // sheet names take the spelling of the stored sheet (sheet2 becomes Sheet2). An unknown sheet
    // gives no tree rather than text.
    const Case cases[] = {
        {"A1", "A1"},
        {"$A$1", "$A$1"},
        {"b$7", "B$7"},
        {"A1:B2", "A1:B2"},
        {"A1..B2", "A1:B2"},
        {"B7:A1", "B7:A1"},
        {"$A$1:B$2", "$A$1:B$2"},
        {"Z256", "Z256"},
        {"A257", "[A257]"},
        {"AA1", "[AA1]"},
        {"A0", "[A0]"},
        {"A1x", "[A1x]"},
        {"A1 1", "[A1 1]"},
        {"A1 :B2", "A1:B2"},
        {"A1: B2+1", "Add(A1:B2,1)"},
        {"Sheet2!A1:B2", "Sheet2!A1:B2"},
        {"sheet2!A1", "Sheet2!A1"},
        {"'Sheet 2'!A1", "'Sheet 2'!A1"},
        {"\"Sheet 2\"!A1", "'Sheet 2'!A1"},
        {"2007!A1", "'2007'!A1"},
        {"2007!A1:B2", "'2007'!A1:B2"},
        {"Sheet1!A1", "A1"},
        // A sheet named like a cell, written with or without apostrophes.
        {"S2!A1", "'S2'!A1"},
        {"'S2'!A1:B2", "'S2'!A1:B2"},
        {"S2+1", "Add(S2,1)"},
        {"Nosuchsheet!A1", "null"},
        {"Sheet2!A1:Sheet2!B2", "Sheet2!A1:B2"},
        {"A1:Sheet2!B2", "A1:B2"},
        {"Sheet2!A1:B2+1", "Add(Sheet2!A1:B2,1)"},
        // A sign before a sheet name signs the reference.
        {"-Sheet2!A1", "Minus(Sheet2!A1)"},
        {"-'Sheet 2'!A1", "Minus('Sheet 2'!A1)"},
        {"+2007!A1", "Plus('2007'!A1)"},
        {"1-Sheet2!A1:B2", "Sub(1,Sheet2!A1:B2)"},
        // A stored name with wildcards matches in the sheet pass.
        {"Data2007!A1", "'Data*'!A1"},
        {"-Data2007!A1", "Minus('Data*'!A1)"},
        // Whole rows and columns are not references: 1:1 is a time, A:A no formula.
        {"A:A", "null"},
        {"$A:$B", "null"},
        {"1:1", "1:01:00"},
        {"1:A1", "null"},
        {"A1:1", "null"},
        {"A1:B2:C3", "null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsed(c.text), c.expected) << c.text;
    // A word at the end is a reference only when the caller asks for expressions.
    EXPECT_EQ(parsed("A1", false), "[A1]");
    // With an operator in the text the word is an operand, so A1 is read as a cell even though the
    // caller did not ask for an expression.
    EXPECT_EQ(parsed("A1+1", false), "Add(A1,1)");
}

TEST_F(Syntax, TimeLiteralsOfNumbersAroundColons)
{
    // Two numbers are hours and minutes, three add seconds. Minutes past 59 carry over: "1:90" is
    // 1 hour and 90 minutes, thus 2:30:00. Fractions are dropped from each part, so "1.9:30.9" is
    // 1:30:00. A leading minus covers the whole time, and the literal is complete before "+" joins
    // it to A1.
    const Case cases[] = {
        {"1:30", "1:30:00"},
        {"1:2:3", "1:02:03"},
        {"-1:30", "-1:30:00"},
        {"1:90", "2:30:00"},
        {"1.9:30.9", "1:30:00"},
        {"A1+1:30", "Add(A1,1:30:00)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsed(c.text), c.expected) << c.text;
}

TEST_F(Syntax, ArgumentListsAndCalls)
{
    // With no functions set, each call prints as NotAvailable and its name in capitals. Separators
    // count the arguments: one ";" makes two, even when nothing stands beside it. A lone "-" is no
    // argument left out and spoils the formula, as does a blank between otherwise empty brackets,
    // while "SUM()" is a call without a list. The ")" inside "a)" must not close the call.
    const Case cases[] = {
        {"SUM(1;2)", "NotAvailable SUM(List(1,2))"},
        {"SUM(A1,B1)", "NotAvailable SUM(List(A1,B1))"},
        {"SUM ( A1 )", "NotAvailable SUM(List(A1))"},
        {"sum(1;2)", "NotAvailable SUM(List(1,2))"},
        {"foo(1)", "NotAvailable FOO(List(1))"},
        {"SUM(;2)", "NotAvailable SUM(List(_,2))"},
        // An argument left out is the missing operand, wherever it stands.
        {"SUM(1;;2)", "NotAvailable SUM(List(1,_,2))"},
        {"SUM(1;)", "NotAvailable SUM(List(1,_))"},
        {"SUM(;)", "NotAvailable SUM(List(_,_))"},
        {"INDEX(A1:B2;;B1)", "NotAvailable INDEX(List(A1:B2,_,B1))"},
        {"SUM(1;-;2)", "null"},
        // Names of functions a file kept may hold points.
        {"_XLFN.RRI(A1;B1;C1)", "NotAvailable _XLFN.RRI(List(A1,B1,C1))"},
        {"stdev.s(A1)", "NotAvailable STDEV.S(List(A1))"},
        {"A1..B2", "A1:B2"},
        {"SUM()", "NotAvailable SUM()"},
        {"SUM( )", "null"},
        {"SUM(1;2", "null"},
        {"-SUM(1)", "Minus(NotAvailable SUM(List(1)))"},
        {"IF(A1>0;\"a)\";SUM(1;2))", "NotAvailable IF(List(Greater(A1,0),Quote([a)]),NotAvailable SUM(List(1,2))))"},
        {"1;2;3", "List(1,2,3)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsed(c.text), c.expected) << c.text;
}

// What formulas hold besides numbers, texts and references reads back as it is written:
// error values, truth values among operators, percentages of any operand and sheet names
// between apostrophes that hold apostrophes.
TEST_F(Syntax, ErrorsTruthValuesAndPercentages)
{
    // The error value takes its own "!" first, so in "#REF!!=" the rest is read as "!=". "50%" is
    // a literal, but "%" after a cell, bracket or call makes a Percent node, once per sign. TRUE
    // alone stays text here and is a truth value only beside an operator, in brackets or after a
    // sign. A sign on it makes a node, unlike the sign on a number.
    const Case cases[] = {
        {"SUM(#REF!)", "NotAvailable SUM(List(#REF!))"},
        {"#REF!!=\"\"", "NotEqual(#REF!,Quote([]))"},
        {"#DIV/0!+1", "Add(#DIV/0!,1)"},
        {"-#N/A!", "Minus(#N/A!)"},
        {"IF(#NAME?;#NUM!;#NULL!)", "NotAvailable IF(List(#NAME?,#NUM!,#NULL!))"},
        {"#VALUE!&#ERROR!", "Concat(#VALUE!,#ERROR!)"},
        // A reference an edit broke, in any letter case; a sheet named #REF is quoted.
        {"#REF!A1", "#REF!"},
        {"#ref!", "#REF!"},
        {"'#REF'!A1", "'#REF'!A1"},
        {"TRUE*34", "Mul(TRUE,34)"},
        {"A1=false", "Equal(A1,FALSE)"},
        {"(TRUE)", "Bracket(TRUE)"},
        {"-TRUE", "Minus(TRUE)"},
        {"TRUE", "[TRUE]"},
        {"TRUE&\"x\"", "Concat(TRUE,Quote([x]))"},
        {"TRUE * 2", "Mul(TRUE,2)"},
        {"1--FALSE", "Sub(1,Minus(FALSE))"},
        {"A1%", "Percent(A1)"},
        {"(1+2)%", "Percent(Bracket(Add(1,2)))"},
        {"SUM(A1)%*2", "Mul(Percent(NotAvailable SUM(List(A1))),2)"},
        {"$B$2%%", "Percent(Percent($B$2))"},
        {"abc%", "[abc%]"},
        {"'Bob''s'!A1", "'Bob''s'!A1"},
        {"'it''s'&\"\"", "Concat(Quote([it's]),Quote([]))"},
    };
    // Tokenizing first keeps two failures apart: a text the tokenizer refuses reads "no formula",
    // one that only the passes refuse reads "null".
    for (const Case& c : cases)
        EXPECT_EQ(tokens(c.text) == "no formula" ? std::string("no formula") : parsed(c.text), c.expected) << c.text;
}

TEST_F(Syntax, CriteriaHaveAMissingLeftOperand)
{
    // The missing operand is made for comparisons and for "*", but "-" at the start is a sign, so
    // "--1" has no gap on its left. A "!" needs a sheet before it and gives nothing.
    const Case cases[] = {
        {">5", "Greater(_,5)"},
        {">=5", "GreaterOrEqual(_,5)"},
        {"<>0", "NotEqual(_,0)"},
        {"=5", "Equal(_,5)"},
        {"<=\"b\"", "LessOrEqual(_,Quote([b]))"},
        {"*2", "Mul(_,2)"},
        {"--1", "Minus(-1)"},
        {"!5", "null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsed(c.text), c.expected) << c.text;
    // The same text yields no node when the caller does not ask for an expression.
    EXPECT_EQ(parsed(">5", false), "null");
}

TEST_F(Syntax, GroupingFollowsTheLocale)
{
    // Three digits follow the comma, so it groups; in "1,2" it cannot, and the text stays a word.
    // Between the brackets of a call the same comma separates arguments instead.
    EXPECT_EQ(parsed("1,000"), "1000");
    EXPECT_EQ(parsed("1,2"), "[1,2]");
    EXPECT_EQ(parsed("SUM(1,2)"), "NotAvailable SUM(List(1,2))");

    // A second parser sharing the fixture's builder and factory, so its trees print in the same
    // notation. It needs the same three settings as the fixture's parser.
    Ref<TSParser> german = makeRef<TSParser>(TSLocale::localeWithLocaleIdentifier("de_DE"));
    german->setFormulaBuilder(&builder);
    german->setReferenceFactory(&factory);
    german->setFunctions({});
    auto inGerman = [&](const QString& text) {
        return shape(german->parseExpression(text, factory.sheet(0), false, true)).toStdString();
    };
    // Here the comma is the decimal sign and the point groups: "1,5" is 1.5 and "1.000" is 1000.
    // The shape prints numbers with a point in either locale.
    EXPECT_EQ(inGerman("1,5+1.000"), "Add(1.5,1000)");
    EXPECT_EQ(inGerman("SUM(1,5;2)"), "NotAvailable SUM(List(1.5,2))");
    // One digit after a grouping point makes no number, so the input stays text.
    EXPECT_EQ(inGerman("1.5"), "[1.5]");
}

TEST_F(Syntax, NestingAndDepthAreCapped)
{
    const int nesting = TSParser::MaximumNesting;
    // The limit itself is still accepted and one bracket more is refused. Only the first eight
    // characters, "Bracket(", are compared, which tells a tree from "null" without spelling out
    // the full nesting.
    EXPECT_EQ(parsed(QString(nesting, '(') + "1" + QString(nesting, ')')).substr(0, 8), "Bracket(");
    EXPECT_EQ(parsed(QString(nesting + 1, '(') + "1" + QString(nesting + 1, ')')), "null");
    QString calls = "1";
    // Runs nesting + 1 times, so the calls go one level past the limit; calls count towards it
    // like brackets.
    for (int i = 0; i <= nesting; ++i)
        calls = "ABS(" + calls + ")";
    EXPECT_EQ(parsed(calls), "null");

    // A chain leans to the left, so each "+1" adds a level: two of them give Add(Add(1,1),1),
    // three levels with the number at the bottom. MaximumDepth - 1 additions therefore just fit,
    // and one more is refused.
    EXPECT_NE(parsed("1" + QString("+1").repeated(TSParser::MaximumDepth - 1)), "null");
    EXPECT_EQ(parsed("1" + QString("+1").repeated(TSParser::MaximumDepth)), "null");
    // Long flat argument lists are no depth.
    EXPECT_NE(parsed("1" + QString(";1").repeated(20000)), "null");
}

// Hostile shapes of 10,000 repeats cost their length: the tokenizer reads each character a
// bounded number of times (a bracket's text is read again once per level, up to the nesting
// limit), and what nests too deep is refused before its nodes are made.
TEST_F(Syntax, LongShapesCostTheirLength)
{
    const int n = 10000;
    Ref<TSParser> german = makeRef<TSParser>(TSLocale::localeWithLocaleIdentifier("de_DE"));
    german->setFormulaBuilder(&builder);
    german->setReferenceFactory(&factory);
    german->setFunctions({});
    // Spells out the expected call: n equal arguments and a last one, n + 1 in all.
    const auto sum = [&](const QString& argument, const QString& last) {
        return "NotAvailable SUM(List(" + QStringList(n, argument).join(',') + "," + last + "))";
    };
    // A bracket's text is matched and then read inside, once per level.
    const std::uint64_t reread = 2 * (TSParser::MaximumNesting + 2);
    // The parser pointer owns nothing; the fixture and the local reference keep both parsers alive
    // through the loop. readsPerCharacter is the row's budget, multiplied by the length of its
    // text.
    struct Shape {
        const char* name;
        QString text;
        QString expected;
        TSParser* parser;
        std::uint64_t readsPerCharacter;
    };
    // Shapes that nest too deep must give "null", flat ones their full list. Signs have 10,001
    // characters and may cost 30,003 reads. Closed brackets and calls get the larger budget
    // because their text is read again at each level; unclosed brackets do not, as no matching end
    // is found. In the row of arguments left out, n separators make n + 1 missing operands.
    const Shape shapes[] = {
        {"signs", QString(n, '-') + "1", "null", parser.get(), 3},
        {"alternating signs", QString("+-").repeated(n / 2) + "A1", "null", parser.get(), 3},
        {"signs after an operator", "1*" + QString(n, '-') + "1", "null", parser.get(), 3},
        {"percent signs", "1" + QString(n, '%'), "null", parser.get(), 3},
        {"operator chain", "1" + QString("+1").repeated(n), "null", parser.get(), 3},
        {"comparison chain", "1" + QString("<1").repeated(n), "null", parser.get(), 3},
        {"brackets", QString(n, '(') + "1" + QString(n, ')'), "null", parser.get(), reread},
        {"unclosed brackets", QString(n, '('), "null", parser.get(), 3},
        {"calls", QString("ABS(").repeated(n) + "1" + QString(n, ')'), "null", parser.get(), reread},
        {"arguments", "SUM(" + QString("1,").repeated(n) + "1)", sum("1", "1"), parser.get(), 8},
        {"grouped arguments", "SUM(" + QString("1,234,").repeated(n) + "1)", sum("1234", "1"), parser.get(), 8},
        {"decimal commas", "SUM(" + QString("1,5,").repeated(n) + "1)", sum("1.5", "1"), german.get(), 8},
        {"words and points", QString("a.").repeated(n) + "a", "[" + QString("a.").repeated(n) + "a]", parser.get(), 8},
        {"arguments left out", "SUM(" + QString(n, ';') + ")", "NotAvailable SUM(List(" + QStringList(n + 1, "_").join(',') + "))",
         parser.get(), 8},
        {"error values", "SUM(" + QString("#DIV/0!;").repeated(n) + "#N/A!)", sum("#DIV/0!", "#N/A!"), parser.get(), 8},
    };
    for (const Shape& shape : shapes) {
        // The counter is shared by all tokenizers and keeps running, so only the difference around
        // this one parse counts. Counting reads instead of time keeps the test independent of the
        // machine's speed.
        const std::uint64_t before = TSFormulaSyntax::charactersRead();
        // The loop variable hides the function of the same name, hence the qualified call.
        const QString result = parsertest::shape(shape.parser->parseExpression(shape.text, factory.sheet(0), false, true));
        const std::uint64_t read = TSFormulaSyntax::charactersRead() - before;
        // Only the start is compared, to keep a failure message short; the size check that follows
        // catches arguments lost or added further on.
        EXPECT_EQ(result.left(200), shape.expected.left(200)) << shape.name;
        EXPECT_EQ(result.size(), shape.expected.size()) << shape.name;
        EXPECT_LE(read, shape.readsPerCharacter * std::uint64_t(shape.text.size())) << shape.name;
    }
}

TEST(TSReferenceSyntaxTest, QuickTestAndReading)
{
    // This test is looser than reading: it lets one closing bracket and outer blanks pass,
    // although readCell refuses "A1)" below.
    for (const char* accepted : {"A1", "A1)", "A12)", "$A$1", "a1", "ZZ99", " B7 "})
        EXPECT_TRUE(TSReferenceSyntax::isReference(QString(accepted))) << accepted;
    // A second bracket, a third letter, a doubled or trailing "$" and a blank inside are each
    // enough to refuse.
    for (const char* refused : {"A1))", "ABC1", "$1", "A", "1", "A1$", "$$A1", "", "A1 1", "A 1"})
        EXPECT_FALSE(TSReferenceSyntax::isReference(QString(refused))) << refused;

    TSReferencePosition cell;
    // ASSERT rather than EXPECT, since the comparison after it needs a cell that was filled.
    ASSERT_TRUE(TSReferenceSyntax::readCell(QString("$b$7"), &cell));
    // The values are column, whether the column is fixed, row, and whether the row is fixed, with
    // both positions counted from 0: B is 1 and row 7 is 6.
    EXPECT_EQ(cell, (TSReferencePosition{1, true, 6, true}));
    ASSERT_TRUE(TSReferenceSyntax::readCell(QString("AB10"), &cell));
    // Letters count in base 26 with A as 1: AB is 1*26 + 2 = 28, so 27 from zero.
    EXPECT_EQ(cell, (TSReferencePosition{27, false, 9, false}));
    EXPECT_FALSE(TSReferenceSyntax::readCell(QString("A1)"), &cell));
    // The row number is far too large. Refusing it is fine, and so is a position outside 0 to
    // 999,999; the test fails only if it passes for an ordinary row, as a wrapped number might.
    EXPECT_FALSE(TSReferenceSyntax::readCell(QString("A99999999999999"), &cell) && cell.row >= 0 && cell.row < 1000000);

    TSReferencePosition from, to;
    // ".." separates corners just as ":" does, and each corner keeps its own "$" signs.
    ASSERT_TRUE(TSReferenceSyntax::readRange(QString("A1..$C$3"), &from, &to));
    EXPECT_EQ(from, (TSReferencePosition{0, false, 0, false}));
    EXPECT_EQ(to, (TSReferencePosition{2, true, 2, true}));
    ASSERT_TRUE(TSReferenceSyntax::readRange(QString(" A1 : B2 "), &from, &to));
    EXPECT_EQ(to, (TSReferencePosition{1, false, 1, false}));
    // Both corners must be whole cells, and nothing may follow the second one.
    EXPECT_FALSE(TSReferenceSyntax::readRange(QString("A1:B"), &from, &to));
    EXPECT_FALSE(TSReferenceSyntax::readRange(QString("A1:B2C3"), &from, &to));
}
