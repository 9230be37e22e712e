#pragma once

#include <QMap>
#include <QSplitter>

class TSScrollView;
class TSView;
struct Notification;

// The split of a sheet with frozen top rows: panes stacked vertically, each a plain
// container holding a TSScrollView with a sheet view of its own. A pane marked as fixed keeps
// its height when the split is resized; every pane shows the same selection; the divider is
// 3 pixels. The scroll views find the split two levels above themselves.
class TSFreezedSplitView : public QSplitter {
    Q_OBJECT
public:
    explicit TSFreezedSplitView(QWidget* parent = nullptr);
    ~TSFreezedSplitView() override;

    // Marks the pane at an index as fixed, also before it exists.
    void setHasFixedHeight(bool fixed, int index);
    // Marks a pane (a direct child) as fixed.
    static void setHasFixedHeight(QWidget* pane, bool fixed);
    bool hasFixedHeight(int index) const;
    static bool hasFixedHeight(const QWidget* pane);

    // The height of the (last) fixed pane, 0 when none.
    float heightOfFixedSubview() const;
    // Gives every fixed pane that height and lays out the rest below it.
    void setHeightOfFixedSubview(float height);
    static bool isSubview(const QWidget* view, const QWidget* of);
    // Whether the view lies directly in a fixed pane.
    bool isSubviewOfFixedSubview(const QWidget* view) const;
    // The view of that class in a pane, looked for through its scroll views.
    static QWidget* subviewOfClass(const QMetaObject& type, QWidget* view);
    // The sheet view of the pane at an index, or null.
    TSView* sheetViewAt(int index) const;

    bool shouldSynchronize() const { return m_synchronize; }
    void setShouldSynchronize(bool synchronize) { m_synchronize = synchronize; }
    void setSynchronize(bool synchronize) { m_synchronize = synchronize; }

    // The split keeps the fixed panes' heights.
    void adjustSubviews();

protected:
    QSplitterHandle* createHandle() override;
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void selectionChanged(const Notification& notification);
    void applyStretch();

    // Pane index to its "HasFixedHeight" setting.
    QMap<int, bool> m_settings;
    bool m_synchronize = false;
    bool m_copying = false;
    // The height last given, until the divider is dragged (the panes' sizes are only
    // known once the split is laid out).
    float m_fixedHeight = -1.0f;
};
