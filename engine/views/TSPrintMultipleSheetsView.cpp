/*
 * Turns a list of sheets into one run of job pages by pointing the inherited single-sheet view at
 * one sheet after another. knowsPageRange has to run first, since it fills the page table that
 * rectForPage looks up. rectForPage then switches the data source and keeps the page's rectangle,
 * and drawRect paints from these two, so a page must be prepared before it is drawn. setSheets
 * empties the table, after which the page range must be asked for again.
 */
#include "TSPrintMultipleSheetsView.h"

#include "PrintInfo.h"
#include "TSPrintViewDelegate.h"
#include "TSRange.h"
#include "TSSelection.h"
#include "TSSheet.h"

#include <QPainter>

TSPrintMultipleSheetsView::TSPrintMultipleSheetsView(const QList<Ref<TSSheet>>& sheets)
    : TSPrintView(sheets.isEmpty() ? nullptr : sheets.first().get())
{
    setSheets(sheets);
}

TSPrintMultipleSheetsView::~TSPrintMultipleSheetsView()
{
    // Members are destroyed before the base class, so the view lets go of its source while the
    // sheets and selections held here still exist.
    setDataSource(nullptr);
}

void TSPrintMultipleSheetsView::setSheets(const QList<Ref<TSSheet>>& sheets)
{
    setDataSource(sheets.isEmpty() ? nullptr : sheets.first().get());
    m_sheets = sheets;
    m_printedParts.assign(std::size_t(sheets.size()), Ref<RefCounted>());
    m_pageToSheet.clear();
}

PrintInfo* TSPrintMultipleSheetsView::printInfo() const
{
    if (m_printInfo)
        return m_printInfo.get();
    return m_sheets.isEmpty() ? nullptr : m_sheets.first()->printInfo();
}

void TSPrintMultipleSheetsView::setPrintInfo(PrintInfo* printInfo)
{
    m_printInfo = printInfo;
}

TSViewDataSource* TSPrintMultipleSheetsView::printedPartOf(int index)
{
    TSSheet* sheet = m_sheets[index].get();
    const TSPrintRange* range = sheet->printRange();
    if (!range)
        return sheet;
    Ref<RefCounted>& part = m_printedParts[std::size_t(index)];
    if (!part)
        part = TSSelection::selectionWithRange(sheet, range->from(), range->to());
    return static_cast<TSSelection*>(part.get());
}

bool TSPrintMultipleSheetsView::knowsPageRange(int* location, int* length)
{
    // Rebuilt on every call. Sheets of 2 and 3 pages give {0,1}, {0,2}, {1,1}, {1,2}, {1,3}, so
    // job page 4 is page 2 of the second sheet.
    m_pageToSheet.clear();
    for (int i = 0; i < int(m_sheets.size()); ++i) {
        const int pages = m_sheets[i]->printPageNumbers();
        for (int n = 1; n <= pages; ++n)
            m_pageToSheet.push_back({i, n});
    }
    const int count = int(m_pageToSheet.size());
    if (location)
        *location = 1;
    if (length)
        *length = count;
    if (delegate())
        delegate()->printViewPageRange(1, count);
    return true;
}

bool TSPrintMultipleSheetsView::isTurned() const
{
    const PrintInfo* job = printInfo();
    const PrintInfo::Orientation jobOrientation = job ? job->orientation() : PrintInfo::Portrait;
    return pageSetupOf(dataSource()).orientation() != jobOrientation;
}

TSRectF TSPrintMultipleSheetsView::rectForPage(int page)
{
    if (page < 1 || std::size_t(page) > m_pageToSheet.size()) {
        m_currentRectForPage = {};
        return {};
    }
    const PageEntry& entry = m_pageToSheet[std::size_t(page - 1)];
    // The same data source for every page of a sheet: it is laid out once.
    setDataSource(printedPartOf(entry.sheet));
    const QSizeF paper = pageSetupOf(dataSource()).scaledPaperSize();
    m_currentRectForPage = rectForPage(entry.pageNumber, TSSizeF::fromQt(paper));
    TSRectF answer = m_currentRectForPage;
    // The caller gets the rectangle as it lies on the job's paper: an 842 by 595 page answers 595
    // by 842 at the origin. The stored one stays unturned for drawRect.
    if (isTurned())
        answer = {0.0f, 0.0f, float(paper.height()), float(paper.width())};
    if (delegate())
        delegate()->printViewRectForPage(page);
    return answer;
}

QString TSPrintMultipleSheetsView::printJobTitle() const
{
    return documentTitle(dataSource());
}

void TSPrintMultipleSheetsView::drawRect(QPainter& painter, TSRectF)
{
    const TSRectF r = m_currentRectForPage;
    if (r.isEmpty())
        return;
    if (!isTurned()) {
        TSPrintView::drawRect(painter, r);
        return;
    }
    // A quarter turn that brings the page's content onto (0, 0, height, width).
    painter.save();
    const PrintInfo* job = printInfo();
    if (!job || job->orientation() == PrintInfo::Portrait) {
        // The translation applies to points first: the page's top right corner moves to the
        // origin, then the turn sends its width down the paper.
        painter.rotate(-90.0);
        painter.translate(-(r.x + r.width), -r.y);
    } else {
        // Here the bottom left corner lands on the origin instead.
        painter.rotate(90.0);
        painter.translate(-r.x, -(r.y + r.height));
    }
    TSPrintView::drawRect(painter, r);
    painter.restore();
}
