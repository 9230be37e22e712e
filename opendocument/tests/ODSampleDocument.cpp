#include "ODSampleDocument.h"

#include "ODCellStyle.h"
#include "ODCurrencyStyle.h"
#include "ODDateStyle.h"
#include "ODMasterPageStyle.h"
#include "ODNumberStyle.h"
#include "ODPageLayoutStyle.h"
#include "ODPercentageStyle.h"
#include "ODScientificStyle.h"
#include "ODSpreadsheetDocument.h"
#include "ODTable.h"
#include "ODTableCell.h"
#include "ODTableColumn.h"
#include "ODTableRow.h"
#include "ODTableStyle.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QTimeZone>

namespace {

Ref<ODNumberStyle> decimals(int places, bool red = false)
{
    auto style = makeRef<ODNumberStyle>();
    style->setDecimalPlaces(places);
    if (red)
        style->setNegativeInRed(true, true);
    return style;
}

void setDataStyle(ODTableCell* cell, const Ref<ODDataStyle>& style)
{
    cell->style()->setDataStyle(style);
}

ODTable* addSheet(ODSpreadsheetDocument& document, const QString& name, float width, float height, unsigned orientation)
{
    ODTable* table = document.addTable();
    table->setName(name);
    table->style()->masterPageStyle()->setStyleName(name);
    setPageLayout(table, width, height, orientation);
    return table;
}

} // namespace

void setPageLayout(ODTable* table, float width, float height, unsigned orientation)
{
    ODPageLayoutStyle* layout = table->style()->masterPageStyle()->pageLayoutStyle();
    layout->setPageWidth(width);
    layout->setPageHeight(height);
    layout->setPrintOrientation(orientation);
    layout->setMarginTop(72);
    layout->setMarginBottom(72);
    layout->setMarginLeft(54);
    layout->setMarginRight(54);
}

Ref<ODSpreadsheetDocument> makeSampleDocument()
{
    const QTimeZone utc = QTimeZone::utc();
    auto document = makeRef<ODSpreadsheetDocument>();
    ODTable* table = addSheet(*document, QStringLiteral("Values"), 612, 792, 1);
    for (float width : {75.0f, 100.0f, 60.0f, 120.0f})
        table->addColumn()->setWidth(width);

    ODTableRow* row = table->addRow();
    row->setHeight(15);
    row->setUseOptimalRowHeight(true);
    ODTableCell* cell = row->addCell();
    cell->setDouble(1.5);
    setDataStyle(cell, decimals(2));
    cell->setText(QStringLiteral("1.50"));
    cell = row->addCell();
    cell->setDouble(-3);
    setDataStyle(cell, decimals(2, true));
    cell->setText(QStringLiteral("-3.00"));
    cell = row->addCell();
    cell->setDouble(3);
    setDataStyle(cell, decimals(2, true));
    cell->setText(QStringLiteral("3.00"));
    row->addCell()->setString(QStringLiteral("  two leading spaces"));

    row = table->addRow();
    cell = row->addCell();
    cell->setPercentage(0.25);
    auto percentage = makeRef<ODPercentageStyle>();
    percentage->setDecimalPlaces(0);
    setDataStyle(cell, percentage);
    cell->setText(QStringLiteral("25%"));
    cell = row->addCell();
    cell->setCurrency(12.5);
    auto currency = makeRef<ODCurrencyStyle>();
    currency->setDecimalPlaces(2);
    currency->setCurrencySymbol(QStringLiteral("€"));
    currency->setNegativeInRed(true, true);
    setDataStyle(cell, currency);
    cell->setText(QStringLiteral("12.50 €"));
    cell = row->addCell();
    cell->setDouble(12345);
    auto scientific = makeRef<ODScientificStyle>();
    scientific->setDecimalPlaces(2);
    setDataStyle(cell, scientific);
    cell->setText(QStringLiteral("1.23E+04"));
    row->addCell()->setString(QStringLiteral(" single\ttab"));

    row = table->addRow();
    const QDateTime day(QDate(2024, 3, 5), QTime(0, 0), utc);
    cell = row->addCell();
    cell->setDate(day);
    setDataStyle(cell, ODDateStyle::styleWithFormatString(QStringLiteral("dd/MM/yyyy")));
    cell->setText(QStringLiteral("05/03/2024"));
    cell = row->addCell();
    cell->setDate(day);
    setDataStyle(cell, ODDateStyle::styleWithFormatString(QStringLiteral("MM/dd/yyyy")));
    cell->setText(QStringLiteral("03/05/2024"));
    cell = row->addCell();
    cell->setTime(QDateTime(QDate(2001, 1, 1), QTime(12, 30, 5), utc));
    setDataStyle(cell, ODDateStyle::styleWithFormatString(QStringLiteral("[HH]:mm:ss")));
    cell->setText(QStringLiteral("12:30:05"));
    row->addCell()->setString(QStringLiteral("line one\nline  two"));

    row = table->addRow();
    cell = row->addCell();
    cell->setFormula(QStringLiteral("oooc:=[.A1]*2"), 3);
    setDataStyle(cell, decimals(2));
    cell->setText(QStringLiteral("3.00"));
    row->addCell()->setString(QStringLiteral("<&>\"' specials"));
    cell = row->addCell();
    cell->setString(QStringLiteral("merged"));
    cell->setColumnsSpanned(2);
    cell->setRowsSpanned(1);
    row->addCoveredCell();

    row = table->addRow();
    cell = row->addCell();
    cell->setDouble(1234567.891);
    auto grouped = decimals(2);
    grouped->setGrouping(true);
    setDataStyle(cell, grouped);
    cell->setText(QStringLiteral("1,234,567.89"));
    cell = row->addCell();
    cell->setString(QStringLiteral("styled"));
    const QFont font(QStringLiteral("DejaVu Sans"), 12);
    cell->setFont(&font);
    cell->setFontWeight(1);
    cell->setFontStyle(1);
    cell->setColor(QColor(Qt::darkRed));
    cell->setBackgroundColor(QColor(255, 255, 204));
    cell->setBorder(0.5f, false, QColor(Qt::black));
    cell->setBorderBottom(2, true, QColor(Qt::blue));
    cell->setTextAlign(4);
    cell->setVerticalAlign(2);
    cell->setWrapOption(true);
    cell->setPaddingLeft(2);
    cell = row->addCell();
    cell->setDate(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), utc));
    auto dateTime = ODDateStyle::styleWithFormatString(QStringLiteral("yyyy-MM-dd HH:mm"));
    dateTime->setLanguage(QStringLiteral("en"));
    dateTime->setCountry(QStringLiteral("US"));
    setDataStyle(cell, dateTime);
    cell->setText(QStringLiteral("2024-03-05 14:07"));
    cell = row->addCell();
    cell->setDouble(-7);
    auto dollars = makeRef<ODNumberStyle>();
    dollars->setPrefixText(QStringLiteral("$"));
    dollars->setSuffixText(QStringLiteral(" net"));
    dollars->setNegativeInRed(true, true);
    setDataStyle(cell, dollars);
    cell->setText(QStringLiteral("$-7 net"));

    ODTable* second = addSheet(*document, QStringLiteral("Second"), 842, 595, 2);
    second->addColumn()->setWidth(75);
    cell = second->addRow()->addCell();
    cell->setDouble(7);
    auto dollarsAgain = makeRef<ODNumberStyle>();
    dollarsAgain->setPrefixText(QStringLiteral("$"));
    dollarsAgain->setSuffixText(QStringLiteral(" net"));
    dollarsAgain->setNegativeInRed(true, true);
    setDataStyle(cell, dollarsAgain);
    cell->setText(QStringLiteral("$7 net"));
    return document;
}
