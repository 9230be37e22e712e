#pragma once

// Sheets on US Letter with one-inch margins (6 columns of 75 points and 43 rows of 15 points
// to a page), the poppler command-line tools that read exported PDFs back, and page
// renderings of print views.

#include "AttributedString.h"
#include "PrintInfo.h"
#include "TSPlaceholderString.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtGlobal>

inline Ref<PrintInfo> letterWithInchMargins(bool landscape = false)
{
    Ref<PrintInfo> info = makeRef<PrintInfo>();
    info->setPaperSize(landscape ? QSizeF(792, 612) : QSizeF(612, 792));
    info->setLeftMargin(72);
    info->setRightMargin(72);
    info->setTopMargin(72);
    info->setBottomMargin(72);
    return info;
}

// "Page <number> of <count>" with both numbers as placeholder runs.
inline AttributedString pageNumberText()
{
    const QVariantMap font{{QStringLiteral("NSFont"), QFont(QStringLiteral("DejaVu Sans"), 10)}};
    QVariantMap number = font;
    number.insert(TSPlaceholderAttributeName, TSPageNumberPlaceholder);
    QVariantMap count = font;
    count.insert(TSPlaceholderAttributeName, TSPageCountPlaceholder);
    AttributedString text(QStringLiteral("Page "), font);
    text.append(AttributedString(QStringLiteral("#"), number));
    text.append(AttributedString(QStringLiteral(" of "), font));
    text.append(AttributedString(QStringLiteral("#"), count));
    return text;
}

// The output of a poppler tool run on a file; empty when it fails.
inline QString popplerOutput(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline QString pdfInfoField(const QString& path, const QString& field, int page = 0)
{
    QStringList arguments;
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    arguments << path;
    const QStringList lines = popplerOutput(QStringLiteral("pdfinfo"), arguments).split(u'\n');
    const QString key = page > 0 ? QStringLiteral("Page %1 %2:").arg(page, 4).arg(field) : field + u':';
    for (const QString& line : lines)
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed();
    return QString();
}

inline QString pdfPageText(const QString& path, int page)
{
    return popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                       QString::number(page), path, QStringLiteral("-")});
}

// A page as it would print, at one pixel per point, on white.
template <typename View>
QImage renderedPage(View& view, int page)
{
    const auto rect = view.rectForPage(page);
    QImage image(int(rect.width), int(rect.height), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(-rect.x, -rect.y);
    view.drawRect(painter, rect);
    return image;
}

inline bool isDark(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 60;
}
