/*
 * Draws an SVG icon in the colours of the application palette. The constructor reads the file's
 * bytes once into m_svg, and an empty m_svg stands for "no picture" in the other methods. paint()
 * works out the size in device pixels and asks pixmap() for it; pixmap() looks in m_drawn, and
 * only on a miss recolours the SVG text through forPalette(), renders it and stores the result.
 * The palette is read at each drawing, so a running program follows a palette change without new
 * icons.
 */
#include "PLThemedIconEngine.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

namespace {

// The colours the pictures are drawn in.
const QString Ink = QStringLiteral("#3c3c3c");
const QString Paper = QStringLiteral("#ffffff");

} // namespace

PLThemedIconEngine::PLThemedIconEngine(const QString& path) : m_path(path)
{
    QFile file(path);
    // A file that cannot be opened leaves m_svg empty, so isNull() returns true and pixmap()
    // returns a null pixmap.
    if (file.open(QIODevice::ReadOnly))
        m_svg = file.readAll();
}

QIcon PLThemedIconEngine::icon(const QString& name)
{
    const QString path = QStringLiteral(":/images/%1.svg").arg(name);
    if (!QFile::exists(path))
        return {};
    // The QIcon takes ownership of the engine.
    return QIcon(new PLThemedIconEngine(path));
}

bool PLThemedIconEngine::isDark(const QPalette& palette)
{
    // Equal lightness counts as light, and the SVG then stays as it is.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

// Works on the SVG as plain text: only colours written as attributes with the full six-digit value
// match, in upper or lower case. A colour inside a style attribute passes through unchanged.
QByteArray PLThemedIconEngine::forPalette(const QByteArray& svg, const QPalette& palette)
{
    if (!isDark(palette))
        return svg;
    QString text = QString::fromUtf8(svg);
    const QString ink = palette.color(QPalette::WindowText).name();
    const QString paper = palette.color(QPalette::Base).name();
    // Ink in strokes and fills; white only where it fills (a white stroke marks a coloured
    // disc and stays).
    text.replace(QRegularExpression(QStringLiteral("(stroke|fill)=\"%1\"").arg(Ink), QRegularExpression::CaseInsensitiveOption),
                 QStringLiteral("\\1=\"%1\"").arg(ink));
    text.replace(QRegularExpression(QStringLiteral("fill=\"%1\"").arg(Paper), QRegularExpression::CaseInsensitiveOption),
                 QStringLiteral("fill=\"%1\"").arg(paper));
    return text.toUtf8();
}

QPixmap PLThemedIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State)
{
    if (m_svg.isEmpty() || size.isEmpty())
        return {};
    const QPalette palette = QGuiApplication::palette();
    // The two colours are part of the key, so a picture drawn for another text or base colour is
    // not found again. A normal 32 by 32 picture in black on white has the key "32x32 0 #000000
    // #ffffff".
    const QString key = QStringLiteral("%1x%2 %3 %4 %5")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(int(mode))
                            .arg(palette.color(QPalette::WindowText).name(), palette.color(QPalette::Base).name());
    if (const auto found = m_drawn.constFind(key); found != m_drawn.constEnd())
        return *found;
    QSvgRenderer renderer(forPalette(m_svg, palette));
    if (!renderer.isValid())
        return {};
    QPixmap drawn(size);
    // A new pixmap's contents are undefined until it is filled.
    drawn.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is replaced or stored.
        QPainter painter(&drawn);
        QSizeF picture = renderer.defaultSize();
        // Fits the picture into the size and centres it: a 24 by 12 picture in 32 by 32 becomes 32
        // by 16, drawn 8 pixels from the top.
        picture.scale(size, Qt::KeepAspectRatio);
        renderer.render(&painter, QRectF(QPointF((size.width() - picture.width()) / 2.0, (size.height() - picture.height()) / 2.0),
                                         picture));
    }
    // Disabled and selected pictures as the style makes them from the plain one.
    if (mode != QIcon::Normal)
        if (const QStyle* style = qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style() : nullptr) {
            QStyleOption option;
            option.palette = palette;
            drawn = style->generatedIconPixmap(mode, drawn, &option);
        }
    m_drawn.insert(key, drawn);
    return drawn;
}

void PLThemedIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // At ratio 2 a 16 by 16 rect asks for 32 by 32 pixels. Setting the ratio detaches this copy,
    // so the pixmap in m_drawn keeps its ratio of 1.
    QPixmap drawn = pixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state);
    drawn.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, drawn);
}

QIconEngine* PLThemedIconEngine::clone() const
{
    // The empty path opens no file; the bytes are copied instead of read again, and the copy
    // starts with no drawn pictures.
    auto* copy = new PLThemedIconEngine(QString());
    copy->m_path = m_path;
    copy->m_svg = m_svg;
    return copy;
}

QString PLThemedIconEngine::key() const
{
    return QStringLiteral("PLThemedIconEngine");
}

bool PLThemedIconEngine::isNull()
{
    return m_svg.isEmpty();
}
