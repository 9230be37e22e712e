// Floating graphics in an edit view: their selection, hit testing with handles, moving by
// dragging (also from page to page in page layout) or by the arrow keys, and resizing by the
// eight handles, each gesture one undoable step.

#include "PLEditView.h"

#include "PLDocument.h"
#include "PLEditViewDelegate.h"
#include "PLGraphicDrag.h"
#include "PLLocalizedFormat.h"
#include "PLUnitFormatter.h"
#include "TSGraphicObject.h"
#include "TSGraphicView.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// Edge handles have the values 1, 2, 4 and 8, and a corner is the sum of the two edges it joins: 5
// is 1 + 4, 10 is 2 + 8, 9 is 1 + 8 and 6 is 2 + 4. Opposite handles share a cursor. Zero, meaning
// no handle, falls through to the arrow.
Qt::CursorShape cursorForHandle(int handle)
{
    switch (handle) {
    case 5:
    case 10: return Qt::SizeFDiagCursor;
    case 9:
    case 6: return Qt::SizeBDiagCursor;
    case 1:
    case 2: return Qt::SizeVerCursor;
    case 4:
    case 8: return Qt::SizeHorCursor;
    default: return Qt::ArrowCursor;
    }
}

// The format takes four places in the order value, unit, value, unit. Both numbers are in points
// and are converted to the unit of the shared formatter, so the tip follows the user's measurement
// unit.
QString pairTip(const char* format, double a, double b)
{
    const PLUnitFormatter& converter = PLUnitFormatter::shared();
    const QString unit = converter.unitShortName();
    return QString::fromLatin1(format).arg(converter.stringFromPoints(float(a)), unit, converter.stringFromPoints(float(b)), unit);
}

} // namespace

// Stores the list as given and asks for no redraw of the graphics; selectGraphics,
// addSelectedGraphic and removeSelectedGraphic invalidate the handles before they come here. An
// equal list ends early, which also spares the inspector an update.
void PLEditView::setSelectedGraphics(const QList<Ref<TSGraphicObject>>& graphics)
{
    if (graphics == m_selectedGraphics)
        return;
    m_selectedGraphics = graphics;
    // Hovering shows the handles' cursors while something is selected.
    setMouseTracking(!graphics.isEmpty() || (m_delegate && m_delegate->respondsToMouseMoved()));
    // updateGraphicCursor returns at once when nothing is selected, so a handle cursor left from
    // hovering has to be cleared here.
    if (graphics.isEmpty())
        unsetCursor();
    if (m_document)
        m_document->setNeedsInspectorUpdate();
}

void PLEditView::unselectGraphics()
{
    selectGraphics({});
}

// Replaces the whole selection. Graphics that are not on the current sheet drop out, and without a
// sheet the result is an empty selection. The old graphics are invalidated first so that their
// handles disappear.
void PLEditView::selectGraphics(const QList<Ref<TSGraphicObject>>& graphics)
{
    for (const Ref<TSGraphicObject>& old : std::as_const(m_selectedGraphics))
        old->setNeedsDisplayInView(graphicView(), true);
    // Kept in the sheet's stacking order, as a click builds it.
    QList<Ref<TSGraphicObject>> ordered;
    if (sheet())
        for (const Ref<TSGraphicObject>& graphic : sheet()->graphicObjects())
            if (graphics.contains(graphic))
                ordered.append(graphic);
    for (const Ref<TSGraphicObject>& graphic : std::as_const(ordered))
        graphic->setNeedsDisplayInView(graphicView(), true);
    setSelectedGraphics(ordered);
}

bool PLEditView::isGraphicSelected(const TSGraphicObject* graphic) const
{
    for (const Ref<TSGraphicObject>& selected : m_selectedGraphics)
        if (selected.get() == graphic)
            return true;
    return false;
}

// A null graphic without extend empties the selection; with extend it changes nothing.
void PLEditView::addSelectedGraphic(TSGraphicObject* graphic, bool extend)
{
    // This holds without extend too: pressing one of several selected graphics keeps them all
    // selected, so trackGraphic can move them together.
    if (graphic && isGraphicSelected(graphic))
        return;
    QList<Ref<TSGraphicObject>> selection = m_selectedGraphics;
    if (!extend) {
        for (qsizetype i = selection.size() - 1; i >= 0; --i)
            selection[i]->setNeedsDisplayInView(graphicView(), true);
        selection.clear();
    }
    if (graphic && sheet()) {
        // The selection keeps the sheet's stacking order.
        const QList<Ref<TSGraphicObject>>& stack = sheet()->graphicObjects();
        // The new graphic goes before the first selected one that lies higher in the stack. With
        // the stack A, B, C, D and A and D selected, adding C (index 2) passes A (0), stops at D
        // (3) and gives A, C, D. If none lies higher, it goes to the end.
        const qsizetype at = stack.indexOf(Ref<TSGraphicObject>(graphic));
        qsizetype insert = selection.size();
        for (qsizetype i = 0; i < selection.size(); ++i)
            if (stack.indexOf(selection[i]) > at) {
                insert = i;
                break;
            }
        selection.insert(insert, Ref<TSGraphicObject>(graphic));
        graphic->setNeedsDisplayInView(graphicView(), true);
        clearSelection();
    }
    setSelectedGraphics(selection);
}

void PLEditView::removeSelectedGraphic(TSGraphicObject* graphic)
{
    if (!isGraphicSelected(graphic))
        return;
    graphic->setNeedsDisplayInView(graphicView(), true);
    QList<Ref<TSGraphicObject>> selection = m_selectedGraphics;
    selection.removeAll(Ref<TSGraphicObject>(graphic));
    setSelectedGraphics(selection);
}

// Finds the topmost visible graphic at a point in two passes: first the handles of all graphics,
// then their frames. A handle of a lower graphic therefore wins over the body of one lying above
// it. The handle argument may be null; it receives 0 when a frame, or nothing, was hit.
TSGraphicObject* PLEditView::graphicAtPoint(QPointF point, int* handle) const
{
    if (handle)
        *handle = 0;
    if (!sheet())
        return nullptr;
    const QList<Ref<TSGraphicObject>>& graphics = sheet()->graphicObjects();
    const double z = scaleFactor();
    for (qsizetype i = graphics.size() - 1; i >= 0; --i) {
        TSGraphicObject* g = graphics[i].get();
        if (!g || !g->isVisible())
            continue;
        if (const int found = PLGraphicGeometry::handleAt(g->frameInView(graphicView()), point, z)) {
            if (handle)
                *handle = found;
            return g;
        }
    }
    // The page under the point is looked up once for the whole second pass. A frame can reach past
    // its page, so containing the point is not enough in page layout.
    TSSizeF pointPage;
    const TSRectF under = pageRectAtPoint(TSPointF::fromQt(point), &pointPage);
    for (qsizetype i = graphics.size() - 1; i >= 0; --i) {
        TSGraphicObject* g = graphics[i].get();
        if (!g || !g->isVisible() || !g->frameInView(graphicView()).contains(point))
            continue;
        // In page layout a graphic is hit on its own page only.
        if (mode() != 1 || graphicView().pageRectForPage(g->page(), nullptr).intersects(under.toQt()))
            return g;
    }
    return nullptr;
}

// Both the ordinary way to place a graphic and the action that undo runs. As it registers the
// opposite placement before changing anything, a call made by undo registers the redo in turn. An
// unchanged placement registers nothing.
void PLEditView::setGraphicPlacement(TSGraphicObject* graphic, const QRectF& frame, const QSizeF& page)
{
    if (!graphic || (graphic->frame() == frame && graphic->page() == page))
        return;
    if (UndoManager* undo = m_document ? m_document->undoManager() : nullptr) {
        Ref<TSGraphicObject> keep(graphic);
        const QRectF oldFrame = graphic->frame();
        const QSizeF oldPage = graphic->page();
        // The undo stack can outlive this view, so the action holds a guarded pointer to the view
        // and does nothing once it is gone. The graphic is held by a counted reference, which
        // keeps it alive even after it has left the sheet.
        QPointer<PLEditView> guard(this);
        undo->registerUndo(this, [guard, keep, oldFrame, oldPage] {
            if (guard)
                guard->setGraphicPlacement(keep.get(), oldFrame, oldPage);
        });
    }
    // Invalidated before and after the change, so that both the old and the new place are
    // repainted.
    graphic->setNeedsDisplayInView(graphicView(), true);
    graphic->setPage(page);
    graphic->setFrame(frame);
    graphic->setNeedsDisplayInView(graphicView(), true);
}

// Records where the graphic is now, for gestures that then change the frame directly many times.
// It must run before the first change, or undo would return to a place halfway through. Undo goes
// back through setGraphicPlacement, which provides the redo.
void PLEditView::registerPlacementUndo(TSGraphicObject* graphic)
{
    UndoManager* undo = m_document ? m_document->undoManager() : nullptr;
    if (!undo)
        return;
    Ref<TSGraphicObject> keep(graphic);
    const QRectF frame = graphic->frame();
    const QSizeF page = graphic->page();
    QPointer<PLEditView> guard(this);
    undo->registerUndo(this, [guard, keep, frame, page] {
        if (guard)
            guard->setGraphicPlacement(keep.get(), frame, page);
    });
}

// The name is set only while an undo group is open, as there is otherwise no current step to carry
// it.
void PLEditView::nameGraphicUndo(const QString& name)
{
    if (UndoManager* undo = m_document ? m_document->undoManager() : nullptr; undo && undo->groupingLevel() > 0)
        undo->setActionName(PLLocalizedString(name));
}

// The flag covers the whole view, since drawGraphics skips all handles while it is set; the list
// only says which graphics to repaint.
void PLEditView::setHidingGraphicHandles(bool hiding, const QList<Ref<TSGraphicObject>>& graphics)
{
    m_hidingGraphicHandles = hiding;
    TSGraphicObject::setNeedsDisplay(graphics, graphicView(), true);
}

// Returns true when the press is used up, even if nothing gets selected because the sheet is
// locked or ending the input switched sheets. A press beside all graphics clears their selection
// and returns false.
bool PLEditView::graphicMouseDown(const QMouseEvent* event)
{
    const QPointF p = viewPoint(event->position()).toQt();
    int handle = 0;
    TSGraphicObject* g = graphicAtPoint(p, &handle);
    if (!g) {
        addSelectedGraphic(nullptr, false);
        return false;
    }
    // The sheet needs no null check here, as graphicAtPoint finds nothing without one.
    if (sheet()->isLocked()) {
        beep();
        return true;
    }
    if (endInputAndSwitchSheet(false))
        return true;
    if (m_document)
        m_document->setEditView(this);
    const bool extend = m_modifier & (Qt::ShiftModifier | CommandKey);
    // An extending press on a selected graphic takes it out of the selection and starts no drag.
    if (extend && isGraphicSelected(g)) {
        removeSelectedGraphic(g);
        return true;
    }
    addSelectedGraphic(g, extend);
    // The drag is only prepared here. It counts as started once trackGraphic sees the pointer go
    // beyond the threshold, so a plain click registers no undo.
    m_graphicDrag = std::make_unique<PLGraphicDrag>();
    m_graphicDrag->pressed = g;
    m_graphicDrag->handle = handle;
    m_graphicDrag->start = p;
    m_graphicDrag->last = p;
    const QRectF frame = g->frame();
    if (handle)
        showTip(pairTip(" w: %1 %2   h: %3 %4 ", frame.width(), frame.height()), event->globalPosition());
    else
        showTip(pairTip(" x: %1 %2   y: %3 %4 ", frame.x(), frame.y()), event->globalPosition());
    return true;
}

// Needs the drag prepared by graphicMouseDown. The first movement beyond the threshold records the
// undo placements and hides the handles; from then on each call applies the step since the last
// position.
void PLEditView::trackGraphic(QPointF p, QPointF global)
{
    PLGraphicDrag& drag = *m_graphicDrag;
    TSGraphicObject* g = drag.pressed.get();
    if (!drag.started) {
        // The last position stays at the start until the threshold is passed, so no distance is
        // lost: pressed at (100, 100) and first beyond it at (106, 100), the first step is the
        // full 6.
        if (!PLGraphicGeometry::beyondThreshold(drag.start, p))
            return;
        drag.started = true;
        if (drag.handle) {
            registerPlacementUndo(g);
            drag.resize = PLGraphicGeometry::beginResize(g->frame(), drag.handle, g->isConstrainProportions());
            setHidingGraphicHandles(true, m_selectedGraphics);
        } else {
            // Only selected graphics on the pressed graphic's page move along, because one page
            // rectangle and one page change serve the whole group.
            for (const Ref<TSGraphicObject>& selected : std::as_const(m_selectedGraphics))
                if (selected->page() == g->page()) {
                    drag.moving.append(selected);
                    registerPlacementUndo(selected.get());
                }
            setCursor(Qt::ClosedHandCursor);
            setHidingGraphicHandles(true, drag.moving);
            drag.pageRect = graphicView().pageRectForPage(g->page(), nullptr);
        }
    }
    if (p == drag.last)
        return;
    if (drag.handle) {
        g->setNeedsDisplayInView(graphicView(), false);
        const QPointF step = p - drag.last;
        g->setFrame(PLGraphicGeometry::resizeStep(drag.resize, g->frame(), step.x(), step.y()));
        g->setNeedsDisplayInView(graphicView(), false);
        showTip(pairTip(" w: %1 %2   h: %3 %4 ", g->frame().width(), g->frame().height()), global);
    } else {
        // An empty rectangle means that the pointer is still on the drag's page. Otherwise it is
        // the page now under the pointer, if there is one, and moveStep works out the change of
        // page from the two.
        const QRectF under = drag.pageRect.contains(p) ? QRectF() : pageRectAtPoint(TSPointF::fromQt(p)).toQt();
        TSGraphicObject::setNeedsDisplay(drag.moving, graphicView(), false);
        QSizeF pageDelta;
        const QPointF by = PLGraphicGeometry::moveStep(drag.last, p, drag.pageRect, under, &pageDelta);
        TSGraphicObject::translateGraphics(drag.moving, float(by.x()), float(by.y()), pageDelta);
        // Later steps are measured against the page just entered. Between pages nothing is found
        // and the former page stays in force.
        if (!under.isEmpty())
            drag.pageRect = under;
        TSGraphicObject::setNeedsDisplay(drag.moving, graphicView(), false);
        showTip(pairTip(" x: %1 %2   y: %3 %4 ", g->frame().x(), g->frame().y()), global);
    }
    drag.last = p;
}

// Taking the drag out of the member first leaves the view without a drag whatever follows. A press
// that never passed the threshold only loses its tip, as it hid no handles and registered no undo.
void PLEditView::endGraphicDrag()
{
    std::unique_ptr<PLGraphicDrag> drag = std::move(m_graphicDrag);
    QToolTip::hideText();
    m_tip.clear();
    if (!drag || !drag->started)
        return;
    if (!drag->handle)
        unsetCursor();
    // The same graphics whose handles were hidden at the start are repainted: the selection for a
    // resize, the moved group for a move.
    setHidingGraphicHandles(false, drag->handle ? m_selectedGraphics : drag->moving);
    nameGraphicUndo(drag->handle ? QStringLiteral("Resize") : QStringLiteral("Move"));
}

// Moves each graphic as if it were dragged by its centre, so every one finds its own page and may
// change to another independently. Undo is recorded before the graphic is shifted, and the final
// call brings the handles back at the new place.
void PLEditView::moveGraphics(const QList<Ref<TSGraphicObject>>& graphics, QPointF offset)
{
    if (graphics.isEmpty())
        return;
    setHidingGraphicHandles(true, graphics);
    for (const Ref<TSGraphicObject>& g : graphics) {
        const QRectF pageRect = graphicView().pageRectForPage(g->page(), nullptr);
        const QPointF centre = g->frameInView(graphicView()).center();
        const QPointF moved = centre + offset;
        registerPlacementUndo(g.get());
        const QRectF under = pageRect.contains(moved) ? QRectF() : pageRectAtPoint(TSPointF::fromQt(moved)).toQt();
        QSizeF pageDelta;
        const QPointF by = PLGraphicGeometry::moveStep(centre, moved, pageRect, under, &pageDelta);
        g->setNeedsDisplayInView(graphicView(), false);
        TSGraphicObject::translateGraphics({g}, float(by.x()), float(by.y()), pageDelta);
    }
    setHidingGraphicHandles(false, graphics);
    nameGraphicUndo(QStringLiteral("Move"));
}

// Does nothing in a view that is not the active one. Away from all handles of the selection the
// cursor returns to the default.
void PLEditView::updateGraphicCursor(QPointF p)
{
    if (m_selectedGraphics.isEmpty() || !isActiveEditView())
        return;
    const double z = scaleFactor();
    for (const Ref<TSGraphicObject>& g : std::as_const(m_selectedGraphics))
        if (const int handle = PLGraphicGeometry::handleAt(g->frameInView(graphicView()), p, z)) {
            setCursor(cursorForHandle(handle));
            return;
        }
    unsetCursor();
}

void PLEditView::drawGraphics(QPainter& painter, const TSRectF& rect)
{
    // The graphics are drawn first so that the handles lie on top of them all, even where a
    // selected graphic is partly covered.
    TSView::drawGraphics(painter, rect);
    if (m_hidingGraphicHandles)
        return;
    for (const Ref<TSGraphicObject>& g : std::as_const(m_selectedGraphics))
        if (g->isVisible())
            g->drawHandlesInView(painter, graphicView());
}
