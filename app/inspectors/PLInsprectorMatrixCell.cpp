/*
 * Draws one checkable picture button: the state picks four colours, two gradients fill the bands,
 * and the icon and border lines go on top. The band painting is static so that the row behind the
 * cells can use the same look.
 */
#include "PLInsprectorMatrixCell.h"

#include "PLInspectorImages.h"

#include <QLinearGradient>
#include <QPainter>

PLInsprectorMatrixCell::PLInsprectorMatrixCell(int tag, QWidget* parent)
    : QAbstractButton(parent)
    , m_tag(tag)
{
    setCheckable(true);
    // A click leaves the keyboard focus where it was, for instance in a pane's field.
    setFocusPolicy(Qt::NoFocus);
    setIconSize(QSize(20, 20));
}

QSize PLInsprectorMatrixCell::sizeHint() const
{
    return QSize(PLInspectorImages::ButtonWidth, PLInspectorImages::ButtonHeight);
}

// The states share their steps: the top band brightens by 0.033 and the lower by 0.126. Pressed is
// Normal less 0.3; Selected shifts Normal by -0.462 red, -0.185 green and +0.046 blue. Keep these
// offsets together when changing a shade.
void PLInsprectorMatrixCell::bandColors(State state, QColor colors[4])
{
    auto grey = [](double g) { return QColor::fromRgbF(float(g), float(g), float(g)); };
    auto rgb = [](double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); };
    switch (state) {
    case State::Normal:
        colors[0] = grey(0.921), colors[1] = grey(0.954), colors[2] = grey(0.827), colors[3] = grey(0.953);
        break;
    case State::Pressed:
        colors[0] = grey(0.621), colors[1] = grey(0.654), colors[2] = grey(0.527), colors[3] = grey(0.653);
        break;
    case State::Selected:
        colors[0] = rgb(0.459, 0.736, 0.967), colors[1] = rgb(0.492, 0.769, 1.0);
        colors[2] = rgb(0.365, 0.642, 0.873), colors[3] = rgb(0.491, 0.768, 0.999);
        break;
    }
}

void PLInsprectorMatrixCell::paintBands(QPainter& painter, const QRect& rect, State state)
{
    QColor colors[4];
    bandColors(state, colors);
    // The bands cover 0 to 15 and 15 to 29 from the top of the rectangle; what lies below 29 is
    // left unpainted.
    const QRectF top(rect.x(), rect.y(), rect.width(), 15);
    const QRectF lower(rect.x(), rect.y() + 15, rect.width(), 14);
    QLinearGradient first(top.topLeft(), top.bottomLeft());
    first.setColorAt(0, colors[0]);
    first.setColorAt(1, colors[1]);
    painter.fillRect(top, first);
    QLinearGradient second(lower.topLeft(), lower.bottomLeft());
    second.setColorAt(0, colors[2]);
    second.setColorAt(1, colors[3]);
    painter.fillRect(lower, second);
}

void PLInsprectorMatrixCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Pressed is tested first, so a chosen button still darkens under the mouse.
    const State state = isDown() ? State::Pressed : isChecked() ? State::Selected : State::Normal;
    paintBands(painter, rect(), state);
    const QSize size = iconSize();
    // Centred in the bands, not in the full height: a cell 30 high counts as 29, and a 20 high
    // icon starts at (29 - 20) / 2 = 4.
    const QRect picture(QPoint((width() - size.width()) / 2, (qMin(height(), 29) - size.height()) / 2), size);
    icon().paint(&painter, picture, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor::fromRgbF(0.667f, 0.667f, 0.667f));
    // The first cell has no neighbour on its left to be divided from.
    if (m_tag != 0)
        painter.drawLine(0, 0, 0, height() - 1);
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
}
