/*
 * Connects the View menu's command names with the code that validates and runs them. The
 * registered actions receive a document and either call it directly, as for splits and references,
 * or go through of() to the object that handles zoom, grid, page breaks and layout. That object
 * keeps no view state of its own: the scale is read from and written to the document's edit view
 * controller, and the toggles flip what the current sheet or view holds. Where the document, pane,
 * sheet or view is absent, these methods do nothing.
 */
#include "PLViewCommands.h"

#include "PLCommandRegistry.h"
#include "PLDocument.h"
#include "PLDocumentWarningsController.h"
#include "PLRecalculation.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLEditViewController.h"
#include "TSClipView.h"
#include "TSScrollView.h"
#include "TSSheet.h"

#include <algorithm>

// The constructor makes the new object a child of the document, so the next call finds it and Qt
// deletes it with the document. The document must not be null.
PLViewCommands* PLViewCommands::of(PLDocument* document)
{
    if (auto* found = document->findChild<PLViewCommands*>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new PLViewCommands(document);
}

PLViewCommands::PLViewCommands(PLDocument* document)
    : QObject(document)
    , m_document(document)
{
}

namespace {

// Each step with the scale it is taken from: below (zoom in) or above (zoom out) that
// limit, compared in double precision. 1.35 and 1.37 rather than 1.364, so that a scale a
// hair off the step still lands on it.
struct Step {
    double limit;
    float scale;
};
// Ascending, because the first limit above the scale wins: 1.1 gives 1.25, 1.25 gives 1.364, and
// 1.364 gives 1.5. The float 1.364f need not equal the double 1.364, so that number as a limit
// could return the step the scale is already on.
constexpr Step inSteps[] = {{0.5, 0.5f}, {0.75, 0.75f}, {1.0, 1.0f}, {1.25, 1.25f},
                            {1.35, 1.364f}, {1.5, 1.5f}, {2.0, 2.0f}, {2.5, 2.5f}};
// Descending, because the first limit below the scale wins: 3.0 gives 2.5, 1.5 gives 1.364, and
// 1.364, not being above 1.37, gives 1.25.
constexpr Step outSteps[] = {{2.5, 2.5f}, {2.0, 2.0f}, {1.5, 1.5f}, {1.37, 1.364f},
                             {1.25, 1.25f}, {1.0, 1.0f}, {0.75, 0.75f}, {0.5, 0.5f}};

} // namespace

float PLViewCommands::zoomInFrom(float scale)
{
    for (const Step& step : inSteps)
        if (double(scale) < step.limit)
            return step.scale;
    // Reached from 2.5 upwards: 2.5 gives 3.0, while 4.0 stays as it is.
    return std::max(3.0f, scale);
}

float PLViewCommands::zoomOutFrom(float scale)
{
    for (const Step& step : outSteps)
        if (double(scale) > step.limit)
            return step.scale;
    return std::max(0.25f, scale);
}

float PLViewCommands::scaleFactor() const
{
    PLEditViewController* pane = m_document ? m_document->editViewController() : nullptr;
    // Full size stands in when there is no pane, so the zoom steps still have a scale to start
    // from; setScaleFactor() then drops the result.
    return pane ? pane->scaleFactor() : 1.0f;
}

void PLViewCommands::zoomIn()
{
    setScaleFactor(zoomInFrom(scaleFactor()));
}

void PLViewCommands::zoomOut()
{
    setScaleFactor(zoomOutFrom(scaleFactor()));
}

void PLViewCommands::zoomActualSize()
{
    setScaleFactor(1.0f);
}

void PLViewCommands::changeZoom(int tag)
{
    // Dividing by 1000.0 keeps the fraction: tag 1364 gives 1.364, where whole-number division
    // would give 1.
    setScaleFactor(float(tag / 1000.0));
}

void PLViewCommands::setScaleFactor(float scale)
{
    // The pane stores the scale in the sheet's settings, sets it on its scroll view and
    // brings its pop-up along.
    if (PLEditViewController* pane = m_document ? m_document->editViewController() : nullptr)
        pane->setScaleFactor(scale);
}

void PLViewCommands::toggleGrid()
{
    if (TSSheet* sheet = m_document ? m_document->currentSheet() : nullptr)
        sheet->setShowGrid(!sheet->isShowGrid());
}

void PLViewCommands::togglePageBreaks()
{
    if (TSSheet* sheet = m_document ? m_document->currentSheet() : nullptr)
        sheet->setShowPageBreaks(!sheet->isShowPageBreaks());
}

// The cell at the top left is looked up before the mode changes and its position asked for
// afterwards, since the same point may belong to another cell in the other mode. Swapping these
// steps would lose the place.
void PLViewCommands::toggleView()
{
    PLEditView* view = m_document ? m_document->editView() : nullptr;
    TSScrollView* scroll = view ? view->enclosingScrollView() : nullptr;
    if (!view || !scroll)
        return;
    TSClipView* clip = scroll->contentClipView();
    const TSPointF origin = clip->bounds().origin();
    // A hair inside the cell, so that an origin on a boundary counts for the cell below it.
    const TSPointF probe{origin.x + 0.0005f, origin.y + 0.0005f};
    // A view at its very edge needs no look-up: an origin of 0 gives a probe of 0.0005, below
    // 0.01, and so column 0.
    const int column = probe.x >= 0.01f ? view->columnAtPoint(probe, true) : 0;
    const int row = probe.y >= 0.01f ? view->rowAtPoint(probe, true) : 0;
    view->setMode(view->mode() == 1 ? 0 : 1);
    // Column 0 and a point that meets no column both scroll to the left edge; rows are treated
    // likewise.
    const float x = column != 0 && column != NSNotFound ? view->xPointForColumn(column) : 0.0f;
    const float y = row != 0 && row != NSNotFound ? view->yPointForRow(row) : 0.0f;
    clip->scrollToPoint({x, y});
    // The clip view was moved directly, so the scroll view has to be told of the new position
    // afterwards.
    scroll->reflectScrolledClipView(clip);
    view->setNeedsDisplay();
}

// Each entry has a name, an optional validator and an action. The closures capture nothing and are
// handed the state or the document when called, so one registration serves whichever document is
// passed in.
void PLViewCommands::registerCommands(PLCommandRegistry& registry)
{
    using V = PLMenuValidation;
    // The title follows the present mode, 1 being page layout. The item is off while a placeholder
    // is edited or input is running.
    registry.add("toggleLayout", [](const V& v, bool) -> std::optional<V::Item> {
        V::Item item = V::toggle(v.state().mode == 1, "Hide Layout", "Show Layout");
        item.enabled = !v.state().placeholderEditing && !v.state().inputRunning;
        return item;
    }, [](PLDocument* d) { of(d)->toggleView(); });
    registry.add("toggleGrid", [](const V& v, bool) -> std::optional<V::Item> {
        return V::toggle(v.state().sheet && v.state().sheet->isShowGrid(), "Hide Grid", "Show Grid");
    }, [](PLDocument* d) { of(d)->toggleGrid(); });
    registry.add("togglePageBreaks", [](const V& v, bool) -> std::optional<V::Item> {
        return V::toggle(v.state().sheet && v.state().sheet->isShowPageBreaks(), "Hide Page Breaks", "Show Page Breaks");
    }, [](PLDocument* d) { of(d)->togglePageBreaks(); });
    registry.add("toggleReferences", [](const V& v, bool) -> std::optional<V::Item> {
        return V::toggle(v.state().showReferences, "Hide References", "Show References");
    }, [](PLDocument* d) { d->toggleReferences(); });
    registry.add("showDocumentWarnings", [](const V& v, bool) -> std::optional<V::Item> {
        return V::toggle(v.state().warningsVisible, "Hide Document Warnings", "Show Document Warnings");
    }, [](PLDocument* d) {
        // existing() can give null; then, as with a hidden panel, shared() supplies the controller
        // to show for this document.
        PLDocumentWarningsController* warnings = PLDocumentWarningsController::existing();
        if (warnings && warnings->isVisible())
            warnings->hide();
        else
            PLDocumentWarningsController::shared().showWithDocument(d);
    });
    registry.add("zoomIn", nullptr, [](PLDocument* d) { of(d)->zoomIn(); });
    registry.add("zoomOut", nullptr, [](PLDocument* d) { of(d)->zoomOut(); });
    registry.add("zoomActualSize", nullptr, [](PLDocument* d) { of(d)->zoomActualSize(); });
    // Up to eight splits, none beside a frozen header; closing needs a split.
    auto canSplit = [](const V& v, bool) -> std::optional<V::Item> {
        return V::enabledIf(v.state().splitViews <= 7 && !v.state().freezedSplit);
    };
    registry.add("splitHorizontally", canSplit, [](PLDocument* d) { d->splitViewHorizontal(); });
    registry.add("splitVertically", canSplit, [](PLDocument* d) { d->splitViewVertical(); });
    // The rows above the selection's last row: there must be one.
    registry.add("freezeHeaders", [](const V& v, bool) -> std::optional<V::Item> {
        return V::enabledIf(v.state().splitViews <= 7 && !v.state().freezedSplit && v.state().cell);
    }, [](PLDocument* d) { d->freezeColumnHeader(); });
    registry.add("closePane", [](const V& v, bool) -> std::optional<V::Item> { return V::enabledIf(v.state().splitViews > 0); },
                 [](PLDocument* d) { d->closeView(); });
    registry.add("recalculate", [](const V& v, bool) -> std::optional<V::Item> { return V::enabledIf(!v.state().locked); },
                 [](PLDocument* d) { PLRecalculation::of(d)->recalculate(); });
}
