#pragma once

#include "TSView.h"

#include <QByteArray>

// A data source (in practice a selection) as a bare grid without pages, for the PDF, EPS and
// TIFF forms a copied selection puts on the clipboard. The picture is the cells' size plus
// 3 points: the grid starts 2 points in from the top and left, and the last column's and
// row's border lines have room at the right and bottom. Nothing is painted behind the cells.
class TSRawView : public TSView {
    Q_OBJECT
public:
    explicit TSRawView(TSViewDataSource* source);
    ~TSRawView() override;

    bool print() const override { return true; }
    bool regardPageMargins() const override { return true; }
    float scaleFactor() const override { return 1.0f; }

    // (0, 0, the data source's width + 3, its height + 3).
    TSRectF frame() const { return m_frame; }
    QByteArray dataWithPDF();
    QByteArray dataWithEPS();
    QByteArray dataWithTIFF();

    void drawRect(QPainter& painter, TSRectF rect) override;

protected:
    void drawRectNormal(QPainter& painter, const TSRectF& rect) override;

private:
    TSRectF m_frame;
};
