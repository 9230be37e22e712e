/*
 * Shows a text in a small top-level window of its own, placed by screen points. The show calls
 * pass the text to setString, which fits the window to it, then move and raise the window;
 * paintEvent draws the stored text on an opaque ground. A null text means nothing to draw, and
 * hide sets it before the window goes.
 */
#include "PLToolTip.h"

#include <QFontMetrics>
#include <QPainter>

PLToolTip::PLToolTip()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("toolTip"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(-100, -100, 1, 1);
}

PLToolTip::~PLToolTip() = default;

void PLToolTip::setString(const QString& text)
{
    // QString counts null and empty as equal, so the null state is compared too; an empty text
    // still gets its own size.
    if (text == m_string && text.isNull() == m_string.isNull())
        return;
    m_string = text;
    if (text.isNull()) {
        resize(1, 1);
    } else {
        const QSize size = QFontMetrics(font()).size(0, text);
        resize(size.width() + 8, size.height() + 2);
    }
    update();
}

void PLToolTip::show(const QString& text, QPoint at)
{
    setString(text);
    move(at);
    QWidget::show();
    raise();
}

QPoint PLToolTip::originForMouse(QPoint mouse, QSize size)
{
    return {mouse.x() + 4, mouse.y() - 4 - size.height()};
}

void PLToolTip::showAtMouseLocation(const QString& text, QPoint mouse)
{
    // The origin depends on the height, so the new text must set the size first: a mouse at (100,
    // 200) and a height of 16 give (104, 180).
    setString(text);
    show(text, originForMouse(mouse, size()));
}

void PLToolTip::moveToMouseLocation(QPoint mouse)
{
    move(originForMouse(mouse, size()));
}

void PLToolTip::hide()
{
    setString(QString());
    QWidget::hide();
}

void PLToolTip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Opaque: without a compositing manager a translucent window shows black behind it.
    painter.fillRect(rect(), QColor::fromRgbF(0.99f, 0.96f, 0.73f));
    if (!m_string.isNull()) {
        painter.setPen(Qt::black);
        painter.drawText(rect().adjusted(4, 1, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_string);
    }
}
