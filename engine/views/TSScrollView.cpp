/*
 * Keeps the cells, the row and column headers, the corners and the scroll bars of one sheet view
 * in step. Requests from the bars, the page keys and the wheel become a target point and end in
 * scrollContentTo(): the content clip view moves first, then reflectScrolledClipView() reads its
 * bounds back and sets the headers, the bars and the other pane of a frozen split. tile() reserves
 * margins for the headers, and placeParts() puts the parts around the viewport. Zoom and screen
 * resolution meet in pixelScale(), which applyScale() hands to the clip view and the headers
 * before the layout is done again.
 */
#include "TSScrollView.h"

#include "NotificationCenter.h"
#include "TSClipView.h"
#include "TSColumnHeaderView.h"
#include "TSFreezedSplitView.h"
#include "TSNotifications.h"
#include "TSRow.h"
#include "TSRowHeaderView.h"
#include "TSSelectionObserver.h"
#include "TSSheet.h"
#include "TSView.h"
#include "TSViewDataSource.h"
#include "TSViewHost.h"
#include "TSZeroCellHeaderView.h"
#include "ObjectVariant.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

namespace {

// Lookups start a little past the origin, so an origin exactly on an edge finds the line
// that starts there.
constexpr float Nudge = 0.0005f;

// The nearest whole number, halves upwards.
float rounded(float v)
{
    // 2.5 gives 3 and -2.5 gives -2, where std::round would give -3, so a half goes the same way
    // on both sides of zero.
    const float whole = std::floor(v);
    return v - whole >= 0.5f ? std::ceil(v) : whole;
}

} // namespace

TSScrollView::TSScrollView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    m_content = new TSClipView;
    setViewport(m_content);
    // Must precede setScale(), because pixelScale() multiplies the zoom by this value: at 96 dpi
    // the clip view starts with 1 * 1.333.
    m_screenScale = screenScaleOf(this);
    m_content->setScale(pixelScale());
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // actionTriggered tells an arrow click from a track click or a drag, which valueChanged could
    // not, and setValue() does not emit it. So reflectScrolledClipView() can set the bars without
    // starting another scroll.
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this, &TSScrollView::doHorizontalScroll);
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, &TSScrollView::doVerticalScroll);
    m_separator = new QWidget(this);
    m_separator->setAutoFillBackground(true);
    updateSeparator();
    // Comes last because it runs tile(), which places the separator and reads the viewport's
    // geometry; both have to exist by then.
    setTopLeftView(new TSZeroCellHeaderView);
}

TSScrollView::~TSScrollView()
{
    // The registered handler captures this, so it has to be gone from the notification center
    // before the object is.
    observeNames(false);
}

TSRectF TSScrollView::contentBounds() const
{
    return m_content->bounds();
}

TSPointF TSScrollView::contentOffset() const
{
    return contentBounds().origin();
}

// --- Parts

void TSScrollView::observeNames(bool observe)
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // The sheet is remembered from the time of registering, so the observer is removed under the
    // same key even when the document has been deleted or its data source shows another sheet by
    // now.
    if (m_observedSheet) {
        center.removeObserver(this, TSNotification::NameChanged, m_observedSheet);
        m_observedSheet = nullptr;
    }
    if (!observe || !m_document || !m_document->dataSource())
        return;
    m_observedSheet = m_document->dataSource()->viewSheet();
    if (m_observedSheet)
        center.addObserver(this, TSNotification::NameChanged, m_observedSheet, [this](const Notification& n) {
            // A notification without a row gives -1, which makes nameChanged() lay out again
            // without measuring any row name.
            const TSRow* row = variantObject<TSRow>(n.userInfo.value(TSUserInfo::Row));
            nameChanged(row ? row->index() : -1);
        });
}

void TSScrollView::setDocumentView(TSView* view)
{
    // A view handed over a second time skips the whole exchange and is only laid out and reflected
    // again.
    if (view != m_document) {
        // The old sheet and the old selection are let go while m_document still names the old
        // view; after the assignment below its headers could no longer be asked for either.
        observeNames(false);
        tellCorners(nullptr);
        if (m_document) {
            if (m_columnHeaderClip && m_document->hasColumnHeader())
                m_columnHeaderClip->hide();
            if (m_rowHeaderClip && m_document->hasRowHeader())
                m_rowHeaderClip->hide();
        }
        m_document = view;
        if (view) {
            // Has to follow the assignment to m_document, from which observeNames() takes the data
            // source.
            observeNames(true);
            if (view->hasColumnHeader() && view->columnHeaderView()) {
                // The header clips are created for the first view that needs them and are only
                // hidden afterwards, so a later view with headers gets the same clip back.
                if (!m_columnHeaderClip)
                    m_columnHeaderClip = new TSClipView(this);
                m_columnHeaderClip->show();
                // The header gets both scales before it goes into the clip, since its thickness
                // depends on the screen scale and tile() below reads it.
                view->columnHeaderView()->setScreenScale(m_screenScale);
                view->columnHeaderView()->setScaleFactor(pixelScale());
                m_columnHeaderClip->setDocumentView(view->columnHeaderView());
                m_columnHeaderClip->scrollToPoint({0.0f, 0.0f});
            }
            if (view->hasRowHeader() && view->rowHeaderView()) {
                if (!m_rowHeaderClip)
                    m_rowHeaderClip = new TSClipView(this);
                m_rowHeaderClip->show();
                view->rowHeaderView()->setScreenScale(m_screenScale);
                view->rowHeaderView()->setScaleFactor(pixelScale());
                m_rowHeaderClip->setDocumentView(view->rowHeaderView());
                m_rowHeaderClip->scrollToPoint({0.0f, 0.0f});
            }
        }
        m_content->setDocumentView(view);
        if (view)
            tellCorners(view->selection());
    }
    // Layout first, then the bars: the margins decide how much of the content is visible, and that
    // extent becomes the page step.
    tile();
    reflectScrolledClipView(m_content);
}

// A corner that does not implement TSSelectionObserver, like an empty slot, makes the cast null
// and is passed over.
void TSScrollView::tellCorners(TSSelection* selection)
{
    // Only the corner above the row header follows the sheet view's selection.
    if (auto* observer = dynamic_cast<TSSelectionObserver*>(m_topLeft.data()))
        observer->observeSelection(selection);
}

// The outgoing corner is told to drop the selection, then hidden and left without a parent;
// nothing here deletes it. The incoming one gets the selection at once if a document is shown.
// Placing it is left to the caller, which does so only on true.
bool TSScrollView::replaceCorner(QPointer<QWidget>& slot, QWidget* view)
{
    if (view == slot)
        return false;
    if (auto* observer = dynamic_cast<TSSelectionObserver*>(slot.data()))
        observer->observeSelection(nullptr);
    if (slot) {
        slot->hide();
        slot->setParent(nullptr);
    }
    slot = view;
    if (auto* observer = dynamic_cast<TSSelectionObserver*>(view); observer && m_document)
        observer->observeSelection(m_document->selection());
    return true;
}

void TSScrollView::setTopLeftView(QWidget* view)
{
    if (!replaceCorner(m_topLeft, view))
        return;
    if (view) {
        view->setParent(this);
        view->show();
    }
    tile();
}

void TSScrollView::setTopRightView(QWidget* view)
{
    if (!replaceCorner(m_topRight, view))
        return;
    // Above the vertical scroll bar, which then runs beside the cells only.
    if (view)
        addScrollBarWidget(view, Qt::AlignTop);
    tile();
}

// The strip sits in a clip view that is made once and reused. Passing null hides that clip but
// keeps it for the next strip. The event filter is taken off the old strip first, so its later
// resizes no longer reach this object.
void TSScrollView::setControllView(QWidget* view)
{
    if (view == m_controll)
        return;
    if (m_controll)
        m_controll->removeEventFilter(this);
    m_controll = view;
    if (view) {
        // The strip is sized by its owner, often after it is installed: its clip follows.
        view->installEventFilter(this);
        if (!m_controllClip) {
            m_controllClip = new TSClipView;
            addScrollBarWidget(m_controllClip, Qt::AlignLeft);
        }
        m_controllClip->setFixedWidth(view->width());
        m_controllClip->setDocumentView(view);
        m_controllClip->show();
    } else if (m_controllClip) {
        m_controllClip->hide();
    }
    tile();
}

bool TSScrollView::eventFilter(QObject* watched, QEvent* event)
{
    // Only the width of the strip now installed counts. The event still goes to the base class, so
    // the strip receives its own resize as usual.
    if (event->type() == QEvent::Resize && watched == m_controll && m_controllClip)
        m_controllClip->setFixedWidth(m_controll->width());
    return QAbstractScrollArea::eventFilter(watched, event);
}

void TSScrollView::updateSeparator()
{
    // The separator under the top edge is darker in the current document's window.
    const QWidget* current = TSViewHost::shared().currentDocumentWindow();
    // With no current document window at all, the separator takes the darker grey too: 0.702 is
    // about 179 of 255, against 209 for 0.82.
    const bool inCurrent = !current || current == window();
    QPalette palette = m_separator->palette();
    const float level = inCurrent ? 0.702f : 0.82f;
    palette.setColor(QPalette::Window, QColor::fromRgbF(level, level, level));
    m_separator->setPalette(palette);
}

void TSScrollView::tile()
{
    const float columnHeight = m_document && m_document->hasColumnHeader() && m_document->columnHeaderView()
        ? m_document->columnHeaderView()->thickness()
        : 0.0f;
    const float rowWidth = m_document && m_document->hasRowHeader() && m_document->rowHeaderView()
        ? m_document->rowHeaderView()->thickness()
        : 0.0f;
    // One pixel for the separator plus the header height rounded up, so a fraction never cuts the
    // header: 24 gives 25, and 24.5 gives 26. Without a column header just the separator's pixel
    // remains.
    const int top = 1 + int(std::ceil(columnHeight));
    const int left = int(std::ceil(rowWidth));
    setViewportMargins(m_document ? left : 0, m_document ? top : 1, 0, 0);
    // A viewport whose geometry stays the same gets no resize or move event, yet a new corner or
    // header clip still needs its place, hence the direct call.
    placeParts();
}

void TSScrollView::placeParts()
{
    const float columnHeight = m_document && m_document->hasColumnHeader() && m_document->columnHeaderView()
        ? m_document->columnHeaderView()->thickness()
        : 0.0f;
    const float rowWidth = m_document && m_document->hasRowHeader() && m_document->rowHeaderView()
        ? m_document->rowHeaderView()->thickness()
        : 0.0f;
    const int top = 1 + int(std::ceil(columnHeight));
    const int left = int(std::ceil(rowWidth));
    // Everything is placed relative to where the scroll area really put the viewport, not to the
    // margins asked for, so this can also run from viewportEvent() without setting margins again.
    const QRect content = viewport()->geometry();
    m_separator->setGeometry(0, content.top() - top, content.right() + 1, 1);
    // As tall as separator and column header together, so that the vertical scroll bar below it
    // begins level with the first cells.
    if (m_topRight)
        m_topRight->setFixedHeight(top);
    if (!m_document)
        return;
    if (m_columnHeaderClip)
        m_columnHeaderClip->setGeometry(columnHeight > 0.0f
                                            ? QRect(content.left(), content.top() - int(columnHeight), content.width(),
                                                    int(columnHeight))
                                            : QRect());
    if (m_rowHeaderClip)
        m_rowHeaderClip->setGeometry(rowWidth > 0.0f ? QRect(content.left() - left, content.top(), left, content.height())
                                                     : QRect());
    if (m_topLeft) {
        // The corner fills the area where both headers meet; with one of them missing there is no
        // such area and it is hidden.
        if (columnHeight > 0.0f && rowWidth > 0.0f) {
            m_topLeft->setGeometry(content.left() - left, content.top() - int(columnHeight), left, int(columnHeight));
            m_topLeft->show();
        } else {
            m_topLeft->hide();
        }
    }
}

// --- Following the content

void TSScrollView::reflectScrolledClipView(TSClipView* clip, bool synchronize)
{
    // Only the content drives the other parts. The flag drops a call that arrives while they are
    // being set, so following a scroll cannot start itself again; each way out below has to clear
    // it.
    if (clip != m_content || m_reflecting)
        return;
    m_reflecting = true;
    QScrollBar* horizontal = horizontalScrollBar();
    QScrollBar* vertical = verticalScrollBar();
    TSView* view = m_document;
    if (!view) {
        horizontal->setEnabled(false);
        vertical->setEnabled(false);
        m_reflecting = false;
        return;
    }
    const TSRectF b = clip->bounds();
    const float z = pixelScale();
    // The headers move by the pixels the content's drawing moved.
    const TSPointF drawn = clip->drawingOrigin();
    if (view->hasColumnHeader() && m_columnHeaderClip) {
        // The header clip is moved to whole pixels: an origin of 10.3 at a scale of 1.333 is 13.73
        // and becomes 14. With TSViewBoundsZoomed the clip's bounds are used, otherwise the origin
        // it really draws from.
        m_columnHeaderClip->scrollToPoint({TSViewBoundsZoomed ? rounded(b.x * z) : rounded(drawn.x * z), 0.0f});
        if (view->columnHeaderView())
            view->columnHeaderView()->update();
    }
    if (view->hasRowHeader() && m_rowHeaderClip) {
        m_rowHeaderClip->scrollToPoint({0.0f, TSViewBoundsZoomed ? rounded(b.y * z) : rounded(drawn.y * z)});
        if (view->rowHeaderView())
            view->rowHeaderView()->update();
    }
    // The scroll bars show the position within the sheet's extent: value = offset over the
    // last column's (row's) edge, knob = the visible part of visible + that edge. In pixels
    // the range is that edge scaled and the page step the visible extent.
    const TSSizeF maxSize = view->maxSize();
    const TSSizeF maxScroll = view->maxScroll();
    // Runs once per axis. The signal blocker keeps the bar quiet while it merely copies a position
    // the content already has.
    auto follow = [z](QScrollBar* bar, float offset, float visible, float size, float scroll, bool limit) {
        QSignalBlocker block(bar);
        // At the origin with everything visible there is nothing to scroll. Once the content is
        // scrolled away from the origin the bar stays enabled even if the extent would fit, so
        // that the user can get back.
        if (!(offset > 0.0f) && visible > size) {
            bar->setEnabled(false);
            return;
        }
        if (offset < 0.0f) {
            bar->setEnabled(false);
            return;
        }
        bar->setEnabled(true);
        // An extent of 1500 points at scale 2 gives a range of 3000, and 400 visible points give a
        // page step of 800. The cap at 2^30 keeps a very long sheet within int, with room to add
        // the page step.
        const int range = int(std::min(std::lround(double(scroll) * z), long(1) << 30));
        bar->setRange(0, std::max(range, 0));
        bar->setPageStep(std::max(1, int(std::lround(double(visible) * z))));
        bar->setSingleStep(std::max(1, int(std::lround(15.0 * z))));
        long value = std::lround(double(offset) * z);
        if (limit)
            value = std::min<long>(value, range);
        bar->setValue(int(std::min<long>(value, long(1) << 30)));
    };
    follow(horizontal, b.x, b.width, maxSize.width, maxScroll.width, false);
    follow(vertical, b.y, b.height, maxSize.height, maxScroll.height, true);
    m_reflecting = false;

    // The sibling pane is called with false further down, which ends the exchange here instead of
    // sending it back.
    if (!synchronize)
        return;
    QWidget* pane = parentWidget();
    // The expected nesting is split, pane, scroll view. Outside a split the cast gives null and
    // there is no one to follow.
    auto* split = qobject_cast<TSFreezedSplitView*>(pane ? pane->parentWidget() : nullptr);
    if (!split || !split->shouldSynchronize())
        return;
    for (int i = split->count() - 1; i >= 0; --i) {
        QWidget* other = split->widget(i);
        if (other == pane)
            continue;
        const QList<TSScrollView*> inside = other->findChildren<TSScrollView*>(Qt::FindDirectChildrenOnly);
        if (TSScrollView* sibling = inside.isEmpty() ? nullptr : inside.first()) {
            // The sibling takes this pane's horizontal offset and keeps its own vertical one, so
            // the frozen rows stay put while their columns move along.
            sibling->m_content->scrollToPoint({contentOffset().x, sibling->contentOffset().y});
            sibling->reflectScrolledClipView(sibling->m_content, false);
        }
        break;
    }
}

void TSScrollView::scrollClipView(TSClipView* clip, TSPointF point)
{
    if (m_document && clip == m_content)
        point = m_document->adjustOrigin();
    if (point == clip->bounds().origin())
        return;
    clip->scrollToPoint(point);
}

void TSScrollView::scrollToPoint(TSPointF point)
{
    scrollContentTo(point);
}

// The column, row and page moves and the slider all end here. The clip view moves first because
// reflectScrolledClipView() reads the position it actually took.
void TSScrollView::scrollContentTo(TSPointF point)
{
    m_content->scrollToPoint(point);
    reflectScrolledClipView(m_content);
}

void TSScrollView::nameChanged(int row)
{
    // A column's name leaves the row header as it is.
    if (row >= 0 && m_document && m_document->hasRowHeader() && m_document->rowHeaderView())
        m_document->rowHeaderView()->rowNameChanged(row);
    // Follows the measuring above, because a longer name can widen the row header and push the
    // viewport to the right.
    tile();
    update();
}

// --- Whole columns and rows

void TSScrollView::scrollColumnLeft(int n)
{
    TSView* d = m_document;
    if (!d || !d->dataSource())
        return;
    const TSRectF b = contentBounds();
    // The column at the left edge may be partly scrolled out. With columns 100 wide and an offset
    // of 250 this is column 2, and one step goes to column 1 at 100, not to the start of column 2.
    const int first = d->columnAtPoint({b.x + Nudge, b.y}, false);
    if (first > 0) {
        int c = first;
        for (int i = 0; i < n && c > 0; ++i)
            c = d->dataSource()->indexForPreviousVisibleColumn(c);
        if (c != first)
            scrollContentTo({d->xPointForColumn(c), b.y});
    } else if (b.x + Nudge > 0.0f) {
        // The first column is at the edge already, perhaps partly hidden, so the only move left is
        // to the very beginning.
        scrollContentTo({0.0f, b.y});
    }
}

void TSScrollView::scrollColumnRight(int n)
{
    TSView* d = m_document;
    if (!d || !d->dataSource())
        return;
    const TSRectF b = contentBounds();
    int first = 0;
    // In mode 1 the edge can lie where there is no column; the lookup then reports NSNotFound, and
    // the step starts from the neighbour given in previous.
    if (d->mode() == 1) {
        int previous = -1, next = -1;
        first = d->columnAtPointLayout({b.x + Nudge, b.y}, true, &previous, &next);
        if (first == NSNotFound)
            first = previous;
    } else {
        first = d->columnAtPoint({b.x + Nudge, b.y}, false);
    }
    const int last = d->dataSource()->maxColumns();
    if (first == NSNotFound || first >= last)
        return;
    int c = first;
    // Counts visible columns and stops at maxColumns(), however large n is. With columns 100 wide,
    // an offset of 250 and n = 1, column 2 leads to column 3 at 300.
    for (int i = 0; i < n && c < last; ++i)
        c = d->dataSource()->indexForNextVisibleColumn(c);
    if (c != first)
        scrollContentTo({d->xPointForColumn(c), b.y});
}

// Steps over hidden rows, since the data source names each previous visible one: with rows 8 and 9
// hidden, three steps up from row 10 end at row 5. The horizontal offset is kept.
void TSScrollView::scrollRowUp(int n)
{
    TSView* d = m_document;
    if (!d || !d->dataSource())
        return;
    const TSRectF b = contentBounds();
    const int first = d->rowAtPoint({b.x, b.y + Nudge}, false);
    if (first > 0) {
        int r = first;
        for (int i = 0; i < n && r > 0; ++i)
            r = d->dataSource()->indexForPreviousVisibleRow(r);
        if (r != first)
            scrollContentTo({b.x, d->yPointForRow(r)});
    } else if (b.y + Nudge > 0.0f) {
        scrollContentTo({b.x, 0.0f});
    }
}

void TSScrollView::scrollRowDown(int n)
{
    TSView* d = m_document;
    if (!d || !d->dataSource())
        return;
    const TSRectF b = contentBounds();
    int first = 0;
    if (d->mode() == 1) {
        int previous = -1, next = -1;
        first = d->rowAtPointLayout({b.x, b.y + Nudge}, true, &previous, &next);
        if (first == NSNotFound)
            first = previous;
    } else {
        first = d->rowAtPoint({b.x, b.y + Nudge}, false);
    }
    // From maxRows() on there is no further step down, which also ends a wheel turn with a large n
    // at the last row.
    const int last = d->dataSource()->maxRows();
    if (first == NSNotFound || first >= last)
        return;
    int r = first;
    for (int i = 0; i < n && r < last; ++i)
        r = d->dataSource()->indexForNextVisibleRow(r);
    if (r != first)
        scrollContentTo({b.x, d->yPointForRow(r)});
}

// --- Pages

void TSScrollView::scrollPageLeft()
{
    TSView* d = m_document;
    if (!d || !d->dataSource())
        return;
    const TSRectF b = contentBounds();
    const int first = d->columnAtPoint({b.x + Nudge, b.y}, false);
    if (first <= 0)
        return;
    // In normal mode the column now first becomes the last one of the new page.
    const float step = d->mode() == 1 ? b.width : b.width - d->dataSource()->columnWidthAtIndex(first);
    // With columns 100 wide, an offset of 500 and 400 visible, the first column is 5 and the step
    // 300, so column 2 comes to the edge and column 5 is the last one shown.
    int c = d->columnAtPoint({b.x + Nudge - step, b.y}, false);
    // A column as wide as the view would find itself again; going one back makes sure the page key
    // or track click still moves.
    if (c == first)
        c = first - 1;
    scrollContentTo({d->xPointForColumn(std::max(c, 0)), b.y});
}

void TSScrollView::scrollPageRight()
{
    TSView* d = m_document;
    if (!d || !d->dataSource())
        return;
    const TSRectF b = contentBounds();
    const int last = d->dataSource()->maxColumns();
    const int first = d->columnAtPoint({b.x + Nudge, b.y}, false);
    if (first >= last)
        return;
    // The column at the right edge moves to the left one. At an offset of 500 with 450 visible,
    // the point 950 falls in column 9, which was half cut off and now starts the page at 900.
    int c = std::min(last, d->columnAtPoint({b.x + Nudge + b.width, b.y}, false));
    if (c == first)
        c = first + 1;
    scrollContentTo({d->xPointForColumn(c), b.y});
}

void TSScrollView::scrollPageUp()
{
    TSView* d = m_document;
    if (!d || !d->dataSource())
        return;
    const TSRectF b = contentBounds();
    const int first = d->rowAtPoint({b.x, b.y + Nudge}, false);
    if (first <= 0)
        return;
    // One row of overlap outside mode 1: with rows 20 high, an offset of 1000 and 400 visible, the
    // step is 380, row 31 comes to the top at 620 and row 50 ends the page.
    const float step = d->mode() == 1 ? b.height : b.height - d->dataSource()->rowHeightAtIndex(first);
    const int r = d->rowAtPoint({b.x, b.y + Nudge - step}, false);
    if (r == first)
        return;
    scrollContentTo({b.x, d->yPointForRow(std::max(r, 0))});
}

void TSScrollView::scrollPageDown()
{
    TSView* d = m_document;
    if (!d || !d->dataSource())
        return;
    const TSRectF b = contentBounds();
    const int last = d->dataSource()->maxRows();
    const int first = d->rowAtPoint({b.x, b.y + Nudge}, false);
    if (first >= last)
        return;
    // The row cut by the lower edge goes to the top and is seen whole: with rows 20 high, an
    // offset of 1000 and 410 visible, the point 1410 gives row 70 at 1400.
    int r = d->rowAtPoint({b.x, b.y + Nudge + b.height}, false);
    if (r > last)
        r = last;
    else if (r == first)
        return;
    scrollContentTo({b.x, d->yPointForRow(r)});
}

// --- Scroll bars, keys and the wheel

void TSScrollView::doHorizontalScroll(int action)
{
    scrollAlong(false, action);
}

void TSScrollView::doVerticalScroll(int action)
{
    scrollAlong(true, action);
}

void TSScrollView::scrollAlong(bool vertical, int action)
{
    QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
    // Qt emits actionTriggered after moving the slider position but before the value follows. The
    // value set while reflecting is therefore the content's true position, and the position is
    // brought back to it at the end.
    switch (action) {
    case QAbstractSlider::SliderPageStepSub:
        vertical ? scrollPageUp() : scrollPageLeft();
        break;
    case QAbstractSlider::SliderPageStepAdd:
        vertical ? scrollPageDown() : scrollPageRight();
        break;
    case QAbstractSlider::SliderSingleStepSub:
        vertical ? scrollRowUp(1) : scrollColumnLeft(1);
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        vertical ? scrollRowDown(1) : scrollColumnRight(1);
        break;
    case QAbstractSlider::SliderMove:
    case QAbstractSlider::SliderToMinimum:
    case QAbstractSlider::SliderToMaximum:
        if (m_document) {
            const TSRectF b = contentBounds();
            // The share of the range stands for the same share of maxScroll(): position 300 of
            // 1200 is 0.25, and of 600 points that is 150. A maximum of 0 gives 0 instead of a
            // division by zero.
            const float value = bar->maximum() > 0 ? float(bar->sliderPosition()) / float(bar->maximum()) : 0.0f;
            const TSRectF proposed = vertical
                ? TSRectF{b.x + Nudge, m_document->maxScroll().height * value + Nudge, b.width, b.height}
                : TSRectF{m_document->maxScroll().width * value + Nudge, b.y + Nudge, b.width, b.height};
            // The document turns the proposed rectangle into the final origin, so a drag need not
            // end at the exact point under the slider.
            scrollContentTo(m_document->adjustScroll(proposed).origin());
        }
        break;
    default:
        break;
    }
    // The slider lands where the content now is, not where its own step would go.
    bar->setSliderPosition(bar->value());
}

// The fraction is cut off after adding 1, so even the smallest turn moves one line: 0.25 gives 1,
// and a full step of 1 gives 2. Positive deltas go left and up, and the two axes are handled
// independently.
void TSScrollView::scrollWheel(float dx, float dy)
{
    if (dx > 0.0f)
        scrollColumnLeft(int(dx + 1.0f));
    else if (dx < 0.0f)
        scrollColumnRight(int(1.0f - dx));
    if (dy > 0.0f)
        scrollRowUp(int(dy + 1.0f));
    else if (dy < 0.0f)
        scrollRowDown(int(1.0f - dy));
}

void TSScrollView::wheelEvent(QWheelEvent* event)
{
    const QPoint angle = event->angleDelta();
    // An event without an angle is passed on to the parent widget instead of being swallowed.
    if (angle.isNull()) {
        event->ignore();
        return;
    }
    // Qt reports 120 for one notch of an ordinary wheel; finer devices send smaller amounts, which
    // scrollWheel() rounds up to a line.
    scrollWheel(float(angle.x()) / 120.0f, float(angle.y()) / 120.0f);
    event->accept();
}

void TSScrollView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageUp:
        scrollPageUp();
        break;
    case Qt::Key_PageDown:
        scrollPageDown();
        break;
    default:
        // The base class turns the arrow keys into single steps of the scroll bars, which come
        // back through scrollAlong() and so move by whole rows and columns too.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Qt calls this when a bar's value changes; the empty body replaces the base class's own reaction.
void TSScrollView::scrollContentsBy(int, int)
{
    // The content moves only through the clip view.
}

bool TSScrollView::event(QEvent* event)
{
    // A window moved to another screen may draw points at another size.
    if (event->type() == QEvent::ScreenChangeInternal)
        followScreen();
    return QAbstractScrollArea::event(event);
}

void TSScrollView::showEvent(QShowEvent* event)
{
    // The constructor may have measured the resolution before the view was put into its window, so
    // it is read again before the view appears.
    followScreen();
    QAbstractScrollArea::showEvent(event);
}

bool TSScrollView::viewportEvent(QEvent* event)
{
    // The clip view sizes and draws itself; the wheel is ours.
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
        // The scroll area lays the viewport out again whenever its scroll bars come and go:
        // the headers and corners follow it.
        placeParts();
        // False lets the event travel on to the clip view; true would stop it here.
        return false;
    case QEvent::Paint:
        return false;
    default:
        return QAbstractScrollArea::viewportEvent(event);
    }
}

void TSScrollView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The margins are settled before the bars are set, since a new size changes both the page step
    // and whether a bar is enabled.
    tile();
    reflectScrolledClipView(m_content);
}

// --- Zoom and the screen's scale

float TSScrollView::screenScaleOf(const QWidget* widget)
{
    // The logical resolution already leaves out Qt's device pixel ratio, which the painter
    // applies below these pixels.
    const int dpi = widget ? widget->logicalDpiY() : 0;
    // 96 dpi gives 1.333 and 144 dpi gives 2. Without a widget or a usable resolution, 96 is
    // assumed.
    return float(dpi > 0 ? dpi : 96) / 72.0f;
}

void TSScrollView::followScreen()
{
    const float scale = screenScaleOf(this);
    // Exact comparison is enough, because the same whole-number resolution yields the same float
    // each time.
    if (scale == m_screenScale)
        return;
    m_screenScale = scale;
    applyScale();
}

void TSScrollView::applyScale()
{
    const float scale = pixelScale();
    // Taken before the scale changes and restored afterwards, so the point at the top left corner
    // stays there through a zoom.
    const TSPointF origin = m_content->bounds().origin();
    m_content->setScale(scale);
    if (m_document) {
        for (TSHeaderView* header : {static_cast<TSHeaderView*>(m_document->columnHeaderView()),
                                     static_cast<TSHeaderView*>(m_document->rowHeaderView())})
            if (header) {
                header->setScreenScale(m_screenScale);
                header->setScaleFactor(scale);
            }
    }
    m_content->scrollToPoint(origin);
    // The headers' depth follows the screen.
    tile();
    if (m_document)
        m_document->update();
    reflectScrolledClipView(m_content);
}

void TSScrollView::setScaleFactor(float z)
{
    // Written as a negation so that NaN is turned away along with zero and negative factors;
    // heightOfFixedSubview() is later divided by a stored factor.
    if (z == m_scaleFactor || !(z > 0.0f))
        return;
    m_scaleFactor = z;
    applyScale();

    // Zooming the scrolling pane of a frozen split zooms the frozen pane with it and keeps
    // the same frozen rows in view.
    QWidget* pane = parentWidget();
    auto* split = qobject_cast<TSFreezedSplitView*>(pane ? pane->parentWidget() : nullptr);
    // Zooming the frozen pane itself stops here. This also ends the nested setScaleFactor() call
    // below, which would otherwise come back to the scrolling pane.
    if (!split || split->isSubviewOfFixedSubview(this))
        return;
    for (int i = split->count() - 1; i >= 0; --i) {
        QWidget* other = split->widget(i);
        if (other == pane)
            continue;
        const QList<TSScrollView*> inside = other->findChildren<TSScrollView*>(Qt::FindDirectChildrenOnly);
        TSScrollView* fixed = inside.isEmpty() ? nullptr : inside.first();
        if (!fixed)
            return;
        // The old factor has to be read before the pane is zoomed. The header does not grow with
        // the zoom, so it is taken off and added back. A height of 124 with a header of 24 at
        // factor 1 holds 100 unzoomed; at factor 2 it becomes 200 + 24 - 1 = 223, and going back,
        // (223 - 24 + 1) / 2 gives 100 again.
        const float f = fixed->scaleFactor();
        const float header = TSColumnHeaderView::Height * fixed->screenScale();
        const float h = split->heightOfFixedSubview() - header + (f >= 2.0f ? 1.0f : 0.0f);
        const float unzoomed = h / f;
        fixed->setScaleFactor(z);
        float height = z * unzoomed + header;
        if (z >= 2.0f)
            height -= 1.0f;
        // The host has the last word on the height, so the frozen pane may end up with a different
        // size than computed.
        height = TSViewHost::shared().constrainSplitPosition(split, height, 0);
        split->setHeightOfFixedSubview(height);
        return;
    }
}
