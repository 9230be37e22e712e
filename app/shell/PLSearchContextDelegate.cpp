/*
 * Draws an item in two passes: the style paints the cell without its text, then a QTextLayout
 * paints the text with the ranges from BoldRangesRole in bold.
 */
#include "PLSearchContextDelegate.h"

#include "PLSearchResults.h"

#include <QApplication>
#include <QPainter>
#include <QPoint>
#include <QTextLayout>

void PLSearchContextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString text = item.text;
    // With the text gone the style draws only the rest of the cell, such as the selection;
    // otherwise the text would appear twice.
    item.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    const QRect rect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget).adjusted(2, 0, -2, 0);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QList<QTextLayout::FormatRange> formats;
    for (const QVariant& range : index.data(PLSearchResults::BoldRangesRole).toList()) {
        const QPoint r = range.toPoint();
        // Each range travels as a point: x is the start and y the length, so (8, 3) makes
        // characters 8 to 10 bold.
        formats.append({r.x(), r.y(), bold});
    }
    // One line: line breaks of the context show as spaces.
    QString line = text;
    line.replace(u'\n', u' ').replace(u'\r', u' ');
    QTextLayout layout(line, item.font);
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    if (textLine.isValid())
        textLine.setLineWidth(1e6);
    layout.endLayout();
    painter->save();
    painter->setClipRect(rect);
    const bool selected = item.state & QStyle::State_Selected;
    painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // Centres the line: one 14 high in a rectangle 20 high starts 3 below its top.
    const qreal y = rect.top() + (rect.height() - (textLine.isValid() ? textLine.height() : 0.0)) / 2.0;
    layout.draw(painter, QPointF(rect.left(), y));
    painter->restore();
}
