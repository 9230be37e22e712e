// Drawing border lines: the screen patterns and printed dashes of the thirteen styles, and
// the four sides of one cell with the joins of thick and double lines.

#include "TSCellLines.h"
#include "TSLine.h"
#include "TSPatternedLine.h"
#include "TSPixelSpace.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <array>
#include <cmath>
#include <utility>

namespace {

struct Run {
    int from;
    int to;
};

struct StylePattern {
    int period = 0; // 0: solid
    std::array<Run, 3> runs{};
    int runCount = 0;
};

// On-runs of one period of each style's screen pattern, measured along the line.
StylePattern screenPattern(int style)
{
    switch (style) {
    case 1:
        return {2, {{{0, 1}}}, 1};
    case 2:
    case 7:
        return {30, {{{0, 10}, {14, 18}, {22, 26}}}, 3};
    case 3:
    case 9:
        return {20, {{{0, 9}, {13, 16}}}, 2};
    case 4:
        return {4, {{{0, 2}}}, 1};
    case 5:
        return {10, {{{0, 6}}}, 1};
    case 10:
        return {15, {{{0, 9}}}, 1};
    default:
        return {};
    }
}

QBrush patternBrush(int style, const QColor& color, bool horizontal)
{
    const StylePattern pattern = screenPattern(style);
    if (pattern.period == 0 || !color.isValid())
        return QBrush(color);
    QImage image(horizontal ? pattern.period : 1, horizontal ? 1 : pattern.period, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRgb pixel = color.rgba();
    for (int r = 0; r < pattern.runCount; ++r)
        for (int i = pattern.runs[size_t(r)].from; i < pattern.runs[size_t(r)].to; ++i)
            image.setPixelColor(horizontal ? i : 0, horizontal ? 0 : i, QColor::fromRgba(pixel));
    return QBrush(image);
}

int typeOf(const TSLine* line)
{
    return line ? line->lineType() : 0;
}

bool isDouble(const TSLine* line)
{
    return typeOf(line) == TSLine::Double;
}

bool isMediumOrHeavier(const TSLine* line)
{
    const int t = typeOf(line);
    return t == TSLine::Medium || t == TSLine::Thick || t == TSLine::Double;
}

enum class Side { Top, Left, Bottom, Right };

// The two strokes of a double side: {edge offset, start, end} for the inner and the outer
// one, d away from the edge on either side.
struct DoubleStrokes {
    qreal innerAt, innerFrom, innerTo;
    qreal outerAt, outerFrom, outerTo;
};

DoubleStrokes doubleStrokes(Side side, const _TSCellLines& l, const QPointF& from, const QPointF& to, qreal d)
{
    const qreal x0 = from.x(), y0 = from.y(), x1 = to.x(), y1 = to.y();
    switch (side) {
    case Side::Top:
        return {y0 + d, isDouble(l.leftLine) ? x0 + d : x0, isDouble(l.rightLine) ? x1 - d : x1,
                y0 - d, isDouble(l.aboveLeftLine) ? x0 + d : x0, isDouble(l.aboveRightLine) ? x1 - d : x1};
    case Side::Bottom:
        return {y1 - d, isDouble(l.leftLine) ? x0 + d : x0, isDouble(l.rightLine) ? x1 - d : x1,
                y1 + d, isDouble(l.belowLeftLine) ? x0 + d : x0, isDouble(l.belowRightLine) ? x1 - d : x1};
    case Side::Left:
        return {x0 + d, isDouble(l.topLine) ? y0 + d : y0, isDouble(l.bottomLine) ? y1 - d : y1,
                x0 - d,
                isDouble(l.leftTopLine) ? y0 + d : (isDouble(l.topLine) ? y0 - d : y0),
                isDouble(l.leftBottomLine) ? y1 - d : (isDouble(l.bottomLine) ? y1 + d : y1)};
    case Side::Right:
        return {x1 - d, isDouble(l.topLine) ? y0 + d : y0, isDouble(l.bottomLine) ? y1 - d : y1,
                x1 + d,
                isDouble(l.rightTopLine) ? y0 + d : (isDouble(l.topLine) ? y0 - d : y0),
                isDouble(l.rightBottomLine) ? y1 - d : (isDouble(l.bottomLine) ? y1 + d : y1)};
    }
    return {};
}

bool isHorizontal(Side side)
{
    return side == Side::Top || side == Side::Bottom;
}

// A one-pixel pen with square caps covers half a pixel beyond its path on every side, so
// every screen stroke and band is the rectangle of its path grown by half a unit, snapped to
// whole pixels the way the grid is.
void fillScreenRun(QPainter& painter, const QBrush& brush, bool horizontal, qreal at, qreal from, qreal to,
                   qreal across0 = 0.0, qreal across1 = 0.0)
{
    auto pixel = [](qreal v) { return int(std::floor(v + 1e-6)); };
    const int a0 = pixel(at + across0), a1 = pixel(at + across1) + 1;
    const int l0 = pixel(from), l1 = pixel(to) + 1;
    const QRect r = horizontal ? QRect(QPoint(l0, a0), QPoint(l1 - 1, a1 - 1)) : QRect(QPoint(a0, l0), QPoint(a1 - 1, l1 - 1));
    painter.fillRect(r, brush);
}

void drawScreenSide(QPainter& painter, Side side, const TSLine* line, const _TSCellLines& l, const QPointF& from,
                    const QPointF& to)
{
    const bool horizontal = isHorizontal(side);
    const QBrush& brush = horizontal ? line->colorForHorizontalLine() : line->colorForVerticalLine();
    if (isDouble(line)) {
        const DoubleStrokes s = doubleStrokes(side, l, from, to, 1.0);
        fillScreenRun(painter, brush, horizontal, s.innerAt, s.innerFrom, s.innerTo);
        fillScreenRun(painter, brush, horizontal, s.outerAt, s.outerFrom, s.outerTo);
        return;
    }
    const int type = line->lineType();
    const qreal a = (type == TSLine::Medium || type == TSLine::Thick) ? -1.0 : 0.0;
    const qreal b = type == TSLine::Thick ? 1.0 : 0.0;
    const qreal x0 = from.x(), y0 = from.y(), x1 = to.x(), y1 = to.y();
    if (horizontal) {
        // Horizontal sides cover the thickness of the vertical sides they meet.
        const qreal start = isMediumOrHeavier(l.leftLine) ? x0 - 1.0 : x0;
        const int rightType = typeOf(l.rightLine);
        const qreal end = (rightType == TSLine::Thick || rightType == TSLine::Double) ? x1 + 1.0 : x1;
        fillScreenRun(painter, brush, true, side == Side::Top ? y0 : y1, start, end, a, b);
        return;
    }
    qreal start = y0;
    if (side == Side::Left && isMediumOrHeavier(l.topLine) && typeOf(l.leftTopLine) == typeOf(l.topLine))
        start = y0 + 1.0;
    fillScreenRun(painter, brush, false, side == Side::Left ? x0 : x1, start, y1, a, b);
}

qreal printWidth(int type, qreal current)
{
    switch (type) {
    case TSLine::Thin:
        return 0.25;
    case TSLine::Medium:
        return 0.75;
    case TSLine::Thick:
        return 1.5;
    case TSLine::Double:
        return 0.25;
    default:
        return current;
    }
}

void drawPrintSide(QPainter& painter, QPen& pen, Side side, const TSLine* line, const _TSCellLines& l,
                   const QPointF& from, const QPointF& to)
{
    const bool horizontal = isHorizontal(side);
    pen.setColor(line->color());
    pen.setWidthF(printWidth(line->lineType(), pen.widthF()));
    const QList<qreal> dashes = line->printDashPattern();
    const qreal start = horizontal ? from.x() : from.y();
    if (dashes.isEmpty()) {
        pen.setStyle(Qt::SolidLine);
    } else {
        qreal period = 0.0;
        for (qreal dash : dashes)
            period += dash;
        const qreal phase = std::fmod(std::trunc(start), period);
        // Qt counts dash lengths and the offset in pen widths.
        const qreal width = pen.widthF();
        QList<qreal> scaled;
        scaled.reserve(dashes.size());
        for (qreal dash : dashes)
            scaled.append(dash / width);
        pen.setDashPattern(scaled);
        pen.setDashOffset((phase < 0.0 ? phase + period : phase) / width);
    }
    painter.setPen(pen);
    auto stroke = [&](qreal at, qreal a, qreal b) {
        if (horizontal)
            painter.drawLine(QPointF(a, at), QPointF(b, at));
        else
            painter.drawLine(QPointF(at, a), QPointF(at, b));
    };
    if (isDouble(line)) {
        const DoubleStrokes s = doubleStrokes(side, l, from, to, 0.5);
        stroke(s.innerAt, s.innerFrom, s.innerTo);
        stroke(s.outerAt, s.outerFrom, s.outerTo);
        return;
    }
    switch (side) {
    case Side::Top:
        stroke(from.y(), from.x(), to.x());
        break;
    case Side::Bottom:
        stroke(to.y(), from.x(), to.x());
        break;
    case Side::Left:
        stroke(from.x(), from.y(), to.y());
        break;
    case Side::Right:
        stroke(to.x(), from.y(), to.y());
        break;
    }
}

} // namespace

QBrush TSPatternedLine::colorForHorizontalLineStyle(int style, const QColor& color)
{
    return patternBrush(style, color, true);
}

QBrush TSPatternedLine::colorForVerticalLineStyle(int style, const QColor& color)
{
    return patternBrush(style, color, false);
}

QList<qreal> TSPatternedLine::printDashPattern() const
{
    switch (m_priority) {
    case 1:
        return {1, 1};
    case 2:
    case 7:
        return {10, 4, 4, 4, 4, 4};
    case 3:
    case 9:
        return {9, 4, 3, 4};
    case 4:
        return {2, 2};
    case 5:
        return {6, 4};
    case 10:
        return {9, 6};
    default:
        return {};
    }
}

void TSLine::drawCellLines(QPainter& painter, const _TSCellLines& lines, const QPointF& from, const QPointF& to)
{
    drawCellLines(painter, lines, from, to, TSPixelSpace::isDrawingToScreen(painter));
}

void TSLine::drawCellLines(QPainter& painter, const _TSCellLines& lines, const QPointF& from, const QPointF& to,
                           bool screen)
{
    const std::pair<Side, TSLine*> sides[] = {
        {Side::Top, lines.topLine}, {Side::Left, lines.leftLine}, {Side::Bottom, lines.bottomLine}, {Side::Right, lines.rightLine}};
    if (screen) {
        for (const auto& [side, line] : sides)
            if (line)
                drawScreenSide(painter, side, line, lines, from, to);
        return;
    }
    painter.save();
    QPen pen = painter.pen();
    pen.setCapStyle(Qt::FlatCap);
    pen.setCosmetic(false);
    for (const auto& [side, line] : sides)
        if (line)
            drawPrintSide(painter, pen, side, line, lines, from, to);
    painter.restore();
}
