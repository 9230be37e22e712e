#pragma once

// What the Excel export tests share: a workbook closed at the end of its scope, the small
// sample workbook of the golden program and the peer readings, and whether perl can run the
// export here.

#include "PrintInfo.h"
#include "TSCell.h"
#include "TSCurrencyFormatter.h"
#include "TSCustomDateFormatter.h"
#include "TSDocument.h"
#include "TSExprBoolean.h"
#include "TSExprDate.h"
#include "TSPatternedLine.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "WorkbookFixture.h"

#include <QColor>
#include <QFileInfo>
#include <QFont>
#include <QProcess>
#include <QStringList>

namespace xlsexport {

using formatstest::Workbook;

// Two sheets: "Plan" with texts, numbers, a currency, a date, a truth value, a percentage,
// formulas with number, text, truth and error results and one over the second sheet, a bold
// heading on a colour outside the default palette, a red bottom border, a centred cell, a
// merged block, a wide column, a tall row and a landscape A4 page at 75 % with its first row
// repeated; the second sheet holds 40, the third, whose name holds an apostrophe, a text.
inline void fillSmallWorkbook(TSDocument* document)
{
    TSSheet* plan = document->sheets().at(0).get();
    TSSheet* other = document->sheets().at(1).get();
    document->sheets().at(2)->setCellContent(QStringLiteral("x"), 0, 0);
    other->setCellContent(QStringLiteral("40"), 0, 0);

    plan->setCellContent(QStringLiteral("Item"), 0, 0);
    plan->setCellContent(QStringLiteral("Amount"), 1, 0);
    QFont bold(QStringLiteral("Arial"));
    bold.setPointSize(12);
    bold.setBold(true);
    plan->setCellFont(bold, 0, 0);
    plan->setCellBackgroundColor(QColor(0x12, 0x34, 0x56), 0, 0);
    plan->setCellFontColor(QColor(255, 255, 0), 0, 0);
    plan->setCellBottomLine(TSPatternedLine::patternedLineForLineStyle(12, QColor(255, 0, 0)), 1, 0);

    plan->setCellContent(QStringLiteral("Pens"), 0, 1);
    plan->setCellContent(QStringLiteral("12.5"), 1, 1);
    auto euro = makeRef<TSCurrencyFormatter>(2, true, 17, 0);
    euro->setCurrencySymbol(QStringLiteral("EUR"));
    plan->setCellFormat(euro.get(), 1, 1);

    plan->setCellContent(QStringLiteral("Paper"), 0, 2);
    plan->setCellContent(QStringLiteral("=B2*2"), 1, 2);
    plan->setCellHorizontalAlignment(TSStyle::Center, 1, 2);
    plan->setCellContent(QStringLiteral("='Other sheet'!A1*2"), 2, 2);

    plan->setCellExpression(TSExprBoolean::booleanTrue(), 0, 3, false);
    plan->setCellContent(QStringLiteral("=B2>10"), 1, 3);
    plan->setCellContent(QStringLiteral("=\"n=\"&B2"), 2, 3);
    plan->setCellContent(QStringLiteral("25%"), 3, 3);

    const QDateTime date(QDate(2024, 3, 15), QTime(0, 0), Qt::UTC);
    plan->setCellExpression(TSExprDate::dateWithCalendarDate(date).get(), 0, 4, false);
    plan->setCellFormat(TSCustomDateFormatter::formatterWithFormatString(QStringLiteral("dd.MM.yyyy")).get(), 0, 4);
    plan->setCellContent(QStringLiteral("=1/0"), 1, 4);
    plan->setCellContent(QStringLiteral("=SUM(B2:B3)"), 2, 4);

    plan->setCellContent(QStringLiteral("merged"), 0, 5);
    plan->mergeCellsFrom({0, 5}, {1, 6}, {0, 5});

    plan->setColumnWidth(100.0f, 1);
    plan->setRowHeight(20.0f, 0);
    auto page = makeRef<PrintInfo>();
    page->setPaperSize(QSizeF(595.26, 841.8677));
    page->setOrientation(PrintInfo::Landscape);
    page->setScaleFactor(0.75f);
    page->setTopMargin(36.0f);
    page->setLeftMargin(54.0f);
    plan->setPrintInfo(page.get());
    plan->setRepeatRowRangeFromPoint({0, 0}, {0, 0});
    plan->setShowGrid(false);
}

// Debian's perl with Spreadsheet::WriteExcel.
inline bool perlWithModule()
{
    static const bool available = [] {
        if (!QFileInfo::exists(QStringLiteral("/usr/bin/perl")))
            return false;
        QProcess perl;
        perl.start(QStringLiteral("/usr/bin/perl"), {QStringLiteral("-MSpreadsheet::WriteExcel"), QStringLiteral("-e1")});
        return perl.waitForFinished(30'000) && perl.exitStatus() == QProcess::NormalExit && perl.exitCode() == 0;
    }();
    return available;
}

} // namespace xlsexport
