#pragma once

#include "RefCounted.h"

#include <QPoint>
#include <QWidget>

class QMimeData;
class TSStyle;

// A swatch of a cell style: its background inside a white margin, with the style's own
// border lines round it. The background colour can be dragged away onto a colour well.
class PLStylePreview : public QWidget {
    Q_OBJECT
public:
    // What a drop may do with the dragged colour: copy it, link to it or take it.
    static constexpr Qt::DropActions DragActions = Qt::CopyAction | Qt::LinkAction | Qt::MoveAction;

    explicit PLStylePreview(QWidget* parent = nullptr);
    ~PLStylePreview() override;

    TSStyle* style() const { return m_style.get(); }
    // Redraws only for another style object.
    void setStyle(TSStyle* style);

    // The colour drag's contents: the background colour as a standard colour drag; null
    // without a style.
    QMimeData* dragMimeData() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    Ref<TSStyle> m_style;
    QPoint m_pressPosition;
};
