// Painting one 1280 x 800 viewport of a sheet of 100,000 rows and 26 columns whose cells
// carry texts, numbers, fills and borders, at the top and near the bottom, at zoom 1 and 2;
// and of narrow columns whose numbers are all too wide for them.

#include "QtBenchMain.h"
#include "TSCell.h"
#include "TSColor.h"
#include "TSDocument.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSNormalDrawing.h"
#include "TSPatternedLine.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "UndoManager.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

// A sheet of 100,000 rows in a pinned font, filled without undo.
struct BenchSheet {
    UndoManager undo;
    Ref<TSDocument> document = makeRef<TSDocument>();
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));

    BenchSheet()
    {
        document->setUndoManager(&undo);
        sheet->setDocument(document.get());
        undo.disableUndoRegistration();
        sheet->setMaxRows(99999);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(11.0);
        sheet->setCellFont(font, -1, -1);
    }
    ~BenchSheet()
    {
        sheet->close();
        document->close();
    }
};

struct StyledSheet : BenchSheet {
    StyledSheet()
    {
        const Ref<TSStyle> base = TSStyle::styleWithStyle(sheet->defaultStyle());
        TSLine* thin = TSPatternedLine::patternedLineForLineStyle(6, Qt::black);
        TSLine* dotted = TSPatternedLine::patternedLineForLineStyle(1, Qt::blue);
        TSLine* thick = TSPatternedLine::patternedLineForLineStyle(12, Qt::darkRed);
        const Ref<TSStyle> boxed = base->convertStyleToTopLine(thin)->convertStyleToBottomLine(thin)
                                       ->convertStyleToLeftLine(dotted)->convertStyleToRightLine(thick);
        const Ref<TSStyle> shaded = boxed->convertStyleToBackgroundColor(QColor(230, 240, 255));
        // Cells take their row's style, else their column's: columns alternate between the
        // two, every fifth row is shaded whole.
        for (int column = 0; column < 26; ++column)
            sheet->setDefaultStyleAtColumnIndex(column % 2 ? boxed.get() : shaded.get(), column);
        for (int row = 0; row < 100000; row += 5)
            sheet->setDefaultStyleAtRowIndex(shaded.get(), row);
        for (int row = 0; row < 100000; ++row)
            for (int column = 0; column < 26; ++column) {
                if (column % 3 == 0)
                    sheet->setCellExpression(TSExprString::stringWithString(QStringLiteral("Item %1").arg(row)).get(),
                                             column, row, false);
                else
                    sheet->setCellExpression(TSExprNumber::numberWithDouble(row * 26.0 + column).get(), column, row,
                                             false);
            }
    }
};

StyledSheet& workbook()
{
    static StyledSheet* sheet = new StyledSheet;
    return *sheet;
}

void BM_PaintViewport(benchmark::State& state)
{
    StyledSheet& w = workbook();
    const int firstRow = int(state.range(0));
    const float zoom = float(state.range(1));
    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    TSNormalDrawing::View view;
    view.sheetWidth = TSNormalDrawing::sheetWidth(*w.sheet);
    view.sheetHeight = TSNormalDrawing::sheetHeight(*w.sheet);
    view.scaleFactor = zoom;
    view.current = view.from = view.to = {2, firstRow + 3};
    const qreal top = TSNormalDrawing::yPointForRow(*w.sheet, firstRow);
    const QRectF dirty(0, top, 1280 / zoom, 800 / zoom);
    // The first paint lays the texts out; the benchmark measures the repaints after it.
    auto paint = [&] {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(zoom, zoom);
        painter.translate(0, -top);
        TSNormalDrawing::drawRectNormal(painter, *w.sheet, dirty, view);
    };
    paint();
    for (auto _ : state)
        paint();
}
BENCHMARK(BM_PaintViewport)->ArgNames({"row", "zoom"})->Args({0, 1})->Args({99950, 1})->Args({0, 2})->Args({99950, 2})
    ->Unit(benchmark::kMillisecond);

// What a repaint costs beyond its cells: a dirty rectangle of one cell, at the top or far
// down (the page-break walk starts at the first row of the sheet).
void BM_PaintOneCell(benchmark::State& state)
{
    StyledSheet& w = workbook();
    const int row = int(state.range(0));
    w.sheet->setShowPageBreaks(state.range(1) != 0);
    QImage image(100, 40, QImage::Format_ARGB32_Premultiplied);
    TSNormalDrawing::View view;
    view.sheetWidth = TSNormalDrawing::sheetWidth(*w.sheet);
    view.sheetHeight = TSNormalDrawing::sheetHeight(*w.sheet);
    const qreal top = TSNormalDrawing::yPointForRow(*w.sheet, row);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.translate(0, -top);
        TSNormalDrawing::drawRectNormal(painter, *w.sheet, QRectF(0, top, 60, 10), view);
    }
    w.sheet->setShowPageBreaks(true);
}
BENCHMARK(BM_PaintOneCell)->ArgNames({"row", "breaks"})->Args({0, 1})->Args({99950, 1})->Args({99950, 0})
    ->Unit(benchmark::kMicrosecond);

// Narrow columns of numbers too wide for them: every cell of the viewport shows fewer
// decimals or "#" in place of its number.
struct NarrowSheet : BenchSheet {
    NarrowSheet()
    {
        sheet->setMaxColumns(59);
        for (int column = 0; column < 60; ++column)
            sheet->setColumnWidth(30.0f, column);
        for (int row = 0; row < 100000; ++row)
            for (int column = 0; column < 60; ++column)
                sheet->setCellExpression(
                    TSExprNumber::numberWithDouble(column % 2 ? 1260265303.0 + row : 3.14159265 * (row + 1)).get(),
                    column, row, false);
    }
};

void BM_PaintNarrowNumbers(benchmark::State& state)
{
    static NarrowSheet* w = new NarrowSheet;
    const int firstRow = int(state.range(0));
    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    TSNormalDrawing::View view;
    view.sheetWidth = TSNormalDrawing::sheetWidth(*w->sheet);
    view.sheetHeight = TSNormalDrawing::sheetHeight(*w->sheet);
    view.current = view.from = view.to = {2, firstRow + 3};
    const qreal top = TSNormalDrawing::yPointForRow(*w->sheet, firstRow);
    const QRectF dirty(0, top, 1280, 800);
    auto paint = [&] {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(0, -top);
        TSNormalDrawing::drawRectNormal(painter, *w->sheet, dirty, view);
    };
    paint();
    for (auto _ : state)
        paint();
}
BENCHMARK(BM_PaintNarrowNumbers)->ArgName("row")->Arg(0)->Arg(99950)->Unit(benchmark::kMillisecond);

} // namespace

PLENAR_BENCHMARK_APPLICATION_MAIN()
