/*
 * Answers where columns, rows and pages lie on the desk, and what lies under a point, by passing
 * each question to one of four axis objects: columns or rows, for screen or print. The print flag
 * picks the pair at the time of the call, so switching modes rebuilds nothing. The data source
 * goes along as an argument; without one the lookups return fixed fallbacks and leave the axes
 * alone.
 */
#include "TSPageLayout.h"

#include "PrintInfo.h"
#include "TSTypes.h"
#include "TSViewDataSource.h"

TSPageLayout::TSPageLayout()
{
    // Slot 1 is built with the flag set, and columns() and rows() pick slot 1 while m_print is
    // true; the two must agree.
    for (int i = 0; i < 2; ++i) {
        m_columns[i] = std::make_unique<TSPageAxis>(TSPageAxis::Orientation::Columns, i == 1);
        m_rows[i] = std::make_unique<TSPageAxis>(TSPageAxis::Orientation::Rows, i == 1);
    }
}

TSPageLayout::~TSPageLayout() = default;

void TSPageLayout::setDataSource(const TSViewDataSource* source)
{
    // The pointer is borrowed, not owned. Tables built from the previous source would give wrong
    // positions, so they are dropped at once.
    m_source = source;
    invalidate();
}

void TSPageLayout::setPrint(bool print)
{
    // Needs no invalidate(): each mode has axes of its own.
    m_print = print;
}

void TSPageLayout::invalidate()
{
    for (int i = 0; i < 2; ++i) {
        m_columns[i]->invalidate();
        m_rows[i]->invalidate();
    }
}

TSPageAxis& TSPageLayout::columns() const
{
    return *m_columns[m_print ? 1 : 0];
}

TSPageAxis& TSPageLayout::rows() const
{
    return *m_rows[m_print ? 1 : 0];
}

TSSizeF TSPageLayout::paper() const
{
    const PrintInfo* info = m_source ? m_source->printInfo() : nullptr;
    return TSSizeF::fromQt(info ? info->scaledPaperSize() : PrintInfo().scaledPaperSize());
}

float TSPageLayout::xPointForColumn(int column) const
{
    return m_source ? columns().edgeOfLine(*m_source, column) : 0.0f;
}

float TSPageLayout::yPointForRow(int row) const
{
    return m_source ? rows().edgeOfLine(*m_source, row) : 0.0f;
}

int TSPageLayout::columnAtPoint(TSPointF point, bool exactly, int* previous, int* next) const
{
    if (!m_source) {
        if (next)
            *next = 0;
        if (previous)
            *previous = -1;
        return exactly ? NSNotFound : -1;
    }
    return columns().lineAt(*m_source, point.x, exactly, previous, next);
}

int TSPageLayout::rowAtPoint(TSPointF point, bool exactly, int* previous, int* next) const
{
    if (!m_source) {
        if (next)
            *next = 0;
        if (previous)
            *previous = -1;
        return exactly ? NSNotFound : -1;
    }
    return rows().lineAt(*m_source, point.y, exactly, previous, next);
}

float TSPageLayout::xPointForPage(TSSizeF page) const
{
    if (!m_source)
        return m_print ? 0.0f : 5.0f;
    return columns().pageEdge(*m_source, page.width);
}

float TSPageLayout::yPointForPage(TSSizeF page) const
{
    if (!m_source)
        return m_print ? 0.0f : 5.0f;
    return rows().pageEdge(*m_source, page.height);
}

TSRectF TSPageLayout::pageRectForPage(TSSizeF page, TSPointF* offset) const
{
    // A graphic's frame is relative to the paper's corner, which is the page's origin here.
    if (offset)
        *offset = {0.0f, 0.0f};
    const TSSizeF size = paper();
    return {xPointForPage(page), yPointForPage(page), size.width, size.height};
}

TSRectF TSPageLayout::pageRectAtPoint(TSPointF point, TSSizeF* page) const
{
    // Set before the early returns, so a miss on one axis never leaves a half-filled page.
    if (page)
        *page = {TSNoPage, TSNoPage};
    if (!m_source)
        return {};
    float x = 0.0f;
    float y = 0.0f;
    const int column = columns().pageAt(*m_source, point.x, m_pages.width, &x);
    if (column < 0)
        return {};
    const int row = rows().pageAt(*m_source, point.y, m_pages.height, &y);
    if (row < 0)
        return {};
    if (page)
        *page = {float(column), float(row)};
    const TSSizeF size = paper();
    return {x, y, size.width, size.height};
}

TSRectF TSPageLayout::adjustScroll(TSRectF proposed) const
{
    if (!m_source)
        return proposed;
    // Only the origin is snapped; the size passes through.
    proposed.x = m_columns[0]->snap(*m_source, proposed.x);
    proposed.y = m_rows[0]->snap(*m_source, proposed.y);
    return proposed;
}
