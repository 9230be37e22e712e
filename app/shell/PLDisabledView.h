#pragma once

#include <QWidget>

// A view that takes no clicks and no keyboard focus: clicks are logged and go no further,
// Tab never stops on it.
class PLDisabledView : public QWidget {
    Q_OBJECT
public:
    explicit PLDisabledView(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
