#pragma once

// Private to the sheet's printing sources: the margin observation and what a print pass keeps.

#include "Observable.h"
#include "PrintInfo.h"
#include "TSGeometryStamp.h"
#include "TSPrintPass.h"
#include "TSSheet.h"

struct TSSheet::PrintSettings {
    ~PrintSettings();

    // Re-posts a margin change of the sheet's print info.
    struct MarginObserver : Observer {
        TSSheet* sheet = nullptr;
        Ref<PrintInfo> observed;
        void observe(PrintInfo* printInfo);
        void observeValueForKey(ObservationKey key, Observable* object, ObservationPhase phase, void* context) override;
    };
    MarginObserver margins;

    // One answer kept for the open pass while nothing it depends on moved.
    template <typename T>
    struct Kept {
        std::uint64_t pass = 0;
        std::uint64_t stamp = 0;
        std::uint64_t rows = 0;
        std::uint64_t columns = 0;
        double pageWidth = 0.0;
        double pageHeight = 0.0;
        T value{};

        bool holds(QSizeF printable) const
        {
            return pass != 0 && pass == TSPrintPass::current() && stamp == TSPrintStamp::value()
                && rows == TSGeometryStamp::rows.load(std::memory_order_relaxed)
                && columns == TSGeometryStamp::columns.load(std::memory_order_relaxed)
                && pageWidth == printable.width() && pageHeight == printable.height();
        }
        void keep(const T& answer, QSizeF printable)
        {
            pass = TSPrintPass::current();
            stamp = TSPrintStamp::value();
            rows = TSGeometryStamp::rows.load(std::memory_order_relaxed);
            columns = TSGeometryStamp::columns.load(std::memory_order_relaxed);
            pageWidth = printable.width();
            pageHeight = printable.height();
            value = answer;
        }
    };
    Kept<QSizeF> pagesToPrint;
    Kept<_TSPoint> columnsRows;
};
