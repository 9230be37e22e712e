#pragma once

#include <QSplitter>

// The split of a document window's sheet area into two panes, stacked (a horizontal split)
// or side by side (a vertical one); each pane is a plain container holding one scroll view
// or another split.
class PLSplitView : public QSplitter {
    Q_OBJECT
public:
    // Side by side when vertical.
    explicit PLSplitView(bool vertical, QWidget* parent = nullptr);
    bool isVertical() const { return orientation() == Qt::Horizontal; }

    // A plain container for one pane's content.
    static QWidget* makePane(QWidget* content = nullptr);
    static bool isPane(const QWidget* widget);
};
