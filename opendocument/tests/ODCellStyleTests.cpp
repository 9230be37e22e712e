/*
 * Checks what the setters of cell, column and row styles write as XML, and how equal styles and
 * font faces come to be shared. Most tests set a few properties and compare an element's text or
 * one attribute; the last builds a small document, compiles it and reads back the names given.
 * Lengths go in at 72 to the inch and come out in centimetres rounded to three decimals. Small
 * integer codes select a keyword, and a code without one removes the attribute.
 */
#include "ODAutomaticStyles.h"
#include "ODCellStyle.h"
#include "ODColumnStyle.h"
#include "ODFontFace.h"
#include "ODFontFaceDecls.h"
#include "ODNumberStyle.h"
#include "ODRowStyle.h"
#include "ODSpreadsheetContent.h"
#include "ODStyleParagraphProperties.h"
#include "ODStyleTextProperties.h"
#include "ODStyles.h"
#include "ODTable.h"
#include "ODTableCell.h"
#include "ODTableRow.h"
#include "ODTestSupport.h"

#include <QColor>
#include <QFont>

#include <gtest/gtest.h>

TEST(ODCellStyleTests, UnformattedStyleHasNoChildren)
{
    EXPECT_EQ(xmlText(ODCellStyle::defaultStyle()->root()),
              QStringLiteral("<style:style style:name=\"ce\" style:family=\"table-cell\" style:parent-style-name=\"Default\"/>"));
}

TEST(ODCellStyleTests, ChildrenInTheOrderReadersValidate)
{
    // Formatting in any order gives cell, paragraph and text properties in that order,
    // so two cells formatted in different orders share one style.
    auto style = ODCellStyle::defaultStyle();
    QFont font(QStringLiteral("DejaVu Sans"), 12);
    style->setFont(&font);
    style->setTextAlign(4);
    style->setWrapOption(true);
    // 0.5 / 72 * 2.54 is 0.01764, written as 0.018cm. False gives a solid line, and true, as in
    // the all-round border below, a double one.
    style->setBorderTop(0.5f, false, QColor(Qt::black));
    style->setFontWeight(1);
    style->setColor(QColor(0, 0, 255));
    style->setBorder(1, true, QColor(Qt::red));
    style->setBackgroundColor(QColor(255, 255, 0));
    // The calls are interleaved differently, but those writing to the same element keep their
    // relative order: wrap, top border, border, background for the cell, and font, weight, colour
    // for the text. The test therefore covers the order of child elements, not of attributes
    // within one.
    auto other = ODCellStyle::defaultStyle();
    other->setWrapOption(true);
    other->setBorderTop(0.5f, false, QColor(Qt::black));
    other->setTextAlign(4);
    other->setFont(&font);
    other->setFontWeight(1);
    other->setColor(QColor(0, 0, 255));
    other->setBorder(1, true, QColor(Qt::red));
    other->setBackgroundColor(QColor(255, 255, 0));
    EXPECT_TRUE(style->isEqual(*other));
    EXPECT_EQ(style->hashValue(), other->hashValue());
    EXPECT_EQ(xmlText(style->root()),
              QStringLiteral("<style:style style:name=\"ce\" style:family=\"table-cell\" style:parent-style-name=\"Default\">"
                             "<style:table-cell-properties fo:wrap-option=\"wrap\" fo:border-top=\"0.018cm solid #000000\" "
                             "fo:border=\"0.035cm double #ff0000\" fo:background-color=\"#ffff00\"/>"
                             "<style:paragraph-properties fo:text-align=\"center\"/>"
                             "<style:text-properties style:font-name=\"DejaVu Sans\" fo:font-size=\"12pt\" "
                             "fo:font-weight=\"bold\" fo:color=\"#0000ff\"/></style:style>"));
    ASSERT_NE(style->font(), nullptr);
    EXPECT_EQ(style->font()->family(), QStringLiteral("DejaVu Sans"));

    // No font leaves the written font alone.
    style->setFont(nullptr);
    EXPECT_EQ(style->font(), nullptr);
    // The getter and the XML differ from here on: font() is null while style:font-name keeps the
    // family, so passing null does not remove a font already written.
    EXPECT_EQ(style->textProperties()->root()->attributeValue(u"style:font-name"), QStringLiteral("DejaVu Sans"));
}

TEST(ODCellStyleTests, PropertyValueTables)
{
    ODStyleTextProperties text;
    // Weight 1 is written as "bold" in the test above, while 700 goes out as the number itself and
    // 0 removes the attribute.
    text.setFontWeight(700);
    EXPECT_EQ(text.root()->attributeValue(u"fo:font-weight"), QStringLiteral("700"));
    text.setFontWeight(0);
    EXPECT_FALSE(text.root()->hasAttribute(u"fo:font-weight"));
    text.setFontStyle(1);
    EXPECT_EQ(text.root()->attributeValue(u"fo:font-style"), QStringLiteral("italic"));
    text.setFontStyle(2);
    EXPECT_EQ(text.root()->attributeValue(u"fo:font-style"), QStringLiteral("oblique"));
    // A code past the last style must clear the "oblique" of the call before, not leave it
    // standing.
    text.setFontStyle(3);
    EXPECT_FALSE(text.root()->hasAttribute(u"fo:font-style"));
    text.setFontSize(10.5f);
    EXPECT_EQ(text.root()->attributeValue(u"fo:font-size"), QStringLiteral("10.5pt"));

    const char* alignments[] = {"start", "end", "left", "right", "center", "justify"};
    ODStyleParagraphProperties paragraph;
    for (int i = 0; i < 6; ++i) {
        paragraph.setTextAlign(i);
        EXPECT_EQ(paragraph.root()->attributeValue(u"fo:text-align"), QLatin1String(alignments[i]));
    }
    paragraph.setTextAlign(6);
    EXPECT_FALSE(paragraph.root()->hasAttribute(u"fo:text-align"));

    auto cell = ODCellStyle::defaultStyle();
    const char* vertical[] = {"top", "middle", "bottom"};
    // Vertical codes start at 1, hence the i - 1 below, and 0 means no alignment. Text alignment
    // codes start at 0, so there 0 is "start" and the first code without a keyword is 6.
    for (int i = 1; i <= 3; ++i) {
        cell->setVerticalAlign(i);
        EXPECT_EQ(cell->properties()->attributeValue(u"style:vertical-align"), QLatin1String(vertical[i - 1]));
    }
    cell->setVerticalAlign(0);
    EXPECT_FALSE(cell->properties()->hasAttribute(u"style:vertical-align"));
    // Unlike a zero code, false writes an explicit "no-wrap" instead of removing the attribute.
    cell->setWrapOption(false);
    cell->setPaddingLeft(72);
    cell->setPaddingRight(1);
    cell->setPaddingTop(2);
    cell->setPaddingBottom(3);
    // 2 / 72 * 2.54 is 0.0706, rounded to 0.071cm.
    cell->setBorderBottom(2, false, QColor(1, 2, 3));
    cell->setBorderLeft(2, false, QColor(1, 2, 3));
    cell->setBorderRight(2, true, QColor(1, 2, 3));
    EXPECT_EQ(xmlText(cell->properties()),
              QStringLiteral("<style:table-cell-properties fo:wrap-option=\"no-wrap\" fo:padding-left=\"2.54cm\" "
                             "fo:padding-right=\"0.035cm\" fo:padding-top=\"0.071cm\" fo:padding-bottom=\"0.106cm\" "
                             "fo:border-bottom=\"0.071cm solid #010203\" fo:border-left=\"0.071cm solid #010203\" "
                             "fo:border-right=\"0.071cm double #010203\"/>"));

    // Removing an alignment from a fresh style adds nothing.
    auto fresh = ODCellStyle::defaultStyle();
    fresh->setVerticalAlign(0);
    // Not even an empty style:table-cell-properties may appear, so the style keeps the form of an
    // unformatted one.
    EXPECT_EQ(fresh->root()->childCount(), 0);
}

TEST(ODCellStyleTests, ColumnRowAndDataStyleReferences)
{
    auto column = ODColumnStyle::defaultStyle();
    // 75 / 72 * 2.54 is 2.6458, written as 2.646cm; the row height of 15 gives 0.529cm in the same
    // way.
    column->setWidth(75);
    EXPECT_EQ(xmlText(column->root()),
              QStringLiteral("<style:style style:name=\"co\" style:family=\"table-column\">"
                             "<style:table-column-properties style:column-width=\"2.646cm\"/></style:style>"));
    auto row = ODRowStyle::defaultStyle();
    row->setHeight(15);
    row->setUseOptimalRowHeight(false);
    EXPECT_EQ(xmlText(row->root()),
              QStringLiteral("<style:style style:name=\"ro\" style:family=\"table-row\">"
                             "<style:table-row-properties style:row-height=\"0.529cm\" "
                             "style:use-optimal-row-height=\"false\"/></style:style>"));
    // A page break before the row or column, and taken away again.
    row->setBreakBefore(true);
    column->setBreakBefore(true);
    EXPECT_EQ(row->properties()->attributeValue(u"fo:break-before"), QStringLiteral("page"));
    EXPECT_EQ(column->properties()->attributeValue(u"fo:break-before"), QStringLiteral("page"));
    row->setBreakBefore(false);
    column->setBreakBefore(false);
    // The check is for a null string, so an attribute reset to a value such as "auto" would fail
    // it.
    EXPECT_TRUE(row->properties()->attributeValue(u"fo:break-before").isNull());
    EXPECT_TRUE(column->properties()->attributeValue(u"fo:break-before").isNull());
    auto cell = ODCellStyle::defaultStyle();
    auto number = makeRef<ODNumberStyle>();
    cell->setDataStyle(number);
    EXPECT_EQ(cell->root()->attributeValue(u"style:data-style-name"), QStringLiteral("N"));
    number->setStyleName(QStringLiteral("N104"));
    // The cell refers to its data style by name, "N" until the number style is given another. It
    // is set again after the rename, so the test does not rely on a rename alone reaching the
    // cell.
    cell->setDataStyle(number);
    EXPECT_EQ(cell->root()->attributeValue(u"style:data-style-name"), QStringLiteral("N104"));
    EXPECT_EQ(cell->dataStyle(), number.get());
}

TEST(ODCellStyleTests, FontFacesOncePerFamily)
{
    ODSpreadsheetContent content;
    ODStyles styles;
    ODTable* table = content.addTable();
    ODTableRow* row = table->addRow();
    QFont small(QStringLiteral("Liberation Serif"), 9);
    QFont large(QStringLiteral("Liberation Serif"), 14);
    QFont other(QStringLiteral("DejaVu Sans Mono"), 9);
    row->addCell()->setFont(&small);
    row->addCell()->setFont(&large);
    row->addCell()->setFont(&other);
    row->addCell()->setFont(&small);
    ODTable* second = content.addTable();
    second->addRow()->addCell()->setFont(&other);
    // Styles are compiled before the content, and the cells' numbered names are read only after
    // all three steps.
    content.compileStyles(&styles);
    styles.compileStyles();
    content.compileContent();

    // Faces are listed in order of first use. The two sizes of Liberation Serif share one, and the
    // second table adds none, so the list serves the whole document.
    EXPECT_EQ(xmlText(content.fontFaceDecls()->root()),
              QStringLiteral("<office:font-face-decls>"
                             "<style:font-face style:name=\"Liberation Serif\" svg:font-family=\"Liberation Serif\" "
                             "style:font-pitch=\"variable\"/>"
                             "<style:font-face style:name=\"DejaVu Sans Mono\" svg:font-family=\"DejaVu Sans Mono\" "
                             "style:font-pitch=\"variable\"/></office:font-face-decls>"));
    QStringList names;
    for (const Ref<ODTableCell>& cell : row->cells())
        names << cell->root()->attributeValue(u"table:style-name");
    // The fourth cell has the same font as the first and so gets ce1 again, not ce4.
    EXPECT_EQ(names.join(QLatin1Char(' ')), QStringLiteral("ce1 ce2 ce3 ce1"));

    ODFontFaceDecls decls;
    auto face = makeRef<ODFontFace>(QStringLiteral("A"));
    // addFontFace returns the face to use: the one given if its name is new, otherwise the one
    // already held. Callers should go on with the result, since their own duplicate is not in the
    // list.
    EXPECT_EQ(decls.addFontFace(face).get(), face.get());
    EXPECT_EQ(decls.addFontFace(makeRef<ODFontFace>(QStringLiteral("A"))).get(), face.get());
    auto renamed = makeRef<ODFontFace>(QStringLiteral("B"));
    EXPECT_EQ(decls.addFontFace(renamed).get(), renamed.get());
    EXPECT_EQ(decls.fontFaces().size(), 2u);
}
