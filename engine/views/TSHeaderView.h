#pragma once

#include <QWidget>

class TSView;

// The base of the column and row headers beside a sheet view: they are zoomed with it (the
// column header holds the view's zoom) and scroll with it along one axis, inside a clip view
// of their own whose origin is in device pixels.
class TSHeaderView : public QWidget {
    Q_OBJECT
public:
    explicit TSHeaderView(QWidget* parent = nullptr);

    float scaleFactor() const { return m_scaleFactor; }
    // Redraws only when the value changed.
    void setScaleFactor(float factor);
    TSView* spreadsheetView() const { return m_view; }
    void setSpreadsheetView(TSView* view) { m_view = view; }
    // The header's depth across its axis: the column header's height, the row header's width.
    virtual float thickness() const = 0;

protected:
    TSView* m_view = nullptr;

private:
    float m_scaleFactor = 1.0f;
};
