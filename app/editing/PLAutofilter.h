#pragma once

#include "Observable.h"
#include "RefCounted.h"

#include <functional>

class TSColumn;
class TSRow;
class TSSheet;
class UndoManager;

// An edit view's autofilter: the header row and the first and last column of its range,
// held as objects so that it moves with them when lines are inserted before it. It watches
// their indexes: when the header row is deleted the autofilter goes; when an end column is
// deleted the range shrinks to the column that took its place, or the autofilter goes with
// its last column. Each of these changes is undoable with the deletion that caused it.
class PLAutofilter : private Observer {
public:
    // `undo` gives the undo manager to register on (may answer null), `changed` is told after
    // every change of the three objects.
    PLAutofilter(std::function<UndoManager*()> undo, std::function<void()> changed);
    ~PLAutofilter() override;
    PLAutofilter(const PLAutofilter&) = delete;
    PLAutofilter& operator=(const PLAutofilter&) = delete;

    TSRow* row() const { return m_row.get(); }
    TSColumn* leftColumn() const { return m_left.get(); }
    TSColumn* rightColumn() const { return m_right.get(); }
    // The block's last row where the user chose the block by selecting its rows; none where
    // the block is the data found below the header.
    TSRow* bottomRow() const { return m_bottom.get(); }
    bool isSet() const { return m_row && m_left && m_right; }
    void setRow(TSRow* row);
    void setLeftColumn(TSColumn* column);
    void setRightColumn(TSColumn* column);

    // Both register their inverse while undo registration is on.
    void add(TSRow* row, TSColumn* left, TSColumn* right, TSRow* bottom = nullptr);
    void remove();

    // Whether a position carries a pop-up handle: on the header row, between the columns.
    bool showsHandleAt(int column, int row) const;

private:
    void observeValueForKey(ObservationKey key, Observable* object, ObservationPhase phase, void* context) override;
    UndoManager* undoManager() const;
    template <typename T>
    void replace(Ref<T>& held, T* object);

    std::function<UndoManager*()> m_undo;
    std::function<void()> m_changed;
    Ref<TSRow> m_row;
    Ref<TSColumn> m_left;
    Ref<TSColumn> m_right;
    Ref<TSRow> m_bottom;
    // The indexes before the change being announced.
    int m_oldLeft = -1;
    int m_oldRight = -1;
};
