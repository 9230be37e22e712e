/*
 * Works out a paper size in points and gives it to the shared print settings.
 * applyToNewDocuments() asks the default printer, and desktopPaper() falls back to the territory
 * named in the environment. An invalid size means that nothing is known, and the settings then
 * stay as they are.
 */
#include "PLDesktopPaper.h"

#include "PrintInfo.h"

#include <QPageSize>
#include <QPrinterInfo>
#include <QProcessEnvironment>

namespace {

// Exactly: QPageSize rounds its point sizes to whole points (A4 would be 595 x 842).
QSizeF pointsOf(const QPageSize& size)
{
    const QSizeF defined = size.definitionSize();
    // Letter is defined as 8.5 x 11 inches and gives 612 x 792; A4 is defined in millimetres and
    // gives about 595.28 x 841.89.
    switch (size.definitionUnits()) {
    case QPageSize::Point:
        return defined;
    case QPageSize::Inch:
        return defined * 72.0;
    default:
        return size.size(QPageSize::Millimeter) * (72.0 / 25.4);
    }
}

} // namespace

QSizeF PLDesktopPaper::paperForTerritory(const QString& territory)
{
    // The territories whose custom is Letter, as the common locale data lists them.
    static const QStringList letter = {QStringLiteral("US"), QStringLiteral("CA"), QStringLiteral("MX"), QStringLiteral("PR"),
                                       QStringLiteral("PH"), QStringLiteral("CL"), QStringLiteral("CO"), QStringLiteral("VE"),
                                       QStringLiteral("GT"), QStringLiteral("CR"), QStringLiteral("PA"), QStringLiteral("SV"),
                                       QStringLiteral("NI"), QStringLiteral("BZ")};
    // A territory that is not listed, even an unknown one, gets A4.
    const QPageSize::PageSizeId id = letter.contains(territory.toUpper()) ? QPageSize::Letter : QPageSize::A4;
    return pointsOf(QPageSize(id));
}

QString PLDesktopPaper::paperTerritory(const QProcessEnvironment& environment)
{
    for (const char* name : {"LC_ALL", "LC_PAPER", "LANG"}) {
        const QString value = environment.value(QString::fromLatin1(name));
        // An empty variable counts as unset. The first one with a value decides alone: LC_ALL=C
        // gives no territory even if LANG is de_DE.
        if (value.isEmpty())
            continue;
        // language[_territory][.codeset][@modifier]
        const QString locale = value.section(u'@', 0, 0).section(u'.', 0, 0);
        // By now "de_DE.UTF-8@euro" has been cut to "de_DE", so what follows the underscore is
        // "DE".
        const qsizetype underscore = locale.indexOf(u'_');
        if (underscore < 0)
            return QString();
        return locale.mid(underscore + 1).toUpper();
    }
    return QString();
}

QSizeF PLDesktopPaper::desktopPaper(const QSizeF& printerPaper, const QProcessEnvironment& environment)
{
    // A size of zero is valid to QSizeF, so emptiness is tested as well.
    if (printerPaper.isValid() && !printerPaper.isEmpty())
        return printerPaper;
    const QString territory = paperTerritory(environment);
    return territory.isEmpty() ? QSizeF() : paperForTerritory(territory);
}

void PLDesktopPaper::applyToNewDocuments()
{
    // Stays invalid when there is no default printer or it names no page size, which leads to the
    // fallback.
    QSizeF printerPaper;
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (!printer.isNull() && printer.defaultPageSize().isValid())
        printerPaper = pointsOf(printer.defaultPageSize());
    const QSizeF paper = desktopPaper(printerPaper, QProcessEnvironment::systemEnvironment());
    if (paper.isValid())
        PrintInfo::sharedPrintInfo()->setPaperSize(paper);
}
