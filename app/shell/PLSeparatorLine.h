#pragma once

#include <QWidget>

// The document window's separator line, drawn in a darker grey while its window is active.
class PLSeparatorLine : public QWidget {
    Q_OBJECT
public:
    explicit PLSeparatorLine(QWidget* parent = nullptr);

    bool isActive() const { return m_stateActive; }
    // Redraws only when the state changes.
    void setActive(bool active);

    static constexpr double ActiveGrey = 0.702;
    static constexpr double InactiveGrey = 0.82;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_stateActive = false;
};
