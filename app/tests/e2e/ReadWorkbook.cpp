// Prints the cells of a saved workbook's first sheet for the end-to-end tests, one line per
// cell: its name, the text the editor shows, and its value. With "widths" after the path it
// prints the widths of columns A to D instead, one line each; with "styles" the layout of
// each cell that has one: alignments, insets, lock flag and comment; with "formats" the
// format kind, the sides that carry a line, the displayed text and bold or plain of cells A1
// to D4; with "names" the names of columns A to D and rows 1 to 4 that have one; with
// "lines" the hidden and page-break flags and the sizes of the same columns and rows. With
// "sheets" it prints every sheet: its name and size, its hidden rows, its saved autofilter,
// then its cells; with "properties" the document properties and the sheet names in order.
// With "print" the first sheet's print range, repeated rows and print scale; with "charts"
// the kind and data range of each chart on the first sheet; with "library" each named style
// and the cells of the first sheet (A1 to H20) that hold it. With "breaks" the rows and
// columns of the first sheet that start a page, and the side each cell's text is shown on.
#include "ObjectVariant.h"
#include "PLNamedStyle.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSCurrencyFormatter.h"
#include "TSDateFormatter.h"
#include "TSLine.h"
#include "TSPercentFormatter.h"
#include "TSScientificFormatter.h"
#include "TSTextFormatter.h"
#include "CKChartView.h"
#include "PrintInfo.h"
#include "TSChart.h"
#include "TSChartDataRange.h"
#include "TSDocument.h"
#include "TSRange.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "TSStyle.h"

#include <QApplication>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>
#include <cstdio>

// Most modes are a block of their own that prints, closes the model and returns 0. The plain,
// styles and sheets modes have no such block and run on to the cell loop at the end. The exit code
// is 2 for wrong arguments and 1 for a workbook that can't be read, with the message on stderr, so
// stdout carries only results.
int main(int argc, char** argv)
{
    // Reading an Excel workbook measures fonts: a GUI application, without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Charts are read into their views, which are widgets.
    QApplication app(argc, argv);
    // The argument count is tested first, so argv[2] is read only when it was given. The words are
    // compared exactly, including case, and at most one of these flags can be true.
    const bool widths = argc == 3 && qstrcmp(argv[2], "widths") == 0;
    const bool styles = argc == 3 && qstrcmp(argv[2], "styles") == 0;
    const bool sheets = argc == 3 && qstrcmp(argv[2], "sheets") == 0;
    const bool formats = argc == 3 && qstrcmp(argv[2], "formats") == 0;
    const bool names = argc == 3 && qstrcmp(argv[2], "names") == 0;
    const bool properties = argc == 3 && qstrcmp(argv[2], "properties") == 0;
    const bool lines = argc == 3 && qstrcmp(argv[2], "lines") == 0;
    const bool print = argc == 3 && qstrcmp(argv[2], "print") == 0;
    const bool charts = argc == 3 && qstrcmp(argv[2], "charts") == 0;
    const bool library = argc == 3 && qstrcmp(argv[2], "library") == 0;
    const bool breaks = argc == 3 && qstrcmp(argv[2], "breaks") == 0;
    // A path alone is the plain mode, in which all flags are false. An unknown word or a further
    // argument ends here.
    if (argc != 2 && !widths && !styles && !sheets && !formats && !names && !properties && !lines && !print && !charts && !library
        && !breaks) {
        std::fprintf(stderr, "usage: plenar_read_workbook <path.plenar|.xls|.ods> [widths|styles|sheets|formats|names|properties|lines|print|charts|library|breaks]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    // Only the ending of the path decides the format, in upper or lower case: Book.XLS is read as
    // Excel, and a file with any other ending as a native workbook.
    QString type = TSPlenarDocumentType;
    if (path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        type = TSXLSDocumentType;
    else if (path.endsWith(QLatin1String(".ods"), Qt::CaseInsensitive))
        type = TSOpenDocumentType;
    QVariantMap error;
    Ref<TSDocument> model = TSDocument::documentAtPath(path, type, &error);
    // A workbook without sheets is refused like an unreadable one, because the modes below take
    // sheet 0 without asking again.
    if (!model || model->count() == 0) {
        std::fprintf(stderr, "could not read %s: %s\n", argv[1], qPrintable(error.value(QStringLiteral("reason")).toString()));
        return 1;
    }
    if (library) {
        TSSheet* first = model->sheetAtIndex(0);
        for (const QVariant& value : model->userData().value(QStringLiteral("styles")).toList()) {
            // A list entry that holds no named style gives null and is skipped.
            const PLNamedStyle* entry = variantObject<PLNamedStyle>(value);
            if (!entry)
                continue;
            QStringList cells;
            // A cell is listed when it holds the very style of the entry, not one that merely
            // looks the same. Eight columns keep the name to one letter: c = 7 and r = 19 give
            // H20.
            for (int r = 0; r < 20; ++r)
                for (int c = 0; c < 8; ++c)
                    if (const TSCell* cell = first->cellAtColumnIndex(c, r); cell && cell->style() == entry->style())
                        cells << QStringLiteral("%1%2").arg(QChar(u'A' + c)).arg(r + 1);
            std::printf("%s\t%s\t%s\n", qPrintable(entry->nameText()), qPrintable(cells.join(u',')),
                        entry->style() && entry->style()->font().bold() ? "bold" : "plain");
        }
        model->close();
        return 0;
    }
    if (properties) {
        const QVariantMap& data = model->userData();
        // A missing property still prints its key with an empty text, so the number of lines is
        // fixed.
        for (const char* key : {"author", "title", "keywords", "comments", "spotlight"})
            std::printf("%s\t%s\n", key, qPrintable(data.value(QString::fromLatin1(key)).toString()));
        // Within this block the list hides the mode flag of the same name.
        QStringList names;
        for (const Ref<TSSheet>& each : model->sheets())
            names.append(each->name());
        std::printf("sheets\t%s\n", qPrintable(names.join(u',')));
        model->close();
        return 0;
    }
    // The remaining modes work on this sheet; the loop at the end sets the variable anew for each
    // sheet it prints.
    TSSheet* sheet = model->sheetAtIndex(0);
    if (widths) {
        // The width is asked of the sheet by index, so no column object has to be fetched.
        for (int column = 0; column < 4; ++column)
            std::printf("%s\t%g\n", qPrintable(TSColumn::stringForIndex(column)), double(sheet->columnWidthAtIndex(column)));
        model->close();
        return 0;
    }
    if (charts) {
        for (const Ref<TSGraphicObject>& graphic : sheet->graphicObjects())
            if (const auto* chart = dynamic_cast<const TSChart*>(graphic.get())) {
                // If the chart has no data range set, the range decoded from the file stands in.
                // Without either, the line says none.
                const TSChartDataRange* range = chart->chartDataRange() ? chart->chartDataRange() : chart->decodedChartDataRange();
                // A chart without a view is printed as kind 0.
                std::printf("chart kind %d\trange %s\n", chart->chartView() ? chart->chartView()->chartType() : 0,
                            range ? qPrintable(range->descriptionWithLocale(model->locale())) : "none");
            }
        model->close();
        return 0;
    }
    if (print) {
        // Row indices count from zero and are printed from one, so repeated rows 0 to 1 appear as
        // 1:2. A sheet without print settings reports a scale of 1.
        const TSRowRange* rows = sheet->repeatRowHeader();
        std::printf("%s\tprint range %s\trepeat rows %s\tscale %g\n", qPrintable(sheet->name()),
                    sheet->printRange() ? qPrintable(sheet->printRange()->string()) : "none",
                    rows ? qPrintable(QStringLiteral("%1:%2").arg(rows->fromRowIndex() + 1).arg(rows->toRowIndex() + 1)) : "none",
                    sheet->printInfo() ? double(sheet->printInfo()->scaleFactor()) : 1.0);
        model->close();
        return 0;
    }
    if (names) {
        // Only a null name means that the column has none; a name that is empty but not null would
        // still be printed.
        for (int index = 0; index < 4; ++index)
            if (const QString name = sheet->columnNameAtIndex(index); !name.isNull())
                std::printf("column %s\t%s\n", qPrintable(TSColumn::stringForIndex(index)), qPrintable(name));
        for (int index = 0; index < 4; ++index)
            if (const QString name = sheet->rowNameAtIndex(index); !name.isNull())
                std::printf("row %s\t%s\n", qPrintable(TSRow::stringForIndex(index)), qPrintable(name));
        model->close();
        return 0;
    }
    if (breaks) {
        QStringList rows, columns;
        // The list of rows can have gaps where no row object exists, hence the null test. Such a
        // row can't start a page. The columns are treated alike.
        for (int index = 0; index < sheet->rows().size(); ++index)
            if (const TSRow* row = sheet->rowAtIndex(index); row && row->isPageBreak())
                rows.append(TSRow::stringForIndex(index));
        for (int index = 0; index < sheet->columns().size(); ++index)
            if (const TSColumn* column = sheet->columnAtIndex(index); column && column->isPageBreak())
                columns.append(TSColumn::stringForIndex(index));
        std::printf("row breaks\t%s\ncolumn breaks\t%s\n", qPrintable(rows.join(u' ')), qPrintable(columns.join(u' ')));
        // The order must match the alignment numbers 0 to 4, as the number is used as the index. A
        // value outside that range prints a question mark.
        static const char* const sides[] = {"left", "right", "centre", "justified", "general"};
        for (int index = 0; index < sheet->rows().size(); ++index)
            for (int column = 0; column < sheet->columns().size(); ++column)
                if (const TSCell* cell = sheet->cellAtColumnIndex(column, index); cell && !cell->isEmpty()) {
                    // The cell is asked, not its style, because the side wanted is the one its
                    // text is shown on.
                    const int side = cell->horizontalAlignment();
                    std::printf("%s%s\tshown %s\n", qPrintable(TSColumn::stringForIndex(column)), qPrintable(TSRow::stringForIndex(index)),
                                side >= 0 && side < 5 ? sides[side] : "?");
                }
        model->close();
        return 0;
    }
    if (lines) {
        for (int index = 0; index < 4; ++index) {
            const TSColumn* column = sheet->columnAtIndex(index);
            // A column without an object of its own takes its flags from the sheet's default
            // column. The size comes from the sheet by index in either case.
            column = column ? column : sheet->defaultColumn();
            std::printf("column %s\thidden %d\tbreak %d\tsize %g\n", qPrintable(TSColumn::stringForIndex(index)), int(column->isHidden()),
                        int(column->isPageBreak()), double(sheet->columnWidthAtIndex(index)));
        }
        for (int index = 0; index < 4; ++index) {
            const TSRow* row = sheet->rowAtIndex(index);
            // The same fallback as for columns, here to the default row.
            row = row ? row : sheet->defaultRow();
            std::printf("row %s\thidden %d\tbreak %d\tsize %g\n", qPrintable(TSRow::stringForIndex(index)), int(row->isHidden()),
                        int(row->isPageBreak()), double(sheet->rowHeightAtIndex(index)));
        }
        model->close();
        return 0;
    }
    if (formats) {
        // Currency, percent and scientific are tested before the plain number formatter, since a
        // class derived from that one would otherwise be reported as number. No formatter and an
        // unknown one both count as general.
        auto kind = [](const TSFormatter* f) -> const char* {
            if (!f)
                return "general";
            if (dynamic_cast<const TSCurrencyFormatter*>(f))
                return "currency";
            if (dynamic_cast<const TSPercentFormatter*>(f))
                return "percent";
            if (dynamic_cast<const TSScientificFormatter*>(f))
                return "scientific";
            if (dynamic_cast<const TSNumberFormatter*>(f))
                return "number";
            if (dynamic_cast<const TSDateFormatter*>(f))
                return "date";
            if (dynamic_cast<const TSTextFormatter*>(f))
                return "text";
            return "general";
        };
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column) {
                const TSStyle* style = sheet->styleAtColumnIndex(column, row);
                const TSCell* cell = sheet->cellAtColumnIndex(column, row);
                QString sides;
                // The sides come in this fixed order whatever the style holds: lines at the left
                // and the top print as "top left". The four pairs must have the same type, because
                // the braces form one initializer list.
                for (const auto& [line, name] : {std::pair{style->topLine(), "top"}, std::pair{style->bottomLine(), "bottom"},
                                                 std::pair{style->leftLine(), "left"}, std::pair{style->rightLine(), "right"}})
                    if (line)
                        sides += (sides.isEmpty() ? QString() : QStringLiteral(" ")) + QLatin1String(name);
                // A missing cell prints an empty text but keeps its line, so the output has one
                // line for each of the sixteen cells.
                std::printf("%s%s\t%s\tlines %s\t%s\t%s\n", qPrintable(TSColumn::stringForIndex(column)),
                            qPrintable(TSRow::stringForIndex(row)), kind(style->format()),
                            qPrintable(sides.isEmpty() ? QStringLiteral("none") : sides), qPrintable(cell ? cell->stringValue() : QString()),
                            style->font().bold() ? "bold" : "plain");
            }
        model->close();
        return 0;
    }
    // The parameter hides the outer variable, so the lambda depends only on the sheet passed in
    // and on the styles flag it copies.
    auto printCells = [styles](const TSSheet* sheet) {
        // The used point holds the last column and row, not counts, so the loops below include it.
        // In styles mode it only ever grows: column 30 and row 4 on a large sheet become column 30
        // and row 99.
        _TSPoint used = sheet->usedColumnsRows();
        // A cell with only a comment or a layout counts as no content: the first rows and
        // columns are looked at whatever they hold.
        if (styles)
            used = {std::max(used.column, std::min(sheet->maxColumns(), 25)), std::max(used.row, std::min(sheet->maxRows(), 99))};
        for (int row = 0; row <= used.row; ++row) {
            for (int column = 0; column <= used.column; ++column) {
                const TSCell* cell = sheet->cellAtColumnIndex(column, row);
                if (styles) {
                    const TSStyle* style = sheet->styleAtColumnIndex(column, row);
                    // A cell that was never created has no lock flag or comment to print and is
                    // left out, even though the sheet may have a style for its place.
                    if (!cell || !style)
                        continue;
                    std::printf("%s%s\thorizontal %d\tvertical %d\tinsets %g %g %g %g\tlocked %d\tcomment %s\n",
                                qPrintable(TSColumn::stringForIndex(column)), qPrintable(TSRow::stringForIndex(row)),
                                style->horizontalAlignment(), style->verticalAlignment(), double(style->topInset()),
                                double(style->bottomInset()), double(style->leftInset()), double(style->rightInset()),
                                int(cell->isLocked()), qPrintable(cell->comment()));
                    continue;
                }
                if (!cell || cell->isEmpty())
                    continue;
                // Texts and errors are printed as shown, and every other value as a bare number
                // without its format. Fifteen significant digits hide binary rounding: 0.1 + 0.2
                // prints as 0.3.
                const QString value = cell->isString() || cell->isError() ? cell->stringValue() : QString::number(cell->doubleValue(), 'g', 15);
                std::printf("%s%s\t%s\t%s\n", qPrintable(TSColumn::stringForIndex(column)), qPrintable(TSRow::stringForIndex(row)),
                            qPrintable(cell->content()), qPrintable(value));
            }
        }
    };
    // Only the sheets mode goes through the whole workbook; the plain and styles modes stop after
    // the first sheet.
    for (int index = 0; index < (sheets ? model->count() : 1); ++index) {
        sheet = model->sheetAtIndex(index);
        if (sheets) {
            // maxColumns and maxRows are the last valid indices, so one is added to give the size:
            // 255 means 256 columns.
            std::printf("sheet %s %d columns %d rows\n", qPrintable(sheet->name()), sheet->maxColumns() + 1, sheet->maxRows() + 1);
            QStringList hidden;
            for (int row = 0; row < sheet->rows().size(); ++row)
                if (const TSRow* object = sheet->rowAtIndex(row); object && object->isHidden())
                    hidden.append(TSRow::stringForIndex(row));
            // The line is printed even when no row is hidden, with nothing after the word.
            std::printf("hidden %s\n", qPrintable(hidden.join(u' ')));
            const QVariantMap settings = sheet->userData();
            // Filter settings can be stored while the filter is off; they are printed only when it
            // is switched on.
            if (settings.value(QStringLiteral("autofilterEnabled")).toBool()) {
                QStringList filters;
                for (const QVariant& entry : settings.value(QStringLiteral("autofilterFilter")).toList()) {
                    const QVariantMap filter = entry.toMap();
                    const QVariant value = filter.value(QStringLiteral("value"));
                    // A text is printed as the filter value, and a value of any other type only as
                    // a marker. A filter for "Food" on column index 1 gives B=Food.
                    filters.append(TSColumn::stringForIndex(filter.value(QStringLiteral("columnIndex")).toInt()) + u'='
                                   + (value.metaType().id() == QMetaType::QString ? value.toString() : QStringLiteral("<marker>")));
                }
                // The stored row counts from zero and is printed from one, while the columns are
                // turned into letters. The filters follow on the same line, separated by spaces.
                std::printf("autofilter row %d columns %s:%s %s\n", settings.value(QStringLiteral("autofilterRowIndex")).toInt() + 1,
                            qPrintable(TSColumn::stringForIndex(settings.value(QStringLiteral("autofilterLeftColumnIndex")).toInt())),
                            qPrintable(TSColumn::stringForIndex(settings.value(QStringLiteral("autofilterRightColumnIndex")).toInt())),
                            qPrintable(filters.join(u' ')));
            }
        }
        printCells(sheet);
    }
    model->close();
    return 0;
}
