#pragma once

#include "TSPageAxis.h"
#include "TSViewGeometry.h"

#include <memory>

class TSViewDataSource;

// The page-layout geometry of a sheet view: whole papers side by side on the desk (from 5
// with gaps of 8 on screen, from 0 without gaps when printing), each holding its share of
// columns and rows after the margins and the repeated header lines. Lookups take O(log n)
// plus the lines of one page.
class TSPageLayout {
public:
    TSPageLayout();
    ~TSPageLayout();

    void setDataSource(const TSViewDataSource* source);
    const TSViewDataSource* dataSource() const { return m_source; }
    void setPrint(bool print);
    bool print() const { return m_print; }
    // Pages across and down, as the view keeps them: they bound the page lookup.
    void setPages(TSSizeF pages) { m_pages = pages; }
    TSSizeF pages() const { return m_pages; }
    // Drops every kept table (they also notice changes of the geometry on their own).
    void invalidate();

    float xPointForColumn(int column) const;
    float yPointForRow(int row) const;
    int columnAtPoint(TSPointF point, bool exactly, int* previous = nullptr, int* next = nullptr) const;
    int rowAtPoint(TSPointF point, bool exactly, int* previous = nullptr, int* next = nullptr) const;
    TSRectF pageRectForPage(TSSizeF page, TSPointF* offset = nullptr) const;
    float xPointForPage(TSSizeF page) const;
    float yPointForPage(TSSizeF page) const;
    TSRectF pageRectAtPoint(TSPointF point, TSSizeF* page = nullptr) const;
    TSRectF adjustScroll(TSRectF proposed) const;

    // The axes of the current arrangement, for walks over whole pages.
    TSPageAxis& columns() const;
    TSPageAxis& rows() const;

private:
    TSSizeF paper() const;

    const TSViewDataSource* m_source = nullptr;
    bool m_print = false;
    TSSizeF m_pages;
    // Index 0 the screen arrangement, 1 the printing one (snapping always uses the screen's).
    mutable std::unique_ptr<TSPageAxis> m_columns[2];
    mutable std::unique_ptr<TSPageAxis> m_rows[2];
};
