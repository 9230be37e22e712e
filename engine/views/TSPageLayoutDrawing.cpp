/*
 * Paints the part of a page-layout view that meets a dirty rectangle, on screen or in print. A
 * Drawing object serves one call: run() reads settings, print range and visible lines into members
 * once, then walks the page rows and, inside each, the page columns, handing the pages it meets to
 * drawPage(). That method paints in layers, later ones covering earlier ones: paper, cells, print
 * range outline, repeated lines, header and footer, then selection and marquee. Paper, outline and
 * the last two are for the screen alone.
 */
#include "TSPageLayoutDrawing.h"

#include "AttributedString.h"
#include "PrintInfo.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSControlColors.h"
#include "TSHeaderFooterText.h"
#include "TSMergedCell.h"
#include "TSPageAxis.h"
#include "TSPageLayout.h"
#include "TSPixelSpace.h"
#include "TSPlaceholderString.h"
#include "TSRange.h"
#include "TSRow.h"
#include "TSSelection.h"
#include "TSView.h"
#include "TSViewDataSource.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

namespace {

using Colors = TSControlColors;

// Fills the whole sheet of paper first; the imageable area is then painted white over it, so this
// colour remains as the rim around it.
const QColor PaperColor = QColor::fromRgbF(0.9140625f, 0.9140625f, 0.9140625f);
const QColor ImageableFrameColor = QColor::fromRgbF(0.8671875f, 0.8671875f, 0.8671875f);

// An overlay rectangle in device pixels: every edge v at (v - 0.5) x zoom; the selection
// frame at zoom 2 sits on whole pixels inside the grid line.
QRectF placed(const TSRectF& r, float s, bool frame = false)
{
    // The general formula gives 2v - 1 at zoom 2. Here horizontal positions move half a pixel
    // right and vertical ones half a pixel up: an edge at 10 lands on 19.5 in x and 18.5 in y
    // instead of 19.
    if (frame && s == 2.0f)
        return QRectF(QPointF(2.0 * r.x - 0.5, 2.0 * r.y - 1.5), QPointF(2.0 * r.right() - 0.5, 2.0 * r.bottom() - 1.5));
    return QRectF(QPointF((r.x - 0.5) * s, (r.y - 0.5) * s), QPointF((r.right() - 0.5) * s, (r.bottom() - 0.5) * s));
}

// One page: its paper origin, its lines and the repeated extents in force on it.
struct Page {
    // The paper's corner in view coordinates; margins are added when drawing.
    float px = 0.0f;
    float py = 0.0f;
    // Inclusive ranges. A last line below the first means the page has no cells, which is also the
    // default state.
    int r0 = 0;
    int r1 = -1;
    int c0 = 0;
    int c1 = -1;
    // Room taken by the repeated rows (rh) and repeated columns (rw) ahead of the page's own
    // cells; h and w below cover the page's own lines without them.
    float rh = 0.0f;
    float rw = 0.0f;
    float h = 0.0f;
    float w = 0.0f;
    // The page's place in the grid of pages, from 0.
    int band = 0;
    int columnBand = 0;
};

// Holds references to the painter, the view and its data source, so it must not outlive the call.
// The constructor dereferences the data source: callers have to rule out null first, as
// drawRectLayout() does.
class Drawing {
public:
    Drawing(QPainter& painter, TSView& view, const TSRectF& rect, const TSPageLayoutDrawing::JobFigures* figures)
        : m_painter(painter), m_view(view), m_source(*view.dataSource()), m_rect(rect), m_figures(figures)
    {
    }
    void run();

private:
    void drawPage(const Page& page);
    void drawPrintRangeOutline(const Page& page);
    void drawHeaderFooter(const Page& page, bool header);
    void drawSelection(const Page& page);
    void drawMarquee(const Page& page);
    // The placeholders of a header or footer on this page, filled when it is a printed page.
    AttributedString filled(const AttributedString& text, const Page& page);
    TSRectF cellsRect(_TSPoint from, _TSPoint to) const { return m_view.getRectFromPoint(from, to); }

    QPainter& m_painter;
    TSView& m_view;
    TSViewDataSource& m_source;
    TSRectF m_rect;
    const TSPageLayoutDrawing::JobFigures* m_figures = nullptr;
    bool m_print = false;
    float m_scale = 1.0f;
    float m_inset = 0.0f;
    float m_paperWidth = 0.0f;
    float m_paperHeight = 0.0f;
    float m_left = 0.0f;
    float m_top = 0.0f;
    float m_contentWidth = 0.0f;
    const PrintInfo* m_info = nullptr;
    int m_firstColumn = -1;
    int m_firstRow = -1;
    int m_lastColumn = -1;
    int m_lastRow = -1;
    bool m_hasPrintRange = false;
    int m_topRow = 0;
    int m_bottomRow = 0;
    int m_leftColumn = 0;
    int m_rightColumn = 0;
    // Asked only for pages that show page numbers: counting the pages to print scans the
    // sheet's cells.
    bool m_numbering = false;
    TSSizeF m_pages;
    int m_firstRowBand = 0;
    int m_firstColumnBand = 0;
    // INT_MIN stands for "not read yet"; filled() fetches this and the page count together, on the
    // first page that needs them.
    int m_startNumber = INT_MIN;
    int m_pageCount = 0;
    // The repeated lines, kept at -1 unless both ends of the source's range are valid.
    int m_repeatRowFrom = -1;
    int m_repeatRowTo = -1;
    int m_repeatColumnFrom = -1;
    int m_repeatColumnTo = -1;
    // Made on first use and refilled for each header and footer of the call.
    std::unique_ptr<QTextDocument> m_text;
};

const PrintInfo& setupOf(const TSViewDataSource& source)
{
    if (const PrintInfo* info = source.printInfo())
        return *info;
    // Static, because the caller keeps a pointer to the result in m_info: a local default would be
    // gone by the time pages are drawn.
    static const Ref<PrintInfo> defaults = makeRef<PrintInfo>();
    return *defaults;
}

// The counter of a page row or column: from 1 on the first page at or after the print
// area's first line, 0 past the printed pages, -1 before the print area.
int pageCounter(int band, int firstBand, float pages)
{
    if (band < firstBand)
        return -1;
    // With firstBand 2 and 3 pages, bands 2, 3 and 4 count 1, 2 and 3, and band 5 gives 0.
    // filled() treats 0 and -1 alike, as a page without a number.
    const int counter = band - firstBand + 1;
    return float(counter) > pages ? 0 : counter;
}

// The first page whose first line lies at or after the given line.
int firstBandFrom(TSPageAxis& axis, const TSViewDataSource& source, int line)
{
    // A negative line means the print area starts with the sheet.
    if (line < 0)
        return 0;
    const int k = axis.bandOfLine(source, line);
    return axis.band(source, k).first < line ? k + 1 : k;
}

void Drawing::run()
{
    m_print = m_view.print();
    m_scale = m_view.scaleFactor();
    m_inset = m_print ? 0.0f : 5.0f;
    m_info = &setupOf(m_source);
    const QSizeF paper = m_info->scaledPaperSize();
    m_paperWidth = float(paper.width());
    m_paperHeight = float(paper.height());
    m_left = m_info->leftMargin();
    m_top = m_info->topMargin();
    m_contentWidth = m_paperWidth - (m_info->leftMargin() + m_info->rightMargin());
    // Written as a negated comparison so that a NaN size ends the drawing as well as a zero or
    // negative one.
    if (!(m_paperWidth > 0.0f) || !(m_paperHeight > 0.0f))
        return;

    if (const TSPrintRange* range = m_source.printRange()) {
        m_hasPrintRange = true;
        m_firstColumn = range->fromColumnIndex() != 0 ? range->fromColumnIndex() : -1;
        m_firstRow = range->fromRowIndex() != 0 ? range->fromRowIndex() : -1;
        m_lastColumn = range->toColumnIndex();
        m_lastRow = range->toRowIndex();
    } else if (m_print) {
        // Figures handed in by the caller spare asking the source for the printed extent again on
        // each call.
        const _TSPoint extent = m_figures ? m_figures->printedExtent : m_source.printColumnsRows();
        m_lastColumn = extent.column;
        m_lastRow = extent.row;
    } else {
        m_lastColumn = m_source.maxColumns();
        m_lastRow = m_source.maxRows();
    }
    // With no range and an empty extent all four are negative, and there is no page to draw.
    if (m_firstColumn < 0 && m_firstRow < 0 && m_lastColumn < 0 && m_lastRow < 0)
        return;
    if (const TSRowRange* repeat = m_source.repeatRowHeader(); repeat && repeat->fromRowIndex() >= 0 && repeat->toRowIndex() >= 0) {
        m_repeatRowFrom = repeat->fromRowIndex();
        m_repeatRowTo = repeat->toRowIndex();
    }
    if (const TSColumnRange* repeat = m_source.repeatColumnHeader();
        repeat && repeat->fromColumnIndex() >= 0 && repeat->toColumnIndex() >= 0) {
        m_repeatColumnFrom = repeat->fromColumnIndex();
        m_repeatColumnTo = repeat->toColumnIndex();
    }

    const int maxRows = m_source.maxRows();
    const int maxColumns = m_source.maxColumns();
    // The lines under the rectangle's corners, kept within the sheet. drawPage() trims a page with
    // them only where they fall inside that page's own range.
    m_topRow = std::max(0, m_view.rowAtPointLayout(m_rect.origin(), false));
    m_bottomRow = std::min(maxRows, m_view.rowAtPointLayout({m_rect.x, m_rect.bottom()}, false));
    m_leftColumn = std::max(0, m_view.columnAtPointLayout(m_rect.origin(), false));
    m_rightColumn = std::min(maxColumns, m_view.columnAtPointLayout({m_rect.right(), m_rect.y}, false));

    TSPageAxis& rows = m_view.pageLayout().rows();
    TSPageAxis& columns = m_view.pageLayout().columns();
    const int rowBands = rows.bandCount(m_source);
    const int columnBands = columns.bandCount(m_source);
    // Page numbers are counted from these bands, the first ones that start inside the print area.
    m_firstRowBand = firstBandFrom(rows, m_source, m_firstRow);
    m_firstColumnBand = firstBandFrom(columns, m_source, m_firstColumn);
    // The desk inset is taken off before asking: on screen a rectangle starting at 5 asks for
    // position 0. The answer holds for all page rows, so it is looked up once, outside the loop.
    const int firstVisibleColumnBand = columns.firstBandEndingAfter(m_source, m_rect.x - m_inset);
    for (int k = rows.firstBandEndingAfter(m_source, m_rect.y - m_inset); k < rowBands; ++k) {
        const TSPageAxis::Band rowBand = rows.band(m_source, k);
        // Bands come in ascending order, so the first one past the sheet or the rectangle ends the
        // walk. A page that starts exactly on the rectangle's far edge is already outside.
        if (rowBand.first > maxRows || !(rowBand.pageEdge < m_rect.bottom()))
            break;
        Page page;
        page.py = rowBand.pageEdge;
        page.r0 = rowBand.first;
        page.r1 = rowBand.last;
        // Printing stops after the last printed row and cuts the page that holds it: with last row
        // 50, a page of rows 40 to 79 becomes 40 to 50. On screen pages keep all their lines.
        if (m_print) {
            if (page.r0 > m_lastRow)
                break;
            page.r1 = std::min(page.r1, m_lastRow);
        }
        page.rh = rowBand.repeated;
        // Measured after the cut above, so h covers just the rows that will be drawn.
        // heightFromRowIndex() is not asked for a reversed range.
        page.h = page.r1 >= page.r0 ? m_source.heightFromRowIndex(page.r0, page.r1) : 0.0f;
        page.band = k;
        // The row half of the page stays as set above while this loop overwrites the column half
        // for each page across.
        for (int m = firstVisibleColumnBand; m < columnBands; ++m) {
            const TSPageAxis::Band columnBand = columns.band(m_source, m);
            if (columnBand.first > maxColumns || !(columnBand.pageEdge < m_rect.right()))
                break;
            page.px = columnBand.pageEdge;
            page.c0 = columnBand.first;
            page.c1 = columnBand.last;
            if (m_print) {
                // Leaves the column loop alone; the next page row still has to be drawn.
                if (page.c0 > m_lastColumn)
                    break;
                page.c1 = std::min(page.c1, m_lastColumn);
            }
            page.rw = columnBand.repeated;
            page.w = page.c1 >= page.c0 ? m_source.widthFromColumnIndex(page.c0, page.c1) : 0.0f;
            page.columnBand = m;
            drawPage(page);
        }
    }
}

void Drawing::drawPage(const Page& page)
{
    QPainter& p = m_painter;
    if (!m_print) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(QRectF(page.px, page.py, m_paperWidth, m_paperHeight), PaperColor);
        QRectF imageable = m_info->scaledImageablePageBounds();
        // The imageable bounds count y from the paper's bottom, the view from its top, so y is
        // flipped. On paper 800 high, an area 700 high at y 60 moves to 800 - 700 - 60 = 40 from
        // the top.
        imageable.moveTop(m_paperHeight - imageable.height() - imageable.y());
        imageable.translate(page.px, page.py);
        p.fillRect(imageable, Qt::white);
        QPen frame(ImageableFrameColor, 0.0);
        p.setPen(frame);
        p.setBrush(Qt::NoBrush);
        p.drawRect(imageable);
    }

    // The page's cells, only the rows and columns that meet the dirty rectangle.
    if (page.r1 >= page.r0 && page.c1 >= page.c0) {
        // The page's own cells begin after the margin and the repeated lines.
        float cellsX = page.px + m_left + page.rw;
        float cellsY = page.py + m_top + page.rh;
        int top = page.r0, bottom = page.r1, left = page.c0, right = page.c1;
        // When the rectangle starts further down this page, the rows above it are skipped and y
        // has to be looked up for the new first row. For rows 40 to 79 and a visible top of 55,
        // drawing starts at 55. If the visible top is the page's first row, the position above
        // already holds.
        if (page.r0 < m_topRow && m_topRow <= page.r1) {
            top = m_topRow;
            cellsY = m_view.yPointForRow(top);
        }
        if (page.r0 <= m_bottomRow && m_bottomRow < page.r1)
            bottom = m_bottomRow;
        if (page.c0 < m_leftColumn && m_leftColumn <= page.c1) {
            left = m_leftColumn;
            cellsX = m_view.xPointForColumn(left);
        }
        if (page.c0 <= m_rightColumn && m_rightColumn < page.c1)
            right = m_rightColumn;
        // A page drawn in full gets one unit more than the sum of its rows, as the repeated blocks
        // do below. Once either end is trimmed page.h no longer describes the run, so the
        // remaining rows are summed instead.
        const float height = top == page.r0 && bottom == page.r1 ? page.h + 1.0f : m_source.heightFromRowIndex(top, bottom);
        const float width = left == page.c0 && right == page.c1 ? page.w + 1.0f : m_source.widthFromColumnIndex(left, right);
        m_source.drawCellsInRect(p, {cellsX, cellsY, width, height}, top, bottom, left, right, m_scale,
                                 m_view.regardPageMargins(), m_print, m_view.drawingDelegate());
    }

    // Comes after the cells, which would otherwise paint over the outline.
    if (!m_print && m_hasPrintRange)
        drawPrintRangeOutline(page);
    // Repeated rows sit at the top margin, moved right by rw to line up with the page's columns.
    // Unlike the page's own cells, they are drawn with the print argument true on screen too, and
    // without the drawing delegate.
    if (page.rh > 0.0f && m_repeatRowFrom >= 0 && page.c1 >= page.c0)
        m_source.drawCellsInRect(p, {page.px + m_left + page.rw, page.py + m_top, page.w + 1.0f, page.rh + 1.0f},
                                 m_repeatRowFrom, m_repeatRowTo, page.c0, page.c1, m_scale, m_view.regardPageMargins(),
                                 true, nullptr);
    // The same for repeated columns: at the left margin, moved down by rh to line up with the
    // page's rows.
    if (page.rw > 0.0f && m_repeatColumnFrom >= 0 && page.r1 >= page.r0)
        m_source.drawCellsInRect(p, {page.px + m_left, page.py + m_top + page.rh, page.rw + 1.0f, page.h + 1.0f},
                                 page.r0, page.r1, m_repeatColumnFrom, m_repeatColumnTo, m_scale,
                                 m_view.regardPageMargins(), true, nullptr);
    if (m_source.hasHeader())
        drawHeaderFooter(page, true);
    if (m_source.hasFooter())
        drawHeaderFooter(page, false);
    // Editing marks belong to the screen and must not reach a printed page.
    if (!m_print) {
        drawSelection(page);
        drawMarquee(page);
    }
}

void Drawing::drawPrintRangeOutline(const Page& page)
{
    const int firstColumn = std::max(m_firstColumn, 0);
    const int firstRow = std::max(m_firstRow, 0);
    const bool columnsIn = page.c0 >= firstColumn && page.c0 <= m_lastColumn;
    const bool rowsIn = page.r0 >= firstRow && page.r0 <= m_lastRow;
    const float top = page.py + m_top + page.rh;
    // If the range ends before this page does, its edges stop at the far side of the range's last
    // line; otherwise the end is worked out from the page's extents.
    const float xEnd = m_lastColumn < page.c1 ? m_view.xPointForColumn(m_lastColumn) + m_source.columnWidthAtIndex(m_lastColumn)
                                              : page.px + m_left + page.w;
    const float yEnd = m_lastRow < page.r1 ? m_view.yPointForRow(m_lastRow) + m_source.rowHeightAtIndex(m_lastRow)
                                           : page.py + m_top + page.h + page.rh;
    const float s = m_scale;
    // Coordinates are device pixels from here on, which is why line() below multiplies by the zoom
    // itself.
    TSPixelSpace overlay(m_painter);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    // A cosmetic pen: the thinnest line, its dashes counted in pixels.
    QPen pen(Qt::black, 0.0);
    // The same settings as TSPageBreaks::linePen(), which serves normal mode. The offset of 3
    // starts a line inside its first dash: 2 pixels on, 3 off, then 5 on, 3 off.
    pen.setCosmetic(true);
    pen.setDashPattern({5.0, 3.0});
    pen.setDashOffset(3.0);
    pen.setCapStyle(Qt::FlatCap);
    auto line = [&](float x0, float y0, float x1, float y1) {
        QPainterPath path;
        // The half-unit shift matches placed(), so the outline falls on the same edges as the
        // other overlays.
        path.moveTo((x0 - 0.5) * s, (y0 - 0.5) * s);
        path.lineTo((x1 - 0.5) * s, (y1 - 0.5) * s);
        m_painter.strokePath(path, pen);
    };
    // Drawn where a page starts with the range's first row. A range from row 0 is held as -1,
    // matches no page and gets no top edge; the left edge below follows the same rule.
    if (page.r0 == m_firstRow && columnsIn)
        line(page.px + m_left, top, xEnd, top);
    // The closing edge goes on the page that holds the last row, wherever on the page that row
    // lies.
    if (m_lastRow >= page.r0 && m_lastRow <= page.r1 && columnsIn) {
        const float y = m_view.yPointForRow(m_lastRow) + m_source.rowHeightAtIndex(m_lastRow);
        line(page.px + m_left + page.rw, y, xEnd, y);
    }
    if (page.c0 == m_firstColumn && rowsIn)
        line(page.px + m_left, top, page.px + m_left, yEnd);
    if (m_lastColumn >= page.c0 && m_lastColumn <= page.c1 && rowsIn) {
        const float x = m_view.xPointForColumn(m_lastColumn) + m_source.columnWidthAtIndex(m_lastColumn);
        line(x, top, x, yEnd);
    }
}

AttributedString Drawing::filled(const AttributedString& text, const Page& page)
{
    // Placeholders are replaced in a copy, since the source's text is needed unchanged for the
    // next page.
    AttributedString copy = text;
    if (!TSPlaceholderString::hasPageNumberPlaceholder(copy) && !TSPlaceholderString::hasPageCountPlaceholder(copy))
        return copy;
    // Reached only by text with a placeholder, and the answer is kept for the rest of the call.
    if (!m_numbering) {
        m_numbering = true;
        m_pages = m_view.pagesSizeToPrint();
    }
    const int pageRow = pageCounter(page.band, m_firstRowBand, m_pages.height);
    const int pageColumn = pageCounter(page.columnBand, m_firstColumnBand, m_pages.width);
    // Pages outside the print area, or a sheet with nothing to print, keep their placeholders as
    // they are.
    if (pageRow < 1 || pageColumn < 1 || m_pages.width < 1.0f || m_pages.height < 1.0f)
        return copy;
    if (m_startNumber == INT_MIN) {
        m_startNumber = m_figures ? m_figures->startNumber : m_source.printStartPageNumber();
        m_pageCount = m_figures ? m_figures->pageCount : m_source.printPageCount();
    }
    // Pages count down each column of pages first, then across.
    if (TSPlaceholderString::hasPageNumberPlaceholder(copy)) {
        // With start number 1 and 3 pages down, the second page of the second column gets 1 + 1 *
        // 3 + 2 - 1 = 5.
        const int number = m_startNumber + (pageColumn - 1) * int(m_pages.height) + pageRow - 1;
        TSMutablePlaceholderString::replaceAllPlaceholder(copy, TSPageNumberPlaceholder, QString::number(number));
    }
    if (TSPlaceholderString::hasPageCountPlaceholder(copy))
        TSMutablePlaceholderString::replaceAllPlaceholder(copy, TSPageCountPlaceholder, QString::number(m_pageCount));
    return copy;
}

void Drawing::drawHeaderFooter(const Page& page, bool header)
{
    const float x = page.px + m_left - 0.5f;
    // The band spans the whole printable width, repeated columns or not.
    const float width = m_contentWidth;
    const float margin = header ? m_source.headerMargin() : m_source.footerMargin();
    const float pageBottom = page.py + m_paperHeight;
    // A provisional band 10 high: the header hangs its margin below the paper's top, the footer
    // ends its margin above the bottom. With the bottom at 800 and a margin of 30 the footer
    // starts at 760.
    TSRectF band{x, header ? page.py + margin : pageBottom - margin - 10.0f, width, 10.0f};
    const TSRectF hiding = m_view.hidingHeaderFooterRect();
    // Tested against the provisional height, before any layout work. A hit leaves out the text and
    // the frame alike.
    if (!hiding.isEmpty() && band.intersects(hiding))
        return;
    const AttributedString& text = header ? m_source.header() : m_source.footer();
    // Pages with repeated lines lay the text out over the whole band as well.
    if (!text.isEmpty()) {
        if (!m_text)
            m_text = std::make_unique<QTextDocument>();
        // Placeholders are filled before the layout, because the band's height depends on the
        // final text.
        TSHeaderFooterText::setText(*m_text, filled(text, page), width);
        band.height = float(m_text->documentLayout()->documentSize().height());
        // A footer grows upwards: its lower edge keeps the margin, so y is worked out again from
        // the real height.
        if (!header)
            band.y = pageBottom - margin - band.height;
    }
    // Has to wait for the real height, as a tall text can reach the rectangle where the
    // provisional band does not.
    if (!band.intersects(m_rect))
        return;
    // Blank text still sets the band's height but is not painted. Text that passes this test is
    // not empty, so m_text was created above.
    if (!text.string().trimmed().isEmpty()) {
        m_painter.save();
        m_painter.setRenderHint(QPainter::Antialiasing, true);
        m_painter.setRenderHint(QPainter::TextAntialiasing, true);
        m_painter.translate(band.x, band.y);
        m_text->drawContents(&m_painter);
        m_painter.restore();
    }
    // On screen the band is framed even when it holds no text.
    if (!m_print) {
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(Colors::lightGrayColor(1.0), 0.0);
        pen.setCosmetic(true);
        m_painter.setPen(pen);
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(band.toQt());
    }
}

// The corners of a selection or marquee with whole rows or columns spelled out.
void normalized(const TSViewDataSource& source, _TSPoint& from, _TSPoint& to)
{
    // A negative start means whole rows, and the end is replaced too: with maxColumns() at 20,
    // columns -1 to -1 become 0 to 20.
    if (from.column < 0) {
        from.column = 0;
        to.column = source.maxColumns();
    }
    if (from.row < 0) {
        from.row = 0;
        to.row = source.maxRows();
    }
    // Corners may arrive in either order; the page tests and clamps that follow need the smaller
    // one in from.
    if (to.column < from.column)
        std::swap(to.column, from.column);
    if (to.row < from.row)
        std::swap(to.row, from.row);
}

void Drawing::drawSelection(const Page& page)
{
    TSSelection* selection = m_view.selection();
    if (!selection || selection->isEmpty())
        return;
    const bool isRange = selection->isRange();
    // Hiding applies to a selection that is not a range; ranges are drawn regardless.
    if (m_view.hideSelection() && !isRange)
        return;
    _TSPoint from = selection->from();
    _TSPoint to = selection->to();
    const _TSPoint current = selection->current();
    const TSRectF currentRect = cellsRect(current, current);
    const bool merged = selection->isSingleMergedCell();
    // The block supplies its own corners, so the frame surrounds all of it. The clamp to 0 allows
    // for the negative corners of whole rows or columns, and the cast below relies on the
    // isMergedCell() test.
    if (merged) {
        const TSCell* cell = m_source.cellAtColumnIndex(std::max(from.column, 0), std::max(from.row, 0));
        if (cell && cell->isMergedCell()) {
            const auto* block = static_cast<const TSMergedCell*>(cell);
            from = {block->fromColumn()->index(), block->fromRow()->index()};
            to = {block->toColumn()->index(), block->toRow()->index()};
        }
    }
    normalized(m_source, from, to);
    if (page.r1 < from.row || page.r0 > to.row || page.c1 < from.column || page.c0 > to.column)
        return;
    const float s = m_scale;
    const bool active = m_view.isActiveEditView();
    // Which of the selection's sides lie on this page. Rows 30 to 50 over pages 0 to 39 and 40 to
    // 79 give the first page the top side and the second the bottom one.
    const bool top = page.r0 <= from.row, bottom = page.r1 >= to.row;
    const bool left = page.c0 <= from.column, right = page.c1 >= to.column;
    const TSRectF frameRect = !isRange && !merged ? currentRect : cellsRect(from, to);

    TSPixelSpace overlay(m_painter);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    // The frame is drawn from the whole selection's rectangle on each page it touches, so it is
    // clipped to this page's cells. Where a side really ends here the clip grows by 1 pixel, since
    // half of the 2-pixel pen lies outside the rectangle and would be cut off.
    if (!(top && bottom && left && right)) {
        QRectF clip = placed(cellsRect({page.c0, page.r0}, {page.c1, page.r1}), s);
        clip.adjust(left ? -1.0 : 0.0, top ? -1.0 : 0.0, right ? 1.0 : 0.0, bottom ? 1.0 : 0.0);
        m_painter.setClipRect(clip, Qt::IntersectClip);
    }
    QPen pen(active ? Colors::alternateSelectedControlColor(0.35) : Colors::grayColor(0.35), 2.0);
    // Qt's default bevel join would cut off the frame's corners.
    pen.setJoinStyle(Qt::MiterJoin);
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(placed(frameRect, s, true));
    if (!isRange)
        return;

    // The fill covers just the part of the range on this page.
    const _TSPoint fillFrom{std::max(from.column, page.c0), std::max(from.row, page.r0)};
    const _TSPoint fillTo{std::min(to.column, page.c1), std::min(to.row, page.r1)};
    QRectF fill = placed(cellsRect(fillFrom, fillTo), s);
    QRectF hole = placed(currentRect, s);
    const bool retina = s == 2.0f;
    // Distances from the selection's sides to the fill, leaving room for the frame. Keep the
    // hundredths: with antialiasing off they can decide which pixel an edge falls on.
    const qreal insetTop = retina ? 2.99 : 3.0, insetBottom = retina ? 3.0 : 2.99;
    const qreal insetLeft = 3.0, insetRight = 2.99;
    // Moves one side of the fill inwards, and the hole's side with it when the two coincide. The
    // comparison must come before the fill changes. A hole left sticking out of the fill would
    // have that strip painted by the odd-even rule.
    auto inset = [&](bool on, qreal amount, auto get, auto set) {
        if (!on)
            return;
        const qreal side = get(fill);
        if (get(hole) == side)
            set(hole, side + amount);
        set(fill, side + amount);
    };
    // Sides that continue on another page are not moved, so there the fill runs up to the edge of
    // the page's cells. Bottom and right take negative amounts because inwards means a smaller
    // coordinate.
    inset(top, insetTop, [](const QRectF& r) { return r.top(); }, [](QRectF& r, qreal v) { r.setTop(v); });
    inset(bottom, -insetBottom, [](const QRectF& r) { return r.bottom(); }, [](QRectF& r, qreal v) { r.setBottom(v); });
    inset(left, insetLeft, [](const QRectF& r) { return r.left(); }, [](QRectF& r, qreal v) { r.setLeft(v); });
    inset(right, -insetRight, [](const QRectF& r) { return r.right(); }, [](QRectF& r, qreal v) { r.setRight(v); });
    QPainterPath path;
    // Under this rule the area inside both rectangles stays unpainted, which leaves the current
    // cell clear.
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(fill);
    // Adding the hole on a page without the current cell would do the reverse: lying outside the
    // fill, it would be painted.
    const bool currentHere = current.row >= page.r0 && current.row <= page.r1 && current.column >= page.c0
        && current.column <= page.c1;
    if (currentHere)
        path.addRect(hole);
    m_painter.fillPath(path, active ? Colors::selectedControlColor(0.35) : Colors::lightGrayColor(0.35));
}

void Drawing::drawMarquee(const Page& page)
{
    const _TSPointRange handle = m_view.handle();
    // Either corner missing means there is no marquee.
    if (handle.from == TSNotFoundPoint || handle.to == TSNotFoundPoint)
        return;
    _TSPoint from = handle.from, to = handle.to;
    normalized(m_source, from, to);
    if (page.r1 < from.row || page.r0 > to.row || page.c1 < from.column || page.c0 > to.column)
        return;
    const _TSPoint clampedFrom{std::max(from.column, page.c0), std::max(from.row, page.r0)};
    const _TSPoint clampedTo{std::min(to.column, page.c1), std::min(to.row, page.r1)};
    QRectF r = placed(cellsRect(clampedFrom, clampedTo), m_scale);
    // Gives the same positions at zoom 2 as the frame variant of placed(): 2v - 1 becomes 2v - 0.5
    // in x and 2v - 1.5 in y.
    if (m_scale == 2.0f)
        r.translate(0.5, -0.5);
    QPainterPath path;
    // Each side is added only on the page where the marquee really ends, so it stays open where it
    // runs on to another page.
    if (page.r0 <= from.row) {
        path.moveTo(r.topLeft());
        path.lineTo(r.topRight());
    }
    if (page.r1 >= to.row) {
        path.moveTo(r.bottomLeft());
        path.lineTo(r.bottomRight());
    }
    if (page.c0 <= from.column) {
        path.moveTo(r.topLeft());
        path.lineTo(r.bottomLeft());
    }
    if (page.c1 >= to.column) {
        path.moveTo(r.topRight());
        path.lineTo(r.bottomRight());
    }
    // A page in the middle of a large marquee has none of its sides.
    if (path.isEmpty())
        return;
    TSPixelSpace overlay(m_painter);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    const bool active = m_view.isActiveEditView();
    // A solid line first, then grey dashes over it, so the first colour shows through the gaps.
    m_painter.strokePath(path, QPen(active ? Colors::selectedControlColor(0.65) : Colors::lightGrayColor(0.65), 2.0));
    QPen dashed(Colors::grayColor(0.35), 2.0);
    // Dashes count in pen widths: 3 on, 5 off.
    dashed.setDashPattern({1.5, 2.5});
    // Qt's default square cap would add half the pen width at both ends, turning 3 on, 5 off into
    // 5 on, 3 off.
    dashed.setCapStyle(Qt::FlatCap);
    m_painter.strokePath(path, dashed);
}

} // namespace

// Gathers the figures in one go, so a caller that draws page after page can pass them to
// drawRectLayout() instead of having them worked out on each call.
TSPageLayoutDrawing::JobFigures TSPageLayoutDrawing::jobFigures(const TSViewDataSource& source)
{
    // The values must stay in the order of the struct's fields.
    return {source.printColumnsRows(), source.printStartPageNumber(), source.printPageCount()};
}

void TSPageLayoutDrawing::drawRectLayout(QPainter& painter, TSView& view, const TSRectF& rect, const JobFigures* figures)
{
    // Drawing's constructor dereferences the data source, so this test has to come first. Null
    // figures are fine: they are then read from the source as needed.
    if (!view.dataSource())
        return;
    Drawing(painter, view, rect, figures).run();
}
