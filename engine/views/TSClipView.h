#pragma once

#include "TSViewGeometry.h"

#include <QPointer>
#include <QWidget>

// The zoom scales the content clip view; the sheet view's own frame and bounds stay in
// unzoomed units (the behaviour of the newest platform; older ones zoomed the sheet view).
inline constexpr bool TSViewBoundsZoomed = false;

// A clip view that shows its document view from a bounds origin that is kept exactly as
// asked for, while drawing uses that origin rounded to whole pixels (halves upwards), so
// grid hairlines always fall on device pixels. The bounds size is the frame size divided by
// the scale (pixels per unit). The document view is a child that fills the clip view and
// draws itself through the clip view's transform (see mapToDocument and mapFromDocument), so
// the shown extent is not limited by the size a widget may take.
class TSClipView : public QWidget {
    Q_OBJECT
public:
    explicit TSClipView(QWidget* parent = nullptr);

    // The nearest whole number, halves upwards: 2.5 gives 3, -1.5 gives -1.
    static float snap(float value);

    QWidget* documentView() const { return m_document; }
    void setDocumentView(QWidget* view);

    // The bounds as last requested, not snapped.
    TSRectF bounds() const { return m_bounds; }
    void setBoundsOrigin(TSPointF origin);
    void setBoundsSize(TSSizeF size);
    void setBounds(TSRectF bounds);
    // The origin drawing uses: each coordinate snapped to the nearest whole pixel.
    TSPointF drawingOrigin() const { return m_drawingOrigin; }
    // Pixels per view unit: the frame size over the bounds size.
    float scale() const { return m_scale; }
    // The bounds take the frame's size over `scale`; the origin stays where it was asked.
    void setScale(float scale);
    // Moves the bounds origin to the point (kept as passed, but never above the first row)
    // and redraws.
    void scrollToPoint(TSPointF point);
    // The first row the clip view shows at its top: the bottom pane of a frozen sheet
    // starts below the frozen rows and never scrolls back above them. 0 lets it scroll to
    // the sheet's top. The limit follows the document view's row geometry.
    int firstRow() const { return m_firstRow; }
    void setFirstRow(int row);

    // Between the document view's units and this widget's pixels.
    TSPointF mapToDocument(const QPointF& widgetPoint) const;
    TSRectF mapToDocument(const QRectF& widgetRect) const;
    QRectF mapFromDocument(const TSRectF& rect) const;

signals:
    // The bounds origin moved (scrolling) or the bounds size changed (zoom, resize).
    void boundsChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setDrawingOrigin(TSPointF origin);

    // The document view may be deleted with its owner while this clip view lives on.
    QPointer<QWidget> m_document;
    TSRectF m_bounds;
    TSPointF m_drawingOrigin;
    float m_scale = 1.0f;
    int m_firstRow = 0;
};
