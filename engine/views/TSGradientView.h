#pragma once

#include <QWidget>

// A grey band for the program's window layouts: darker at the bottom, lighter towards the
// top, whose topmost pixel row stays unpainted.
class TSGradientView : public QWidget {
    Q_OBJECT
public:
    explicit TSGradientView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
