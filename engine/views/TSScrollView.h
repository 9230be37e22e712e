#pragma once

#include "TSViewGeometry.h"

#include <QAbstractScrollArea>
#include <QPointer>

class TSClipView;
class TSSelection;
class TSView;

// The scroll view around one sheet view: the content clip view (the viewport), the column
// and row headers in clip views of their own that follow the content along one axis, a
// corner view above the row header, one above the vertical scroll bar, a control strip left
// of the horizontal scroll bar, and the zoom. Scrolling by the scroll bars' arrows and
// tracks, the page keys and the wheel moves by whole visible columns and rows; the scroll
// bars show the position within the sheet's extent rather than within the view's frame.
class TSScrollView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TSScrollView(QWidget* parent = nullptr);
    ~TSScrollView() override;

    TSView* documentView() const { return m_document; }
    // The view becomes a child of the content clip view (and so is deleted with the scroll
    // view unless taken out first); a view replaced by another stays there, hidden.
    void setDocumentView(TSView* view);
    TSClipView* contentClipView() const { return m_content; }
    TSClipView* columnHeaderClipView() const { return m_columnHeaderClip; }
    TSClipView* rowHeaderClipView() const { return m_rowHeaderClip; }

    // A corner that lights while the whole sheet is selected, unless the program puts its
    // own there.
    QWidget* topLeftView() const { return m_topLeft; }
    void setTopLeftView(QWidget* view);
    QWidget* topRightView() const { return m_topRight; }
    void setTopRightView(QWidget* view);
    QWidget* controllView() const { return m_controll; }
    void setControllView(QWidget* view);

    // Lays out the headers, corners and the content.
    void tile();
    // Headers and scroll bars follow the clip view; with synchronize a frozen split's
    // other pane follows horizontally.
    void reflectScrolledClipView(TSClipView* clip, bool synchronize = true);
    void scrollClipView(TSClipView* clip, TSPointF point);
    // Scrolls the content there; the headers and scroll bars follow at once.
    void scrollToPoint(TSPointF point);
    TSPointF contentOffset() const;

    // --- Scrolling by whole columns, rows and pages
    void scrollColumnLeft(int n);
    void scrollColumnRight(int n);
    void scrollRowUp(int n);
    void scrollRowDown(int n);
    void scrollPageLeft();
    void scrollPageRight();
    void scrollPageUp();
    void scrollPageDown();
    // The wheel in line steps (angle delta / 120).
    void scrollWheel(float deltaX, float deltaY);

    // The zoom the user chose: 1 is 100 %.
    float scaleFactor() const { return m_scaleFactor; }
    void setScaleFactor(float factor);
    // Pixels per point at 100 %: the screen's logical resolution over 72 (1.333 at 96 dpi),
    // so a point is drawn as large as the desktop's other programs draw it. Qt's device pixel
    // ratio multiplies these pixels on the way to the screen.
    float screenScale() const { return m_screenScale; }
    // Pixels per point as drawn: the zoom times the screen's scale. The one place the screen
    // mapping lives: the content clip view's transform and the headers take it from here;
    // the model, printing and every stored length stay in points.
    float pixelScale() const { return m_scaleFactor * m_screenScale; }
    // What the screen's logical resolution makes a point (1 at 72 dpi).
    static float screenScaleOf(const QWidget* widget);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Takes the scale of the screen the view shows on; applies it when it changed.
    void followScreen();
    // The content clip view and the headers take the zoom and the screen's scale.
    void applyScale();
    void doHorizontalScroll(int action);
    void doVerticalScroll(int action);
    // One scroll-bar action along the rows (vertical) or the columns.
    void scrollAlong(bool vertical, int action);
    void scrollContentTo(TSPointF point);
    void observeNames(bool observe);
    void nameChanged(int row);
    // Hands the corner view the sheet view's selection (null: none).
    void tellCorners(TSSelection* selection);
    // Lets go of the corner in `slot` and takes `view`; false when it is already there.
    bool replaceCorner(QPointer<QWidget>& slot, QWidget* view);
    // The headers, corners and separator around the viewport where it is now.
    void placeParts();
    void updateSeparator();
    TSRectF contentBounds() const;

    TSClipView* m_content = nullptr;
    QPointer<TSView> m_document;
    TSClipView* m_columnHeaderClip = nullptr;
    TSClipView* m_rowHeaderClip = nullptr;
    float m_scaleFactor = 1.0f;
    float m_screenScale = 1.0f;
    QPointer<QWidget> m_topLeft;
    QPointer<QWidget> m_topRight;
    TSClipView* m_controllClip = nullptr;
    QPointer<QWidget> m_controll;
    QWidget* m_separator = nullptr;
    const void* m_observedSheet = nullptr;
    bool m_reflecting = false;
};
