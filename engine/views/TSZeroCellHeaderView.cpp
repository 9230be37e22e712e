/*
 * Paints the corner tile and keeps its highlight in step with the selection it observes. The sheet
 * view hands over a selection through observeSelection; later range changes arrive in
 * observeValueForKey, which sets the highlight and so schedules a repaint. The active or inactive
 * greys are looked up at each paint through the parent scroll view's document view.
 */
#include "TSZeroCellHeaderView.h"

#include "TSHeaderView.h"
#include "TSScrollView.h"
#include "TSSelection.h"
#include "TSView.h"

#include <QPainter>

TSZeroCellHeaderView::TSZeroCellHeaderView(QWidget* parent) : QWidget(parent)
{
    // Holds because paintEvent fills the whole rectangle, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TSZeroCellHeaderView::~TSZeroCellHeaderView()
{
    // Unregisters while the selection is still held, so that it keeps no pointer to a destroyed
    // observer.
    observeSelection(nullptr);
}

void TSZeroCellHeaderView::observeSelection(TSSelection* selection)
{
    if (selection == m_selection.get())
        return;
    if (m_selection)
        m_selection->removeObserver(this, TSSelection::zeroKey());
    m_selection = selection;
    // The highlight follows the next change of the range, not this hand-over.
    if (m_selection)
        m_selection->addObserver(this, TSSelection::zeroKey());
}

void TSZeroCellHeaderView::observeValueForKey(ObservationKey key, Observable* object, ObservationPhase phase, void*)
{
    if (key != TSSelection::zeroKey() || phase != ObservationPhase::Did || object != m_selection.get())
        return;
    // Both parts must be negative: (-1, -1) lights the corner, while (-1, 4) does not.
    const _TSPoint from = m_selection->from();
    setHighlighted(from.column < 0 && from.row < 0);
}

void TSZeroCellHeaderView::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

TSView* TSZeroCellHeaderView::sheetView() const
{
    // Under any other parent, or none, there is no sheet view and the tile counts as inactive.
    const auto* scroll = qobject_cast<const TSScrollView*>(parentWidget());
    return scroll ? scroll->documentView() : nullptr;
}

TSView* TSZeroCellHeaderView::currentEditView() const
{
    const TSView* view = sheetView();
    return view ? view->currentEditView() : nullptr;
}

bool TSZeroCellHeaderView::isActiveEditView() const
{
    const TSView* view = sheetView();
    return view && view->isActiveEditView();
}

void TSZeroCellHeaderView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const bool active = isActiveEditView();
    const QRect b = rect();
    auto grey = [](float level) { return QColor::fromRgbF(level, level, level); };
    painter.fillRect(b, grey(active ? 0.878f : 0.964f));
    const QColor edge = grey(active ? 0.702f : 0.82f);
    // QRect's right() is the last pixel inside, 19 for a width of 20 from 0, so the edge stays
    // visible.
    painter.fillRect(QRect(b.right(), b.top(), 1, b.height()), edge);
    painter.fillRect(QRect(b.left(), b.bottom(), b.width(), 1), edge);
    if (m_highlighted)
        painter.fillRect(b, TSHeaderView::highlightColor(active));
}
