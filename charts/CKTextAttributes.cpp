#include "CKTextAttributes.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointF>
#include <QString>
#include <QtMath>

QFont CKTextAttributes::viewFont() const
{
    QFont f = font;
    // Point sizes become pixel sizes, so that text keeps its size in view units whatever
    // the resolution of the device the view draws on.
    if (f.pixelSize() <= 0)
        f.setPixelSize(std::max(1, qRound(f.pointSizeF())));
    return f;
}

QSizeF CKTextAttributes::sizeOfString(const QString& text) const
{
    const QFontMetricsF metrics(viewFont());
    return QSizeF(metrics.horizontalAdvance(text), metrics.height());
}

void CKTextAttributes::drawString(QPainter& painter, const QString& text, const QPointF& origin, bool flipped) const
{
    const QFont f = viewFont();
    const QFontMetricsF metrics(f);
    painter.save();
    painter.setFont(f);
    painter.setPen(color.isValid() ? color : QColor(Qt::black));
    if (flipped) {
        painter.drawText(QPointF(origin.x(), origin.y() + metrics.ascent()), text);
    } else {
        // In a y-up system the line box's top is origin.y + height; mirror locally so
        // the glyphs stand upright.
        painter.translate(origin.x(), origin.y() + metrics.height());
        painter.scale(1.0, -1.0);
        painter.drawText(QPointF(0.0, metrics.ascent()), text);
    }
    painter.restore();
}
