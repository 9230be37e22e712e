/*
 * Builds number, percentage, currency, scientific, text, date and time styles and compares the XML
 * they serialise to with literal strings, so the order of attributes and children is part of what
 * is checked. A style on its own carries the name "N". Numbered names such as N100 appear once the
 * style has been added to an ODStyles list and compileStyles has run, and the same pass puts a
 * twin in front of a style that shows negatives in red. Date and time styles come from
 * ODDateStyle::styleWithFormatString, which turns a pattern into a run of field and text elements.
 */
#include "ODCurrencyStyle.h"
#include "ODDateStyle.h"
#include "ODNumberStyle.h"
#include "ODPercentageStyle.h"
#include "ODScientificStyle.h"
#include "ODStyles.h"
#include "ODStylesList.h"
#include "ODTestSupport.h"
#include "ODTextStyle.h"
#include "ODTimeStyle.h"

#include <gtest/gtest.h>

namespace {

// Joins the serialised children without the enclosing style element, so the pattern table below
// can leave out the wrapper and its name. The children are read as elements through asElement.
QString childrenText(const ODStyle& style)
{
    QString text;
    for (const Ref<ODXMLNode>& child : style.root()->children())
        text += xmlText(child->asElement());
    return text;
}

// The red pass over one style in "office:styles"; the list's XML afterwards.
QString afterRedPass(const Ref<ODNumberStyle>& style)
{
    ODStyles styles;
    styles.styles()->addStyle(style);
    // The XML has to be read after this call, because it assigns the final names and inserts the
    // twins.
    styles.compileStyles();
    return xmlText(styles.styles()->root());
}

} // namespace

// Apart from the scientific style no setter is called, so these strings are what the constructors
// alone produce. A change to a constructor's fixed parts shows up here first.
TEST(ODDataStyleTests, FixedPartsOfEachKind)
{
    EXPECT_EQ(xmlText(makeRef<ODNumberStyle>()->root()),
              QStringLiteral("<number:number-style style:name=\"N\"><number:number number:min-integer-digits=\"1\"/>"
                             "</number:number-style>"));
    EXPECT_EQ(xmlText(makeRef<ODPercentageStyle>()->root()),
              QStringLiteral("<number:percentage-style style:name=\"N\"><number:number number:min-integer-digits=\"1\"/>"
                             "<number:text>%</number:text></number:percentage-style>"));
    EXPECT_EQ(xmlText(makeRef<ODCurrencyStyle>()->root()),
              QStringLiteral("<number:currency-style style:name=\"N\"><number:number number:min-integer-digits=\"1\"/>"
                             "<number:text> </number:text><number:currency-symbol/></number:currency-style>"));
    EXPECT_EQ(xmlText(makeRef<ODTextStyle>()->root()),
              QStringLiteral("<number:text-style style:name=\"N\"><number:text-content/></number:text-style>"));
    // A scientific style shares the number:number-style element with the plain one and differs in
    // its child, number:scientific-number. The decimal places land behind the two fixed digit
    // attributes because they are set later.
    auto scientific = makeRef<ODScientificStyle>();
    scientific->setDecimalPlaces(3);
    EXPECT_EQ(xmlText(scientific->root()),
              QStringLiteral("<number:number-style style:name=\"N\"><number:scientific-number number:min-integer-digits=\"1\" "
                             "number:min-exponent-digits=\"2\" number:decimal-places=\"3\"/></number:number-style>"));
}

TEST(ODDataStyleTests, NumberAttributesAndTexts)
{
    auto style = makeRef<ODNumberStyle>();
    style->setLanguage(QStringLiteral("de"));
    // A one-letter country is not taken up, so country() reads back as null while the language set
    // before it stays "de".
    style->setCountry(QStringLiteral("D"));
    EXPECT_EQ(style->language(), QStringLiteral("de"));
    EXPECT_TRUE(style->country().isNull());
    // A refused language also clears the old one: after "de", setting "x" leaves null and not
    // "de". The valid pair en and US is then set for the XML comparison further down.
    style->setLanguage(QStringLiteral("x"));
    EXPECT_TRUE(style->language().isNull());
    style->setLanguage(QStringLiteral("en"));
    style->setCountry(QStringLiteral("US"));

    style->setDecimalPlaces(2);
    style->setMinIntegerDigits(3);
    style->setGrouping(true);
    EXPECT_EQ(style->decimalPlaces(), 2);
    EXPECT_EQ(style->minIntegerDigits(), 3);
    EXPECT_TRUE(style->isGrouping());
    // A second prefix replaces the first, so the XML holds a single text with "€" in front of the
    // number.
    style->setPrefixText(QStringLiteral("$"));
    style->setPrefixText(QStringLiteral("€"));
    // Suffixes behave differently from prefixes. A new one goes in directly behind the number
    // element and the old one stays after it, so setting " kg" and then "!" gives "!" followed by
    // " kg". suffixText() reads the text next to the number, here "!".
    style->setSuffixText(QStringLiteral(" kg"));
    style->setSuffixText(QStringLiteral("!"));
    EXPECT_EQ(style->prefixText(), QStringLiteral("€"));
    EXPECT_EQ(style->suffixText(), QStringLiteral("!"));
    EXPECT_EQ(xmlText(style->root()),
              QStringLiteral("<number:number-style style:name=\"N\" number:language=\"en\" number:country=\"US\">"
                             "<number:text>€</number:text>"
                             "<number:number number:min-integer-digits=\"3\" number:decimal-places=\"2\" number:grouping=\"true\"/>"
                             "<number:text>!</number:text><number:text> kg</number:text></number:number-style>"));
    style->setGrouping(false);
    EXPECT_FALSE(style->isGrouping());
    // With no text element before or after the number, both getters return a null string.
    EXPECT_TRUE(makeRef<ODNumberStyle>()->prefixText().isNull());
    EXPECT_TRUE(makeRef<ODNumberStyle>()->suffixText().isNull());
}

TEST(ODDataStyleTests, CurrencySymbol)
{
    auto style = makeRef<ODCurrencyStyle>();
    style->setCurrencySymbol(QStringLiteral("€"));
    EXPECT_EQ(style->currencySymbol(), QStringLiteral("€"));
    style->setCurrencySymbol(QStringLiteral("USD"));
    EXPECT_EQ(style->currencySymbol(), QStringLiteral("USD"));
    // A null symbol empties the number:currency-symbol element but leaves it in the style, so the
    // element can still be fetched and filled again.
    style->setCurrencySymbol(QString());
    EXPECT_EQ(xmlText(style->currencySymbolElement()), QStringLiteral("<number:currency-symbol/>"));
}

// compileStyles splits a red style in two. The original N100 keeps the red colour and the minus
// and gains a style:map, while the twin N100P0 has neither and is chosen for values of zero and
// above. With two decimal places, 5 meets value()>=0 and is shown through N100P0 as 5.00, and -5
// stays with N100 and is shown as -5.00 in red.
TEST(ODDataStyleTests, RedNegativesGetAPositiveTwin)
{
    auto plain = makeRef<ODNumberStyle>();
    plain->setDecimalPlaces(2);
    // Turning red on for a style without a prefix creates a prefix text holding just the minus.
    // The twin keeps that text element with the minus taken out, which is why its XML begins with
    // an empty number:text.
    plain->setNegativeInRed(true, true);
    EXPECT_TRUE(plain->isNegativeInRed());
    EXPECT_EQ(plain->prefixText(), QString(QLatin1String("")));
    EXPECT_EQ(afterRedPass(plain),
              QStringLiteral("<office:styles>"
                             "<number:number-style style:name=\"N100P0\" style:volatile=\"true\"><number:text/>"
                             "<number:number number:min-integer-digits=\"1\" number:decimal-places=\"2\"/></number:number-style>"
                             "<number:number-style style:name=\"N100\"><style:text-properties fo:color=\"#ff0000\"/>"
                             "<number:text>-</number:text><number:number number:min-integer-digits=\"1\" number:decimal-places=\"2\"/>"
                             "<style:map style:condition=\"value()&gt;=0\" style:apply-style-name=\"N100P0\"/></number:number-style>"
                             "</office:styles>"));

    auto dollars = makeRef<ODNumberStyle>();
    dollars->setPrefixText(QStringLiteral("$"));
    dollars->setSuffixText(QStringLiteral(" net"));
    dollars->setNegativeInRed(true, false);
    // prefixText() leaves out the minus that red negatives add. The element itself holds "$-", as
    // the N100 style below shows, and the twin gets the bare "$".
    EXPECT_EQ(dollars->prefixText(), QStringLiteral("$"));
    EXPECT_EQ(afterRedPass(dollars),
              QStringLiteral("<office:styles>"
                             "<number:number-style style:name=\"N100P0\" style:volatile=\"true\"><number:text>$</number:text>"
                             "<number:number number:min-integer-digits=\"1\"/><number:text> net</number:text></number:number-style>"
                             "<number:number-style style:name=\"N100\"><style:text-properties fo:color=\"#ff0000\"/>"
                             "<number:text>$-</number:text><number:number number:min-integer-digits=\"1\"/>"
                             "<number:text> net</number:text>"
                             "<style:map style:condition=\"value()&gt;=0\" style:apply-style-name=\"N100P0\"/></number:number-style>"
                             "</office:styles>"));
}

// A twin has the same kind as its original and takes over its language, grouping, symbol and
// surrounding texts. The percentage case checks this on the XML and the currency case on the style
// object.
TEST(ODDataStyleTests, TwinsOfPercentageAndCurrencyStyles)
{
    auto percentage = makeRef<ODPercentageStyle>();
    percentage->setLanguage(QStringLiteral("fr"));
    percentage->setGrouping(true);
    percentage->setNegativeInRed(true, true);
    EXPECT_EQ(afterRedPass(percentage),
              QStringLiteral("<office:styles>"
                             "<number:percentage-style style:name=\"N100P0\" style:volatile=\"true\" number:language=\"fr\">"
                             "<number:text/><number:number number:min-integer-digits=\"1\" number:grouping=\"true\"/>"
                             "<number:text>%</number:text></number:percentage-style>"
                             "<number:percentage-style style:name=\"N100\" number:language=\"fr\">"
                             "<style:text-properties fo:color=\"#ff0000\"/><number:text>-</number:text>"
                             "<number:number number:min-integer-digits=\"1\" number:grouping=\"true\"/><number:text>%</number:text>"
                             "<style:map style:condition=\"value()&gt;=0\" style:apply-style-name=\"N100P0\"/>"
                             "</number:percentage-style></office:styles>"));

    auto currency = makeRef<ODCurrencyStyle>();
    currency->setCurrencySymbol(QStringLiteral("€"));
    currency->setNegativeInRed(true, true);
    ODStyles styles;
    styles.styles()->addStyle(currency);
    styles.compileStyles();
    // This has to be an ASSERT, since front() below needs a list that is not empty. One style was
    // added, and its twin makes two.
    ASSERT_EQ(styles.styles()->styles().size(), 2u);
    // The twin stands before its original, so front() is the twin. The cast checks that it was
    // made as a currency style and not as a plain number style.
    auto* twin = dynamic_cast<ODCurrencyStyle*>(styles.styles()->styles().front().get());
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->currencySymbol(), QStringLiteral("€"));
    EXPECT_FALSE(twin->isNegativeInRed());
    // The single space is the fixed text a new currency style has between its number and its
    // symbol, and it is read back as the suffix.
    EXPECT_EQ(twin->suffixText(), QStringLiteral(" "));
}

// Seven styles go in: a plain and a red one for 0, 1 and 2 decimal places, then a date style.
// Numbering starts at 100 and follows the order of adding. A twin takes no number of its own: the
// red style for one decimal place becomes N103, its twin N103P0 comes right before it, and the
// next plain style is N104.
TEST(ODDataStyleTests, RedPassLeavesOtherStylesAndKeepsOrder)
{
    ODStyles styles;
    std::vector<Ref<ODNumberStyle>> red;
    for (int i = 0; i < 3; ++i) {
        auto plain = makeRef<ODNumberStyle>();
        plain->setDecimalPlaces(i);
        styles.styles()->addStyle(plain);
        auto negative = makeRef<ODNumberStyle>();
        negative->setDecimalPlaces(i);
        negative->setNegativeInRed(true, true);
        styles.styles()->addStyle(negative);
        red.push_back(negative);
    }
    styles.styles()->addStyle(ODDateStyle::styleWithFormatString(QStringLiteral("yyyy")));
    styles.compileStyles();
    QStringList names;
    for (const Ref<ODStyle>& style : styles.styles()->styles())
        names << style->styleName();
    EXPECT_EQ(names.join(QLatin1Char(' ')),
              QStringLiteral("N100 N101P0 N101 N102 N103P0 N103 N104 N105P0 N105 N106"));
    // The list keeps its styles twice, as objects and as XML children. Inserting a twin has to put
    // it at the same index in both, so the nodes are compared for identity position by position.
    for (int i = 0; i < styles.styles()->root()->childCount(); ++i)
        EXPECT_EQ(styles.styles()->root()->childAt(i), styles.styles()->styles()[std::size_t(i)]->root());
}

// Asking for red twice must not add a second minus: the prefix element reads "$-" and not "$--".
// Turning red off takes that minus out again and leaves the caller's "$" as it was.
TEST(ODDataStyleTests, TurningRedOffDropsTheMinus)
{
    auto style = makeRef<ODNumberStyle>();
    style->setPrefixText(QStringLiteral("$"));
    style->setNegativeInRed(true, true);
    style->setNegativeInRed(true, true);
    EXPECT_EQ(style->prefixTextElement()->stringValue(), QStringLiteral("$-"));
    style->setNegativeInRed(false, true);
    EXPECT_FALSE(style->isNegativeInRed());
    EXPECT_EQ(style->prefixText(), QStringLiteral("$"));
    EXPECT_EQ(style->prefixTextElement()->stringValue(), QStringLiteral("$"));
}

TEST(ODDataStyleTests, DatePatterns)
{
    // The letter decides the field and the length of its run decides the form. M is a short month,
    // MM a long one, MMM a short textual one and MMMM a long textual one, while lower-case m gives
    // minutes. Letters that give no field behave in two ways: in "ss.x" the x joins the literal
    // text as ".x", but in "y yyy E" the single y and the single E vanish and leave the spaces
    // around the year.
    const struct {
        const char* pattern;
        // True where the pattern's fields are hours, minutes or seconds, which makes the factory
        // return an ODTimeStyle.
        bool isTime;
        // The style's children in document order. A run of S adds no element of its own: in
        // "HH:mm:ss,SSS" the comma is dropped and the three letters become
        // number:decimal-places="3" on the seconds field before them.
        const char* children;
    } cases[] = {
        {"dd.MM.yyyy", false,
         "<number:day number:style=\"long\"/><number:text>.</number:text><number:month number:style=\"long\"/>"
         "<number:text>.</number:text><number:year number:style=\"long\"/>"},
        {"HH:mm:ss,SSS", true,
         "<number:hours number:style=\"long\"/><number:text>:</number:text><number:minutes number:style=\"long\"/>"
         "<number:text>:</number:text><number:seconds number:style=\"long\" number:decimal-places=\"3\"/>"},
        {"d 'of' MMMM", false,
         "<number:day/><number:text> 'of' </number:text><number:month number:style=\"long\" number:textual=\"true\"/>"},
        {"'of' d", false, "<number:text>of</number:text><number:text> </number:text><number:day/>"},
        {"EEEE, d. MMMM yyyy", false,
         "<number:day-of-week number:style=\"long\"/><number:text>, </number:text><number:day/>"
         "<number:text>. </number:text><number:month number:style=\"long\" number:textual=\"true\"/>"
         "<number:text> </number:text><number:year number:style=\"long\"/>"},
        // Hours of the 12-hour clock (h, K) and of the 1-based one (k) are hours fields: the
        // am-pm field beside them gives the 12-hour clock.
        {"h:mm a", true,
         "<number:hours/><number:text>:</number:text><number:minutes number:style=\"long\"/><number:text> </number:text>"
         "<number:am-pm/>"},
        {"hh:mm:ss a", true,
         "<number:hours number:style=\"long\"/><number:text>:</number:text><number:minutes number:style=\"long\"/>"
         "<number:text>:</number:text><number:seconds number:style=\"long\"/><number:text> </number:text><number:am-pm/>"},
        {"K:mm a, kk", true,
         "<number:hours/><number:text>:</number:text><number:minutes number:style=\"long\"/><number:text> </number:text>"
         "<number:am-pm/><number:text>, </number:text><number:hours number:style=\"long\"/>"},
        {"MMMMM MMM M yy QQ Q EEE ww w", false,
         "<number:month number:textual=\"true\"/><number:text> </number:text><number:month number:textual=\"true\"/>"
         "<number:text> </number:text><number:month/><number:text> </number:text><number:year/>"
         "<number:text> </number:text><number:quarter number:style=\"long\"/><number:text> </number:text><number:quarter/>"
         "<number:text> </number:text><number:day-of-week/><number:text> </number:text>"
         "<number:week-of-year number:style=\"long\"/><number:text> </number:text><number:week-of-year/>"},
        {"H:m:s.S", true,
         "<number:hours/><number:text>:</number:text><number:minutes/><number:text>:</number:text>"
         "<number:seconds number:decimal-places=\"1\"/>"},
        {"ss.x", true, "<number:seconds number:style=\"long\"/><number:text>.x</number:text>"},
        // An empty quote gives nothing, and its closing apostrophe opens a new quote.
        {"''d", false, "<number:text>d</number:text>"},
        {"d'unclosed", false, "<number:day/><number:text>unclosed</number:text>"},
        {"y yyy E", false,
         "<number:text> </number:text><number:year/><number:text> </number:text>"},
        {"[m]", true, "<number:text>[</number:text><number:minutes/><number:text>]</number:text>"},
    };
    for (const auto& c : cases) {
        auto style = ODDateStyle::styleWithFormatString(QString::fromUtf8(c.pattern));
        // The factory chooses the class from the pattern, so a cast is needed to see which one it
        // built. The pattern is added to the message because the loop runs many cases from the
        // same lines.
        EXPECT_EQ(dynamic_cast<ODTimeStyle*>(style.get()) != nullptr, c.isTime) << c.pattern;
        EXPECT_EQ(childrenText(*style).toStdString(), c.children) << c.pattern;
    }
}

// Brackets around hours are not text. They set number:truncate-on-overflow to false, so a duration
// of 25 hours and 30 minutes reads 25:30 and not 01:30. Brackets around minutes stay as literal
// text, as the "[m]" pattern above shows.
TEST(ODDataStyleTests, BracketedHoursDoNotTruncate)
{
    auto style = ODDateStyle::styleWithFormatString(QStringLiteral("[HH]:mm [H]"));
    EXPECT_NE(dynamic_cast<ODTimeStyle*>(style.get()), nullptr);
    EXPECT_EQ(xmlText(style->root()),
              QStringLiteral("<number:time-style style:name=\"N\" number:truncate-on-overflow=\"false\">"
                             "<number:hours number:style=\"long\"/><number:text>:</number:text>"
                             "<number:minutes number:style=\"long\"/><number:text> </number:text><number:hours/>"
                             "</number:time-style>"));
    style->setAutomaticOrder(true);
    style->setFormatSource(1);
    EXPECT_EQ(style->root()->attributeValue(u"number:automatic-order"), QStringLiteral("true"));
    EXPECT_EQ(style->root()->attributeValue(u"number:format-source"), QStringLiteral("language"));
    // Going back to the defaults removes the attributes and does not write "false" or another
    // source, so the XML is again what it was before they were set.
    style->setAutomaticOrder(false);
    style->setFormatSource(0);
    EXPECT_FALSE(style->root()->hasAttribute(u"number:automatic-order"));
    EXPECT_FALSE(style->root()->hasAttribute(u"number:format-source"));
}
