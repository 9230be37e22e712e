/*
 * Holds the range of an autofilter as counted references to a header row, its left and right
 * columns and a bottom row. The first three are observed through replace(), which also reports the
 * change, so the range can shrink or end when one of them is deleted. Deletion shows as a negative
 * index: the Will phase notes a column's index and the later phase uses it to find the neighbour.
 * add() and remove() register each other as undo steps.
 */
#include "PLAutofilter.h"

#include "TSColumn.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "UndoManager.h"

PLAutofilter::PLAutofilter(std::function<UndoManager*()> undo, std::function<void()> changed)
    : m_undo(std::move(undo))
    , m_changed(std::move(changed))
{
}

PLAutofilter::~PLAutofilter()
{
    // Quietly: the view that owns this is going, and its undo steps with it.
    m_changed = {};
    // The registered steps capture this object, so they must be gone before it is.
    if (UndoManager* undo = undoManager())
        undo->removeAllActions(this);
    m_bottom = nullptr;
    setRow(nullptr);
    setLeftColumn(nullptr);
    setRightColumn(nullptr);
}

UndoManager* PLAutofilter::undoManager() const
{
    return m_undo ? m_undo() : nullptr;
}

// Observation moves with the reference: the old object is released from it while still held, the
// new one is taken on afterwards. The same object again returns early, which avoids a second
// registration and a needless report.
template <typename T>
void PLAutofilter::replace(Ref<T>& held, T* object)
{
    if (held.get() == object)
        return;
    if (held)
        held->removeObserver(this, ObservationKey::index());
    held = Ref<T>(object);
    if (held)
        held->addObserver(this, ObservationKey::index(), true);
    if (m_changed)
        m_changed();
}

void PLAutofilter::setRow(TSRow* row)
{
    replace(m_row, row);
}

void PLAutofilter::setLeftColumn(TSColumn* column)
{
    replace(m_left, column);
}

void PLAutofilter::setRightColumn(TSColumn* column)
{
    replace(m_right, column);
}

// The setters report one by one, so the callback can run while the range is half set. The bottom
// row is stored first and is not observed.
void PLAutofilter::add(TSRow* row, TSColumn* left, TSColumn* right, TSRow* bottom)
{
    if (UndoManager* undo = undoManager(); undo && undo->isUndoRegistrationEnabled())
        undo->registerUndo(this, [this] { remove(); });
    m_bottom = Ref<TSRow>(bottom);
    setRow(row);
    setLeftColumn(left);
    setRightColumn(right);
}

void PLAutofilter::remove()
{
    if (UndoManager* undo = undoManager(); undo && undo->isUndoRegistrationEnabled()) {
        // These references keep the row and columns alive in the undo step after the members let
        // go of them.
        Ref<TSRow> row = m_row;
        Ref<TSColumn> left = m_left;
        Ref<TSColumn> right = m_right;
        Ref<TSRow> bottom = m_bottom;
        undo->registerUndo(this, [this, row, left, right, bottom] { add(row.get(), left.get(), right.get(), bottom.get()); });
    }
    m_bottom = nullptr;
    setRow(nullptr);
    setLeftColumn(nullptr);
    setRightColumn(nullptr);
}

bool PLAutofilter::showsHandleAt(int column, int row) const
{
    return isSet() && row == m_row->index() && column >= m_left->index() && column <= m_right->index();
}

void PLAutofilter::observeValueForKey(ObservationKey, Observable* object, ObservationPhase phase, void*)
{
    if (!m_row)
        return;
    // The index has to be noted now, as it is negative once the column is deleted.
    if (phase == ObservationPhase::Will) {
        if (m_left && object == m_left.get())
            m_oldLeft = m_left->index();
        if (m_right && object == m_right.get())
            m_oldRight = m_right->index();
        return;
    }
    if (object == m_row.get()) {
        if (m_row->index() < 0)
            remove();
        return;
    }
    UndoManager* undo = undoManager();
    const bool undoable = undo && undo->isUndoRegistrationEnabled();
    TSSheet* sheet = m_row->sheet();
    // With columns 2 to 4, deleting column 2 leaves old at 2, not beyond the right edge, so the
    // column now at 2 becomes the left edge. If one column was both edges, the right index is
    // negative too and the filter is removed.
    if (m_left && object == m_left.get() && m_left->index() < 0) {
        const int old = m_oldLeft;
        if (!m_right || old > m_right->index() || !sheet) {
            remove();
            return;
        }
        if (undoable) {
            Ref<TSColumn> deleted = m_left;
            undo->registerUndo(this, [this, deleted] { setLeftColumn(deleted.get()); });
        }
        // The column that moved into the deleted one's place.
        setLeftColumn(sheet->createColumnAtIndex(old));
    } else if (m_right && object == m_right.get() && m_right->index() < 0) {
        // With columns 2 to 4, deleting column 4 moves the right edge to old - 1 = 3; if the left
        // edge lies beyond that, nothing remains and the filter is removed.
        const int old = m_oldRight;
        if (!m_left || m_left->index() > old - 1 || !sheet) {
            remove();
            return;
        }
        if (undoable) {
            Ref<TSColumn> deleted = m_right;
            undo->registerUndo(this, [this, deleted] { setRightColumn(deleted.get()); });
        }
        setRightColumn(sheet->createColumnAtIndex(old - 1));
    }
}
