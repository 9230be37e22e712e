#include "TSPrintOperation.h"

#include "TSPrintPass.h"
#include "TSPrintView.h"
#include "TSSafeFile.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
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

namespace {

struct Job {
    TSPrintView* view;
    int first;
    int last;
};

// The jobs' pages one after the other on one device, each page of its own size.
bool runJobs(const std::vector<Job>& jobs, QPagedPaintDevice& device, QString* error)
{
    QPainter painter;
    bool started = false;
    for (const Job& job : jobs) {
        TSPrintView& view = *job.view;
        for (int page = job.first; page <= job.last; ++page) {
            const TSRectF rect = view.rectForPage(page);
            device.setPageLayout(pageLayoutFor(rect, view.scaleFactor()));
            if (!started) {
                if (!painter.begin(&device)) {
                    fail(error, QStringLiteral("The pages could not be drawn."));
                    return false;
                }
                started = true;
            } else if (!device.newPage()) {
                painter.end();
                fail(error, QStringLiteral("A new page could not be started."));
                return false;
            }
            // Device units per point, times the print scale: one sheet point per view unit.
            const qreal unit = qreal(device.logicalDpiX()) / 72.0 * view.scaleFactor();
            painter.save();
            painter.scale(unit, unit);
            painter.translate(-rect.x, -rect.y);
            painter.setClipRect(rect.toQt());
            view.drawRect(painter, rect);
            painter.restore();
        }
    }
    if (!started) {
        fail(error, QStringLiteral("There is nothing to print."));
        return false;
    }
    return painter.end();
}

// The pages of a view inside first..last (last 0 for all); false when none are left.
bool addJob(std::vector<Job>& jobs, TSPrintView& view, int first, int last)
{
    int location = 1;
    int length = 0;
    view.knowsPageRange(&location, &length);
    const int end = location + length - 1;
    first = std::max(first, location);
    last = last <= 0 ? end : std::min(last, end);
    if (length <= 0 || first > last)
        return false;
    jobs.push_back({&view, first, last});
    return true;
}

} // namespace

bool TSPrintOperation::runOnDevice(TSPrintView& view, QPagedPaintDevice& device, int first, int last, QString* error)
{
    TSPrintPass pass;
    std::vector<Job> jobs;
    if (!addJob(jobs, view, first, last)) {
        fail(error, QStringLiteral("There is nothing to print."));
        return false;
    }
    return runJobs(jobs, device, error);
}

bool TSPrintOperation::runOnDevice(const std::vector<TSPrintView*>& views, QPagedPaintDevice& device, QString* error)
{
    TSPrintPass pass;
    std::vector<Job> jobs;
    for (TSPrintView* view : views)
        addJob(jobs, *view, 1, 0);
    return runJobs(jobs, device, error);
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

bool runIntoPDF(const std::vector<TSPrintView*>& views, QIODevice& output, QString* error)
{
    QPdfWriter writer(&output);
    writer.setResolution(72);
    if (!views.empty())
        writer.setTitle(views.front()->printJobTitle());
    writer.setCreator(QStringLiteral("Plenar"));
    return TSPrintOperation::runOnDevice(views, writer, error);
}

} // namespace

QByteArray TSPrintOperation::dataWithPDF(TSPrintView& view, QString* error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return runIntoPDF({&view}, buffer, error) ? bytes : QByteArray();
}

bool TSPrintOperation::writePDF(TSPrintView& view, const QString& path, QString* error)
{
    return writePDF(std::vector<TSPrintView*>{&view}, path, error);
}

bool TSPrintOperation::writePDF(const std::vector<TSPrintView*>& views, const QString& path, QString* error)
{
    // A long job goes to the file as it is drawn; the file is replaced only when complete.
    // Written under a hidden name, which a failure or a crash leaves out of sight.
    TSSafeFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        fail(error, file.failureDetail());
        return false;
    }
    if (!runIntoPDF(views, file, error)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        fail(error, file.failureDetail());
        return false;
    }
    return true;
}
