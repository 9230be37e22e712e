#pragma once

#include "CKTextAttributes.h"
#include "CKTypes.h"
#include "KeyedArchiver.h"
#include "Observable.h"
#include "RefCounted.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QVariant>
#include <QWidget>
#include <memory>
#include <vector>

class CKChartData;
class CKNumberFormatter;
class CKValueScale;
struct CKValueRange;

// Draws one chart of a CKChartData grid: pie, line, area, stacked area, column or stacked
// column (CKChartType). Geometry is in view units; with flipped() y grows downwards.
//
// The view is mostly used as a drawing object that is never shown: its owner sets a frame
// size with setFrameSize() and has it draw into any painter with drawRect(), which serves
// the screen, PDF (QPdfWriter) and images alike. Shown as a widget it paints itself.
//
// Every property can be set by its key through Qt's property system
// (setProperty("chartType", 5)), which is how inspectors change it. Changing a property
// that affects geometry lays the chart out again (layoutChart()); the others only
// request a repaint. Setting the value a property already has does nothing.
class CKChartView : public QWidget, public Observer, public Codable {
    Q_OBJECT
    Q_PROPERTY(bool flipped READ isFlipped WRITE setFlipped)
    Q_PROPERTY(int chartType READ chartType WRITE setChartType)
    Q_PROPERTY(double radius READ radius)
    Q_PROPERTY(QVariant axisMinimum READ axisMinimumVariant WRITE setAxisMinimumVariant)
    Q_PROPERTY(QVariant axisMaximum READ axisMaximumVariant WRITE setAxisMaximumVariant)
    Q_PROPERTY(int axisSteps READ axisSteps WRITE setAxisSteps)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(int colorSheme READ colorSheme WRITE setColorSheme)
    Q_PROPERTY(QColor chartBackgroundColor READ chartBackgroundColor WRITE setChartBackgroundColor)
    Q_PROPERTY(bool showTitle READ isShowTitle WRITE setShowTitle)
    Q_PROPERTY(CKTextAttributes titleAttributes READ titleAttributes WRITE setTitleAttributes)
    Q_PROPERTY(bool showCategoryLabels READ isShowCategoryLabels WRITE setShowCategoryLabels)
    Q_PROPERTY(CKTextAttributes categoryLabelAttributes READ categoryLabelAttributes WRITE setCategoryLabelAttributes)
    Q_PROPERTY(double categoryLabelHeight READ categoryLabelHeight)
    Q_PROPERTY(bool showXGridlines READ isShowXGridlines WRITE setShowXGridlines)
    Q_PROPERTY(bool showValueLabels READ isShowValueLabels WRITE setShowValueLabels)
    Q_PROPERTY(bool showZeroValueLabel READ isShowZeroValueLabel WRITE setShowZeroValueLabel)
    Q_PROPERTY(QString valueLabelFormat READ valueLabelFormat WRITE setValueLabelFormat)
    Q_PROPERTY(CKTextAttributes valueLabelAttributes READ valueLabelAttributes WRITE setValueLabelAttributes)
    Q_PROPERTY(double valueLabelWidth READ valueLabelWidth)
    Q_PROPERTY(bool showYGridlines READ isShowYGridlines WRITE setShowYGridlines)
    Q_PROPERTY(bool showZeroLine READ isShowZeroLine WRITE setShowZeroLine)
    Q_PROPERTY(bool showValues READ isShowValues WRITE setShowValues)
    Q_PROPERTY(bool showValuesAsPercentages READ isShowValuesAsPercentages WRITE setShowValuesAsPercentages)
    Q_PROPERTY(QString valueFormat READ valueFormat WRITE setValueFormat)
    Q_PROPERTY(CKTextAttributes valueAttributes READ valueAttributes WRITE setValueAttributes)
    Q_PROPERTY(int pieChartRotation READ pieChartRotation WRITE setPieChartRotation)
    Q_PROPERTY(bool drawAreaCategoriesHighToLow READ isDrawAreaCategoriesHighToLow)

public:
    explicit CKChartView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~CKChartView() override;

    // --- frame
    QSizeF frameSize() const { return m_frameSize; }
    // A new size lays the chart out again; the current size does nothing.
    void setFrameSize(const QSizeF& size);
    QRectF bounds() const { return QRectF(QPointF(0, 0), m_frameSize); }

    // --- properties
    bool isFlipped() const { return m_flipped; }
    void setFlipped(bool flipped);
    int chartType() const { return m_chartType; }
    void setChartType(int chartType);
    // The pie's radius, set by the pie layout.
    double radius() const { return m_radius; }

    // Nothing means computed from the data.
    CKValue axisMinimum() const { return m_axisMinimum; }
    void setAxisMinimum(CKValue minimum);
    CKValue axisMaximum() const { return m_axisMaximum; }
    void setAxisMaximum(CKValue maximum);
    // The number of intervals of the value axis.
    int axisSteps() const { return m_axisSteps; }
    void setAxisSteps(int steps);

    // Invalid when not set.
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    // Schemes 1 to 8 install their colours; other numbers are stored and change none.
    int colorSheme() const { return m_colorSheme; }
    void setColorSheme(int scheme);
    const QList<QColor>& colorMap() const { return m_colorMap; }
    void setColorMap(const QList<QColor>& colors) { m_colorMap = colors; }
    // Fill of the plot rectangle; invalid when not set.
    QColor chartBackgroundColor() const { return m_chartBackgroundColor; }
    void setChartBackgroundColor(const QColor& color);
    // The colour of a series (or of a pie's category); wraps around the colour map.
    QColor colorForSeries(int index) const;

    bool isShowTitle() const { return m_showTitle; }
    void setShowTitle(bool show);
    CKTextAttributes titleAttributes() const { return m_titleAttributes; }
    void setTitleAttributes(const CKTextAttributes& attributes);

    bool isShowCategoryLabels() const { return m_showCategoryLabels; }
    void setShowCategoryLabels(bool show);
    CKTextAttributes categoryLabelAttributes() const { return m_categoryLabelAttributes; }
    void setCategoryLabelAttributes(const CKTextAttributes& attributes);
    double categoryLabelHeight() const { return m_categoryLabelHeight; }

    bool isShowXGridlines() const { return m_showXGridlines; }
    void setShowXGridlines(bool show);
    bool isShowValueLabels() const { return m_showValueLabels; }
    void setShowValueLabels(bool show);
    bool isShowZeroValueLabel() const { return m_showZeroValueLabel; }
    void setShowZeroValueLabel(bool show);
    // Number pattern of the value-axis labels.
    QString valueLabelFormat() const { return m_valueLabelFormat; }
    void setValueLabelFormat(const QString& format);
    CKTextAttributes valueLabelAttributes() const { return m_valueLabelAttributes; }
    void setValueLabelAttributes(const CKTextAttributes& attributes);
    double valueLabelWidth() const { return m_valueLabelWidth; }
    bool isShowYGridlines() const { return m_showYGridlines; }
    void setShowYGridlines(bool show);
    bool isShowZeroLine() const { return m_showZeroLine; }
    void setShowZeroLine(bool show);

    // Pie value labels.
    bool isShowValues() const { return m_showValues; }
    void setShowValues(bool show);
    bool isShowValuesAsPercentages() const { return m_showValuesAsPercentages; }
    void setShowValuesAsPercentages(bool show);
    // Number pattern of the pie value labels.
    QString valueFormat() const { return m_valueFormat; }
    void setValueFormat(const QString& format);
    CKTextAttributes valueAttributes() const { return m_valueAttributes; }
    void setValueAttributes(const CKTextAttributes& attributes);
    // Degrees.
    int pieChartRotation() const { return m_pieChartRotation; }
    void setPieChartRotation(int degrees);
    // Per category, the one-unit steps by which its label was pushed outward to clear
    // earlier labels; empty unless the pie shows values.
    const QList<int>& pieChartValueOffsets() const { return m_pieChartValueOffsets; }
    void setPieChartValueOffsets(const QList<int>& offsets) { m_pieChartValueOffsets = offsets; }

    // Area series are drawn from the last to the first (set only by archives).
    bool isDrawAreaCategoriesHighToLow() const { return m_drawAreaCategoriesHighToLow; }

    // The grid drawn; the view holds it and lays out again when its values change.
    CKChartData* dataSource() const { return m_dataSource.get(); }
    void setDataSource(CKChartData* data);

    // The laid-out shapes, empty when there are none:
    //   line: one group [path] per series; area and stacked area: one group [fill, outline]
    //   per series (stacked area from the last series to the first); column and stacked
    //   column: one group per category holding one path per series, the last series first
    //   (an omitted bar is an empty path); pie: one group [slice] per category, built
    //   around (0, 0) with y pointing up.
    const QList<QList<QPainterPath>>& bezierPaths() const { return m_bezierPaths; }
    void setBezierPaths(const QList<QList<QPainterPath>>& paths) { m_bezierPaths = paths; }
    // The plot rectangle, set by the axis layout.
    QRectF chartBounds() const { return m_chartBounds; }

    QString localeIdentifier() const { return m_localeIdentifier; }
    CKNumberFormatter& formatter() const { return *m_formatter; }
    void setFormatter(std::unique_ptr<CKNumberFormatter> formatter);
    void createFormatter();

    // --- layout
    void layoutChart();
    void layoutAxis();
    void layoutPieChart();
    void layoutLineChart();
    void layoutAreaChart();
    void layoutStackedAreaChart();
    void layoutColumnChart();
    void layoutStackedColumnChart();

    // --- drawing: the whole view, in its own coordinates (0, 0) … frameSize(), into any
    // painter; rect is not used. Lines snap to pixel centres only on the screen.
    void drawRect(QPainter& painter, const QRectF& rect = QRectF());

    // --- archive
    QString archiveClassName() const override { return QStringLiteral("CKChartView"); }
    QStringList archiveClassChain() const override;
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;
    // Registers the chart classes (and the colour and font forms they write) with the
    // unarchiver; done once when the library loads, harmless to repeat.
    static void registerArchiveClasses();

    void observeValueForKey(ObservationKey key, Observable* object, ObservationPhase phase, void* context) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct DrawContext {
        QPainter* painter;
        bool screen; // lines snap to pixel centres
        double snap(double v) const;
    };

    void initDefaults();
    void redisplay();
    // Runs the layout of the current kind, without requesting a repaint.
    void layoutShapes();
    // The axis loops run at most this many steps, so that a stray step count from a file
    // cannot stall layout and drawing.
    int boundedAxisSteps() const;
    CKValueRange valueRange() const;
    QString pieLabelFormat() const;
    QString pieLabelText(int category, double total) const;

    QVariant axisMinimumVariant() const;
    void setAxisMinimumVariant(const QVariant& v);
    QVariant axisMaximumVariant() const;
    void setAxisMaximumVariant(const QVariant& v);

    // Drawing parts (CKChartViewDrawing.cpp, CKChartViewPie.cpp).
    void drawTitle(DrawContext& context);
    void drawAxes(DrawContext& context);
    void drawSeriesChart(DrawContext& context);
    void drawLineSeries(QPainter& painter) const;
    void drawAreaSeries(QPainter& painter) const;
    void drawColumnSeries(QPainter& painter) const;
    void drawPieChart(DrawContext& context);

    QSizeF m_frameSize;
    bool m_adoptingWidgetSize = false;
    // Shapes snap y values to pixel centres when laid out for the screen; drawing lays
    // the chart out again when it moves between screen and print.
    bool m_layoutForScreen = false;

    bool m_flipped = false;
    int m_chartType = 0;
    double m_radius = 0.0;
    CKValue m_axisMinimum;
    CKValue m_axisMaximum;
    int m_axisSteps = 0;
    QColor m_backgroundColor;
    int m_colorSheme = 0;
    QList<QColor> m_colorMap;
    QColor m_chartBackgroundColor;
    bool m_showTitle = false;
    CKTextAttributes m_titleAttributes;
    bool m_showCategoryLabels = false;
    CKTextAttributes m_categoryLabelAttributes;
    double m_categoryLabelHeight = 0.0;
    bool m_showXGridlines = false;
    bool m_showValueLabels = false;
    bool m_showZeroValueLabel = false;
    QString m_valueLabelFormat;
    CKTextAttributes m_valueLabelAttributes;
    double m_valueLabelWidth = 0.0;
    bool m_showYGridlines = false;
    bool m_showZeroLine = false;
    bool m_showValues = false;
    bool m_showValuesAsPercentages = false;
    QString m_valueFormat;
    CKTextAttributes m_valueAttributes;
    int m_pieChartRotation = 0;
    QList<int> m_pieChartValueOffsets;
    bool m_drawAreaCategoriesHighToLow = false;
    Ref<CKChartData> m_dataSource;
    QList<QList<QPainterPath>> m_bezierPaths;
    QRectF m_chartBounds;
    QString m_localeIdentifier;
    std::unique_ptr<CKNumberFormatter> m_formatter;
    // The colour and font objects of the last encoding, alive while an archiver may still
    // tell objects apart by their addresses.
    mutable std::vector<Ref<RefCounted>> m_archiveForms;
};
