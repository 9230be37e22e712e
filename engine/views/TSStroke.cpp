/*
 * Keeps the type, colour and width of an outline, draws it around a rectangle and archives it. The
 * dash pattern is derived: setType builds it from the width, and setLineWidth runs setType again
 * to rescale it. It is therefore not archived but rebuilt as the setters run during decoding.
 */
#include "TSStroke.h"

#include "ArchivedForms.h"

#include <QPainter>
#include <QPainterPath>

namespace {
const QString KeyType = QStringLiteral("type");
const QString KeyColor = QStringLiteral("color");
const QString KeyLineWidth = QStringLiteral("lineWidth");
} // namespace

Ref<TSStroke> TSStroke::defaultStroke()
{
    Ref<TSStroke> stroke = makeRef<TSStroke>();
    stroke->setColor(Qt::black);
    stroke->setType(None);
    stroke->setLineWidth(1.0f);
    return stroke;
}

void TSStroke::setType(int type)
{
    if (type == m_type)
        return;
    m_type = type;
    // The lengths are multiples of the width: at width 2, Dotted is 2 on and 2 off, Dashed 6 and
    // 6, LongDashes 12 and 12.
    const qreal w = m_lineWidth;
    switch (type) {
    case Solid:
        m_dash.clear();
        break;
    case Dotted:
        m_dash = {w, w};
        break;
    case Dashed:
        m_dash = {3 * w, 3 * w};
        break;
    case LongDashes:
        m_dash = {6 * w, 6 * w};
        break;
    default:
        // None and unknown types keep the pattern they had.
        break;
    }
}

void TSStroke::setLineWidth(float width)
{
    if (width == m_lineWidth)
        return;
    m_lineWidth = width;
    // The pattern is made again for the new width.
    const int type = m_type;
    // setType returns early for an unchanged type, so the type is cleared first to force the
    // rebuild.
    m_type = -1;
    setType(type);
}

QList<QPointF> TSStroke::outlinePoints(const QRectF& r)
{
    // A rectangle 100 by 50 at the origin gives (0.5, 0.5), (0.5, 49.5), (99.5, 49.5), (99.5,
    // 0.5): down the left side first, which is also where the dashes start.
    return {{r.x() + 0.5, r.y() + 0.5},
            {r.x() + 0.5, r.y() + r.height() - 0.5},
            {r.x() + r.width() - 0.5, r.y() + r.height() - 0.5},
            {r.x() + r.width() - 0.5, r.y() + 0.5}};
}

// The type is not consulted here, so a caller that wants no outline for None has to skip the call.
void TSStroke::drawWithRect(QPainter& painter, const QRectF& rect) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    const QList<QPointF> corners = outlinePoints(rect);
    path.moveTo(corners[0]);
    for (int i = 1; i < corners.size(); ++i)
        path.lineTo(corners[i]);
    path.closeSubpath();
    QPen pen(m_color.isValid() ? m_color : QColor(Qt::black), m_lineWidth);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // The width is a divisor below, so it must be above zero. Dashed at width 2 turns from 6 and 6
    // into 3 and 3.
    if (!m_dash.isEmpty() && m_lineWidth > 0) {
        // The pen counts dashes in widths.
        QList<qreal> inWidths;
        for (qreal length : m_dash)
            inWidths << length / m_lineWidth;
        pen.setDashPattern(inWidths);
        pen.setDashOffset(0);
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

Ref<TSStroke> TSStroke::copy() const
{
    Ref<TSStroke> stroke = makeRef<TSStroke>();
    // The pattern is not copied; it follows from the type and width set here.
    stroke->setType(m_type);
    stroke->setColor(m_color);
    stroke->setLineWidth(m_lineWidth);
    return stroke;
}

void TSStroke::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encodeInt32(m_type, KeyType);
    // An unset colour is passed on as a null object, and drawWithRect paints an unset colour as
    // black.
    m_archivedColor = m_color.isValid() ? makeRef<ArchivedColor>(m_color) : Ref<ArchivedColor>();
    coder.encodeObject(m_archivedColor.get(), KeyColor);
    coder.encodeFloat(m_lineWidth, KeyLineWidth);
}

void TSStroke::initWithCoder(KeyedUnarchiver& coder)
{
    // Type before width, so that the pattern ends up scaled to the decoded width.
    setType(coder.decodeInt32(KeyType));
    if (auto* color = coder.decodeObjectOfClass<ArchivedColor>(KeyColor))
        setColor(color->color());
    setLineWidth(coder.decodeFloat(KeyLineWidth));
}

namespace {
// Registered during static initialisation, so that the unarchiver can create strokes by class
// name.
const bool registered = [] {
    KeyedUnarchiver::registerClass(QStringLiteral("TSStroke"), []() -> Codable* { return new TSStroke; });
    return true;
}();
} // namespace
