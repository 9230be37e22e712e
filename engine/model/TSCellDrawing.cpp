// Drawing a cell's laid-out text into its rectangle.

#include "TSCell.h"

#include "TSAttributedString.h"
#include "TSCellTextLayout.h"
#include "TSStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

// The bounding rectangle of the characters [start, start + length) in the layout.
QRectF glyphBounds(const QTextLayout& layout, int start, int length)
{
    QRectF bounds;
    const int end = start + length;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const int lineStart = line.textStart();
        const int lineEnd = lineStart + line.textLength();
        if (lineEnd <= start || lineStart >= end)
            continue;
        const qreal left = line.cursorToX(std::max(start, lineStart));
        const qreal right = line.cursorToX(std::min(end, lineEnd));
        const QRectF part(std::min(left, right), line.y(), std::abs(right - left), line.height());
        bounds = bounds.isNull() ? part : bounds.united(part);
    }
    return bounds;
}

// Texts up to this length are laid out whole; longer ones only as far as they can show.
constexpr qsizetype WholeLayoutLength = 4096;

bool breaksLine(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// A layout of a text's first characters places its lines where the whole text's layout
// does, all but the last one cut short. So a prefix serves once that last line lies below
// what the painter shows, or is the text's last line and already runs past its right edge.
// Drawing a text of millions of characters then costs what its visible part costs.
// `window` is in layout coordinates.
std::unique_ptr<QTextLayout> visibleTextLayout(TSCell& cell, const QRectF& window, const QString& shown)
{
    if (!shown.isNull())
        return layoutCellText(cell, false, -1, shown);
    const QString text = cell.attributedString().text;
    const bool wraps = cell.style() && cell.style()->isAutomaticLineBreak();
    for (qsizetype length = WholeLayoutLength;; length *= 2) {
        if (length >= text.size())
            return layoutCellText(cell, false);
        if (text[length - 1].isHighSurrogate())
            ++length;
        std::unique_ptr<QTextLayout> layout = layoutCellText(cell, false, length);
        if (layout->lineCount() == 0)
            return layout;
        const QTextLine last = layout->lineAt(layout->lineCount() - 1);
        if (last.y() >= window.bottom())
            return layout;
        if (!wraps && last.naturalTextRect().right() >= window.right()
            && std::none_of(text.begin() + length, text.end(), breaksLine))
            return layout;
    }
}

} // namespace

void TSCell::drawCell(QPainter& painter, const QRectF& cellRect, const QRectF& frame, bool print, const QString& shown,
                      bool fromStart)
{
    if (!m_stringLayoutValid)
        calcStringLayoutRect();
    QRectF l = storedStringLayoutRect();
    if (l.x() + l.width() < 0.0)
        return;
    // A text in place of the display text keeps the room around it (a parenthesis).
    if (!shown.isNull())
        l.setWidth(oneLineTextWidth(shown) + (horizontalAlignment() == TSStyle::Right ? parenthesisRoom() : 0.0));

    painter.save();
    painter.setClipRect(frame, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    const qreal leftInset = m_style ? m_style->leftInset() : 0.0;
    const qreal rightInset = m_style ? m_style->rightInset() : 0.0;
    const qreal topInset = m_style ? m_style->topInset() : 0.0;
    const qreal bottomInset = m_style ? m_style->bottomInset() : 0.0;
    qreal x = cellRect.x() + 2.0 + leftInset;
    if (fromStart) {
        x = frame.x() + 2.0 + leftInset;
    } else if (m_style && m_style->isAutomaticLineBreak()) {
        x = cellRect.x() + leftInset + l.x();
    } else {
        switch (horizontalAlignment()) {
        case TSStyle::Right:
            x = cellRect.x() + cellRect.width() - 1.0 - rightInset - l.width();
            break;
        case TSStyle::Left:
            x = cellRect.x() + 2.0 + leftInset + l.x();
            break;
        case TSStyle::Center:
            x = cellRect.x() + leftInset + (cellRect.width() - (leftInset + rightInset)) * 0.5 - l.width() * 0.5;
            break;
        default:
            break;
        }
    }
    qreal y = cellRect.y() + topInset - 1.0;
    switch (m_style ? m_style->verticalAlignment() : int(TSStyle::Top)) {
    case TSStyle::Middle:
        y = cellRect.y() + topInset + (cellRect.height() - (topInset + bottomInset)) * 0.5 - l.height() * 0.5 - 1.0;
        break;
    case TSStyle::Bottom:
        y = cellRect.y() + cellRect.height() - bottomInset - (l.y() + l.height()) - 1.0;
        break;
    default:
        break;
    }

    const QRectF window = painter.hasClipping() ? painter.clipBoundingRect() : frame;
    std::unique_ptr<QTextLayout> layout = visibleTextLayout(*this, window.translated(-x, -y), shown);

    // Marks of misspelled words belong to the screen only.
    if (!print && shown.isNull() && !misspelledRanges().isEmpty()) {
        QPainterPath marks;
        for (const auto& [location, length] : misspelledRanges()) {
            const QRectF b = glyphBounds(*layout, location, length);
            if (b.isNull())
                continue;
            const qreal markY = y - 1.0 + b.y() + b.height();
            marks.moveTo(x + b.x(), markY);
            marks.lineTo(x + b.x() + b.width(), markY);
        }
        QPen pen(Qt::red, 2.0);
        // Dashes are counted in pen widths: 3 pt on, 3 pt off.
        pen.setDashPattern({1.5, 1.5});
        pen.setDashOffset(0.0);
        pen.setCapStyle(Qt::FlatCap);
        painter.strokePath(marks, pen);
    }
    // Text without a colour of its own is black.
    painter.setPen(Qt::black);
    layout->draw(&painter, QPointF(x, y));
    painter.restore();
}
