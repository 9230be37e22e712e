#pragma once

#include "TSPageLayoutDrawing.h"
#include "TSView.h"

#include <memory>
#include <optional>

class PrintInfo;
class TSPrintPass;
class TSPrintViewDelegate;

// Prints one sheet, or the part of a sheet inside its print range (a selection of that range
// as the data source), as the pages of the page layout. Its units are sheet points: every
// page takes one scaled paper size; the printer's page is that size times the print scale.
// Pages count from 1 down each column of pages first, then across. A print view lives for
// one job and keeps a print pass open: page counts and the printed extent are worked out
// once for the job.
class TSPrintView : public TSView {
    Q_OBJECT
public:
    explicit TSPrintView(TSViewDataSource* sheet);
    ~TSPrintView() override;

    // Not owned: the print job's owner keeps it alive for the job.
    void setDelegate(TSPrintViewDelegate* delegate) { m_delegate = delegate; }
    TSPrintViewDelegate* delegate() const { return m_delegate; }

    bool print() const override { return true; }
    bool regardPageMargins() const override { return true; }
    float scaleFactor() const override { return m_printScaleFactor; }
    void setDataSource(TSViewDataSource* source) override;
    void layout() override;

    // Pages across and down, and the extent of all pages in printer points (the frame) and
    // in sheet points (the bounds: the frame divided by the print scale).
    TSSizeF printPages() const { return m_printPages; }
    TSSizeF frameSizeToPrint() const { return m_printMaxSize; }
    TSSizeF boundsSizeToPrint() const;

    // The job's pages: location 1, length pages across times down (told to the delegate).
    virtual bool knowsPageRange(int* location, int* length);
    // The rectangle of a page in the view; only the one-argument form tells the delegate
    // (once per page to come).
    TSRectF rectForPage(int page, TSSizeF paper);
    virtual TSRectF rectForPage(int page);
    // "Budget (Q1)": the document's file name without extension, "Untitled" when it has
    // none, and the sheet's name.
    virtual QString printJobTitle() const;
    // The document's file name part of the title.
    static QString documentTitle(const TSViewDataSource* source);
    // The data source's page setup, the defaults without one.
    static const PrintInfo& pageSetupOf(const TSViewDataSource* source);

    // Draws the page whose rectangle is given, mirrored when the page setup asks for it.
    void drawRect(QPainter& painter, TSRectF rect) override;

protected:
    // The pages with the figures of the job, worked out once per data source.
    void drawRectLayout(QPainter& painter, const TSRectF& rect) override;

private:
    std::optional<TSPageLayoutDrawing::JobFigures> m_figures;
    std::unique_ptr<TSPrintPass> m_pass;
    TSPrintViewDelegate* m_delegate = nullptr;
    float m_printScaleFactor = 1.0f;
    TSSizeF m_printPages;
    TSSizeF m_printMaxSize;
};
