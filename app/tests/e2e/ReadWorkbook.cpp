// Prints the cells of a saved workbook's first sheet for the end-to-end tests, one line per
// cell: its name, the text the editor shows, and its value. With "widths" after the path it
// prints the widths of columns A to D instead, one line each.
#include "TSCell.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSRow.h"
#include "TSSheet.h"

#include <QGuiApplication>
#include <QVariantMap>
#include <cstdio>

int main(int argc, char** argv)
{
    // Reading an Excel workbook measures fonts: a GUI application, without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const bool widths = argc == 3 && qstrcmp(argv[2], "widths") == 0;
    if (argc != 2 && !widths) {
        std::fprintf(stderr, "usage: plenar_read_workbook <path.plenar|.xls|.ods> [widths]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QString type = TSPlenarDocumentType;
    if (path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        type = TSXLSDocumentType;
    else if (path.endsWith(QLatin1String(".ods"), Qt::CaseInsensitive))
        type = TSOpenDocumentType;
    QVariantMap error;
    Ref<TSDocument> model = TSDocument::documentAtPath(path, type, &error);
    if (!model || model->count() == 0) {
        std::fprintf(stderr, "could not read %s: %s\n", argv[1], qPrintable(error.value(QStringLiteral("reason")).toString()));
        return 1;
    }
    TSSheet* sheet = model->sheetAtIndex(0);
    if (widths) {
        for (int column = 0; column < 4; ++column)
            std::printf("%s\t%g\n", qPrintable(TSColumn::stringForIndex(column)), double(sheet->columnWidthAtIndex(column)));
        model->close();
        return 0;
    }
    const _TSPoint used = sheet->usedColumnsRows();
    for (int row = 0; row <= used.row; ++row) {
        for (int column = 0; column <= used.column; ++column) {
            const TSCell* cell = sheet->cellAtColumnIndex(column, row);
            if (!cell || cell->isEmpty())
                continue;
            const QString value = cell->isString() ? cell->stringValue() : QString::number(cell->doubleValue(), 'g', 15);
            std::printf("%s%s\t%s\t%s\n", qPrintable(TSColumn::stringForIndex(column)), qPrintable(TSRow::stringForIndex(row)),
                        qPrintable(cell->content()), qPrintable(value));
        }
    }
    model->close();
    return 0;
}
