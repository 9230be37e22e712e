// The sheet view's selection: binding, and the redraw of a changed range.

#include "TSView.h"

#include "TSScrollView.h"
#include "TSSelectionObserver.h"

#include "NotificationCenter.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSGridAccessibility.h"
#include "TSMergedCell.h"
#include "TSRow.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSViewDataSource.h"

TSSelection* TSView::selection() const
{
    return m_selection;
}

// The local reference ends with this method; the selection lives on because setSelection takes one
// of its own.
void TSView::createPlaceholderSelection()
{
    Ref<TSSelection> selection = makeRef<TSSelection>(m_placeholder.get());
    setSelection(selection.get());
}

// Only a view showing a sheet directly gives its selection that sheet; a view onto a selection
// leaves it without one.
void TSView::retargetSelection()
{
    if (!m_selection || !m_dataSource)
        return;
    TSSheet* sheet = m_dataSource->viewSheet();
    const bool isSheet = sheet && static_cast<TSViewDataSource*>(sheet) == m_dataSource;
    m_selection->setSheet(isSheet ? sheet : nullptr);
}

// The view owns one reference to its selection and listens for its changes. The old selection is
// unhooked from the corner and the notification center before its release, which may destroy it.
// Null just unbinds.
void TSView::setSelection(TSSelection* selection)
{
    if (selection == m_selection)
        return;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // The corner above the row header lights while the whole sheet is selected.
    TSSelectionObserver* corner = nullptr;
    // Only the scroll view's own document view may steer the corner; other views leave it alone.
    if (const TSScrollView* scroll = enclosingScrollView(); scroll && scroll->documentView() == this)
        corner = dynamic_cast<TSSelectionObserver*>(scroll->topLeftView());
    if (m_selection) {
        if (corner)
            corner->observeSelection(nullptr);
        center.removeObserver(this, TSSelection::SelectionChanged, m_selection);
        m_selection->release();
    }
    m_selection = selection;
    if (selection) {
        selection->retain();
        center.addObserver(this, TSSelection::SelectionChanged, selection,
                           [this](const Notification& n) { selectionChanged(n); });
        if (corner)
            corner->observeSelection(selection);
    }
}

TSRectF TSView::selectionRect() const
{
    if (!m_selection || m_selection->isEmpty())
        return {};
    if (m_selection->isSingleMergedCell()) {
        // The block of the merged cell at the selection's origin.
        const _TSPoint o = m_selection->origin();
        // The cast relies on isSingleMergedCell having vouched for the cell at the origin.
        const auto* merged = static_cast<const TSMergedCell*>(m_selection->sheet()->cellAtColumnIndex(o.column, o.row));
        const _TSPointRange block = merged->pointRange();
        return getRectFromPoint(block.from, block.to);
    }
    return getRectFromPoint(m_selection->from(), m_selection->to());
}

// Marks the old frame for redraw before the range changes and the new one after it, since
// selectionRect knows only the current range. A not-found start has no new frame to mark.
void TSView::setSelectionFrom(_TSPoint from, _TSPoint to)
{
    if (!m_selection)
        return;
    auto invalidate = [this] {
        const TSRectF r = selectionRect();
        // Only the all-zero rectangle is skipped; one with no width but a position is still
        // marked.
        if (r == TSRectF{})
            return;
        // The margin covers the outline, which reaches outside the frame: 80 by 20 at (100, 50)
        // becomes 90 by 30 at (95, 45).
        setNeedsDisplayInRect({r.x - 5.0f, r.y - 5.0f, r.width + 10.0f, r.height + 10.0f});
    };
    invalidate();
    m_selection->setRangeFromColumnIndex(from.column, from.row, to.column, to.row);
    if (from == TSNotFoundPoint)
        return;
    invalidate();
}

void TSView::selectionChanged(const Notification&)
{
    if (m_accessibility)
        m_accessibility->selectionChanged();
}
