#include "AppTestSupport.h"

#include "AttributedString.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLHeaderFooterRulerView.h"
#include "PLHeaderFooterTextView.h"
#include "TSPasteboardData.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>

namespace {

class HeaderFooterEditingTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        document = newShownDocument(900, 700);
        view()->setMode(1);
        QCoreApplication::processEvents();
        sheet = view()->sheet();
    }

    PLEditView* view() const { return document->editView(); }
    // The centre of the first page's header (or footer) area in the view's pixels.
    QPoint area(bool header) const
    {
        const TSRectF page = view()->pageRectForPage({0.0f, 0.0f});
        const QRectF r = (header ? sheet->headerRect() : sheet->footerRect()).translated(page.x, page.y);
        return view()->widgetPoint(r.center()).toPoint();
    }

    PLDocument* document = nullptr;
    TSSheet* sheet = nullptr;
};

} // namespace

TEST_F(HeaderFooterEditingTest, AHeaderIsEditedInPlaceAndStoredAsOneUndoStep)
{
    EXPECT_FALSE(view()->endTextViewEditing());
    EXPECT_TRUE(sheet->header().isEmpty());
    document->noteEventEnded();
    QTest::mouseClick(view(), Qt::LeftButton, {}, area(true));
    ASSERT_TRUE(view()->isEditingHeaderOrFooter());
    PLHeaderFooterTextView* editor = view()->textView();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->isHeader());
    EXPECT_TRUE(editor->toPlainText().isEmpty());
    EXPECT_TRUE(view()->headerFooterRulerView()->isVisible());
    EXPECT_FALSE(view()->hidingHeaderFooterRect().isEmpty());
    QTest::keyClicks(editor, QStringLiteral("Budget 2027"));
    // A click on a cell ends the edit.
    QTest::mouseClick(view(), Qt::LeftButton, {}, view()->widgetPoint(view()->convertToRect({2, 5}).toQt().center()).toPoint());
    document->noteEventEnded();
    EXPECT_FALSE(view()->isEditingHeaderOrFooter());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(view()->hidingHeaderFooterRect().isEmpty());
    EXPECT_EQ(sheet->header().string(), QStringLiteral("Budget 2027"));
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Header"));
    document->undoManager()->undo();
    EXPECT_TRUE(sheet->header().isEmpty());

    // The footer opens with its stored text; ending without a change stores it unchanged.
    sheet->setFooter(AttributedString(QStringLiteral("Page")));
    QTest::mouseClick(view(), Qt::LeftButton, {}, area(false));
    ASSERT_TRUE(view()->isEditingHeaderOrFooter());
    EXPECT_FALSE(editor->isHeader());
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Page"));
    EXPECT_TRUE(view()->endTextViewEditing());
    EXPECT_EQ(sheet->footer().string(), QStringLiteral("Page"));
    EXPECT_FALSE(view()->endTextViewEditing());
}

TEST_F(HeaderFooterEditingTest, CellsPasteAsPlainTextAndALockedSheetOnlyBeeps)
{
    QTest::mouseClick(view(), Qt::LeftButton, {}, area(true));
    PLHeaderFooterTextView* editor = view()->textView();
    auto* data = new QMimeData;
    data->setData(TSPasteboardData::MimeType, QByteArray("block"));
    data->setHtml(QStringLiteral("<b>12</b>"));
    data->setText(QStringLiteral("12\t13"));
    QApplication::clipboard()->setMimeData(data);
    editor->paste();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("12\t13"));
    EXPECT_FALSE(editor->textCursor().charFormat().font().bold());
    view()->endTextViewEditing();

    sheet->setLocked(true);
    const int beeps = PLEditView::beepCount();
    QTest::mouseClick(view(), Qt::LeftButton, {}, area(true));
    EXPECT_FALSE(view()->isEditingHeaderOrFooter());
    EXPECT_EQ(PLEditView::beepCount(), beeps + 1);
    sheet->setLocked(false);
}

TEST_F(HeaderFooterEditingTest, TheRulerAddsTabsAndCyclesTheirKind)
{
    QTest::mouseClick(view(), Qt::LeftButton, {}, area(true));
    PLHeaderFooterRulerView* ruler = view()->headerFooterRulerView();
    ASSERT_EQ(ruler->client(), view()->textView());
    // The first-line and tail indents show; the head indent never does.
    ASSERT_EQ(ruler->markers().size(), 2);
    const int y = ruler->height() - 4;
    // A click on free ruler adds a left tab there.
    const int x = ruler->mapFromParent(view()->textView()->geometry().topLeft()).x() + 100;
    QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(x, y));
    ASSERT_EQ(ruler->markers().size(), 3);
    const int tab = ruler->markerAt(QPointF(x, y));
    ASSERT_GE(tab, 0);
    auto tabType = [&] { return view()->textView()->textCursor().blockFormat().tabPositions().value(0).type; };
    EXPECT_EQ(tabType(), QTextOption::LeftTab);
    const QTextOption::TabType expected[] = {QTextOption::CenterTab, QTextOption::RightTab, QTextOption::LeftTab};
    for (QTextOption::TabType type : expected) {
        QTest::mouseDClick(ruler, Qt::LeftButton, {}, QPoint(x, y));
        EXPECT_EQ(ruler->markers()[ruler->markerAt(QPointF(x, y))].type, type);
        EXPECT_EQ(tabType(), type);
    }
    EXPECT_EQ(PLHeaderFooterRulerView::nextType(QTextOption::DelimiterTab), QTextOption::DelimiterTab);

    // The unit follows the preference while editing.
    setDefault(QStringLiteral("MeasurementUnits"), QStringLiteral("Inches"));
    view()->measurementUnitsChanged();
    EXPECT_EQ(ruler->measurementUnit(), QStringLiteral("Inches"));
    view()->endTextViewEditing();
}
