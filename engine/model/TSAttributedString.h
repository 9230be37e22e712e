#pragma once

#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QTextOption>

// A text with one set of character attributes over its whole length and a paragraph
// style: what a cell hands to text layout. The font is not part of it; layout applies
// the style's font.
struct TSAttributedString {
    QString text;
    QTextCharFormat format;
    QTextOption paragraph;

    QColor foregroundColor() const
    {
        return format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : QColor();
    }
    QList<QTextLayout::FormatRange> formatRanges() const
    {
        if (text.isEmpty())
            return {};
        QTextLayout::FormatRange range;
        range.start = 0;
        range.length = int(text.size());
        range.format = format;
        return {range};
    }
};

// The paragraph alignment of a horizontal alignment code 0 to 3 (left, right, centre,
// justified).
inline Qt::Alignment textAlignmentForCode(int code)
{
    switch (code) {
    case 1:
        return Qt::AlignRight | Qt::AlignAbsolute;
    case 2:
        return Qt::AlignHCenter;
    case 3:
        return Qt::AlignJustify;
    default:
        return Qt::AlignLeft | Qt::AlignAbsolute;
    }
}
