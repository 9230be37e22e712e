#include "TSPrintOperation.h"

#include "TSPrintPass.h"
#include "TSPrintView.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <algorithm>

namespace {

// A page of exactly the rectangle's size at the print scale, in points, without margins.
QPageLayout pageLayoutFor(const TSRectF& rect, float scale)
{
    const qreal width = std::max<qreal>(1.0, qreal(rect.width) * scale);
    const qreal height = std::max<qreal>(1.0, qreal(rect.height) * scale);
    // Page sizes are kept upright; a wide page is an upright one turned.
    const bool wide = width > height;
    const QPageSize size(QSizeF(wide ? height : width, wide ? width : height), QPageSize::Point, QString(),
                         QPageSize::ExactMatch);
    return QPageLayout(size, wide ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
}

void fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

} // namespace

bool TSPrintOperation::runOnDevice(TSPrintView& view, QPagedPaintDevice& device, int first, int last, QString* error)
{
    TSPrintPass pass;
    int location = 1;
    int length = 0;
    view.knowsPageRange(&location, &length);
    const int end = location + length - 1;
    first = std::max(first, location);
    last = last <= 0 ? end : std::min(last, end);
    if (length <= 0 || first > last) {
        fail(error, QStringLiteral("There is nothing to print."));
        return false;
    }
    TSRectF rect = view.rectForPage(first);
    device.setPageLayout(pageLayoutFor(rect, view.scaleFactor()));
    QPainter painter;
    if (!painter.begin(&device)) {
        fail(error, QStringLiteral("The pages could not be drawn."));
        return false;
    }
    for (int page = first;; ) {
        // Device units per point, times the print scale: one sheet point per view unit.
        const qreal unit = qreal(device.logicalDpiX()) / 72.0 * view.scaleFactor();
        painter.save();
        painter.scale(unit, unit);
        painter.translate(-rect.x, -rect.y);
        painter.setClipRect(rect.toQt());
        view.drawRect(painter, rect);
        painter.restore();
        if (++page > last)
            break;
        rect = view.rectForPage(page);
        device.setPageLayout(pageLayoutFor(rect, view.scaleFactor()));
        if (!device.newPage()) {
            painter.end();
            fail(error, QStringLiteral("A new page could not be started."));
            return false;
        }
    }
    return painter.end();
}

bool TSPrintOperation::print(TSPrintView& view, QPrinter& printer, QString* error)
{
    printer.setFullPage(true);
    if (printer.docName().isEmpty())
        printer.setDocName(view.printJobTitle());
    int first = 1;
    int last = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        first = printer.fromPage();
        last = printer.toPage();
    }
    return runOnDevice(view, printer, first, last, error);
}

namespace {

bool runIntoPDF(TSPrintView& view, QIODevice& output, QString* error)
{
    QPdfWriter writer(&output);
    writer.setResolution(72);
    writer.setTitle(view.printJobTitle());
    writer.setCreator(QStringLiteral("Plenar"));
    return TSPrintOperation::runOnDevice(view, writer, 1, 0, error);
}

} // namespace

QByteArray TSPrintOperation::dataWithPDF(TSPrintView& view, QString* error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return runIntoPDF(view, buffer, error) ? bytes : QByteArray();
}

bool TSPrintOperation::writePDF(TSPrintView& view, const QString& path, QString* error)
{
    // A long job goes to the file as it is drawn; the file is replaced only when complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        fail(error, file.errorString());
        return false;
    }
    if (!runIntoPDF(view, file, error)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        fail(error, file.errorString());
        return false;
    }
    return true;
}
