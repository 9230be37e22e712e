// Prints the graphics of a saved workbook's first sheet for the end-to-end tests, from the
// bottom one up, one line each: its page and frame, then a chart's range and label flags or a
// picture's resource name and byte count.
#include "TSChart.h"
#include "TSChartDataRange.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSNamedGraphic.h"
#include "TSResource.h"
#include "TSRow.h"
#include "TSSheet.h"

#include <QApplication>
#include <QVariantMap>
#include <cstdio>

int main(int argc, char** argv)
{
    // A chart draws in a widget: an application, without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: plenar_read_graphics <path.plenar>\n");
        return 2;
    }
    QVariantMap error;
    Ref<TSDocument> model = TSDocument::documentAtPath(QString::fromLocal8Bit(argv[1]), TSPlenarDocumentType, &error);
    if (!model || model->count() == 0) {
        std::fprintf(stderr, "could not read %s: %s\n", argv[1], qPrintable(error.value(QStringLiteral("reason")).toString()));
        return 1;
    }
    for (const Ref<TSGraphicObject>& graphic : model->sheetAtIndex(0)->graphicObjects()) {
        const QRectF f = graphic->frame();
        std::printf("page %g %g\tframe %g %g %g %g", graphic->page().width(), graphic->page().height(), f.x(), f.y(), f.width(),
                    f.height());
        if (const auto* chart = dynamic_cast<const TSChart*>(graphic.get())) {
            const TSChartDataRange* range = chart->chartDataRange();
            const QString cells = range && range->fromColumn() && range->toColumn()
                ? TSColumn::stringForIndex(range->fromColumn()->index()) + TSRow::stringForIndex(range->fromRow()->index()) + u':'
                      + TSColumn::stringForIndex(range->toColumn()->index()) + TSRow::stringForIndex(range->toRow()->index())
                : QStringLiteral("none");
            std::printf("\tchart %s\tlabels %d %d\n", qPrintable(cells), int(chart->isFirstRowAsLabel()), int(chart->isFirstColumnAsLabel()));
        } else if (const auto* named = dynamic_cast<const TSNamedGraphic*>(graphic.get())) {
            const TSResource* resource = named->resource();
            std::printf("\tpicture %s\t%lld bytes\n", resource ? qPrintable(resource->path()) : "none",
                        resource ? static_cast<long long>(resource->data().size()) : 0LL);
        } else {
            std::printf("\tother\n");
        }
    }
    model->close();
    return 0;
}
