// Prints texts of a saved native workbook's first sheet for the end-to-end tests. With
// "header" its page header, each placeholder as <kind> (a date with its styles and update
// flag); with "shown" each used cell's name and the text the sheet shows for it.
#include "AttributedString.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSPlaceholderString.h"
#include "TSRow.h"
#include "TSSheet.h"

#include <QGuiApplication>
#include <QVariantMap>
#include <cstdio>

namespace {

QString headerText(const TSSheet* sheet)
{
    const AttributedString text = sheet->header();
    QString line;
    int position = 0;
    for (const AttributedString::Run& run : text.runs()) {
        const QVariant placeholder = run.attributes.value(TSPlaceholderAttributeName);
        if (!placeholder.isValid()) {
            line += text.string().mid(position, run.length);
        } else if (placeholder.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = placeholder.toMap();
            line += QStringLiteral("<%1 %2 %3 update %4>").arg(map.value(TSPlaceholderAttributeName).toString(),
                map.value(QStringLiteral("date-style")).toString(), map.value(QStringLiteral("time-style")).toString(),
                map.value(QStringLiteral("auto-update")).toString());
        } else {
            line += QStringLiteral("<%1>").arg(placeholder.toString());
        }
        position += run.length;
    }
    return line;
}

} // namespace

int main(int argc, char** argv)
{
    // Cell texts measure nothing, but the formatters' fonts want a GUI application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const bool header = argc == 3 && qstrcmp(argv[2], "header") == 0;
    const bool shown = argc == 3 && qstrcmp(argv[2], "shown") == 0;
    if (!header && !shown) {
        std::fprintf(stderr, "usage: plenar_read_texts <path.plenar> header|shown\n");
        return 2;
    }
    QVariantMap error;
    Ref<TSDocument> model = TSDocument::documentAtPath(QString::fromLocal8Bit(argv[1]), TSPlenarDocumentType, &error);
    if (!model || model->count() == 0) {
        std::fprintf(stderr, "could not read %s: %s\n", argv[1], qPrintable(error.value(QStringLiteral("reason")).toString()));
        return 1;
    }
    const TSSheet* sheet = model->sheetAtIndex(0);
    if (header) {
        std::printf("%s\n", qPrintable(headerText(sheet)));
    } else {
        const _TSPoint used = sheet->usedColumnsRows();
        for (int row = 0; row <= used.row; ++row)
            for (int column = 0; column <= used.column; ++column)
                if (const TSCell* cell = sheet->cellAtColumnIndex(column, row))
                    std::printf("%s%s\t%s\n", qPrintable(TSColumn::stringForIndex(column)), qPrintable(TSRow::stringForIndex(row)),
                                qPrintable(cell->stringValue()));
    }
    model->close();
    return 0;
}
