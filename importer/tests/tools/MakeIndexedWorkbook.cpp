// Writes a native workbook whose properties are set as the Document pane sets them, for the
// importer's tests and benchmark:
//
//   plenar_make_indexed_workbook PATH [--spotlight N|none] [--typed] [--object] [--rows N]
//
// --spotlight stores that search-index setting (none: no setting at all; the default is 3),
// --typed stores the properties as values of other types than text (only the comments stay a
// text, and the setting becomes the text "0"), --object adds an archived object to the user
// data beside the properties, --rows fills the first sheet with that many rows of texts,
// numbers and formulas instead of the small sample.
#include "ObjectVariant.h"
#include "TSDocument.h"
#include "TSSheet.h"
#include "TSStyle.h"

#include <QCoreApplication>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>

namespace {

void fillSample(TSDocument* model)
{
    auto budget = makeRef<TSSheet>(QStringLiteral("Budget"));
    auto notes = makeRef<TSSheet>(QStringLiteral("Notes & <Ideas>"));
    auto empty = makeRef<TSSheet>(QStringLiteral("Empty"));
    model->addSheet(budget.get());
    model->addSheet(notes.get());
    model->addSheet(empty.get());
    const QStringList items = {QStringLiteral("Item"), QStringLiteral("Rent"), QStringLiteral("Café Ω"),
                               QStringLiteral("Rent"), QStringLiteral("\"Quoted\" & <tagged>")};
    for (int row = 0; row < items.size(); ++row) {
        budget->setCellContent(items[row], 0, row);
        if (row > 0)
            budget->setCellContent(QString::number(row * 100.5), 1, row);
    }
    // A text result, a number result, and a text that a sheet is also named.
    budget->setCellContent(QStringLiteral("=A2&\" total\""), 2, 1);
    budget->setCellContent(QStringLiteral("=SUM(B2:B5)"), 2, 2);
    budget->setCellContent(QStringLiteral("Empty"), 3, 0);
    budget->setCellComment(QStringLiteral("Check the figure"), 1, 2);
    budget->setCellComment(QStringLiteral("Rent"), 4, 4);
    notes->setCellContent(QStringLiteral("Call the bank"), 0, 0);
    notes->setCellContent(QStringLiteral("Budget"), 0, 1);
    notes->setCellContent(QStringLiteral("=1=1"), 1, 1);
    notes->setCellContent(QStringLiteral("'0042"), 2, 1);
}

void fillRows(TSDocument* model, int rows)
{
    auto sheet = makeRef<TSSheet>(QStringLiteral("Data"));
    sheet->setMaxRows(rows + 1);
    model->addSheet(sheet.get());
    const QStringList regions = {QStringLiteral("North"), QStringLiteral("South"), QStringLiteral("East"), QStringLiteral("West")};
    for (int row = 0; row < rows; ++row) {
        sheet->setCellContent(QStringLiteral("Customer %1").arg(row), 0, row);
        sheet->setCellContent(regions[row % regions.size()], 1, row);
        sheet->setCellContent(QString::number(row * 3.25), 2, row);
        sheet->setCellContent(QStringLiteral("=A%1&\" order\"").arg(row + 1), 3, row);
        sheet->setCellContent(QStringLiteral("Delivered to %1 on day %2").arg(regions[row % regions.size()]).arg(row % 365), 4, row);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty() || arguments.first().startsWith(u'-')) {
        std::fprintf(stderr, "usage: plenar_make_indexed_workbook PATH [--spotlight N|none] [--typed] [--object] [--rows N]\n");
        return 2;
    }
    QVariant spotlight = 3;
    bool typed = false;
    bool object = false;
    int rows = 0;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--spotlight") && i + 1 < arguments.size()) {
            const QString value = arguments[++i];
            spotlight = value == QLatin1String("none") ? QVariant() : QVariant(value.toInt());
        } else if (argument == QLatin1String("--typed")) {
            typed = true;
        } else if (argument == QLatin1String("--object")) {
            object = true;
        } else if (argument == QLatin1String("--rows") && i + 1 < arguments.size()) {
            rows = arguments[++i].toInt();
        } else {
            std::fprintf(stderr, "plenar_make_indexed_workbook: unknown argument %s\n", qPrintable(argument));
            return 2;
        }
    }

    auto model = makeRef<TSDocument>();
    if (rows > 0)
        fillRows(model.get(), rows);
    else
        fillSample(model.get());
    model->setUserDataValue(QStringLiteral("{{60, 40}, {720, 480}}"), QStringLiteral("frame"));
    // As the Document pane stores them.
    if (typed) {
        model->setUserDataValue(42, QStringLiteral("author"));
        model->setUserDataValue(QStringList{QStringLiteral("Quarterly plan")}, QStringLiteral("title"));
        model->setUserDataValue(true, QStringLiteral("keywords"));
        model->setUserDataValue(QStringLiteral("Only this one is a text"), QStringLiteral("comments"));
        model->setUserDataValue(QStringLiteral("0"), QStringLiteral("spotlight"));
    } else {
        model->setUserDataValue(QStringLiteral("Ada Lovelace"), QStringLiteral("author"));
        model->setUserDataValue(QStringLiteral("Quarterly plan & <budget>"), QStringLiteral("title"));
        model->setUserDataValue(QStringLiteral("plan  budget Überblick"), QStringLiteral("keywords"));
        model->setUserDataValue(QStringLiteral("Draft: not final\nSecond line"), QStringLiteral("comments"));
        model->setUserDataValue(spotlight, QStringLiteral("spotlight"));
    }
    if (object) {
        auto style = makeRef<TSStyle>();
        model->setUserDataValue(QVariantList{objectVariant(style.get()), QStringLiteral("kept beside it")}, QStringLiteral("styles"));
    }
    QVariantMap error;
    const bool written = model->writeToPath(arguments.first(), TSPlenarDocumentType, false, nullptr, &error);
    if (!written)
        std::fprintf(stderr, "could not write %s: %s\n", qPrintable(arguments.first()),
                     qPrintable(error.value(QStringLiteral("reason")).toString()));
    model->close();
    return written ? 0 : 1;
}
