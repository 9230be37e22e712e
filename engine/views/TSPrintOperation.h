#pragma once

#include <QString>
#include <vector>

class QByteArray;
class QPagedPaintDevice;
class QPrinter;
class TSPrintView;

// The print loop: asks a print view for its pages, then for each page its rectangle, and
// draws it on a page of the device (a printer or a PDF writer) of that rectangle's size at
// the print scale. The job opens one print pass, so pagination and page counts are worked
// out once for all its pages.
class TSPrintOperation {
public:
    // Pages first..last (1-based; last 0 for all). False, with a message, when the job has
    // no pages or the device cannot be painted on.
    static bool runOnDevice(TSPrintView& view, QPagedPaintDevice& device, int first = 1, int last = 0,
                            QString* error = nullptr);
    // Several views as one job: their pages in turn, each in its own view's paper size and
    // orientation. False, with a message, when none of them has a page.
    static bool runOnDevice(const std::vector<TSPrintView*>& views, QPagedPaintDevice& device,
                            QString* error = nullptr);
    // Honours the printer's page range and copies as its dialog left them.
    static bool print(TSPrintView& view, QPrinter& printer, QString* error = nullptr);
    // The whole job as PDF data, titled with the job title; empty on failure.
    static QByteArray dataWithPDF(TSPrintView& view, QString* error = nullptr);
    // Writes the PDF in place of the file only when it is complete.
    static bool writePDF(TSPrintView& view, const QString& path, QString* error = nullptr);
    static bool writePDF(const std::vector<TSPrintView*>& views, const QString& path, QString* error = nullptr);
};
