#pragma once

#include "TSNamedGraphic.h"

#include <QImage>

// A picture on a sheet, placed one point per pixel of its largest representation.
class TSImageObject : public TSNamedGraphic {
public:
    TSImageObject();
    static Ref<TSImageObject> imageObjectWithName(const QString& name, TSResource* resource);
    TSImageObject(const QString& name, TSResource* resource, const QImage& image);

    // A decoded graphic takes its resource's picture once the bytes are there.
    const QImage& image() const;
    // The size becomes the larger of the picture's size in points and its pixels.
    void setImage(const QImage& image);
    QSizeF imageSize() const;

    QSizeF originalSize() const override { return imageSize(); }
    void drawGraphicInRect(QPainter& painter, const QRectF& rect) override;
    QMimeData* mimeDataForPasteboard() override;

    QString archiveClassName() const override { return QStringLiteral("TSImageObject"); }
    void initWithCoder(KeyedUnarchiver& coder) override;

protected:
    Ref<TSGraphicObject> makeEmpty() const override;
    void copyGraphicTo(TSGraphicObject* copy) const override;

private:
    void takeResourceImage() const;

    mutable QImage m_image;
    mutable QSizeF m_imageSize;
    mutable bool m_fromResource = false;
    // The picture scaled down to the device pixels it last covered on screen.
    QImage m_scaled;
    qint64 m_scaledFrom = 0;
};
