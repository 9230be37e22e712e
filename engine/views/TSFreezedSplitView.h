#pragma once

#include <QSplitter>

// The split of a sheet with frozen top rows: panes stacked vertically, each a plain
// container holding a TSScrollView; the pane marked as fixed keeps its height. The scroll
// views find it two levels above themselves.
class TSFreezedSplitView : public QSplitter {
    Q_OBJECT
public:
    explicit TSFreezedSplitView(QWidget* parent = nullptr);

    // Marks a pane (a direct child) as the frozen one.
    static void setHasFixedHeight(QWidget* pane, bool fixed);
    static bool hasFixedHeight(const QWidget* pane);

    float heightOfFixedSubview() const;
    // Gives every fixed pane that height and re-lays out the panes.
    void setHeightOfFixedSubview(float height);
    // Whether the view lies directly in a fixed pane.
    bool isSubviewOfFixedSubview(const QWidget* view) const;
    bool shouldSynchronize() const { return m_synchronize; }
    void setShouldSynchronize(bool synchronize) { m_synchronize = synchronize; }

private:
    bool m_synchronize = true;
    // The height last given, until the divider is dragged (the panes' sizes are only
    // known once the split is laid out).
    float m_fixedHeight = -1.0f;
};
