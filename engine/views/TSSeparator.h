#pragma once

#include <QWidget>

// A solid grey line for the program's window layouts.
class TSSeparator : public QWidget {
    Q_OBJECT
public:
    explicit TSSeparator(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
