// Writes a small native workbook for the end-to-end tests: two sheets with numbers, texts and
// a formula, and a stored window frame; with "empty" one empty sheet instead, with "narrow"
// one empty sheet whose column B is 40 points wide, with "table" one sheet whose A1:C20 hold
// the numbers 1 to 20, a shuffle of them and the texts c1 to c20 (with "table M" on a sheet of
// M rows), with "long N" one sheet with a header row and N rows of a 10-column table (numbers,
// texts and three formula columns), =A2*2 in K2 and a marker at the end of column K.
#include "TSDocument.h"
#include "TSSheet.h"

#include <QCoreApplication>
#include <QVariantMap>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool narrow = argc == 3 && qstrcmp(argv[2], "narrow") == 0;
    const bool table = (argc == 3 || argc == 4) && qstrcmp(argv[2], "table") == 0;
    const bool empty = narrow || table || (argc == 3 && qstrcmp(argv[2], "empty") == 0);
    const bool longTable = argc == 4 && qstrcmp(argv[2], "long") == 0;
    const int tableRows = table && argc == 4 ? QByteArray(argv[3]).toInt() : 0;
    if ((argc != 2 && !empty && !longTable) || (table && argc == 4 && tableRows < 20)) {
        std::fprintf(stderr, "usage: plenar_make_workbook <path.plenar> [empty|narrow|table [M]|long N]\n");
        return 2;
    }
    auto model = makeRef<TSDocument>();
    if (longTable) {
        const int rows = QByteArray(argv[3]).toInt();
        auto sheet = makeRef<TSSheet>(QStringLiteral("Table"));
        model->addSheet(sheet.get());
        sheet->setMaxRows(rows + 100);
        const char* headers[] = {"Number", "Kind", "Score", "Name", "Share", "Formula", "Group", "Count", "Plus", "Total", "Fill"};
        for (int c = 0; c < 11; ++c)
            sheet->setCellContent(QString::fromLatin1(headers[c]), c, 0);
        for (int r = 1; r <= rows; ++r) {
            const int n = r + 1;
            sheet->setCellContent(QString::number(r), 0, r);
            sheet->setCellContent(QStringLiteral("kind %1").arg(r % 97), 1, r);
            sheet->setCellContent(QString::number(r * 7919 % 1000), 2, r);
            sheet->setCellContent(QStringLiteral("name %1").arg(r), 3, r);
            sheet->setCellContent(QString::number(r % 3), 4, r);
            sheet->setCellContent(QStringLiteral("=A%1*2+C%1").arg(n), 5, r);
            sheet->setCellContent(QStringLiteral("group %1").arg(r % 13), 6, r);
            sheet->setCellContent(QString::number(r % 101), 7, r);
            sheet->setCellContent(QStringLiteral("=E%1+1").arg(n), 8, r);
            sheet->setCellContent(QStringLiteral("=A%1*3").arg(n), 9, r);
        }
        sheet->setCellContent(QStringLiteral("=A2*2"), 10, 1);
        sheet->setCellContent(QStringLiteral("end"), 10, rows);
        model->setUserData({{QStringLiteral("frame"), QStringLiteral("{{40, 30}, {1000, 700}}")}});
        QVariantMap error;
        const bool written = model->writeToPath(QString::fromLocal8Bit(argv[1]), TSPlenarDocumentType, false, nullptr, &error);
        model->close();
        return written ? 0 : 1;
    }
    if (empty) {
        auto sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
        model->addSheet(sheet.get());
        if (narrow)
            sheet->setColumnWidth(40.0f, 1);
        if (tableRows)
            sheet->setMaximumRows(tableRows);
        for (int row = 0; table && row < 20; ++row) {
            sheet->setCellContent(QString::number(row + 1), 0, row);
            sheet->setCellContent(QString::number(row * 7 % 20 + 1), 1, row);
            sheet->setCellContent(QStringLiteral("c%1").arg(row + 1), 2, row);
        }
        model->setUserData({{QStringLiteral("frame"), QStringLiteral("{{60, 40}, {720, 480}}")}});
        QVariantMap error;
        const bool written = model->writeToPath(QString::fromLocal8Bit(argv[1]), TSPlenarDocumentType, false, nullptr, &error);
        model->close();
        return written ? 0 : 1;
    }
    auto first = makeRef<TSSheet>(QStringLiteral("Budget"));
    auto second = makeRef<TSSheet>(QStringLiteral("Notes"));
    model->addSheet(first.get());
    model->addSheet(second.get());
    const char* items[] = {"Rent", "Food", "Travel", "Books"};
    const char* amounts[] = {"1200", "450.5", "300", "75.25"};
    first->setCellContent(QStringLiteral("Item"), 0, 0);
    first->setCellContent(QStringLiteral("Amount"), 1, 0);
    for (int i = 0; i < 4; ++i) {
        first->setCellContent(QString::fromLatin1(items[i]), 0, i + 1);
        first->setCellContent(QString::fromLatin1(amounts[i]), 1, i + 1);
    }
    first->setCellContent(QStringLiteral("Total"), 0, 6);
    first->setCellContent(QStringLiteral("=SUM(B2:B5)"), 1, 6);
    second->setCellContent(QStringLiteral("Written by the end-to-end test"), 0, 0);
    model->setUserData({{QStringLiteral("frame"), QStringLiteral("{{700, 420}, {640, 460}}")}});
    QVariantMap error;
    if (!model->writeToPath(QString::fromLocal8Bit(argv[1]), TSPlenarDocumentType, false, nullptr, &error)) {
        std::fprintf(stderr, "could not write %s: %s\n", argv[1], qPrintable(error.value(QStringLiteral("reason")).toString()));
        return 1;
    }
    model->close();
    return 0;
}
