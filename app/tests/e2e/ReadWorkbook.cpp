// Prints the cells of a saved workbook's first sheet for the end-to-end tests, one line per
// cell: its name, the text the editor shows, and its value.
#include "TSCell.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSRow.h"
#include "TSSheet.h"

#include <QCoreApplication>
#include <QVariantMap>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: plenar_read_workbook <path.plenar>\n");
        return 2;
    }
    QVariantMap error;
    Ref<TSDocument> model = TSDocument::documentAtPath(QString::fromLocal8Bit(argv[1]), TSPlenarDocumentType, &error);
    if (!model || model->count() == 0) {
        std::fprintf(stderr, "could not read %s: %s\n", argv[1], qPrintable(error.value(QStringLiteral("reason")).toString()));
        return 1;
    }
    TSSheet* sheet = model->sheetAtIndex(0);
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
