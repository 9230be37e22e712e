#include "TSPointDevice.h"

#include <QImage>

QPaintDevice* pointDevice()
{
    static QImage* device = [] {
        auto* image = new QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        // 72 dpi: 72 / 0.0254 dots per metre, which the image reports back rounded to 72.
        image->setDotsPerMeterX(2835);
        image->setDotsPerMeterY(2835);
        return image;
    }();
    return device;
}
