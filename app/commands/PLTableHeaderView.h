#pragma once

#include <QWidget>

// The grey strip over a table without column titles: a gradient lighter at the top, a dark
// line along its top edge with a light one under it, and grey sides.
class PLTableHeaderView : public QWidget {
    Q_OBJECT
public:
    // The height of a table's column-title row.
    static constexpr int Height = 17;

    explicit PLTableHeaderView(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
