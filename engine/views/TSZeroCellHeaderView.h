#pragma once

#include "Observable.h"
#include "RefCounted.h"
#include "TSSelectionObserver.h"

#include <QWidget>

class TSView;

// The square where the row and column headers meet: a header-like tile that lights up while
// the whole sheet is selected.
class TSZeroCellHeaderView : public QWidget, public TSSelectionObserver, private Observer {
    Q_OBJECT
public:
    explicit TSZeroCellHeaderView(QWidget* parent = nullptr);
    ~TSZeroCellHeaderView() override;

    void observeSelection(TSSelection* selection) override;
    TSSelection* selection() const { return m_selection.get(); }
    bool isHighlighted() const { return m_highlighted; }
    // Redraws only when the value changes.
    void setHighlighted(bool highlighted);

    // The sheet view of the scroll view holding the corner, and whether it is the one that
    // edits now (both panes of a frozen split count together).
    TSView* sheetView() const;
    TSView* currentEditView() const;
    bool isActiveEditView() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void observeValueForKey(ObservationKey key, Observable* object, ObservationPhase phase, void* context) override;

    Ref<TSSelection> m_selection;
    bool m_highlighted = false;
};
