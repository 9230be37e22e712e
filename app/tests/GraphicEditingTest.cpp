#include "AppTestSupport.h"

#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "TSGraphicView.h"
#include "TSImageObject.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QImage>
#include <QMouseEvent>
#include <QTest>

namespace {

class GraphicEditingTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        document = newShownDocument(900, 700);
        sheet = view()->sheet();
        first = image({40, 40, 80, 40});
        second = image({200, 60, 60, 60});
        document->noteEventEnded();
    }

    Ref<TSImageObject> image(const QRectF& frame) { return addImage(sheet, frame); }

    PLEditView* view() const { return document->editView(); }
    // The widget's whole pixel at a view point. At 100 % on a 96-dpi screen three points
    // are four pixels, so the offsets below are multiples of 3 and land on whole points.
    QPoint at(QPointF viewPoint) const { return view()->widgetPoint(viewPoint).toPoint(); }
    QPointF centre(TSGraphicObject* g) const { return g->frameInView(view()->graphicView()).center(); }
    // A press at a view point, moves by the offsets, a release; returns the undo groups added.
    std::size_t drag(QPointF from, std::initializer_list<QPointF> offsets, Qt::KeyboardModifiers modifiers = {})
    {
        document->noteEventEnded();
        const std::size_t before = document->undoManager()->undoGroupCount();
        QTest::mousePress(view(), Qt::LeftButton, modifiers, at(from));
        QPointF last = from;
        for (const QPointF& offset : offsets) {
            last = from + offset;
            QTest::mouseMove(view(), at(last));
        }
        QTest::mouseRelease(view(), Qt::LeftButton, modifiers, at(last));
        document->noteEventEnded();
        return document->undoManager()->undoGroupCount() - before;
    }

    PLDocument* document = nullptr;
    TSSheet* sheet = nullptr;
    Ref<TSImageObject> first;
    Ref<TSImageObject> second;
};

} // namespace

TEST_F(GraphicEditingTest, HitTestingFindsTheTopGraphicAndHandlesOfAnyVisibleOne)
{
    int handle = -1;
    const QRectF f = first->frameInView(view()->graphicView());
    EXPECT_EQ(view()->graphicAtPoint(f.center(), &handle), first.get());
    EXPECT_EQ(handle, 0);
    // Not selected, yet its handle is hit.
    EXPECT_EQ(view()->graphicAtPoint(f.bottomRight(), &handle), first.get());
    EXPECT_EQ(handle, 10);
    // The later graphic lies on top where they overlap; an invisible one is never hit.
    Ref<TSImageObject> over = image({60, 50, 30, 20});
    EXPECT_EQ(view()->graphicAtPoint(QRectF(over->frameInView(view()->graphicView())).center(), &handle), over.get());
    over->setVisible(false);
    EXPECT_EQ(view()->graphicAtPoint(QRectF(over->frameInView(view()->graphicView())).center(), &handle), first.get());
    EXPECT_EQ(view()->graphicAtPoint({600, 500}, &handle), nullptr);
}

TEST_F(GraphicEditingTest, AClickSelectsAndADragMovesTheSelectedGraphicsAsOneStep)
{
    const QRectF firstFrame = first->frame();
    const QRectF secondFrame = second->frame();
    // A press and release within the threshold selects and registers nothing.
    EXPECT_EQ(drag(centre(first.get()), {{1, 1}}), 0u);
    ASSERT_EQ(view()->selectedGraphics().size(), 1);
    EXPECT_TRUE(view()->selection()->isEmpty());
    EXPECT_EQ(first->frame(), firstFrame);
    // Shift adds the second one; a drag on either moves both.
    EXPECT_EQ(drag(centre(second.get()), {}, Qt::ShiftModifier), 0u);
    ASSERT_EQ(view()->selectedGraphics().size(), 2);
    EXPECT_EQ(view()->selectedGraphics().first().get(), first.get());
    EXPECT_EQ(drag(centre(second.get()), {{9, 0}, {30, 21}}), 1u);
    EXPECT_EQ(first->frame(), firstFrame.translated(30, 21));
    EXPECT_EQ(second->frame(), secondFrame.translated(30, 21));
    EXPECT_FALSE(view()->hidingGraphicHandles());
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Move"));
    document->undoManager()->undo();
    EXPECT_EQ(first->frame(), firstFrame);
    EXPECT_EQ(second->frame(), secondFrame);
    document->undoManager()->redo();
    EXPECT_EQ(second->frame(), secondFrame.translated(30, 21));

    // The arrow keys nudge each selected graphic once.
    document->noteEventEnded();
    view()->perform(PLEditView::Action::MoveRight);
    view()->perform(PLEditView::Action::MoveDownAndModifySelection);
    document->noteEventEnded();
    EXPECT_EQ(first->frame(), firstFrame.translated(31, 31));
    EXPECT_EQ(second->frame(), secondFrame.translated(31, 31));
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Move"));

    // A click on a cell empties the graphic selection.
    QTest::mouseClick(view(), Qt::LeftButton, {}, at({500, 400}));
    EXPECT_TRUE(view()->selectedGraphics().isEmpty());
    EXPECT_FALSE(view()->selection()->isEmpty());
}

TEST_F(GraphicEditingTest, AHandleDragResizesKeepingTheProportionsAsOneStep)
{
    const QRectF frame = first->frame();
    ASSERT_TRUE(first->isConstrainProportions());
    const QRectF inView = first->frameInView(view()->graphicView());
    EXPECT_EQ(drag(inView.bottomRight(), {{9, 0}, {42, 0}}), 1u);
    EXPECT_EQ(first->frame(), QRectF(frame.x(), frame.y(), 122, 61));
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Resize"));
    document->undoManager()->undo();
    EXPECT_EQ(first->frame(), frame);

    // Without fixed proportions the left edge dragged past the right one carries on as it.
    first->setConstrainProportions(false);
    EXPECT_EQ(drag(QPointF(inView.left(), inView.center().y()), {{51, 0}, {99, 0}}), 1u);
    EXPECT_EQ(first->frame(), QRectF(frame.right(), frame.y(), 19, 40));
}

TEST_F(GraphicEditingTest, InPageLayoutADragOntoTheNextPageChangesThePage)
{
    view()->setMode(1);
    QCoreApplication::processEvents();
    const QRectF page1 = view()->graphicView().pageRectForPage({0, 0}, nullptr);
    const QRectF page2 = view()->graphicView().pageRectForPage({1, 0}, nullptr);
    ASSERT_FALSE(page2.isEmpty());
    ASSERT_GT(page2.x(), page1.right());
    const QPointF from = centre(first.get());
    const QPointF to = from + QPointF(page2.x() - page1.x(), 0);
    // Scroll so that both ends show.
    view()->resize(int(to.x()) + 200, view()->height());
    QTest::mousePress(view(), Qt::LeftButton, {}, at(from));
    QTest::mouseMove(view(), at(from + QPointF(5, 0)));
    QTest::mouseMove(view(), at(to));
    QTest::mouseRelease(view(), Qt::LeftButton, {}, at(to));
    EXPECT_EQ(first->page(), QSizeF(1, 0));
    EXPECT_NEAR(centre(first.get()).x(), to.x(), 1.0);
    EXPECT_NEAR(centre(first.get()).y(), to.y(), 1.0);
}
