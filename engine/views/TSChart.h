#pragma once

#include "TSGraphicObject.h"

#include <atomic>
#include <memory>

class CKChartData;
class CKChartView;
class TSChangeController;
class TSChartDataRange;
class TSNumberFormatter;

// The clipboard type of a chart's archive.
inline const QString TessarelChartPasteboardType = QStringLiteral("Tessarel chart pasteboard type");

// A chart on a sheet page, drawn by a chart view from a grid that is rebuilt from a range of
// cells: whenever the cells change (once per change transaction, after its recalculation),
// the range is replaced or a layout flag changes. Columns of the grid are the categories,
// rows the series; text, error and empty cells are gaps.
class TSChart : public TSGraphicObject {
public:
    TSChart();
    ~TSChart() override;

    CKChartView* chartView() const { return m_chartView.get(); }
    void setChartView(std::unique_ptr<CKChartView> view);
    CKChartData* chartData() const { return m_chartData.get(); }
    void setChartData(CKChartData* data);
    TSNumberFormatter* valueLabelFormatter() const { return m_valueLabelFormatter.get(); }
    void setValueLabelFormatter(TSNumberFormatter* formatter);
    TSNumberFormatter* valueFormatter() const { return m_valueFormatter.get(); }
    void setValueFormatter(TSNumberFormatter* formatter);
    TSChartDataRange* chartDataRange() const { return m_chartDataRange.get(); }
    void setChartDataRange(TSChartDataRange* range);
    // The range read from an archive, bound by awakeFromLoad (or by the paste command).
    TSChartDataRange* decodedChartDataRange() const { return m_decodedChartDataRange.get(); }
    void setDecodedChartDataRange(TSChartDataRange* range);

    bool isFirstRowAsLabel() const { return m_firstRowAsLabel; }
    void setFirstRowAsLabel(bool flag);
    bool isFirstColumnAsLabel() const { return m_firstColumnAsLabel; }
    void setFirstColumnAsLabel(bool flag);
    bool isRowsAsCategories() const { return m_rowsAsCategories; }
    void setRowsAsCategories(bool flag);
    bool isSeriesHighToLow() const { return m_seriesHighToLow; }
    void setSeriesHighToLow(bool flag);
    bool isCategoriesHighToLow() const { return m_categoriesHighToLow; }
    void setCategoriesHighToLow(bool flag);

    // A new grid from the range's cells, handed to the chart view.
    virtual void buildChartData();
    void updateValueLabelFormat();
    void updateValueFormat();
    // After the transaction it was queued on; from another thread the rebuild is handed to
    // the main thread.
    void updateByChanges() override;

    void setFrame(const QRectF& frame) override;
    void drawGraphicInRect(QPainter& painter, const QRectF& rect) override;
    QColor color() const override;
    void setColor(const QColor& color) override;
    bool canHaveStroke() const override { return true; }
    bool canHaveOpacity() const override { return false; }
    QString fileInfo() const override;
    void awakeFromLoad() override;
    QString pasteboardType() const override { return TessarelChartPasteboardType; }
    QMimeData* mimeDataForPasteboard() override;

    QString archiveClassName() const override { return QStringLiteral("TSChart"); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

    void observeValueForKey(ObservationKey key, Observable* object, ObservationPhase phase, void* context) override;

protected:
    Ref<TSGraphicObject> makeEmpty() const override;
    void copyGraphicTo(TSGraphicObject* copy) const override;

private:
    void setFlag(bool& field, bool value);
    void rangeChanged();
    void rebuildOnMainThread();

    Ref<CKChartData> m_chartData;
    std::unique_ptr<CKChartView> m_chartView;
    Ref<TSNumberFormatter> m_valueLabelFormatter;
    Ref<TSNumberFormatter> m_valueFormatter;
    Ref<TSChartDataRange> m_chartDataRange;
    Ref<TSChartDataRange> m_decodedChartDataRange;
    bool m_firstRowAsLabel = false;
    bool m_firstColumnAsLabel = false;
    bool m_rowsAsCategories = false;
    bool m_seriesHighToLow = false;
    bool m_categoriesHighToLow = false;
    // The transaction the chart waits for, so that it is queued there once.
    Ref<TSChangeController> m_queuedOn;
    // A rebuild handed to the main thread and not yet run; the flag outlives the chart.
    std::shared_ptr<std::atomic<bool>> m_alive;
    std::atomic<bool> m_rebuildPosted{false};
};
