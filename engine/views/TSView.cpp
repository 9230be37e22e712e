/*
 * Binds a widget to one data source and answers geometry questions through one of two layout
 * objects, chosen by m_mode. Changes arrive in sheetChanged, which marks the layout stale or drops
 * a cached size and asks for a repaint; the work itself waits for the event loop, for a getter
 * that needs a size, or for paintEvent. layout() is where the extents are computed, and
 * m_needsLayout tells the getters whether those can still be used. paintEvent finishes a pending
 * layout, sets the painter to view units and passes the dirty rectangle to drawRect. Headers,
 * scroll view and accessibility nodes depend on the same state, so setDataSource and setMode bring
 * them up to date in a fixed order.
 */
#include "TSView.h"

#include "NotificationCenter.h"
#include "TSClipView.h"
#include "ObjectVariant.h"
#include "TSAccessibilityFactory.h"
#include "TSColumn.h"
#include "TSColumnHeaderView.h"
#include "TSFreezedSplitView.h"
#include "TSGraphicView.h"
#include "TSGridAccessibility.h"
#include "TSNormalLayout.h"
#include "TSNotifications.h"
#include "TSPageBreaks.h"
#include "TSPageLayout.h"
#include "TSRow.h"
#include "TSRowHeaderView.h"
#include "TSScrollView.h"
#include "TSSheet.h"
#include "TSViewDataSource.h"
#include "TSViewHost.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace {

const QString ShowCommentHintChanged = QStringLiteral("ShowCommentHintChanged");
const QString ShowNumberFitHintChanged = QStringLiteral("ShowNumberFitHintChanged");
// Posted by a sheet as it closes: its views let go of it.
const QString SheetClosed = QStringLiteral("closed");

// The grey of the desk around the grid and the pages.
const QColor DeskColor = QColor::fromRgbF(0.671f, 0.695f, 0.730f);

} // namespace

TSView::TSView(QWidget* parent)
    : QWidget(parent), m_normal(std::make_unique<TSNormalLayout>()), m_pageLayout(std::make_unique<TSPageLayout>()),
      m_columnBreaks(std::make_unique<TSPageBreaks>(TSPageBreaks::Axis::Columns)),
      m_rowBreaks(std::make_unique<TSPageBreaks>(TSPageBreaks::Axis::Rows))
{
    // Qt no longer clears the widget before a paint, so the desk fill in drawRect has to come
    // before the cells and graphics.
    setAttribute(Qt::WA_OpaquePaintEvent);
    TSAccessibilityFactory::install();
    setHasColumnHeader(true);
    setHasRowHeader(true);
    m_placeholder = makeRef<TSSheet>();
    // The view keeps only a bare pointer to its data source, so m_placeholder holds the reference
    // that keeps this first sheet alive. Being called from the constructor, setDataSource runs as
    // TSView's own version, even for a subclass that overrides it.
    setDataSource(m_placeholder.get());
    createPlaceholderSelection();
    clearHandle();
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Both callbacks capture a bare this, so the destructor has to remove the observer before the
    // view goes.
    center.addObserver(this, ShowCommentHintChanged, nullptr, [this](const Notification&) { setNeedsDisplay(); });
    center.addObserver(this, ShowNumberFitHintChanged, nullptr, [this](const Notification&) { setNeedsDisplay(); });
}

TSView::~TSView()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    // Its nodes announce their end while the view still answers.
    m_accessibility.reset();
    // No layout now: the scroll view around may already be going.
    observeDataSource(false);
    m_dataSource = nullptr;
    // The headers sit in other widgets' parent chains and may already have been deleted there. The
    // QPointer then reads null and the delete does nothing.
    delete m_columnHeader.data();
    delete m_rowHeader.data();
    setSelection(nullptr);
    if (m_placeholder)
        m_placeholder->close();
}

// --- Binding

void TSView::observeDataSource(bool observe)
{
    // The observer is registered on the sheet behind the source, which for a selection is another
    // object than the source itself. It is looked up through m_dataSource, so the call with false
    // must come before that pointer changes and the call with true after it.
    TSSheet* sheet = m_dataSource ? m_dataSource->viewSheet() : nullptr;
    if (!sheet)
        return;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    if (!observe) {
        center.removeObserver(this, TSNotification::SheetChanged, sheet);
        return;
    }
    center.addObserver(this, TSNotification::SheetChanged, sheet, [this](const Notification& n) { sheetChanged(n); });
}

void TSView::setDataSource(TSViewDataSource* source)
{
    if (source == m_dataSource)
        return;
    // The order matters from here on: the old sheet is let go while m_dataSource still leads to
    // it, and both layouts get the new source before layout() asks them for positions. A null
    // source takes the same path and ends with zero sizes.
    observeDataSource(false);
    m_dataSource = source;
    m_columnBreaks->invalidate();
    m_rowBreaks->invalidate();
    m_normal->setDataSource(source);
    m_pageLayout->setDataSource(source);
    observeDataSource(true);
    retargetSelection();
    layout();
    adjustScroll(visibleRect());
    if (m_rowHeader)
        rowHeaderView()->calcWidth();
    setNeedsDisplay();
    if (m_accessibility)
        m_accessibility->clearAccessibilityObjects();
}

float TSView::scaleFactor() const
{
    return m_columnHeader ? m_columnHeader->scaleFactor() : 1.0f;
}

void TSView::setMode(int mode)
{
    if (mode == m_mode)
        return;
    // xPointForColumn and its relatives branch on m_mode, so it has to change before layout()
    // measures anything.
    m_mode = mode;
    layout();
    setNeedsDisplay();
    if (TSScrollView* scroll = enclosingScrollView()) {
        scroll->reflectScrolledClipView(scroll->contentClipView());
        scroll->update();
    }
    if (m_accessibility && m_accessibility->isInUse())
        m_accessibility->focusedUIElementChangedNotification();
}

// --- Headers

TSColumnHeaderView* TSView::createColumnHeaderView()
{
    return new TSColumnHeaderView;
}

TSRowHeaderView* TSView::createRowHeaderView()
{
    return new TSRowHeaderView;
}

TSColumnHeaderView* TSView::columnHeaderView() const
{
    // The cast holds because setColumnHeaderView is the one place that stores this pointer, and it
    // takes a TSColumnHeaderView.
    return static_cast<TSColumnHeaderView*>(m_columnHeader.data());
}

TSRowHeaderView* TSView::rowHeaderView() const
{
    return static_cast<TSRowHeaderView*>(m_rowHeader.data());
}

void TSView::setHasColumnHeader(bool has)
{
    if (has == m_hasColumnHeader)
        return;
    m_hasColumnHeader = has;
    if (has && !m_columnHeader)
        setColumnHeaderView(createColumnHeaderView());
    // Turned off, the header stays: the zoom is read through it.
}

void TSView::setHasRowHeader(bool has)
{
    if (has == m_hasRowHeader)
        return;
    m_hasRowHeader = has;
    if (has && !m_rowHeader)
        setRowHeaderView(createRowHeaderView());
    else if (!has && m_rowHeader) {
        // The header is only detached from its parent. m_rowHeader still owns it, and the
        // destructor deletes it.
        m_rowHeader->hide();
        m_rowHeader->setParent(nullptr);
    }
}

void TSView::setColumnHeaderView(TSColumnHeaderView* view)
{
    if (view == m_columnHeader.data())
        return;
    // Installing a header hands over its ownership, and the previous one is destroyed here. The
    // test above keeps a header that is installed twice from being deleted while in use.
    delete m_columnHeader.data();
    m_columnHeader = view;
    if (view)
        view->setSpreadsheetView(this);
}

void TSView::setRowHeaderView(TSRowHeaderView* view)
{
    if (view == m_rowHeader.data())
        return;
    delete m_rowHeader.data();
    m_rowHeader = view;
    if (view) {
        view->setSpreadsheetView(this);
        view->calcWidth();
    }
}

// --- Layout

void TSView::setNeedsLayout()
{
    // Two flags with separate jobs: m_needsLayout says the sizes are stale, m_layoutPosted that a
    // call is already queued. A thousand row height changes in one command thus queue one call. If
    // a getter lays out first, the queued call finds nothing left to do.
    m_needsLayout = true;
    if (m_layoutPosted)
        return;
    m_layoutPosted = true;
    // With this as the context object, Qt drops the queued call if the view is destroyed before it
    // runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the layout runs, so that a change made during it can queue another.
            // For a hidden view m_needsLayout stays set, and showEvent or a size getter picks it
            // up.
            m_layoutPosted = false;
            if (isVisible())
                layoutIfNeeded();
        },
        Qt::QueuedConnection);
}

void TSView::layoutIfNeeded() const
{
    // The cast lets const getters refresh the sizes they are about to return.
    if (m_needsLayout)
        const_cast<TSView*>(this)->layout();
}

void TSView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    layoutIfNeeded();
}

void TSView::layout()
{
    // Cleared first because the code below calls back into getters: in page layout xPointForColumn
    // goes through pageLayout(), which calls layoutIfNeeded(). With the flag still set, that would
    // recurse without end.
    m_needsLayout = false;
    if (m_rowHeaderWidthPending) {
        m_rowHeaderWidthPending = false;
        if (m_rowHeader)
            rowHeaderView()->calcWidth();
    }
    // A selection's window can move without any size changing.
    if (m_dataSource && static_cast<TSViewDataSource*>(m_dataSource->viewSheet()) != m_dataSource) {
        m_normal->invalidate();
        m_pageLayout->invalidate();
    }
    m_pageLayout->setPrint(print());
    if (!m_dataSource) {
        m_pages = {};
        m_pagesSizeToPrint = {};
        m_maxSize = {};
        m_sheetWidth = m_sheetHeight = 0.0f;
    } else {
        // These are the indexes of the last column and row, not counts. If columns 0 to 2 are each
        // 50 wide and start at 0, lastColumn is 2, m_maxScroll.width is 100 and m_maxSize.width is
        // 100 + 50 = 150.
        const int lastColumn = m_dataSource->maxColumns();
        const int lastRow = m_dataSource->maxRows();
        m_maxScroll = {xPointForColumn(lastColumn), yPointForRow(lastRow)};
        m_maxSize = {m_maxScroll.width + m_dataSource->columnWidthAtIndex(lastColumn),
                     m_maxScroll.height + m_dataSource->rowHeightAtIndex(lastRow)};
        if (m_mode == 1) {
            m_pages = TSSizeF::fromQt(m_dataSource->pagesSizeForSheet());
            // Negative means not known: pagesSizeToPrint() asks the data source again at its next
            // call.
            m_pagesSizeToPrint = {-1.0f, -1.0f};
        } else {
            m_sheetWidth = m_dataSource->widthFromColumnIndex(0, lastColumn) - 0.5f;
            m_sheetHeight = m_dataSource->heightFromRowIndex(0, lastRow) - 0.5f;
        }
    }
    m_pageLayout->setPages(m_pages);
    // The scroll view zooms its clip view, so the frame is the unzoomed extent.
    const float z = TSViewBoundsZoomed ? scaleFactor() : 1.0f;
    // The margin is added after zooming, so it does not grow with the scale. For a width of 150 at
    // scale 2 the frame is 2 * 150 + 10000 = 10300 wide when TSViewBoundsZoomed is set, and 10150
    // when it is not.
    m_frameSize = {z * m_maxSize.width + 10000.0f, z * m_maxSize.height + 10000.0f};
    if (TSScrollView* scroll = enclosingScrollView())
        scroll->reflectScrolledClipView(scroll->contentClipView());
}

TSSizeF TSView::pagesSizeToPrint()
{
    // The answer is cached until a layout or a changed cell value resets it. Without a data source
    // the cached answer is a zero size.
    if (m_pagesSizeToPrint.width >= 0.0f && m_pagesSizeToPrint.height >= 0.0f)
        return m_pagesSizeToPrint;
    m_pagesSizeToPrint = m_dataSource ? TSSizeF::fromQt(m_dataSource->pagesSizeToPrint()) : TSSizeF{};
    return m_pagesSizeToPrint;
}

TSRectF TSView::adjustScroll(TSRectF proposed)
{
    if (!m_dataSource)
        return {};
    const TSRectF answer = m_mode == 1 ? pageLayout().adjustScroll(proposed) : m_normal->adjustScroll(proposed);
    // The corrected origin is kept for adjustOrigin(). A call without a data source returns
    // earlier and leaves the last one in place.
    m_adjustOrigin = answer.origin();
    return answer;
}

// --- Which view edits now

TSView* TSView::currentEditView() const
{
    // An edit view named by the host wins. Failing that, a view names itself if no document window
    // is current or if it lies in the current one. Null means that editing belongs to another
    // window.
    const TSViewHost& host = TSViewHost::shared();
    if (TSView* view = host.currentEditView())
        return view;
    QWidget* window = host.currentDocumentWindow();
    if (!window || window == this->window())
        return const_cast<TSView*>(this);
    return nullptr;
}

bool TSView::isActiveEditView() const
{
    TSView* current = currentEditView();
    if (current == this)
        return true;
    if (!current)
        return false;
    // Panes of one frozen split count as one edit view.
    auto splitOf = [](const TSView* view) -> QWidget* {
        // The expected nesting is split view, pane, scroll view. Any other nesting yields null,
        // since qobject_cast returns null for a null pointer as well as for another class.
        const TSScrollView* scroll = view->enclosingScrollView();
        QWidget* pane = scroll ? scroll->parentWidget() : nullptr;
        QWidget* split = pane ? pane->parentWidget() : nullptr;
        return qobject_cast<TSFreezedSplitView*>(split);
    };
    QWidget* split = splitOf(this);
    // The first test is needed because two views outside any split both yield null and would
    // otherwise compare as equal.
    return split && split == splitOf(current);
}

// --- Geometry dispatch

int TSView::columnAtPoint(TSPointF point, bool exactly) const
{
    if (!m_dataSource)
        return -1;
    // pageLayout() first runs a pending layout, since the page layout works with the pages that
    // layout() hands it. The other geometry calls below choose between the two layouts in the same
    // way.
    return m_mode == 1 ? pageLayout().columnAtPoint(point, exactly) : m_normal->columnAtPoint(point, exactly);
}

int TSView::rowAtPoint(TSPointF point, bool exactly) const
{
    if (!m_dataSource)
        return -1;
    return m_mode == 1 ? pageLayout().rowAtPoint(point, exactly) : m_normal->rowAtPoint(point, exactly);
}

float TSView::xPointForColumn(int column) const
{
    if (!m_dataSource)
        return -1.0f;
    return m_mode == 1 ? pageLayout().xPointForColumn(column) : m_normal->xPointForColumn(column);
}

float TSView::yPointForRow(int row) const
{
    if (!m_dataSource)
        return -1.0f;
    return m_mode == 1 ? pageLayout().yPointForRow(row) : m_normal->yPointForRow(row);
}

TSRectF TSView::pageRectAtPoint(TSPointF point, TSSizeF* page) const
{
    return m_mode == 1 ? pageLayout().pageRectAtPoint(point, page) : m_normal->pageRectAtPoint(point, page);
}

TSRectF TSView::pageRectForPage(TSSizeF page, TSPointF* offset) const
{
    return m_mode == 1 ? pageLayout().pageRectForPage(page, offset) : m_normal->pageRectForPage(page, offset);
}

float TSView::xPointForPage(TSSizeF page) const
{
    return m_mode == 1 ? pageLayout().xPointForPage(page) : m_normal->xPointForPage(page);
}

float TSView::yPointForPage(TSSizeF page) const
{
    return m_mode == 1 ? pageLayout().yPointForPage(page) : m_normal->yPointForPage(page);
}

int TSView::columnAtPointLayout(TSPointF point, bool exactly, int* previous, int* next) const
{
    // Answers in page layout terms whatever the current mode is, and passes on the neighbour
    // outputs that columnAtPoint does not offer.
    return pageLayout().columnAtPoint(point, exactly, previous, next);
}

int TSView::rowAtPointLayout(TSPointF point, bool exactly, int* previous, int* next) const
{
    return pageLayout().rowAtPoint(point, exactly, previous, next);
}

// --- Cell rectangles

TSRectF TSView::getRectFromPoint(_TSPoint from, _TSPoint to) const
{
    // A corner without a cell has no place, whichever of its parts is missing.
    if (from.column == NSNotFound || from.row == NSNotFound || to.column == NSNotFound || to.row == NSNotFound)
        return {};
    if (m_mode == 0)
        return m_normal->rectFromPoint(from.column, from.row, to.column, to.row);
    // The corners are not sorted here, so from has to be the upper left one. The width runs from
    // the start of the first column to the end of the last: columns starting at 100 and 220, the
    // last 60 wide, give 220 - 100 + 60 = 180. Taking positions instead of adding up widths
    // includes whatever page layout puts between the columns.
    TSRectF r{pageLayout().xPointForColumn(from.column), pageLayout().yPointForRow(from.row), 0.0f, 0.0f};
    r.width = m_dataSource ? m_dataSource->columnWidthAtIndex(to.column) : 0.0f;
    r.height = m_dataSource ? m_dataSource->rowHeightAtIndex(to.row) : 0.0f;
    if (from.column != to.column)
        r.width = pageLayout().xPointForColumn(to.column) - r.x + r.width;
    if (from.row != to.row)
        r.height = pageLayout().yPointForRow(to.row) - r.y + r.height;
    return r;
}

TSRectF TSView::convertToRect(_TSPoint cell) const
{
    // Unlike getRectFromPoint, this does not sort out NSNotFound: column and row are passed on as
    // they come, so the caller needs a real cell.
    if (!m_dataSource)
        return {};
    return {xPointForColumn(cell.column), yPointForRow(cell.row), m_dataSource->columnWidthAtIndex(cell.column),
            m_dataSource->rowHeightAtIndex(cell.row)};
}

_TSPoint TSView::convertPoint(TSPointF point, bool exactly) const
{
    if (!m_dataSource)
        return {-1, -1};
    if (m_mode == 0)
        return {m_normal->columnAtPoint(point, exactly), m_normal->rowAtPoint(point, exactly)};
    return {pageLayout().columnAtPoint(point, exactly), pageLayout().rowAtPoint(point, exactly)};
}

// --- Redrawing

TSClipView* TSView::enclosingClipView() const
{
    return qobject_cast<TSClipView*>(parentWidget());
}

TSScrollView* TSView::enclosingScrollView() const
{
    // The search starts at the clip view, which must be the direct parent. A view without one has
    // no scroll view here, even if an ancestor is a TSScrollView.
    const TSClipView* clip = enclosingClipView();
    for (QWidget* w = clip ? clip->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* scroll = qobject_cast<TSScrollView*>(w))
            return scroll;
    return nullptr;
}

QRectF TSView::widgetRectFor(const TSRectF& rect) const
{
    if (const TSClipView* clip = enclosingClipView())
        return clip->mapFromDocument(rect);
    return rect.toQt();
}

TSRectF TSView::viewRectFor(const QRectF& widgetRect) const
{
    if (const TSClipView* clip = enclosingClipView())
        return clip->mapToDocument(widgetRect);
    return TSRectF::fromQt(widgetRect);
}

TSRectF TSView::visibleRect() const
{
    if (const TSClipView* clip = enclosingClipView())
        return clip->bounds();
    return {0.0f, 0.0f, float(width()), float(height())};
}

void TSView::setNeedsDisplay()
{
    update();
    if (m_columnHeader)
        m_columnHeader->update();
    if (m_rowHeader)
        m_rowHeader->update();
}

void TSView::displaySheetChange()
{
    // A block write posts a change per cell: the view and its headers are asked to repaint
    // whole once per turn of the event loop, not once per cell. A paint in between (a
    // synchronous repaint) lets the next change ask again, so none is lost.
    if (m_sheetDisplayPosted)
        return;
    m_sheetDisplayPosted = true;
    setNeedsDisplay();
    // Clears the flag when no paint comes to do it, as for a hidden view. Otherwise no later
    // change would ask for a repaint.
    QMetaObject::invokeMethod(this, [this] { m_sheetDisplayPosted = false; }, Qt::QueuedConnection);
}

void TSView::setNeedsDisplayInRect(const TSRectF& r)
{
    // Grid lines lie on half points.
    const TSRectF own{r.x - 0.5f, r.y - 0.5f, r.width, r.height};
    // toAlignedRect rounds outwards, so pixels that are only partly covered are redrawn too.
    displayWidgetRect(widgetRectFor(own).toAlignedRect());
    const float z = scaleFactor();
    auto headerOrigin = [](const TSHeaderView* header) {
        const auto* clip = qobject_cast<const TSClipView*>(header->parentWidget());
        return clip ? clip->drawingOrigin() : TSPointF{};
    };
    if (m_columnHeader) {
        // The header strips are worked out in zoomed units and then shifted by the header's own
        // clip origin. With r.x 100, width 50, scale 2 and origin 30, the strip starts at 99.5 * 2
        // - 30 = 169 and is 100 wide.
        const TSPointF o = headerOrigin(m_columnHeader);
        m_columnHeader->update(
            QRectF((r.x - 0.5f) * z - o.x, 0.0, r.width * z, m_columnHeader->height()).toAlignedRect());
    }
    if (m_rowHeader) {
        const TSPointF o = headerOrigin(m_rowHeader);
        m_rowHeader->update(QRectF(0.0, (r.y - 0.5f) * z - o.y, m_rowHeader->width(), r.height * z).toAlignedRect());
    }
}

void TSView::setHandle(_TSPointRange range)
{
    auto invalidate = [this](const _TSPointRange& h) {
        if (h.from == TSNotFoundPoint)
            return;
        const TSRectF r = getRectFromPoint(h.from, h.to);
        // The margin of 4.5 on each side takes in what is drawn around the cells' edge: a block at
        // x 100 that is 50 wide is invalidated from 95.5 to 154.5.
        setNeedsDisplayInRect({r.x - 4.5f, r.y - 4.5f, r.width + 9.0f, r.height + 9.0f});
    };
    // The old place is invalidated before the range is replaced and the new one after, so the old
    // marquee is erased as well as the new one drawn.
    invalidate(m_handle);
    m_handle = range;
    invalidate(m_handle);
}

// --- Scrolling into view

void TSView::scrollRowToVisible(int row)
{
    // No row (the not-found index of a selection without a cell) is never scrolled to.
    if (!m_dataSource || row < 0 || row > m_dataSource->maxRows())
        return;
    const TSRectF v = visibleRect();
    const TSRectF r = getRectFromPoint({0, row}, {0, row});
    // A row starting above the visible area is brought to the top. One that ends below it is
    // handled by the walk further down, which brings it in at the bottom.
    if (r.y < v.y) {
        scrollClipViewToPoint({v.x, r.y});
        return;
    }
    // A row overhanging the visible area by up to a point counts as visible.
    if (r.bottom() <= v.bottom() + 1.0f)
        return;
    float top = r.y;
    // Walks upwards while whole rows still fit above the target, so the view starts on a row
    // boundary. With rows 20 high, a view 100 high and row 10 at 200, room starts at 81 and falls
    // to 61, 41, 21 and 1; the next row does not fit, so top is 120 and rows 6 to 10 show. A row
    // taller than the view ends up with its own top at the top.
    float room = v.height + 1.0f - r.height;
    for (int k = row;;) {
        const float h = top - yPointForRow(k - 1);
        room = room - h;
        // At k 0 the step above has asked for row -1; the loop ends here before that result can
        // change top.
        if (!(room >= 0.0f && k > 0))
            break;
        top = top - h;
        --k;
    }
    scrollClipViewToPoint({v.x, top});
}

void TSView::scrollColumnToVisible(int column)
{
    if (!m_dataSource || column < 0 || column > m_dataSource->maxColumns())
        return;
    const TSRectF v = visibleRect();
    const TSRectF r = getRectFromPoint({column, 0}, {column, m_dataSource->maxRows()});
    if (r.x < v.x) {
        scrollClipViewToPoint({r.x, v.y});
        return;
    }
    if (r.right() <= v.right())
        return;
    float left = r.x;
    // The same walk as for rows, without the extra point of tolerance. With columns 50 wide, a
    // view 220 wide and column 6 at 300, room goes 170, 120, 70, 20, -30, so left stops at 150 and
    // column 6 ends 20 short of the right edge.
    float room = v.width - r.width;
    for (int k = column;;) {
        const float w = left - xPointForColumn(k - 1);
        room = room - w;
        if (!(room >= 0.0f && k > 0))
            break;
        left = left - w;
        --k;
    }
    scrollClipViewToPoint({left, v.y});
}

void TSView::scrollClipViewToPoint(TSPointF point)
{
    TSClipView* clip = enclosingClipView();
    if (!clip)
        return;
    // The clip view moves first, so that the scroll view reflects the new position and not the old
    // one.
    clip->scrollToPoint(point);
    if (TSScrollView* scroll = enclosingScrollView())
        scroll->reflectScrolledClipView(clip);
    if (m_accessibility && m_accessibility->isInUse())
        m_accessibility->focusedUIElementChangedNotification();
}

// --- Notifications

void TSView::sheetChanged(const Notification& notification)
{
    if (!m_dataSource)
        return;
    const QString changed = notification.userInfo.value(TSUserInfo::Changed).toString();
    // Tested before the check for a selection below, so a view showing a selection also lets go
    // when the sheet behind it closes. setDataSource still reaches that sheet to stop observing
    // it.
    if (changed == SheetClosed) {
        setDataSource(nullptr);
        return;
    }
    // A selection posts nothing of its own: its owner lays it out.
    if (static_cast<TSViewDataSource*>(m_dataSource->viewSheet()) != m_dataSource)
        return;
    static const QStringList resizing{QStringLiteral("columnWidth"),        QStringLiteral("rowHeight"),
                                      QStringLiteral("maxColumns"),         QStringLiteral("maxRows"),
                                      QStringLiteral("defaultColumnWidth"), QStringLiteral("defaultRowHeight"),
                                      QStringLiteral("pagebreak"),          QStringLiteral("printinfo")};
    // A cell's value is by far the most frequent change: it is told apart first.
    const bool value = changed == QStringLiteral("stringvalue");
    // The last row's number may need a wider header.
    if (!value && changed == QStringLiteral("maxRows"))
        m_rowHeaderWidthPending = true;
    // Changes that move cells or pages mark the layout stale. A plain value change moves nothing,
    // so only the cached number of pages to print is dropped.
    if (m_rowHeaderWidthPending || (!value && resizing.contains(changed)))
        setNeedsLayout();
    else if (value)
        m_pagesSizeToPrint = {-1.0f, -1.0f};
    displaySheetChange();
    if (!m_accessibility)
        return;
    // A new extent makes the set of cells different, so all nodes are discarded; a changed value
    // refreshes the node of its one cell. The tests go by m_accessibility and not accessibility(),
    // which would build the grid when no client has asked for it.
    if (changed == QStringLiteral("maxRows") || changed == QStringLiteral("maxColumns")) {
        m_accessibility->clearAccessibilityObjects();
    } else if (changed == QStringLiteral("stringvalue")) {
        const TSRow* row = variantObject<TSRow>(notification.userInfo.value(TSUserInfo::Row));
        const TSColumn* column = variantObject<TSColumn>(notification.userInfo.value(TSUserInfo::Column));
        if (row && column)
            m_accessibility->updateAccessibilityObjectForCell(column->index(), row->index());
    }
}

TSGridAccessibility& TSView::accessibility() const
{
    if (!m_accessibility)
        m_accessibility = std::make_unique<TSGridAccessibility>(const_cast<TSView*>(this));
    return *m_accessibility;
}

// --- Drawing

void TSView::paintEvent(QPaintEvent* event)
{
    m_sheetDisplayPosted = false;
    // Done before the painter opens, so that drawing works with current positions.
    layoutIfNeeded();
    QPainter painter(this);
    const TSClipView* clip = enclosingClipView();
    const float z = clip ? clip->scale() : 1.0f;
    const TSPointF origin = clip ? clip->drawingOrigin() : TSPointF{};
    // Scaling before translating maps a view point p to (p - origin) * z. At scale 2 with origin
    // 30, x 100 lands on pixel 140. The origin is therefore in unzoomed units.
    painter.scale(z, z);
    painter.translate(-origin.x, -origin.y);
    drawRect(painter, viewRectFor(QRectF(event->rect())));
}

void TSView::drawRect(QPainter& painter, TSRectF r)
{
    if (r == TSRectF{} || !m_dataSource)
        return;
    if (!print()) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Fills the rectangle as asked for, before it is widened; the widened one goes to the
        // drawing calls alone. Printing gets neither the desk nor the widening.
        painter.fillRect(r.toQt(), DeskColor);
        // Moves the start back by 5 but not below 0, and adds 10 to the size. From x 20 and width
        // 100 it becomes 15 to 125; from x 3 it becomes 0 to 110.
        r.x = std::max(0.0f, r.x - 5.0f);
        r.y = std::max(0.0f, r.y - 5.0f);
        r.width += 10.0f;
        r.height += 10.0f;
    }
    // Patterned fills line up with the window.
    if (const QWidget* w = window(); w && w != this)
        painter.setBrushOrigin(0, w->height() % 60);
    if (m_mode == 1)
        drawRectLayout(painter, r);
    else
        drawRectNormal(painter, r);
    // Drawn last, so that the graphics lie over the cells in both modes.
    drawGraphics(painter, r);
}
