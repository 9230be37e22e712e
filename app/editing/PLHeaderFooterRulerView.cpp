/*
 * Draws a ruler for the paragraph being edited and lets the mouse change its tab stops and
 * indents. The marker list is the shared state: updateMarkers fills it from the client's block
 * format, the mouse handlers change one entry, and apply writes the whole list back. Marker
 * locations are in points from the text's left edge; xFor and locationFor convert them to and from
 * widget coordinates with the values given to setPage. The page has to be set before the markers
 * are read, because the tail indent is placed from the text width at that moment.
 */
#include "PLHeaderFooterRulerView.h"

#include "PLUnitFormatter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <cmath>

namespace {

// In widget pixels, so markers are equally easy to hit at any zoom.
constexpr qreal MarkerHalfWidth = 5.0;
const QColor RulerGrey = QColor::fromRgbF(0.9140625f, 0.9140625f, 0.9140625f);
const QColor LineGrey = QColor::fromRgbF(0.549f, 0.549f, 0.549f);

} // namespace

PLHeaderFooterRulerView::PLHeaderFooterRulerView(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(Thickness);
}

void PLHeaderFooterRulerView::setClient(QTextEdit* client)
{
    // Without this the former editor's cursor moves would go on rebuilding the markers.
    if (m_client)
        disconnect(m_client, nullptr, this, nullptr);
    m_client = client;
    if (client)
        connect(client, &QTextEdit::cursorPositionChanged, this, &PLHeaderFooterRulerView::updateMarkers);
    // Also needed for a null client, where it empties the list.
    updateMarkers();
}

void PLHeaderFooterRulerView::setPage(qreal paperLeft, qreal paperWidth, qreal leftMargin, qreal rightMargin, qreal scale)
{
    m_paperLeft = paperLeft;
    m_paperWidth = paperWidth;
    m_leftMargin = leftMargin;
    m_rightMargin = rightMargin;
    // locationFor divides by the scale, so it must stay above 0.
    m_scale = scale > 0.0 ? scale : 1.0;
    update();
}

void PLHeaderFooterRulerView::setMeasurementUnit(const QString& unit)
{
    m_unit = unit;
    update();
}

// With the paper at 20, a left margin of 50 and zoom 2, location 10 lies at 20 + 60 * 2 = 140.
qreal PLHeaderFooterRulerView::xFor(qreal location) const
{
    return m_paperLeft + (m_leftMargin + location) * m_scale;
}

// The inverse of xFor: 140 gives (140 - 20) / 2 - 50 = 10 with the same page.
qreal PLHeaderFooterRulerView::locationFor(qreal x) const
{
    return (x - m_paperLeft) / m_scale - m_leftMargin;
}

QTextOption::TabType PLHeaderFooterRulerView::nextType(QTextOption::TabType type)
{
    switch (type) {
    case QTextOption::LeftTab: return QTextOption::CenterTab;
    case QTextOption::CenterTab: return QTextOption::RightTab;
    case QTextOption::RightTab: return QTextOption::LeftTab;
    default: return type;
    }
}

void PLHeaderFooterRulerView::updateMarkers()
{
    m_markers.clear();
    if (!m_client) {
        update();
        return;
    }
    const QTextBlockFormat format = m_client->textCursor().blockFormat();
    const qreal textWidth = m_paperWidth - m_leftMargin - m_rightMargin;
    // The indents go in before the tabs, so that markerAt, which searches from the end, prefers a
    // tab lying over an indent.
    m_markers.append({Kind::FirstLineIndent, QTextOption::LeftTab, format.textIndent()});
    // The format holds a distance from the right edge, the marker one from the left: with a text
    // width of 400, a right margin of 30 is shown at 370, and apply turns it back.
    m_markers.append({Kind::TailIndent, QTextOption::LeftTab, textWidth - format.rightMargin()});
    for (const QTextOption::Tab& tab : format.tabPositions())
        m_markers.append({Kind::Tab, tab.type, tab.position});
    update();
}

void PLHeaderFooterRulerView::apply()
{
    if (!m_client)
        return;
    QTextCursor cursor = m_client->textCursor();
    // Starting from the present format keeps the properties that have no marker, such as the left
    // margin.
    QTextBlockFormat format = cursor.blockFormat();
    QList<QTextOption::Tab> tabs;
    const qreal textWidth = m_paperWidth - m_leftMargin - m_rightMargin;
    for (const Marker& marker : std::as_const(m_markers)) {
        if (marker.kind == Kind::Tab)
            tabs.append(QTextOption::Tab(marker.location, marker.type));
        else if (marker.kind == Kind::FirstLineIndent)
            format.setTextIndent(marker.location);
        else
            format.setRightMargin(std::max<qreal>(0.0, textWidth - marker.location));
    }
    // Only this copy is sorted. m_markers keeps its order, so m_dragged still names the same
    // marker when one tab is dragged past another.
    std::sort(tabs.begin(), tabs.end(), [](const QTextOption::Tab& a, const QTextOption::Tab& b) { return a.position < b.position; });
    format.setTabPositions(tabs);
    cursor.setBlockFormat(format);
    update();
}

int PLHeaderFooterRulerView::markerAt(const QPointF& point) const
{
    for (qsizetype i = m_markers.size() - 1; i >= 0; --i)
        if (std::abs(point.x() - xFor(m_markers[i].location)) <= MarkerHalfWidth)
            return int(i);
    return -1;
}

void PLHeaderFooterRulerView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int found = markerAt(event->position());
    if (found < 0) {
        // A new left tab where the ruler was clicked.
        m_markers.append({Kind::Tab, QTextOption::LeftTab, locationFor(event->position().x())});
        apply();
        return;
    }
    // Nothing changes until the pointer moves. A press on a free spot returned above, so the tab
    // it adds is not dragged by the same press.
    m_dragged = found;
}

void PLHeaderFooterRulerView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int found = markerAt(event->position());
    // Qt sends a double click in place of the second press, so anywhere but on a tab it has to act
    // as a press.
    if (found < 0 || m_markers[found].kind != Kind::Tab) {
        mousePressEvent(event);
        return;
    }
    m_dragged = -1;
    m_markers[found].type = nextType(m_markers[found].type);
    apply();
}

void PLHeaderFooterRulerView::mouseMoveEvent(QMouseEvent* event)
{
    // The list may have been rebuilt shorter since the press, so the index is checked again.
    if (m_dragged < 0 || m_dragged >= m_markers.size())
        return;
    m_markers[m_dragged].location = locationFor(event->position().x());
    // Writing on each move lets the edited text follow the drag.
    apply();
}

void PLHeaderFooterRulerView::mouseReleaseEvent(QMouseEvent*)
{
    m_dragged = -1;
}

void PLHeaderFooterRulerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(rect(), RulerGrey);
    painter.fillRect(QRectF(0, 0, width(), 1), LineGrey);
    const qreal left = m_paperLeft + m_leftMargin * m_scale - 0.5;
    const qreal right = m_paperLeft + (m_paperWidth - m_rightMargin) * m_scale - 0.5;
    painter.fillRect(QRectF(left, 1, right - left, height() - 1), Qt::white);
    painter.setPen(QPen(QColor(Qt::gray), 0));
    painter.drawLine(QPointF(left, 1), QPointF(left, height()));
    painter.drawLine(QPointF(right, 1), QPointF(right, height()));
    painter.drawRect(QRectF(m_paperLeft, 1, m_paperWidth * m_scale, height() - 1));

    // Hash marks from the paper's left edge: a labelled one every unit, halves and tenths
    // (quarters for inches) between.
    const qreal unit = PLUnitFormatter::pointsPerUnit(m_unit) * m_scale;
    const int divisions = m_unit == QLatin1String("Points") ? 1 : m_unit == QLatin1String("Inches") ? 4 : 2;
    // Points get a labelled mark every 50, which at zoom 2 are 100 pixels apart; other units get
    // one per unit.
    const qreal step = m_unit == QLatin1String("Points") ? 50.0 * m_scale : unit;
    painter.setRenderHint(QPainter::Antialiasing, true);
    QFont font = this->font();
    font.setPointSizeF(7.0);
    painter.setFont(font);
    painter.setPen(QColor::fromRgbF(0.3f, 0.3f, 0.3f));
    int label = 0;
    // The extra half pixel keeps a mark on the paper's right edge from being lost to rounding in
    // the repeated additions.
    for (qreal x = m_paperLeft; x <= m_paperLeft + m_paperWidth * m_scale + 0.5; x += step, ++label) {
        painter.drawLine(QPointF(x, height() - 8), QPointF(x, height()));
        if (label > 0)
            painter.drawText(QPointF(x + 2, height() - 10), QString::number(m_unit == QLatin1String("Points") ? label * 50 : label));
        for (int d = 1; d < divisions; ++d)
            painter.drawLine(QPointF(x + step * d / divisions, height() - 4), QPointF(x + step * d / divisions, height()));
    }

    // The markers: tabs as small angles pointing their way, indents as triangles.
    for (const Marker& marker : std::as_const(m_markers)) {
        const qreal x = xFor(marker.location);
        const qreal base = height() - 1;
        QPainterPath path;
        if (marker.kind == Kind::Tab) {
            path.moveTo(x, base - 7);
            path.lineTo(x, base);
            if (marker.type == QTextOption::LeftTab)
                path.lineTo(x + 5, base);
            else if (marker.type == QTextOption::RightTab)
                path.lineTo(x - 5, base);
            else {
                // Every tab type other than left and right gets this foot to both sides.
                path.moveTo(x - 4, base);
                path.lineTo(x + 4, base);
            }
            painter.strokePath(path, QPen(Qt::black, 1.5));
        } else {
            // The first-line triangle hangs from the top and points down; the tail one stands on
            // the base and points up.
            path.moveTo(x - 4, marker.kind == Kind::FirstLineIndent ? 2 : base);
            path.lineTo(x + 4, marker.kind == Kind::FirstLineIndent ? 2 : base);
            path.lineTo(x, marker.kind == Kind::FirstLineIndent ? 8 : base - 6);
            path.closeSubpath();
            painter.fillPath(path, QColor::fromRgbF(0.2f, 0.2f, 0.2f));
        }
    }
}
