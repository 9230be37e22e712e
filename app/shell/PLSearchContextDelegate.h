#pragma once

#include <QStyledItemDelegate>

// Draws a search hit's context with the searched text in bold.
class PLSearchContextDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
