#pragma once

#include "TSPrintView.h"

#include <QList>
#include <vector>

class PrintInfo;
class TSSheet;

// Prints several sheets as one job: the pages of every sheet in turn (of its print range
// when it has one), each laid out once for the job. A sheet whose paper is turned against
// the job's is printed turned by a quarter, so that it fills the job's page.
class TSPrintMultipleSheetsView : public TSPrintView {
    Q_OBJECT
public:
    explicit TSPrintMultipleSheetsView(const QList<Ref<TSSheet>>& sheets);
    ~TSPrintMultipleSheetsView() override;

    const QList<Ref<TSSheet>>& sheets() const { return m_sheets; }
    void setSheets(const QList<Ref<TSSheet>>& sheets);
    // The job's page setup (its orientation decides which pages turn); the first sheet's
    // when none is set.
    PrintInfo* printInfo() const;
    void setPrintInfo(PrintInfo* printInfo);

    // One entry per job page: the sheet and its own page number (from 1).
    struct PageEntry {
        int sheet = 0;
        int pageNumber = 0;
    };
    const std::vector<PageEntry>& pageToSheet() const { return m_pageToSheet; }
    TSRectF currentRectForPage() const { return m_currentRectForPage; }

    bool knowsPageRange(int* location, int* length) override;
    using TSPrintView::rectForPage;
    TSRectF rectForPage(int page) override;
    // "Budget", or "Untitled": no sheet name.
    QString printJobTitle() const override;
    // Draws the page last prepared by rectForPage (the rectangle given is not used).
    void drawRect(QPainter& painter, TSRectF rect) override;

private:
    // What prints of a sheet: the sheet, or a selection of its print range, made once.
    TSViewDataSource* printedPartOf(int sheet);
    bool isTurned() const;

    QList<Ref<TSSheet>> m_sheets;
    std::vector<Ref<RefCounted>> m_printedParts;
    Ref<PrintInfo> m_printInfo;
    std::vector<PageEntry> m_pageToSheet;
    TSRectF m_currentRectForPage;
};
