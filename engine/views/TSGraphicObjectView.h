#pragma once

#include "RefCounted.h"

#include <QByteArray>

class QPainter;
class QRectF;
class TSGraphicObject;

// One floating graphic alone, at the size of its frame wherever it sits on the sheet: the
// PDF, EPS and TIFF forms the graphic puts on the clipboard.
class TSGraphicObjectView {
public:
    explicit TSGraphicObjectView(TSGraphicObject* graphic);
    ~TSGraphicObjectView();

    TSGraphicObject* graphicObject() const { return m_graphic.get(); }
    void setGraphicObject(TSGraphicObject* graphic);
    // (0, 0, the frame's width and height).
    QRectF frame() const;

    // The graphic's content into the rectangle; nothing without a graphic.
    void drawRect(QPainter& painter, const QRectF& rect);
    QByteArray dataWithPDF();
    QByteArray dataWithEPS();
    QByteArray dataWithTIFF();

private:
    Ref<TSGraphicObject> m_graphic;
};
