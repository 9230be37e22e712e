#pragma once

#include "RefCounted.h"

#include <QWidget>

class TSSheet;

// Shows a sheet's cells as plain text in a grid with column letters and row numbers, where
// the sheet view will stand: a window has something to show before the real view exists.
class PLSheetStandIn : public QWidget {
    Q_OBJECT
public:
    explicit PLSheetStandIn(QWidget* parent = nullptr);
    ~PLSheetStandIn() override;

    TSSheet* sheet() const { return m_sheet.get(); }
    void setSheet(TSSheet* sheet);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Ref<TSSheet> m_sheet;
};
