#include "AttributedString.h"
#include "NotificationRecorder.h"
#include "SheetTestFixture.h"
#include "TSAttributedString.h"
#include "TSColumn.h"
#include "TSExprBoolean.h"
#include "TSNumberFormatter.h"
#include "TSPatternedLine.h"
#include "TSPointDevice.h"
#include "TSRow.h"
#include "TSSpellChecker.h"
#include "TSStyle.h"
#include "TSTextFormatter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QTextLayout>

namespace {

// Cells in a pinned font, so that relations between measurements hold on any machine.
struct CellDisplay : CellSheetFixture {
    QFont font{QStringLiteral("DejaVu Sans")};

    CellDisplay()
    {
        font.setPointSizeF(11.0);
        sheet->setCellFont(font, -1, -1);
        undo.removeAllActions();
    }
    TSCell* textCell(int c, int r, const QString& value)
    {
        text(c, r, value);
        return cell(c, r);
    }
    void setWidth(int c, float width) { sheet->createColumnAtIndex(c)->setWidth(width); }
    // Cell text is measured at the sheet's scale of one unit to a point.
    static qreal textWidth(const QFont& f, const QString& s) { return QFontMetricsF(f, pointDevice()).horizontalAdvance(s); }
};

} // namespace

TEST_F(CellDisplay, NegativesTakeTheFormatsRedOverTheFontColour)
{
    sheet->setCellFormat(TSNumberFormatter::formatterWithDecimals(2, false, TSNumberFormatter::NegativeRed).get(), -1, -1);
    sheet->setCellFontColor(QColor(Qt::blue), -1, -1);
    number(0, 0, -3.0);
    number(0, 1, 3.0);
    EXPECT_EQ(cell(0, 0)->attributedString().foregroundColor(), QColor(Qt::red));
    EXPECT_EQ(cell(0, 1)->attributedString().foregroundColor(), QColor(Qt::blue));

    sheet->setCellFormat(TSNumberFormatter::formatterWithDecimals(2).get(), 0, 0);
    EXPECT_EQ(cell(0, 0)->attributedString().foregroundColor(), QColor(Qt::blue));
}

TEST_F(CellDisplay, GeneralAlignmentFollowsTheValue)
{
    number(0, 0, 3.0);
    text(1, 0, QStringLiteral("abc"));
    sheet->setCellExpression(TSExprBoolean::booleanTrue(), 2, 0, false);
    sheet->setCellExpression(makeRef<TestDivisionByZero>().get(), 3, 0, false);
    const struct {
        int column;
        int alignment;
        Qt::Alignment paragraph;
    } cases[] = {
        {0, TSStyle::Right, Qt::AlignRight | Qt::AlignAbsolute},
        {1, TSStyle::Left, Qt::AlignLeft | Qt::AlignAbsolute},
        {2, TSStyle::Center, Qt::AlignHCenter},
        {3, TSStyle::Center, Qt::AlignHCenter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(cell(c.column, 0)->horizontalAlignment(), c.alignment);
        EXPECT_EQ(cell(c.column, 0)->attributedString().paragraph.alignment(), c.paragraph);
    }
    sheet->setCellFormat(TSTextFormatter::formatter(), 0, 0);
    EXPECT_EQ(cell(0, 0)->horizontalAlignment(), TSStyle::Left);
}

TEST_F(CellDisplay, LineBreaksFoldIntoBlanksWithoutAutomaticLineBreak)
{
    TSCell* folded = textCell(0, 0, QStringLiteral("two\r\nwords\rand\nmore"));
    EXPECT_EQ(folded->attributedString().text, QStringLiteral("two words and more"));
    sheet->setCellAutomaticLineBreak(true, 0, 0);
    EXPECT_EQ(cell(0, 0)->attributedString().text, QStringLiteral("two\r\nwords\rand\nmore"));
}

TEST_F(CellDisplay, AttributedContentMarksFormulas)
{
    number(0, 0, 3.0);
    sumOf(1, 0, {{0, 0}});
    EXPECT_FALSE(cell(0, 0)->attributedContent().string().startsWith(u'='));
    EXPECT_TRUE(cell(1, 0)->attributedContent().string().startsWith(u'='));
    sheet->setStyle(sheet->defaultStyle()->convertStyleToTopInset(2.0f).get(), 2, 0, false);
    EXPECT_TRUE(cell(2, 0)->attributedContent().string().isNull());
}

TEST_F(CellDisplay, SpellingMarksWordsOfEnglishTextCellsUntilIgnored)
{
    if (!TSSpellChecker::shared().hasLanguage(QStringLiteral("en_US")))
        GTEST_SKIP() << "no en_US hunspell dictionary installed";
    sheet->setCellSpellCheckerLanguage(QStringLiteral("en_US"), -1, 0);
    TSCell* typo = textCell(0, 0, QStringLiteral("the cat ate teh fish"));
    typo->buildAttributedString();
    EXPECT_EQ(typo->misspelledRanges(), (QList<QPair<int, int>>{{12, 3}}));

    TSSpellChecker::shared().ignoreWord(QStringLiteral("teh"), document->uniqueIdentifier());
    typo->updateSpellChecking();
    EXPECT_TRUE(typo->misspelledRanges().isEmpty());
    EXPECT_EQ(document->ignoredWords(), QStringList{QStringLiteral("teh")});

    // Numbers are never checked, nor texts without a language.
    number(1, 0, 3.0);
    cell(1, 0)->buildAttributedString();
    EXPECT_TRUE(cell(1, 0)->misspelledRanges().isEmpty());
    TSCell* unchecked = textCell(0, 1, QStringLiteral("teh"));
    unchecked->buildAttributedString();
    EXPECT_TRUE(unchecked->misspelledRanges().isEmpty());

    // Another workbook's ignored words are its own.
    auto other = makeRef<TSDocument>();
    EXPECT_NE(other->uniqueIdentifier(), document->uniqueIdentifier());
    EXPECT_TRUE(other->ignoredWords().isEmpty());
}

TEST_F(CellDisplay, HorizontalPlacementOfSingleLines)
{
    setWidth(0, 75.0f);
    const QString word = QStringLiteral("word");
    const qreal w = textWidth(font, word);

    sheet->setCellHorizontalAlignment(TSStyle::Left, 0, 0);
    QRectF left = textCell(0, 0, word)->stringLayoutRect();
    EXPECT_NEAR(left.x(), 0.0, 0.01);
    EXPECT_NEAR(left.width(), w, 0.5);

    sheet->setCellHorizontalAlignment(TSStyle::Right, 0, 1);
    QRectF right = textCell(0, 1, word)->stringLayoutRect();
    EXPECT_NEAR(right.x() + right.width(), 75.0, 0.01);

    sheet->setCellHorizontalAlignment(TSStyle::Center, 0, 2);
    QRectF centre = textCell(0, 2, word)->stringLayoutRect();
    EXPECT_NEAR(centre.center().x(), 37.5, 0.01);

    sheet->setCellHorizontalAlignment(TSStyle::Center, 0, 3);
    QRectF wide = textCell(0, 3, QStringLiteral("a text much wider than its narrow column"))->stringLayoutRect();
    EXPECT_LT(wide.x(), 0.0);
    EXPECT_NEAR(wide.center().x(), 37.5, 0.01);

    // Insets move the text inwards on its own side.
    sheet->setCellRightInset(4.0f, 0, 1);
    const QRectF inset = cell(0, 1)->stringLayoutRect();
    EXPECT_NEAR(inset.x(), right.x() - 4.0, 0.01);
    EXPECT_NEAR(inset.width(), right.width() + 4.0, 0.01);
}

TEST_F(CellDisplay, PositivesLeaveRoomForTheParenthesisOfNegatives)
{
    setWidth(0, 75.0f);
    sheet->setCellFormat(TSNumberFormatter::formatterWithDecimals(2, false, TSNumberFormatter::NegativeParentheses).get(), 0, 0);
    number(0, 0, 12.0);
    const QRectF r = cell(0, 0)->stringLayoutRect();
    const qreal parenthesis = textWidth(font, QStringLiteral(")"));
    EXPECT_NEAR(r.x() + textWidth(font, cell(0, 0)->stringValue()), 75.0 - parenthesis, 0.5);
}

TEST_F(CellDisplay, WrappingTextStartsAtItsMarginAndGrowsDown)
{
    setWidth(0, 60.0f);
    sheet->setCellAutomaticLineBreak(true, 0, -1);
    sheet->setCellHorizontalAlignment(TSStyle::Left, 0, 0);
    sheet->setCellHorizontalAlignment(TSStyle::Center, 0, 1);
    const QString long_ = QStringLiteral("several words that wrap over lines");
    const QRectF left = textCell(0, 0, long_)->stringLayoutRect();
    const QRectF centre = textCell(0, 1, long_)->stringLayoutRect();
    EXPECT_EQ(left.x(), 2.0);
    EXPECT_EQ(centre.x(), 1.5);
    EXPECT_LE(left.width(), 60.0 - 3.0);

    const QRectF single = textCell(0, 2, QStringLiteral("x"))->stringLayoutRect();
    EXPECT_GT(left.height(), 2.5 * single.height());
    EXPECT_NEAR(single.height(), cell(0, 2)->style()->defaultFontHeight(), 0.01);
}

// A wrapping cell's own line breaks (typed with Alt+Return, or read from a file) start new
// lines with every line end, however short the lines; the text keeps its line ends.
TEST_F(CellDisplay, WrappingTextBreaksWhereItsTextBreaks)
{
    setWidth(0, 200.0f);
    sheet->setCellAutomaticLineBreak(true, 0, -1);
    const qreal single = textCell(0, 0, QStringLiteral("one"))->stringLayoutRect().height();
    const QString texts[] = {QStringLiteral("one\ntwo\nthree"), QStringLiteral("one\r\ntwo\r\nthree"),
                             QStringLiteral("one\rtwo\rthree")};
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        const QRectF broken = textCell(0, r + 1, texts[r])->stringLayoutRect();
        EXPECT_GT(broken.height(), 2.5 * single);
        EXPECT_LT(broken.height(), 3.5 * single);
        EXPECT_LT(broken.width(), textWidth(font, QStringLiteral("three")) + 1.0) << "as wide as its widest line";
        EXPECT_EQ(cell(0, r + 1)->attributedString().text, texts[r]);
    }
}

TEST_F(CellDisplay, NarrowerColumnsAnnounceTheMovedTextOnly)
{
    setWidth(0, 75.0f);
    sheet->setCellHorizontalAlignment(TSStyle::Right, 0, 0);
    sheet->setCellHorizontalAlignment(TSStyle::Left, 0, 1);
    textCell(0, 0, QStringLiteral("word"))->stringLayoutRect();
    textCell(0, 1, QStringLiteral("word"))->stringLayoutRect();
    const QRectF before = cell(0, 0)->storedStringLayoutRect();

    NotificationRecorder recorder;
    setWidth(0, 50.0f);
    cell(0, 0)->setTextSystemInvalid();
    cell(0, 1)->setTextSystemInvalid();
    const QRectF after = cell(0, 0)->stringLayoutRect();
    cell(0, 1)->stringLayoutRect();
    ASSERT_EQ(recorder.notifications.size(), 1u);
    EXPECT_EQ(recorder.summary().first(), QStringLiteral("SheetChanged:stringLayoutRect {cell,changeRect,column,row}"));
    const QRectF covered = before.united(after);
    EXPECT_EQ(recorder.notifications[0].userInfo.value(QStringLiteral("changeRect")).toString(),
              QStringLiteral("{{%1, %2}, {%3, %4}}").arg(covered.x()).arg(covered.y()).arg(covered.width()).arg(covered.height()));
}

TEST_F(CellDisplay, NeededSize)
{
    sheet->setStyle(sheet->defaultStyle()->convertStyleToTopInset(2.0f).get(), 0, 0, false);
    TSCell* empty = cell(0, 0);
    const QRectF emptySize = empty->cellLayoutRect();
    EXPECT_EQ(emptySize.width(), 0.0);
    EXPECT_EQ(emptySize.height(), empty->style()->defaultHeight());

    TSCell* plain = textCell(1, 0, QStringLiteral("word"));
    const qreal plainHeight = plain->layoutHeight();
    const qreal plainWidth = plain->cellLayoutRect().width();
    EXPECT_EQ(plainWidth, std::trunc(plain->storedStringLayoutRect().width()) + 3.0);

    Ref<TSLine> medium = TSPatternedLine::patternedLineForLineStyle(7, QColor());
    ASSERT_EQ(medium->lineType(), TSLine::Medium);
    textCell(2, 0, QStringLiteral("word"));
    sheet->setCellBottomLine(medium.get(), 2, 0);
    EXPECT_EQ(cell(2, 0)->layoutHeight(), plainHeight + 1.0);
    textCell(3, 0, QStringLiteral("word"));
    sheet->setCellTopLine(medium.get(), 3, 0);
    EXPECT_EQ(cell(3, 0)->layoutHeight(), plainHeight);
}

// The height of a text that can take one line is found without laying it out, and is the
// height the laid-out text has; texts that can take more lines are laid out.
TEST_F(CellDisplay, OneLineHeightsNeedNoLayout)
{
    QFont large = font;
    large.setPointSizeF(23.5);
    QFont small = font;
    small.setPointSizeF(6.3);
    Ref<TSLine> thick = TSPatternedLine::patternedLineForLineStyle(7, QColor());
    const Ref<TSStyle> base = sheet->defaultStyle();
    const struct {
        const char* name;
        Ref<TSStyle> style;
    } styles[] = {
        {"default", base},
        {"large", base->convertStyleToFont(large)},
        {"small", base->convertStyleToFont(small)},
        {"insets", base->convertStyleToTopInset(3.5f)->convertStyleToBottomInset(1.25f)},
        {"bordered", base->convertStyleToTopLine(thick.get())->convertStyleToBottomLine(thick.get())},
        {"right", base->convertStyleToHorizontalAlignment(TSStyle::Right)},
        {"parentheses", base->convertStyleToFormat(
                            TSNumberFormatter::formatterWithDecimals(2, false, TSNumberFormatter::NegativeParentheses).get())},
        {"wrapping", base->convertStyleToAutomaticLineBreak(true)},
        {"justified", base->convertStyleToHorizontalAlignment(TSStyle::Justified)},
    };
    const QString texts[] = {
        QStringLiteral("short"),
        QStringLiteral("two\r\nlines"),
        QStringLiteral("tab\there"),
        QStringLiteral("line\u2028separator"),
        QStringLiteral("\u65e5\u672c\u8a9e and \u0627\u0644\u0639\u0631\u0628\u064a\u0629"),
        QString(3000, u'w'),
        QStringLiteral("a few words that a narrow column wraps"),
    };
    setWidth(0, 40.0f);
    for (const auto& s : styles) {
        for (int t = 0; t < int(std::size(texts)) + 1; ++t) {
            SCOPED_TRACE(std::string(s.name) + " " + std::to_string(t));
            sheet->setStyle(s.style.get(), 0, 0, false);
            if (t < int(std::size(texts)))
                text(0, 0, texts[t]);
            else
                number(0, 0, 1234.5);
            TSCell* c = cell(0, 0);
            c->setTextSystemInvalid();
            const float quick = c->layoutHeight();
            const bool laidOut = c->isStringLayoutValid();
            c->calcStringLayoutRect();
            EXPECT_EQ(quick, float(c->cellLayoutRect().height()));
            const bool oneLine = !s.style->isAutomaticLineBreak() && s.style->horizontalAlignment() != TSStyle::Justified
                && t != 2 && t != 3;
            if (oneLine)
                EXPECT_FALSE(laidOut);
        }
    }
}
