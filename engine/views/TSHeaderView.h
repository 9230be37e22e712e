#pragma once

#include <QWidget>

class QPainter;
class TSView;

// The base of the column and row headers beside a sheet view. They only draw: the line
// numbers, letters or the lines' own names on a shaded strip, the selected lines
// highlighted, the labels next to hidden lines marked, page breaks in normal mode and the
// cut at each paper's edge in page layout. They are zoomed with the sheet view (the column
// header holds the view's zoom) and scroll with it along their axis, inside a clip view of
// their own whose origin is in pixels: a header's own coordinates are the sheet view's units
// times its pixels per point along the axis (the zoom times the screen's scale), and points
// times the screen's scale across it.
class TSHeaderView : public QWidget {
    Q_OBJECT
public:
    enum class Axis { Columns, Rows };

    Axis axis() const { return m_axis; }
    // Pixels per point along the axis, as the sheet view draws: the zoom times the screen's
    // scale. Redraws only when the value changed.
    float scaleFactor() const { return m_scaleFactor; }
    virtual void setScaleFactor(float factor);
    // Pixels per point at 100 %: the header's depth and its labels follow the screen but not
    // the zoom.
    float screenScale() const { return m_screenScale; }
    virtual void setScreenScale(float scale);
    // The zoom alone (1 at 100 %), which chooses the labels' font.
    float zoom() const { return m_scaleFactor / m_screenScale; }
    TSView* spreadsheetView() const { return m_view; }
    void setSpreadsheetView(TSView* view) { m_view = view; }
    // The header's depth across its axis in pixels: the column header's height, the row
    // header's width.
    virtual float thickness() const = 0;

    // The sheet view that edits now, and whether this header's view counts as it (both panes
    // of a frozen split do together).
    TSView* currentEditView() const;
    bool isActiveEditView() const;

    // The font labels are drawn in at a zoom: the default text font from 100 % on, the
    // system font 2 points smaller above 50 %, 4.5 points smaller from 50 % down, each as
    // large as the screen draws points.
    QFont labelFont(float zoom) const;
    // What selected lines and the whole-sheet corner are overlaid with.
    static QColor highlightColor(bool active, qreal alpha = 0.35);

    // Draws the part of the header inside `rect`, in header coordinates; nothing without a
    // sheet view or data source.
    void drawRect(QPainter& painter, const QRectF& rect);

protected:
    TSHeaderView(Axis axis, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;
    virtual void drawRectNormal(QPainter& painter, const QRectF& rect);
    virtual void drawRectLayout(QPainter& painter, const QRectF& rect);

    TSView* m_view = nullptr;

private:
    struct Setup;
    struct Walk;
    Setup setUp(float zoom) const;
    // The colours and the selected lines of a redraw, over the drawn background.
    Walk beginWalk(QPainter& painter, const QRectF& rect) const;
    // Past a hidden line to the next shown one; false when none follows.
    bool skipHidden(Walk& walk, int& index) const;
    void drawBackground(QPainter& painter, const QRectF& rect, const Setup& setup) const;
    // One row or column between the header coordinates `top` and `bottom` along the axis.
    void drawLine(QPainter& painter, Walk& walk, int index, qreal top, qreal bottom) const;

    Axis m_axis;
    float m_scaleFactor = 1.0f;
    float m_screenScale = 1.0f;
};
