#include "PLStylePreview.h"

#include "TSCellLines.h"
#include "TSLine.h"
#include "TSStyle.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>

namespace {

// The white margin round the swatch, half a pixel in so that the lines fall on pixel centres.
constexpr qreal Margin = 2.5;
constexpr int DragImageSize = 12;

} // namespace

PLStylePreview::PLStylePreview(QWidget* parent)
    : QWidget(parent)
{
}

PLStylePreview::~PLStylePreview() = default;

QSize PLStylePreview::sizeHint() const
{
    return QSize(48, 32);
}

void PLStylePreview::setStyle(TSStyle* style)
{
    if (m_style.get() == style)
        return;
    m_style = style;
    update();
}

QMimeData* PLStylePreview::dragMimeData() const
{
    if (!m_style)
        return nullptr;
    auto* data = new QMimeData;
    data->setColorData(m_style->backgroundColor());
    return data;
}

void PLStylePreview::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(event->rect(), Qt::white);
    if (!m_style)
        return;
    const QRectF inset = QRectF(rect()).adjusted(Margin, Margin, -Margin, -Margin);
    if (inset.isEmpty())
        return;
    // Whole pixels from the one under the lines' left and top run to the one under their
    // right and bottom run, so that the fill meets the lines on every side alike.
    painter.fillRect(inset.toAlignedRect(), m_style->backgroundColor());
    if (!m_style->hasLines())
        return;
    // The cell's own four sides; no neighbours meet it.
    _TSCellLines lines;
    lines.topLine = m_style->topLine();
    lines.leftLine = m_style->leftLine();
    lines.rightLine = m_style->rightLine();
    lines.bottomLine = m_style->bottomLine();
    TSLine::drawCellLines(painter, lines, inset.topLeft(), inset.bottomRight());
}

void PLStylePreview::mousePressEvent(QMouseEvent* event)
{
    m_pressPosition = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void PLStylePreview::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !m_style
        || (event->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    QPixmap image(DragImageSize, DragImageSize);
    image.fill(m_style->backgroundColor());
    auto* drag = new QDrag(this);
    drag->setMimeData(dragMimeData());
    drag->setPixmap(image);
    drag->setHotSpot(QPoint(DragImageSize / 2, DragImageSize / 2));
    drag->exec(DragActions, Qt::CopyAction);
}
