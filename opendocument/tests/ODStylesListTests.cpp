#include "ODAutomaticStyles.h"
#include "ODCellStyle.h"
#include "ODColumnStyle.h"
#include "ODDateStyle.h"
#include "ODNumberStyle.h"
#include "ODPageLayoutStyle.h"
#include "ODPercentageStyle.h"
#include "ODRowStyle.h"
#include "ODStylesList.h"
#include "ODTestSupport.h"

#include <QColor>

#include <gtest/gtest.h>

namespace {

Ref<ODColumnStyle> column(float width)
{
    auto style = ODColumnStyle::defaultStyle();
    style->setWidth(width);
    return style;
}

} // namespace

TEST(ODStylesListTests, StyleElementAndProperties)
{
    ODStyle style(QStringLiteral("x"), QStringLiteral("table-cell"));
    EXPECT_EQ(style.propertiesName(), QStringLiteral("style:table-cell-properties"));
    EXPECT_EQ(style.family(), QStringLiteral("table-cell"));
    style.setProperty(QStringLiteral("1"), QStringLiteral("a:b"));
    style.setProperty(QStringLiteral("2"), QStringLiteral("a:c"));
    style.setProperty(QStringLiteral("3"), QStringLiteral("a:b"));
    style.setTextProperty(QStringLiteral("#ff0000"), QStringLiteral("fo:color"));
    EXPECT_EQ(xmlText(style.root()),
              QStringLiteral("<style:style style:name=\"x\" style:family=\"table-cell\">"
                             "<style:text-properties fo:color=\"#ff0000\"/>"
                             "<style:table-cell-properties a:b=\"3\" a:c=\"2\"/></style:style>"));

    ODPageLayoutStyle layout(QStringLiteral("pm"));
    EXPECT_TRUE(layout.family().isNull());
    ODStyle noFamily(QStringLiteral("y"), QString());
    EXPECT_EQ(noFamily.propertiesName(), QStringLiteral("style:style-properties"));
    EXPECT_EQ(noFamily.root()->attributeCount(), 1);
}

TEST(ODStylesListTests, EqualityIgnoresTheNameOnly)
{
    auto a = column(75);
    auto b = column(75);
    b->setStyleName(QStringLiteral("other"));
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_EQ(a->hashValue(), b->hashValue());
    EXPECT_FALSE(a->isEqual(*column(76)));

    // Attribute order does not matter, child order does.
    ODStyle p(QStringLiteral("p"), QStringLiteral("f"));
    ODStyle q(QStringLiteral("q"), QStringLiteral("f"));
    p.setProperty(QStringLiteral("1"), QStringLiteral("a:x"));
    p.setProperty(QStringLiteral("2"), QStringLiteral("a:y"));
    q.setProperty(QStringLiteral("2"), QStringLiteral("a:y"));
    q.setProperty(QStringLiteral("1"), QStringLiteral("a:x"));
    EXPECT_TRUE(p.isEqual(q));
    EXPECT_EQ(p.hashValue(), q.hashValue());

    // Another class with the same element is another style.
    ODStyle plain(QStringLiteral("co"), QStringLiteral("table-column"));
    EXPECT_FALSE(plain.isEqual(*ODColumnStyle::defaultStyle()));
}

TEST(ODStylesListTests, DateOrderKeepsStylesApart)
{
    auto dayFirst = ODDateStyle::styleWithFormatString(QStringLiteral("dd/MM/yyyy"));
    auto monthFirst = ODDateStyle::styleWithFormatString(QStringLiteral("MM/dd/yyyy"));
    EXPECT_FALSE(dayFirst->isEqual(*monthFirst));

    ODStylesList list;
    EXPECT_EQ(list.addStyle(dayFirst), Ref<ODStyle>(dayFirst));
    EXPECT_EQ(list.addStyle(monthFirst), Ref<ODStyle>(monthFirst));
    EXPECT_EQ(dayFirst->styleName(), QStringLiteral("N100"));
    EXPECT_EQ(monthFirst->styleName(), QStringLiteral("N101"));

    // Texts in another order are another style as well.
    auto ab = ODDateStyle::styleWithFormatString(QStringLiteral("d'a'M'b'"));
    auto ba = ODDateStyle::styleWithFormatString(QStringLiteral("d'b'M'a'"));
    EXPECT_FALSE(ab->isEqual(*ba));
}

TEST(ODStylesListTests, EqualStylesShareTheFirstName)
{
    ODAutomaticStyles list;
    auto first = column(75);
    auto second = column(75);
    EXPECT_EQ(list.addStyle(first).get(), first.get());
    EXPECT_EQ(list.addStyle(second).get(), first.get());
    EXPECT_EQ(first->styleName(), QStringLiteral("co1"));
    EXPECT_EQ(second->styleName(), QStringLiteral("co"));
    // The same object again comes back unchanged.
    EXPECT_EQ(list.addStyle(first).get(), first.get());
    EXPECT_EQ(first->styleName(), QStringLiteral("co1"));
    EXPECT_EQ(list.styles().size(), 1u);
    EXPECT_EQ(list.root()->childCount(), 1);
}

TEST(ODStylesListTests, CountersRunPerFamilyAndForDataStylesFromHundred)
{
    ODAutomaticStyles list;
    list.addStyle(column(1));
    list.addStyle(column(2));
    auto third = column(3);
    list.addStyle(third);
    EXPECT_EQ(third->styleName(), QStringLiteral("co3"));
    auto row = ODRowStyle::defaultStyle();
    list.addStyle(row);
    EXPECT_EQ(row->styleName(), QStringLiteral("ro1"));
    auto cell = ODCellStyle::defaultStyle();
    list.addStyle(cell);
    EXPECT_EQ(cell->styleName(), QStringLiteral("ce1"));
    auto fourth = column(4);
    list.addStyle(fourth);
    EXPECT_EQ(fourth->styleName(), QStringLiteral("co4"));

    ODStylesList data;
    auto number = makeRef<ODNumberStyle>();
    data.addStyle(number);
    EXPECT_EQ(number->styleName(), QStringLiteral("N100"));
    auto percentage = makeRef<ODPercentageStyle>();
    data.addStyle(percentage);
    auto date = ODDateStyle::styleWithFormatString(QStringLiteral("yyyy"));
    data.addStyle(date);
    EXPECT_EQ(date->styleName(), QStringLiteral("N102"));

    ODAutomaticStyles layouts;
    auto a4 = ODPageLayoutStyle::defaultStyle();
    a4->setPageWidth(595);
    auto letter = ODPageLayoutStyle::defaultStyle();
    letter->setPageWidth(612);
    layouts.addStyle(a4);
    layouts.addStyle(letter);
    EXPECT_EQ(a4->styleName(), QStringLiteral("pm1"));
    EXPECT_EQ(letter->styleName(), QStringLiteral("pm2"));
}

TEST(ODStylesListTests, ManyDistinctStylesKeepTheirOrderAndNames)
{
    ODAutomaticStyles list;
    std::vector<Ref<ODCellStyle>> styles;
    for (int i = 0; i < 5000; ++i) {
        auto style = ODCellStyle::defaultStyle();
        style->setBackgroundColor(QColor::fromRgb(QRgb(i)));
        styles.push_back(style);
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 5000; ++i) {
            auto copy = ODCellStyle::defaultStyle();
            copy->setBackgroundColor(QColor::fromRgb(QRgb(i)));
            const Ref<ODStyle> result = list.addStyle(pass == 0 ? Ref<ODStyle>(styles[std::size_t(i)]) : Ref<ODStyle>(copy));
            ASSERT_EQ(result.get(), styles[std::size_t(i)].get());
        }
    }
    ASSERT_EQ(list.styles().size(), 5000u);
    EXPECT_EQ(list.styles().front()->styleName(), QStringLiteral("ce1"));
    EXPECT_EQ(list.styles().back()->styleName(), QStringLiteral("ce5000"));
    EXPECT_EQ(list.root()->childAt(4999), list.styles().back()->root());
}

TEST(ODStylesListTests, InsertedStylesKeepTheirNamesAndGoBeforeTheirPartner)
{
    ODStylesList list;
    auto a = makeRef<ODNumberStyle>();
    auto b = makeRef<ODNumberStyle>();
    b->setDecimalPlaces(2);
    list.addStyle(a);
    list.addStyle(b);
    auto inserted = makeRef<ODNumberStyle>();
    inserted->setStyleName(QStringLiteral("X"));
    inserted->setDecimalPlaces(5);
    list.insertStyle(inserted, b.get());
    ASSERT_EQ(list.styles().size(), 3u);
    EXPECT_EQ(list.styles()[1].get(), inserted.get());
    EXPECT_EQ(list.root()->childAt(1), inserted->root());
    EXPECT_EQ(inserted->styleName(), QStringLiteral("X"));

    // The partner is found by equality too; nothing happens without one.
    auto equalToA = makeRef<ODNumberStyle>();
    auto beforeA = makeRef<ODNumberStyle>();
    beforeA->setDecimalPlaces(7);
    list.insertStyle(beforeA, equalToA.get());
    EXPECT_EQ(list.styles()[0].get(), beforeA.get());
    auto stranger = makeRef<ODNumberStyle>();
    stranger->setDecimalPlaces(9);
    list.insertStyle(makeRef<ODNumberStyle>(), stranger.get());
    EXPECT_EQ(list.styles().size(), 4u);

    // An inserted style is found by later additions, and counts for the next name.
    auto likeInserted = makeRef<ODNumberStyle>();
    likeInserted->setDecimalPlaces(5);
    EXPECT_EQ(list.addStyle(likeInserted).get(), inserted.get());
    auto next = makeRef<ODNumberStyle>();
    next->setDecimalPlaces(3);
    list.addStyle(next);
    EXPECT_EQ(next->styleName(), QStringLiteral("N104"));
}
