// The document's panes: splitting the sheet area, freezing the column header with the rows
// above the selection, closing a pane, and the pane tree kept in the workbook.

#include "PLDocument.h"

#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLEditViewController.h"
#include "PLSplitView.h"
#include "PLViewSettings.h"
#include "TSColumn.h"
#include "TSColumnHeaderView.h"
#include "TSDocument.h"
#include "TSClipView.h"
#include "TSFreezedSplitView.h"
#include "TSRow.h"
#include "TSScrollView.h"
#include "TSSelection.h"
#include "TSSheet.h"

#include <QAction>
#include <QLayout>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// What the column header a frozen top pane still shows takes, in pixels.
float headerHeight(const TSScrollView* scroll)
{
    // Uses the screen's scale and leaves the sheet's zoom out, so the header takes the same number
    // of pixels at every zoom. Add it after zooming the rows, not before.
    return TSColumnHeaderView::Height * scroll->screenScale();
}

// Keys of the saved pane tree; renaming one makes layouts already saved unreadable. IsVertical
// also marks a node as a split: the readers test for its presence, which is why a frozen split
// stores it as false.
const QString IsVertical = QStringLiteral("isVertical");
const QString IsFreezed = QStringLiteral("isFreezed");
const QString Childs = QStringLiteral("childs");
const QString Rect = QStringLiteral("rect");
const QString SheetName = QStringLiteral("sheetName");
const QString Active = QStringLiteral("active");

// Steps one level down: a splitter gives its first widget, anything else the first item of its
// layout. Null comes back for a null widget, an empty splitter or layout, and a first item that is
// not a widget.
QWidget* firstChild(QWidget* widget)
{
    if (auto* split = qobject_cast<QSplitter*>(widget))
        return split->count() > 0 ? split->widget(0) : nullptr;
    QLayout* layout = widget ? widget->layout() : nullptr;
    QLayoutItem* item = layout && layout->count() > 0 ? layout->itemAt(0) : nullptr;
    return item ? item->widget() : nullptr;
}

// Down through first children to the first scroll view.
TSScrollView* firstScrollView(QWidget* widget)
{
    // The starting widget is tested too, so a scroll view passed in is returned itself. Below a
    // nested split only the first pane is followed.
    for (QWidget* w = widget; w; w = firstChild(w))
        if (auto* scroll = qobject_cast<TSScrollView*>(w))
            return scroll;
    return nullptr;
}

bool isSplit(const QWidget* widget)
{
    return qobject_cast<const PLSplitView*>(widget) || qobject_cast<const TSFreezedSplitView*>(widget);
}

// The bottom pane of a frozen split starts where the fixed top pane's rows end (`end`, in
// the sheet view's units; by default what the top pane shows now): at the row whose top edge
// lies nearest it.
void limitFrozenPane(TSFreezedSplitView* split, std::optional<float> shownEnd = std::nullopt)
{
    // Each pointer is null when the one before it is, so the single test below covers a null
    // split, a split with fewer than two panes and a pane without a usable view.
    TSScrollView* top = split && split->count() > 1 ? firstScrollView(split->widget(0)) : nullptr;
    TSScrollView* bottom = top ? firstScrollView(split->widget(1)) : nullptr;
    auto* view = bottom ? qobject_cast<TSView*>(bottom->documentView()) : nullptr;
    if (!view || !view->dataSource())
        return;
    const float end = shownEnd ? *shownEnd : top->contentClipView()->bounds().bottom();
    // The half unit moves the probe off the boundary into the last frozen row. With rows 20 units
    // high and an end of 60, 59.5 falls in row 2, so the bottom pane starts at row 3, whose top
    // edge is 60.
    const int last = view->rowAtPoint({0.0f, end - 0.5f}, false);
    // When no row is found the limit becomes row 0, which leaves the bottom pane unrestricted.
    const int row = last == NSNotFound ? 0 : std::clamp(last + 1, 0, view->dataSource()->maxRows());
    bottom->contentClipView()->setFirstRow(row);
    bottom->reflectScrolledClipView(bottom->contentClipView());
}

} // namespace

bool PLDocument::canSplit() const
{
    // m_splitViews counts splits, not panes. A frozen split rules out any further split, plain or
    // frozen, until closeView() clears the flag.
    return m_editViewController && m_splitViews < MaximumSplits && !m_freezedSplit;
}

bool PLDocument::canFreeze() const
{
    // The menu item freezes the rows above the current cell's: with graphics selected there
    // is none.
    const PLEditView* view = editView();
    return canSplit() && view && view->selection() && !view->selection()->isEmpty() && view->selectedGraphics().isEmpty();
}

bool PLDocument::canClosePane() const
{
    return m_splitViews > 0;
}

void PLDocument::updatePaneCommands()
{
    // Reads the split count and the frozen flag, so call it after changing them. The freeze
    // command also depends on the selection and is only as current as the last call.
    if (!m_mainWindow)
        return;
    if (QAction* action = m_mainWindow->action(QStringLiteral("splitHorizontally")))
        action->setEnabled(canSplit());
    if (QAction* action = m_mainWindow->action(QStringLiteral("splitVertically")))
        action->setEnabled(canSplit());
    if (QAction* action = m_mainWindow->action(QStringLiteral("freezeHeaders")))
        action->setEnabled(canFreeze());
    if (QAction* action = m_mainWindow->action(QStringLiteral("closePane")))
        action->setEnabled(canClosePane());
}

// Makes a controller with a view of each sheet modelled on the source's. It is not yet in
// m_editViewControllers: the caller has to register it with addEditViewController(), and also
// place its scroll view in a pane.
PLEditViewController* PLDocument::newEditViewControllerFromController(PLEditViewController* source)
{
    auto* controller = new PLEditViewController(this);
    connect(controller, &PLEditViewController::currentSheetChanged, this, [this] { updateWindowTitle(); });
    if (m_document) {
        for (const Ref<TSSheet>& sheet : m_document->sheets())
            controller->addSheetLike(sheet.get(), *source);
        controller->setSheets(m_document->sheets());
    }
    return controller;
}

void PLDocument::splitViewHorizontal()
{
    split(false);
}

void PLDocument::splitViewVertical()
{
    split(true);
}

// Halves the active pane. The new controller's pane goes first (left or top) and the existing
// scroll view moves into the second, showing the same sheet, mode, zoom and place.
void PLDocument::split(bool vertical)
{
    if (!canSplit() || !editView())
        return;
    TSScrollView* active = m_editViewController->sheetScrollView();
    // Container and size are read now, because the scroll view is taken out of its layout and
    // given a new parent below.
    QWidget* container = active->parentWidget();
    const QSize frame = active->size();
    PLEditView* activeView = editView();
    TSSheet* sheet = activeView->sheet();

    auto* splitView = new PLSplitView(vertical);
    PLEditViewController* controller = newEditViewControllerFromController(m_editViewController);
    addEditViewController(controller);
    controller->setCurrentSheet(sheet);
    controller->viewForSheet(sheet)->setMode(activeView->mode());
    controller->setScaleFactor(active->scaleFactor());
    QWidget* first = PLSplitView::makePane(controller->scrollView());

    // replaceWidget() hands back the layout item of the replaced widget, and the caller owns it.
    // Deleting it frees the item only; the scroll view lives on and goes into the second pane.
    delete container->layout()->replaceWidget(active, splitView);
    QWidget* second = PLSplitView::makePane(active);
    splitView->addWidget(first);
    splitView->addWidget(second);
    // The second pane takes the remainder, so no pixel is lost: 401 gives 200 and 201. The minimum
    // of 1 matters because QSplitter hides a widget whose size is 0.
    const int length = vertical ? frame.width() : frame.height();
    splitView->setSizes({std::max(1, length / 2), std::max(1, length - length / 2)});
    splitView->show();

    // Scrolling comes after the zoom and the sizes are set, so the offset applies to a pane that
    // already has its final scale.
    controller->sheetScrollView()->scrollToPoint(active->contentOffset());
    controller->updateZoomPopUp();
    controller->updateSheetPopUp();
    ++m_splitViews;
    updatePaneCommands();
}

// Builds a frozen split from a new controller, whose scroll view becomes the fixed top pane with
// the column header, and the active scroll view, which becomes the scrolling bottom pane without
// one. closeView() undoes the header and first-row changes made here.
void PLDocument::freezeColumnHeader()
{
    // A saved layout freezes whatever is selected.
    if (!canSplit() || !editView())
        return;
    // From here on canSplit() is false, so the early return above must stay ahead of this line.
    m_freezedSplit = true;
    TSScrollView* active = m_editViewController->sheetScrollView();
    QWidget* container = active->parentWidget();
    const QSize frame = active->size();
    const float scale = active->scaleFactor();
    PLEditView* activeView = editView();
    TSSheet* sheet = activeView->sheet();

    auto* splitView = new TSFreezedSplitView;
    splitView->setObjectName(QStringLiteral("freezedSplitView"));
    // Synchronizing stays off while the panes are built and given different offsets; it is turned
    // on once both are in place.
    splitView->setShouldSynchronize(false);
    // The rows above the selection's last row stay; without a current cell (graphics
    // selected) the rows above the top visible one, never the not-found index.
    const TSSelection* selection = activeView->selection();
    const int topRow = activeView->rowAtPoint({0.0f, active->contentOffset().y}, false);
    int row = selection->isEmpty() ? topRow : selection->to().row;
    row = std::clamp(row, 0, sheet->maxRows());
    // Height of the rows between the top of the visible area and the frozen row, in sheet units. A
    // row at or above the visible top gives 0, and the fixed pane then holds the header alone.
    const float h = std::max(0.0f, activeView->yPointForRow(row) - active->contentOffset().y);
    // Rows scale with zoom and screen, while the header is already in pixels. For example, 60
    // units at a pixel scale of 2 with a 40 pixel header make 160.
    const int fixedHeight = int(std::lround(h * active->pixelScale() + headerHeight(active)));

    PLEditViewController* controller = newEditViewControllerFromController(m_editViewController);
    addEditViewController(controller);
    // Both panes of a sheet work on one selection.
    for (const Ref<TSSheet>& each : m_document->sheets())
        if (PLEditView* top = controller->viewForSheet(each.get()))
            if (PLEditView* bottom = m_editViewController->viewForSheet(each.get()))
                top->setSelection(bottom->selection());
    TSScrollView* topScroll = controller->sheetScrollView();
    topScroll->setControllView(nullptr);
    topScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A fixed pane does not scroll down, and a scroll bar would not fit the header's height.
    topScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An explicit minimum size overrides the widget's own hint, so the splitter can make this pane
    // as low as the header alone.
    topScroll->setMinimumSize(1, 1);
    controller->setCurrentSheet(sheet);
    controller->viewForSheet(sheet)->setMode(activeView->mode());
    controller->setScaleFactor(scale);
    QWidget* top = PLSplitView::makePane(topScroll);
    TSFreezedSplitView::setHasFixedHeight(top, true);

    delete container->layout()->replaceWidget(active, splitView);
    QWidget* bottom = PLSplitView::makePane(active);
    splitView->addWidget(top);
    splitView->addWidget(bottom);
    // A bigger window gives its height to the scrolling pane.
    splitView->setStretchFactor(0, 0);
    splitView->setStretchFactor(1, 1);
    // The scrolling pane gets what the fixed pane and the handle leave, and at least 1 pixel when
    // the frozen rows fill the whole frame.
    splitView->setSizes({fixedHeight, std::max(1, frame.height() - fixedHeight - splitView->handleWidth())});
    // The split keeps the fixed height separately from its sizes, so code that sets one must set
    // the other, as splitViewWithSettings() does.
    splitView->setHeightOfFixedSubview(float(fixedHeight));
    splitView->show();
    // The top pane must copy the offset before the bottom pane is scrolled down to the frozen row
    // below.
    topScroll->scrollToPoint(active->contentOffset());

    activeView->setHasColumnHeader(false);
    active->tile();
    // The bottom pane begins at the row and never scrolls back above it: the frozen rows
    // show once.
    active->contentClipView()->setFirstRow(row);
    // Taking x from the top pane keeps the columns of both panes aligned; y puts the row after the
    // frozen ones at the top edge.
    active->scrollToPoint({topScroll->contentOffset().x, activeView->yPointForRow(row)});
    active->reflectScrolledClipView(active->contentClipView());
    activeView->setNeedsDisplay();
    splitView->setShouldSynchronize(true);
    // A divider moved by hand freezes the rows the top pane then shows.
    connect(splitView, &QSplitter::splitterMoved, splitView, [splitView] { limitFrozenPane(splitView); });
    ++m_splitViews;
    updatePaneCommands();
}

// Closes the active pane, or the fixed top pane of a frozen split, whichever pane is active. The
// sibling moves up into the split's place, takes over the saved offset and zoom, and one of the
// remaining controllers becomes the active one.
void PLDocument::closeView()
{
    if (!m_editViewController || m_splitViews <= 0)
        return;
    TSScrollView* active = m_editViewController->sheetScrollView();
    QWidget* pane = active ? active->parentWidget() : nullptr;
    QSplitter* splitView = pane ? qobject_cast<QSplitter*>(pane->parentWidget()) : nullptr;
    // Without a splitter around the pane there are no widgets to rearrange; only the count and the
    // commands change.
    if (!splitView) {
        --m_splitViews;
        updatePaneCommands();
        return;
    }
    // Saved before any widget moves. The surviving pane gets these values at the end, so the user
    // keeps looking at the place of the closed pane.
    TSPointF offset = active->contentOffset();
    const float scale = active->scaleFactor();
    const bool frozen = qobject_cast<TSFreezedSplitView*>(splitView) != nullptr;
    if (frozen) {
        m_freezedSplit = false;
        auto* freezed = static_cast<TSFreezedSplitView*>(splitView);
        // A frozen split always loses its fixed top pane.
        if (!freezed->isSubviewOfFixedSubview(active)) {
            // The bottom pane was active, so the top pane is activated instead. The controller
            // closed below is m_editViewController, which therefore has to be the top pane's by
            // then. Its offset replaces the bottom pane's, so the frozen rows come back into view.
            pane = splitView->widget(0);
            if (TSScrollView* scroll = firstScrollView(pane)) {
                if (auto* view = qobject_cast<PLEditView*>(scroll->documentView()))
                    setEditView(view);
                offset = scroll->contentOffset();
            }
            active = m_editViewController->sheetScrollView();
        }
    }
    // The sibling's content takes the split's place.
    QWidget* remaining = splitView->widget(0) == pane ? splitView->widget(1) : splitView->widget(0);
    // The content is what the sibling's pane wraps: a scroll view, or a whole nested split. The
    // wrapper itself stays behind and goes with the split.
    QWidget* content = firstChild(remaining);
    QWidget* outer = splitView->parentWidget();
    if (content && outer && outer->layout()) {
        // The content must leave the split before the split is deleted, since a Qt parent deletes
        // its children.
        delete outer->layout()->replaceWidget(splitView, content);
        content->show();
    }
    // The controller is taken out of the list and the active pointer is cleared before close(), so
    // nothing that runs during closing can reach it through either of them.
    PLEditViewController* closing = m_editViewController;
    removeEditViewController(closing);
    m_editViewController = nullptr;
    closing->close();
    splitView->hide();
    // Deletion waits for the event loop, so events of the split still being handled can finish.
    // Clearing the parent detaches it from the window at once.
    splitView->deleteLater();
    splitView->setParent(nullptr);
    delete closing;

    if (TSScrollView* scroll = firstScrollView(content)) {
        // Finds the controller that owns the surviving scroll view. If the content is a nested
        // split, this is its first pane.
        for (PLEditViewController* controller : std::as_const(m_editViewControllers))
            if (controller->sheetScrollView() == scroll)
                m_editViewController = controller;
        if (auto* view = qobject_cast<PLEditView*>(scroll->documentView())) {
            if (frozen) {
                // Lifts the row limit set by freezing; otherwise the surviving pane could not
                // scroll back to the rows that were frozen.
                scroll->contentClipView()->setFirstRow(0);
                view->setHasColumnHeader(true);
                // The header clip view is made when the view is shown again.
                scroll->setDocumentView(nullptr);
                scroll->setDocumentView(view);
                scroll->tile();
            }
            scroll->setScaleFactor(scale);
            scroll->scrollToPoint(offset);
        }
    }
    // Falls back to any remaining controller, so the active pointer is null only when the list is
    // empty.
    if (!m_editViewController && !m_editViewControllers.isEmpty())
        m_editViewController = m_editViewControllers.first();
    --m_splitViews;
    updatePaneCommands();
}

QVariantMap PLDocument::splitViewsSettings() const
{
    // An unsplit document saves an empty map, not a tree with a single pane.
    if (m_splitViews < 1 || !mainView())
        return {};
    return splitViewSettings(firstChild(mainView()));
}

void PLDocument::activateNextPane(bool backwards)
{
    const int count = int(m_editViewControllers.size());
    if (count < 2 || !m_editViewController)
        return;
    const int index = int(m_editViewControllers.indexOf(m_editViewController));
    // C++ remainders can be negative, hence the added count. With 3 panes, going back from index 0
    // gives -1, then 2, the last pane.
    PLEditViewController* next = m_editViewControllers[((backwards ? index - 1 : index + 1) % count + count) % count];
    if (PLEditView* view = next->editView())
        setEditView(view);
}

// Shows the sheet in the other pane of the active frozen split too, so that both halves stay on
// the same sheet. Outside a frozen split nothing happens.
void PLDocument::followInFrozenPane(TSSheet* sheet)
{
    if (!m_freezedSplit || !m_editViewController)
        return;
    // The split sits two levels above the scroll view, with the pane wrapper between them. The
    // result is null for a pane in a plain split.
    auto splitOf = [](PLEditViewController* controller) -> QWidget* {
        QWidget* scroll = controller->sheetScrollView();
        QWidget* pane = scroll ? scroll->parentWidget() : nullptr;
        return qobject_cast<TSFreezedSplitView*>(pane ? pane->parentWidget() : nullptr);
    };
    QWidget* split = splitOf(m_editViewController);
    if (!split)
        return;
    for (PLEditViewController* controller : std::as_const(m_editViewControllers))
        if (controller != m_editViewController && splitOf(controller) == split)
            controller->setCurrentSheet(sheet);
}

void PLDocument::addSheet(TSSheet* sheet)
{
    if (!sheet)
        return;
    // Every controller needs its own view of the sheet before the selections are joined below.
    for (PLEditViewController* controller : std::as_const(m_editViewControllers))
        controller->addSheet(sheet, -1);
    if (!m_freezedSplit)
        return;
    // The two panes of a frozen split work on one selection of the new sheet too.
    for (PLEditViewController* top : std::as_const(m_editViewControllers)) {
        // Looks for the controller in the fixed pane; the inner loop then finds its partner, a
        // different controller whose pane has the same split as parent.
        auto* split = qobject_cast<TSFreezedSplitView*>(top->scrollView()->parentWidget() ? top->scrollView()->parentWidget()->parentWidget() : nullptr);
        if (!split || !split->isSubviewOfFixedSubview(top->scrollView()))
            continue;
        for (PLEditViewController* bottom : std::as_const(m_editViewControllers)) {
            QWidget* pane = bottom->scrollView()->parentWidget();
            if (bottom != top && pane && pane->parentWidget() == split)
                if (PLEditView* fixed = top->viewForSheet(sheet))
                    if (PLEditView* scrolling = bottom->viewForSheet(sheet))
                        fixed->setSelection(scrolling->selection());
        }
    }
}

void PLDocument::closeSheet(TSSheet* sheet)
{
    for (PLEditViewController* controller : std::as_const(m_editViewControllers))
        controller->removeViewSettingsForSheet(sheet);
}

// Takes and returns a divider position in pixels that includes the column header, and moves it to
// a row's bottom edge. Without a view, a sheet or a row at that place the position comes back
// unchanged.
float PLDocument::constrainSplitPosition(float proposed) const
{
    PLEditView* view = editView();
    TSScrollView* scroll = m_editViewController ? m_editViewController->sheetScrollView() : nullptr;
    if (!view || !scroll || !view->sheet())
        return proposed;
    const float scale = scroll->pixelScale();
    const float header = headerHeight(scroll);
    const float top = scroll->contentOffset().y;
    const float y = (proposed - header + top) / scale - 0.5f;
    const int row = view->rowAtPoint({0.0f, y}, true);
    if (row == NSNotFound || row < 0)
        return proposed;
    // Pixel position of a row's bottom edge, header included. At offset 0 and scale 1, with rows
    // of 20 units and a 20 pixel header, row 2 ends at 80. From a zoom of 2 upwards the edge lies
    // one pixel higher.
    auto edge = [&](int r) {
        const float below = view->yPointForRow(r) + view->sheet()->rowHeightAtIndex(r);
        float h = std::trunc((below - top) * scale);
        if (scroll->scaleFactor() >= 2.0f)
            h -= 1.0f;
        return h + header;
    };
    const float hi = edge(row);
    const float lo = row > 0 ? edge(row - 1) : hi;
    // The nearer edge wins, and an exact middle goes to the upper one: between 60 and 80, 72
    // becomes 80 and 70 becomes 60. For row 0 both edges are the same, so the divider cannot go
    // above the first row's end.
    return proposed > (hi + lo) * 0.5f ? hi : lo;
}

// --- The pane tree

QVariantMap PLDocument::splitViewSettings(QWidget* view) const
{
    QVariantMap node;
    // Turns false for a widget that is neither a split nor a pane; such a widget yields an empty
    // map, which the caller's recursion skips.
    bool made = true;
    if (auto* split = qobject_cast<PLSplitView*>(view))
        node.insert(IsVertical, split->isVertical());
    else if (qobject_cast<TSFreezedSplitView*>(view))
        node = {{IsFreezed, true}, {IsVertical, false}};
    else if (PLSplitView::isPane(view))
        node.insert(Rect, PLViewSettings::rectString(view->geometry()));
    else
        made = false;

    QList<QWidget*> children;
    if (auto* split = qobject_cast<QSplitter*>(view)) {
        for (int i = 0; i < split->count(); ++i)
            children.append(split->widget(i));
    } else if (QWidget* child = firstChild(view)) {
        children.append(child);
    }
    // A scroll view writes its state straight into its pane's node, while nested panes and splits
    // are handled by recursion.
    for (QWidget* child : children) {
        if (auto* scroll = qobject_cast<TSScrollView*>(child)) {
            auto* edit = qobject_cast<PLEditView*>(scroll->documentView());
            if (!edit || !made)
                continue;
            node.insert(SheetName, edit->sheet() ? edit->sheet()->name() : QString());
            if (edit == editView())
                node.insert(Active, true);
            node.insert(PLViewSettings::ScrollPoint, PLViewSettings::pointString(scroll->contentOffset().toQt()));
            node.insert(PLViewSettings::ScaleFactor, scroll->scaleFactor());
            PLViewSettings::storeView(edit, &node);
        } else if (PLSplitView::isPane(child) || isSplit(child)) {
            const QVariantMap inner = splitViewSettings(child);
            if (!made || inner.isEmpty())
                continue;
            if (isSplit(view)) {
                // value() returns a copy, so the extended list has to be inserted again.
                QVariantList childs = node.value(Childs).toList();
                childs.append(inner);
                node.insert(Childs, childs);
            } else {
                // A split inside a pane is merged into the pane's own node. That node then holds
                // Rect next to IsVertical and Childs, and restoring reads both the pane's size and
                // its inner split from it.
                node.insert(inner);
            }
        }
    }
    return made ? node : QVariantMap();
}

// Rebuilds the splits by replaying the split commands from the outside in, then sets sheets and
// sizes. Scroll offset, zoom, mode and selection are left to updateEditViewWithSettings(), which
// needs these splitters to exist.
void PLDocument::splitViewWithSettings(QWidget* container, const QVariantMap& node)
{
    // The command acts on the active scroll view: the one inside the container.
    if (TSScrollView* scroll = firstScrollView(firstChild(container)))
        if (auto* view = qobject_cast<PLEditView*>(scroll->documentView()))
            setEditView(view);
    if (node.value(IsVertical).toBool())
        splitViewVertical();
    else if (node.value(IsFreezed).toBool())
        freezeColumnHeader();
    else
        splitViewHorizontal();
    // The command does nothing once canSplit() is false. The container then has no splitter, and
    // this branch of the saved tree is dropped.
    auto* splitView = qobject_cast<QSplitter*>(firstChild(container));
    if (!splitView)
        return;
    const QVariantList childs = node.value(Childs).toList();
    // Starts from the current sizes, so a child without a readable rect keeps what it has.
    QList<int> sizes = splitView->sizes();
    for (int i = 0; i < childs.size() && i < splitView->count(); ++i) {
        const QVariantMap child = childs[i].toMap();
        QWidget* pane = splitView->widget(i);
        QRectF rect;
        // Qt calls a splitter with panes side by side horizontal, so the width counts there and
        // the height otherwise.
        if (PLViewSettings::parseRect(child.value(Rect).toString(), &rect) && i < sizes.size())
            sizes[i] = int(std::lround(splitView->orientation() == Qt::Horizontal ? rect.width() : rect.height()));
        if (TSScrollView* scroll = firstScrollView(pane))
            if (auto* view = qobject_cast<PLEditView*>(scroll->documentView()))
                setEditView(view);
        // The pane was made active just above, so the sheet is set in that pane. A name the
        // document does not have leaves the pane's sheet as it is.
        const QString name = child.value(SheetName).toString();
        if (!name.isEmpty())
            if (TSSheet* sheet = m_document->sheetWithName(name))
                setCurrentSheet(sheet);
        if (child.contains(IsVertical))
            splitViewWithSettings(pane, child);
    }
    // QSplitter shares out its actual length in proportion to these numbers, so saved sizes also
    // fit a window of another size.
    splitView->setSizes(sizes);
    if (auto* freezed = qobject_cast<TSFreezedSplitView*>(splitView); freezed && !sizes.isEmpty())
        freezed->setHeightOfFixedSubview(float(sizes.first()));
}

// Walks the saved tree alongside the existing splits and gives each pane its mode, zoom, offset
// and selection. It creates no panes, and extra saved children are ignored.
void PLDocument::updateEditViewWithSettings(QWidget* container, const QVariantMap& node)
{
    auto* splitView = qobject_cast<QSplitter*>(firstChild(container));
    if (!splitView)
        return;
    // A frozen bottom pane takes its saved place first; its limit follows the top pane's.
    auto* freezed = qobject_cast<TSFreezedSplitView*>(splitView);
    if (TSScrollView* bottom = freezed && freezed->count() > 1 ? firstScrollView(freezed->widget(1)) : nullptr)
        bottom->contentClipView()->setFirstRow(0);
    const QVariantList childs = node.value(Childs).toList();
    for (int i = 0; i < childs.size() && i < splitView->count(); ++i) {
        const QVariantMap child = childs[i].toMap();
        QWidget* pane = splitView->widget(i);
        if (child.contains(SheetName)) {
            TSScrollView* scroll = firstScrollView(pane);
            auto* view = scroll ? qobject_cast<PLEditView*>(scroll->documentView()) : nullptr;
            if (view) {
                if (child.value(Active).toBool())
                    setEditView(view);
                // Any stored value other than 1 becomes mode 0.
                if (child.contains(PLViewSettings::ViewMode))
                    view->setMode(child.value(PLViewSettings::ViewMode).toInt() == 1 ? 1 : 0);
                if (child.contains(PLViewSettings::ScaleFactor))
                    if (PLEditViewController* controller = editViewControllerForEditView(view))
                        controller->setScaleFactor(child.value(PLViewSettings::ScaleFactor).toFloat());
                QPointF point;
                // Comes after the zoom, so the offset applies at the restored scale. Negative
                // coordinates are raised to 0, and an unreadable point leaves the pane where it
                // is.
                if (PLViewSettings::parsePoint(child.value(PLViewSettings::ScrollPoint).toString(), &point)) {
                    scroll->scrollToPoint({float(std::max(0.0, point.x())), float(std::max(0.0, point.y()))});
                    scroll->reflectScrolledClipView(scroll->contentClipView());
                }
                PLViewSettings::applySelection(view, child, view->sheet());
            }
        }
        if (child.contains(IsVertical))
            updateEditViewWithSettings(pane, child);
    }
    // The top pane's saved place and height say where its rows end: the window may not be
    // laid out yet.
    if (freezed && !childs.isEmpty()) {
        const QVariantMap fixed = childs.first().toMap();
        QRectF rect;
        QPointF point;
        // Its height is in pixels: the zoom times the screen's scale a point, under the header.
        const TSScrollView* top = freezed->count() > 0 ? firstScrollView(freezed->widget(0)) : nullptr;
        const float screen = top ? top->screenScale() : 1.0f;
        const float scale = fixed.value(PLViewSettings::ScaleFactor, 1.0f).toFloat() * screen;
        const float header = top ? headerHeight(top) : TSColumnHeaderView::Height;
        // The end of the top pane's rows in sheet units: offset 100, height 160, header 40 and
        // scale 2 give 100 + 120 / 2 = 160. The scale test guards the division; if any value is
        // unusable, the top pane's current bounds decide instead.
        if (PLViewSettings::parseRect(fixed.value(Rect).toString(), &rect)
            && PLViewSettings::parsePoint(fixed.value(PLViewSettings::ScrollPoint).toString(), &point) && scale > 0.0f)
            limitFrozenPane(freezed, float(point.y() + std::max(0.0, rect.height() - header) / scale));
        else
            limitFrozenPane(freezed);
    }
}
