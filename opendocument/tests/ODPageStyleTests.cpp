#include "ODAutomaticStyles.h"
#include "ODMasterPageStyle.h"
#include "ODMasterStyles.h"
#include "ODPageLayoutStyle.h"
#include "ODSampleDocument.h"
#include "ODSpreadsheetContent.h"
#include "ODStyles.h"
#include "ODTable.h"
#include "ODTableStyle.h"
#include "ODTestSupport.h"

#include <gtest/gtest.h>

namespace {

ODTable* addSheet(ODSpreadsheetContent& content, const QString& name)
{
    ODTable* table = content.addTable();
    table->setName(name);
    table->style()->masterPageStyle()->setStyleName(name);
    return table;
}

} // namespace

TEST(ODPageStyleTests, PageLayoutProperties)
{
    auto layout = ODPageLayoutStyle::defaultStyle();
    layout->setPageWidth(595);
    layout->setPageHeight(842);
    layout->setPrintOrientation(0);
    layout->setPrintOrientation(3);
    layout->setPrintOrientation(1);
    layout->setMarginLeft(0.5f);
    EXPECT_EQ(xmlText(layout->root()),
              QStringLiteral("<style:page-layout style:name=\"pm\"><style:page-layout-properties fo:page-width=\"20.99cm\" "
                             "fo:page-height=\"29.704cm\" style:print-orientation=\"portrait\" fo:margin-left=\"0.018cm\"/>"
                             "</style:page-layout>"));
    layout->setPrintOrientation(2);
    EXPECT_EQ(layout->properties()->attributeValue(u"style:print-orientation"), QStringLiteral("landscape"));

    auto noOrientation = ODPageLayoutStyle::defaultStyle();
    noOrientation->setPrintOrientation(0);
    noOrientation->setPrintOrientation(3);
    EXPECT_FALSE(noOrientation->properties()->hasAttribute(u"style:print-orientation"));
}

TEST(ODPageStyleTests, MasterPagesAndTableStyles)
{
    auto master = ODMasterPageStyle::defaultStyle();
    EXPECT_EQ(xmlText(master->root()),
              QStringLiteral("<style:master-page style:name=\"Default\" style:page-layout-name=\"pm\"/>"));
    auto table = ODTableStyle::defaultStyle();
    EXPECT_EQ(xmlText(table->root()),
              QStringLiteral("<style:style style:name=\"ta\" style:family=\"table\" style:master-page-name=\"Default\">"
                             "<style:table-properties table:display=\"true\"/></style:style>"));
    ODTableStyle named(QStringLiteral("t"));
    EXPECT_EQ(named.root()->childCount(), 0);
}

TEST(ODPageStyleTests, EqualPagesShareOneLayoutAndTheFirstSheetsMasterPage)
{
    ODSpreadsheetContent content;
    ODStyles styles;
    ODTable* first = addSheet(content, QStringLiteral("Alpha"));
    ODTable* second = addSheet(content, QStringLiteral("Beta"));
    ODTable* third = addSheet(content, QStringLiteral("Gamma"));
    setPageLayout(first, 612, 792, 1);
    setPageLayout(second, 612, 792, 1);
    setPageLayout(third, 595, 842, 2);
    content.compileStyles(&styles);

    EXPECT_EQ(xmlText(styles.automaticStyles()->root()),
              QStringLiteral("<office:automatic-styles>"
                             "<style:page-layout style:name=\"pm1\"><style:page-layout-properties fo:page-width=\"21.59cm\" "
                             "fo:page-height=\"27.94cm\" style:print-orientation=\"portrait\" fo:margin-top=\"2.54cm\" "
                             "fo:margin-bottom=\"2.54cm\" fo:margin-left=\"1.905cm\" fo:margin-right=\"1.905cm\"/></style:page-layout>"
                             "<style:page-layout style:name=\"pm2\"><style:page-layout-properties fo:page-width=\"20.99cm\" "
                             "fo:page-height=\"29.704cm\" style:print-orientation=\"landscape\" fo:margin-top=\"2.54cm\" "
                             "fo:margin-bottom=\"2.54cm\" fo:margin-left=\"1.905cm\" fo:margin-right=\"1.905cm\"/></style:page-layout>"
                             "</office:automatic-styles>"));
    EXPECT_EQ(xmlText(styles.masterStyles()->root()),
              QStringLiteral("<office:master-styles>"
                             "<style:master-page style:name=\"Alpha\" style:page-layout-name=\"pm1\"/>"
                             "<style:master-page style:name=\"Gamma\" style:page-layout-name=\"pm2\"/>"
                             "</office:master-styles>"));
    EXPECT_EQ(first->style()->root()->attributeValue(u"style:master-page-name"), QStringLiteral("Alpha"));
    EXPECT_EQ(second->style()->root()->attributeValue(u"style:master-page-name"), QStringLiteral("Alpha"));
    EXPECT_EQ(third->style()->root()->attributeValue(u"style:master-page-name"), QStringLiteral("Gamma"));
}

TEST(ODPageStyleTests, UnnamedMasterPageIsDefault)
{
    ODSpreadsheetContent content;
    ODStyles styles;
    content.addTable();
    content.compileStyles(&styles);
    EXPECT_EQ(xmlText(styles.masterStyles()->root()),
              QStringLiteral("<office:master-styles><style:master-page style:name=\"Default\" "
                             "style:page-layout-name=\"pm1\"/></office:master-styles>"));
    EXPECT_EQ(xmlText(styles.automaticStyles()->root()),
              QStringLiteral("<office:automatic-styles><style:page-layout style:name=\"pm1\"/></office:automatic-styles>"));
}
