/*
 * Fixes the shade that the paint handler uses for red, green and blue alike.
 */
#pragma once

#include <QWidget>

// A plain light grey background.
class PLColorView : public QWidget {
    Q_OBJECT
public:
    explicit PLColorView(QWidget* parent = nullptr);

    static constexpr double Grey = 0.964;

protected:
    void paintEvent(QPaintEvent* event) override;
};
