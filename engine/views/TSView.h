#pragma once

#include "RefCounted.h"
#include "TSTypes.h"
#include "TSViewGeometry.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QPainter;
class TSClipView;
class TSColumnHeaderView;
class TSDrawingDelegate;
class TSGridAccessibility;
class TSGraphicView;
class TSHeaderView;
class TSNormalLayout;
class TSPageBreaks;
class TSPageLayout;
class TSRowHeaderView;
class TSScrollView;
class TSSelection;
class TSSheet;
class TSViewDataSource;
struct Notification;

// The sheet view: shows one data source (a sheet, or a selection standing in for a window
// onto one) in normal mode (mode 0, the grid as one surface) or page layout (mode 1, the
// sheet cut into printed pages on a grey desk). It maps points to cells and cells to
// rectangles in either mode, keeps the selection frame and the reference marquee, and draws
// the desk, its mode's grid and the floating graphics. It handles no input: the program's
// edit view does.
//
// All geometry is in unzoomed view units with y downwards. Inside a TSClipView the widget
// fills the clip view and draws through its transform; on its own it shows its units from
// (0, 0) at scale 1.
class TSView : public QWidget {
    Q_OBJECT
public:
    explicit TSView(QWidget* parent = nullptr);
    ~TSView() override;

    // --- Binding. The data source is not owned; the view starts with an empty sheet of its
    // own and forgets a sheet that closes.
    TSViewDataSource* dataSource() const { return m_dataSource; }
    virtual void setDataSource(TSViewDataSource* source);
    TSSelection* selection() const;
    void setSelection(TSSelection* selection);
    int mode() const { return m_mode; }
    virtual void setMode(int mode);

    // --- Hooks of the print, raw and thumbnail views.
    virtual bool print() const { return false; }
    virtual bool regardPageMargins() const { return m_mode == 1; }
    virtual bool clip() const { return m_mode != 0; }
    // Pixels per view unit as drawn (the zoom times the screen's scale, TSScrollView sets
    // it), held by the column header view; 1 without one.
    virtual float scaleFactor() const;
    // The constructor makes the headers through these before a subclass exists: a subclass
    // with headers of its own installs them with setColumnHeaderView and setRowHeaderView.
    virtual TSColumnHeaderView* createColumnHeaderView();
    virtual TSRowHeaderView* createRowHeaderView();

    // --- Headers
    bool hasColumnHeader() const { return m_hasColumnHeader; }
    void setHasColumnHeader(bool has);
    bool hasRowHeader() const { return m_hasRowHeader; }
    void setHasRowHeader(bool has);
    TSColumnHeaderView* columnHeaderView() const;
    void setColumnHeaderView(TSColumnHeaderView* view);
    TSRowHeaderView* rowHeaderView() const;
    void setRowHeaderView(TSRowHeaderView* view);

    // --- Layout
    virtual void layout();
    // A change of the sheet's extent lays the view out once, when the event loop comes round
    // or when anything reads a size first, however many changes one command made: a command
    // over n rows posts a change per row. A view that is not shown waits until it is.
    void setNeedsLayout();
    bool needsLayout() const { return m_needsLayout; }
    void layoutIfNeeded() const;
    TSSizeF maxSize() const { layoutIfNeeded(); return m_maxSize; }
    TSSizeF maxScroll() const { layoutIfNeeded(); return m_maxScroll; }
    // The view's extent: maxSize plus 10000 on both axes, so the sheet scrolls past its end.
    TSSizeF frameSize() const { layoutIfNeeded(); return m_frameSize; }
    TSSizeF pages() const { layoutIfNeeded(); return m_pages; }
    float sheetWidth() const { layoutIfNeeded(); return m_sheetWidth; }
    float sheetHeight() const { layoutIfNeeded(); return m_sheetHeight; }
    TSSizeF pagesSizeToPrint();
    TSRectF adjustScroll(TSRectF proposed);
    TSPointF adjustOrigin() const { return m_adjustOrigin; }

    // --- Which view edits now
    TSView* currentEditView() const;
    bool isActiveEditView() const;

    // --- Geometry in the current mode (without a data source: -1 and -1.0)
    int columnAtPoint(TSPointF point, bool exactly) const;
    int rowAtPoint(TSPointF point, bool exactly) const;
    float xPointForColumn(int column) const;
    float yPointForRow(int row) const;
    TSRectF pageRectAtPoint(TSPointF point, TSSizeF* page = nullptr) const;
    TSRectF pageRectForPage(TSSizeF page, TSPointF* offset = nullptr) const;
    float xPointForPage(TSSizeF page) const;
    float yPointForPage(TSSizeF page) const;
    int columnAtPointLayout(TSPointF point, bool exactly, int* previous = nullptr, int* next = nullptr) const;
    int rowAtPointLayout(TSPointF point, bool exactly, int* previous = nullptr, int* next = nullptr) const;
    const TSNormalLayout& normalLayout() const { return *m_normal; }
    const TSPageLayout& pageLayout() const
    {
        layoutIfNeeded();
        return *m_pageLayout;
    }
    // Where normal mode shows page breaks, kept between paints (the grid and the headers
    // share them).
    TSPageBreaks& columnPageBreaks() const { return *m_columnBreaks; }
    TSPageBreaks& rowPageBreaks() const { return *m_rowBreaks; }

    // --- Cell rectangles
    TSRectF getRectFromPoint(_TSPoint from, _TSPoint to) const;
    TSRectF convertToRect(_TSPoint cell) const;
    _TSPoint convertPoint(TSPointF point, bool exactly) const;

    // --- Redrawing: the rectangle (widened by the half point grid lines lie on) and the
    // matching strips of both headers.
    void setNeedsDisplayInRect(const TSRectF& rect);
    void setNeedsDisplay();

    // --- Selection and reference marquee
    void setSelectionFrom(_TSPoint from, _TSPoint to);
    void setSelectionTo(_TSPoint point) { setSelectionFrom(point, point); }
    void clearSelection() { setSelectionTo(TSNotFoundPoint); }
    _TSPointRange handle() const { return m_handle; }
    void setHandle(_TSPointRange range);
    void clearHandle() { setHandle(TSNotFoundRange); }
    bool hideSelection() const { return m_hideSelection; }
    void setHideSelection(bool hide) { m_hideSelection = hide; }
    TSRectF hidingHeaderFooterRect() const { return m_hidingHeaderFooterRect; }
    void setHidingHeaderFooterRect(TSRectF rect) { m_hidingHeaderFooterRect = rect; }
    void setIgnoreSelectionChange(bool ignore) { m_ignoreSelectionChange = ignore; }
    bool ignoreSelectionChange() const { return m_ignoreSelectionChange; }

    // --- Scrolling into view
    // The part of the view that shows: the enclosing clip view's bounds, or the widget.
    TSRectF visibleRect() const;
    TSClipView* enclosingClipView() const;
    TSScrollView* enclosingScrollView() const;
    void scrollRowToVisible(int row);
    void scrollColumnToVisible(int column);
    void scrollClipViewToPoint(TSPointF point);

    // --- Notifications
    virtual void sheetChanged(const Notification& notification);
    virtual void selectionChanged(const Notification& notification);

    // What the sheet's floating graphics ask of the view they are drawn in (their page
    // rectangles, clipping, zoom and redraws).
    TSGraphicView& graphicView() const;

    // The grid as assistive clients see it, made when first asked for.
    TSGridAccessibility& accessibility() const;
    TSGridAccessibility* existingAccessibility() const { return m_accessibility.get(); }

    // Whom the cell painter asks for tints and autofilter handles (the program's edit view).
    virtual TSDrawingDelegate* drawingDelegate() { return nullptr; }

    // Draws the view's units `rect` (already in view coordinates) with `painter` set up for
    // them: desk, the mode's drawing and the graphics.
    virtual void drawRect(QPainter& painter, TSRectF rect);

protected:
    // The mode's drawing of the (widened) rectangle: cells through the data source's cell
    // painter, grid, page breaks, selection frame and marquee; in page layout the pages.
    virtual void drawRectNormal(QPainter& painter, const TSRectF& rect);
    virtual void drawRectLayout(QPainter& painter, const TSRectF& rect);
    // The floating graphics over the drawn rectangle.
    virtual void drawGraphics(QPainter& painter, const TSRectF& rect);

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Asks for a redraw of part of the widget (a hook for tests).
    virtual void displayWidgetRect(const QRect& rect) { update(rect); }
    QRectF widgetRectFor(const TSRectF& rect) const;
    TSRectF viewRectFor(const QRectF& widgetRect) const;

private:
    class GraphicView;
    void observeDataSource(bool observe);
    void displaySheetChange();
    // The selection's rectangle as it is invalidated: a merged block whole.
    TSRectF selectionRect() const;
    void createPlaceholderSelection();
    // Points the selection at the data source when that is a sheet.
    void retargetSelection();

    TSViewDataSource* m_dataSource = nullptr;
    Ref<TSSheet> m_placeholder;
    TSSelection* m_selection = nullptr; // retained
    bool m_hasColumnHeader = false;
    bool m_hasRowHeader = false;
    // Owned, though they live in the scroll view's header clip views.
    QPointer<TSHeaderView> m_columnHeader;
    QPointer<TSHeaderView> m_rowHeader;
    int m_mode = 0;
    _TSPointRange m_handle = TSNotFoundRange;
    TSSizeF m_pages;
    TSSizeF m_maxSize;
    TSSizeF m_maxScroll;
    TSSizeF m_frameSize;
    float m_sheetWidth = 0.0f;
    float m_sheetHeight = 0.0f;
    bool m_hideSelection = false;
    TSRectF m_hidingHeaderFooterRect;
    TSPointF m_adjustOrigin;
    TSSizeF m_pagesSizeToPrint{-1.0f, -1.0f};
    bool m_ignoreSelectionChange = false;
    bool m_needsLayout = false;
    bool m_layoutPosted = false;
    // A whole repaint asked for a sheet change this turn (see displaySheetChange).
    bool m_sheetDisplayPosted = false;
    // The last row's number may need a wider row header: measured with the next layout.
    bool m_rowHeaderWidthPending = false;
    std::unique_ptr<TSNormalLayout> m_normal;
    std::unique_ptr<TSPageLayout> m_pageLayout;
    std::unique_ptr<TSPageBreaks> m_columnBreaks;
    std::unique_ptr<TSPageBreaks> m_rowBreaks;
    mutable std::unique_ptr<TSGraphicView> m_graphicView; // a GraphicView
    mutable std::unique_ptr<TSGridAccessibility> m_accessibility;
};
