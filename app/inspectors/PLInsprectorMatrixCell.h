#pragma once

#include <QAbstractButton>

// One picture button of an inspector panel's pane row, drawn in two bands of grey (blue while
// it is the chosen pane, darker while pressed) with a thin line along its left and bottom.
class PLInsprectorMatrixCell : public QAbstractButton {
    Q_OBJECT
public:
    explicit PLInsprectorMatrixCell(int tag, QWidget* parent = nullptr);

    int tag() const { return m_tag; }
    QSize sizeHint() const override;

    enum class State { Normal, Pressed, Selected };
    // The two bands' gradients of a state: top start and end, lower start and end.
    static void bandColors(State state, QColor colors[4]);
    // Paints the two bands (15 and 14 points high) from the top of `rect`.
    static void paintBands(QPainter& painter, const QRect& rect, State state);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_tag;
};
