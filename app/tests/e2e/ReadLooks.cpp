// Prints the look of a saved native workbook's first sheet for the end-to-end tests: each cell
// of A1:F12 with a background or border lines (line style and colour per side), then each
// graphic from the bottom one up with its opacity, shadow and outline.
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSGraphicObject.h"
#include "TSLine.h"
#include "TSRow.h"
#include "TSShadow.h"
#include "TSSheet.h"
#include "TSStroke.h"
#include "TSStyle.h"

#include <QApplication>
#include <QVariantMap>
#include <cstdio>

namespace {

QString side(const char* name, const TSLine* line)
{
    return line ? QStringLiteral("\t%1 %2 %3").arg(QLatin1String(name)).arg(line->priority()).arg(line->color().name()) : QString();
}

} // namespace

int main(int argc, char** argv)
{
    // Charts among the graphics draw in a widget: an application, without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: plenar_read_looks <path.plenar>\n");
        return 2;
    }
    QVariantMap error;
    Ref<TSDocument> model = TSDocument::documentAtPath(QString::fromLocal8Bit(argv[1]), TSPlenarDocumentType, &error);
    if (!model || model->count() == 0) {
        std::fprintf(stderr, "could not read %s: %s\n", argv[1], qPrintable(error.value(QStringLiteral("reason")).toString()));
        return 1;
    }
    const TSSheet* sheet = model->sheetAtIndex(0);
    for (int row = 0; row < 12; ++row) {
        for (int column = 0; column < 6; ++column) {
            const TSStyle* style = sheet->styleAtColumnIndex(column, row);
            if (!style || (!style->hasBackground() && !style->hasLines()))
                continue;
            QString line = TSColumn::stringForIndex(column) + TSRow::stringForIndex(row);
            if (style->hasBackground())
                line += QStringLiteral("\tbackground %1").arg(style->backgroundColor().name());
            line += side("top", style->topLine()) + side("bottom", style->bottomLine()) + side("left", style->leftLine())
                + side("right", style->rightLine());
            std::printf("%s\n", qPrintable(line));
        }
    }
    for (const Ref<TSGraphicObject>& graphic : sheet->graphicObjects()) {
        const TSShadow* shadow = graphic->isShadow() ? graphic->shadowSettings() : nullptr;
        const TSStroke* stroke = graphic->stroke();
        std::printf("graphic\topacity %g\tshadow %s\tstroke %s\n", double(graphic->opacity()),
                    shadow ? qPrintable(QStringLiteral("%1 %2 %3 %4").arg(shadow->angle()).arg(shadow->offset()).arg(double(shadow->blur())).arg(shadow->color().name()))
                           : "none",
                    stroke ? qPrintable(QStringLiteral("%1 %2").arg(stroke->type()).arg(double(stroke->lineWidth()))) : "none");
    }
    model->close();
    return 0;
}
