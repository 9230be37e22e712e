/*
 * Keeps the row header wide enough for the widest row name and the last row's number. calcWidth
 * scans all names, while rowNameChanged handles one and rescans only if it must. Both share
 * m_widestName and m_widestRow and finish in applyWidth, which lays out again only after a real
 * change.
 */
#include "TSRowHeaderView.h"

#include "TSRow.h"
#include "TSScrollView.h"
#include "TSSheet.h"
#include "TSView.h"
#include "TSViewDataSource.h"

#include <QFontMetricsF>
#include <algorithm>

TSRowHeaderView::TSRowHeaderView(QWidget* parent) : TSHeaderView(Axis::Rows, parent) {}

void TSRowHeaderView::setScreenScale(float scale)
{
    // Compared through screenScale(), so names are measured again only if the base class really
    // took a new scale.
    const float before = screenScale();
    TSHeaderView::setScreenScale(scale);
    if (screenScale() != before)
        calcWidth();
}

float TSRowHeaderView::labelWidth(const QString& label) const
{
    // Measured in the pixels the label is drawn in, kept in points.
    return float(QFontMetricsF(labelFont(1.0f), this).horizontalAdvance(label)) / screenScale() + 2.0f;
}

void TSRowHeaderView::calcWidth()
{
    m_widestName = 0.0f;
    m_widestRow = -1;
    const TSViewDataSource* source = m_view ? m_view->dataSource() : nullptr;
    if (source) {
        const QFontMetricsF metrics(labelFont(1.0f), this);
        const float scale = screenScale();
        auto measure = [&](int index, const TSRow* row) {
            if (!row || row->name().isEmpty())
                return;
            // Must stay the same formula as labelWidth, since rowNameChanged compares its result
            // with this maximum.
            const float w = float(metrics.horizontalAdvance(row->name())) / scale + 2.0f;
            if (w > m_widestName) {
                m_widestName = w;
                m_widestRow = index;
            }
        };
        // Only row objects carry names.
        if (const TSSheet* sheet = source->viewSheet(); sheet && static_cast<const TSViewDataSource*>(sheet) == source) {
            // The row list may be shorter than the sheet; maxRows() is the last index, hence the +
            // 1.
            const qsizetype end = std::min<qsizetype>(sheet->rows().size(), qsizetype(sheet->maxRows()) + 1);
            for (qsizetype r = 0; r < end; ++r)
                measure(int(r), sheet->rows()[r].get());
        } else {
            for (int r = 0; r <= source->maxRows(); ++r)
                measure(r, source->rowAtIndex(r));
        }
    }
    applyWidth();
}

void TSRowHeaderView::rowNameChanged(int row)
{
    const TSViewDataSource* source = m_view ? m_view->dataSource() : nullptr;
    if (!source || row < 0 || row > source->maxRows()) {
        calcWidth();
        return;
    }
    const TSRow* object = source->rowAtIndex(row);
    const QString name = object ? object->name() : QString();
    const float w = name.isEmpty() ? 0.0f : labelWidth(name);
    // The widest name shrank, so another row may now lead: with widths 80 and 60, cutting the 80
    // to 50 must find the 60.
    if (row == m_widestRow && w < m_widestName) {
        calcWidth();
        return;
    }
    if (w > m_widestName) {
        m_widestName = w;
        m_widestRow = row;
    }
    applyWidth();
}

void TSRowHeaderView::applyWidth()
{
    float width = std::max(40.0f, m_widestName);
    // Past 99,999 rows the numbers themselves no longer fit 40 points: the last, widest one
    // widens the header as a name would.
    if (const TSViewDataSource* source = m_view ? m_view->dataSource() : nullptr)
        width = std::max(width, labelWidth(TSRow::stringForIndex(source->maxRows())));
    // The scale counts too, because an equal width in points covers other pixels at another scale.
    if (width == m_width && m_screenScaleLaidOut == screenScale())
        return;
    m_screenScaleLaidOut = screenScale();
    m_width = width;
    if (m_view)
        if (TSScrollView* scroll = m_view->enclosingScrollView()) {
            scroll->tile();
            scroll->update();
        }
    update();
}
