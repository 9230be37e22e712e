// The document's side of the inspector context: what the current selection is, pushed to
// the shared context, the formula bar, the range markers, the font manager and the line
// items of the menus.

#include "PLDocument.h"
#include "PLNamedStyleCommands.h"

#include "PLDocumentRegistry.h"
#include "PLDocumentToolbar.h"
#include "PLDocumentWindow.h"
#include "PLEditTextField.h"
#include "PLEditView.h"
#include "PLFontManager.h"
#include "PLFontPanel.h"
#include "PLFormulaColors.h"
#include "PLInspectorController.h"
#include "PLMenuValidation.h"
#include "PLSelectionSummary.h"
#include "TSCell.h"
#include "TSChart.h"
#include "TSChartDataRange.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSGraphicObject.h"
#include "TSRow.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSStyle.h"

#include <QAction>
#include <QTimer>

namespace {

// What the selection covers, as the context holds it.
struct CellState {
    // A default-built state has a null style and empty lists, and updateInspector uses exactly
    // that when no cells are selected.
    Ref<TSStyle> style;
    QList<Ref<TSColumn>> columns;
    QList<Ref<TSRow>> rows;
    // Distinct fonts in the order the styles bring them; the first one is what the font panel
    // shows.
    QList<QFont> fonts;
    QList<Ref<TSStyle>> styles;
    QStringList comments;
    QList<bool> locked;
    // A single cell leaves this false, because only the range branch of cellState sets it.
    bool canMerge = false;
    bool canSplit = false;
};

// Needs a sheet and a non-empty selection, which updateInspector checks before calling. A range is
// summarised in one walk, while a single cell takes its answers from the selection itself.
CellState cellState(TSSheet* sheet, TSSelection* selection)
{
    CellState state;
    const _TSPoint current = selection->current();
    // This is the style of the current cell even when the selection is a range; the styles of the
    // whole range go into state.styles.
    state.style = sheet->styleAtColumnIndex(current.column, current.row);
    state.columns = selection->columns();
    state.rows = selection->rows();
    QList<TSStyle*> styles;
    if (selection->isRange()) {
        // One walk over the cells and rows that exist; empty positions count as a whole.
        const PLSelectionSummary summary(sheet, selection->from(), selection->to(), PLSelectionSummary::Depth::Context);
        styles = summary.styles();
        state.comments = summary.comments();
        state.locked = summary.lockFlags();
        state.canSplit = summary.coversMergedCell();
        state.canMerge = PLSelectionSummary::canMerge(selection, summary.coversMergedCell());
    } else {
        // The list borrows its pointer from state.style, which keeps the style referenced until
        // the loop below has wrapped it again.
        styles = {state.style.get()};
        state.comments = selection->comments();
        state.locked = selection->locked();
        state.canSplit = selection->canSplitMergedCells();
    }
    for (TSStyle* style : std::as_const(styles)) {
        state.styles.append(Ref<TSStyle>(style));
        // Styles are all kept, but a font enters once: styles with the fonts A, B, A give three
        // styles and the fonts A, B.
        if (!state.fonts.contains(style->font()))
            state.fonts.append(style->font());
    }
    return state;
}

} // namespace

// Many requests within one pass of the event loop end in one update: the first sets the flag and
// starts the timer, and later ones return at once.
void PLDocument::setNeedsInspectorUpdate()
{
    if (m_closed || m_inspectorUpdatePending)
        return;
    m_inspectorUpdatePending = true;
    QTimer::singleShot(0, this, [this] {
        // A direct call of updateInspector in the meantime has cleared the flag, so the timer then
        // finds nothing left to do.
        if (m_inspectorUpdatePending)
            updateInspector();
    });
}

// Works from the view outwards: formula bar, chart markers, shared context, fonts, then menu and
// toolbar items. The last step must follow the font manager's update, since the toolbar reads from
// it whether fonts are enabled.
void PLDocument::updateInspector()
{
    // Cleared before the work starts, so that a request raised during the update schedules another
    // pass instead of being swallowed.
    m_inspectorUpdatePending = false;
    if (m_closed)
        return;
    PLEditView* view = editView();
    // Each pointer is null when the one before it is, so a true `cells` below also guarantees a
    // view and a sheet.
    TSSheet* sheet = view ? view->sheet() : nullptr;
    TSSelection* selection = sheet ? view->selection() : nullptr;
    const bool cells = selection && !selection->isEmpty();
    const bool showReferences = m_document && m_document->userData().value(UserDataShowReferences, false).toBool();
    const bool editing = isInputRunning();
    m_updatingInspector = true;

    // The formula bar and its markers stay as the user edits them.
    bool editable = true;
    if (!editing) {
        showCurrentCell(view);
        if (cells && sheet->isLocked()) {
            const _TSPoint current = selection->current();
            const TSCell* cell = sheet->cellAtColumnIndex(current.column, current.row);
            // On a locked sheet only an existing, unlocked cell may be edited; a position without
            // a cell counts as locked.
            editable = cell && !cell->isLocked();
        }
    }
    const QList<Ref<TSGraphicObject>> graphics = !cells && view ? view->selectedGraphics() : QList<Ref<TSGraphicObject>>();
    if (view) {
        // Old chart markers go first, even when references are switched off, so none outlives the
        // selection that drew it.
        view->clearMarker(ChartMarkerKey);
        int marked = 0;
        for (const Ref<TSGraphicObject>& graphic : graphics) {
            const auto* chart = dynamic_cast<const TSChart*>(graphic.get());
            const TSChartDataRange* range = chart ? chart->chartDataRange() : nullptr;
            if (!showReferences || !range || range->sheet() != sheet || !range->fromColumn() || !range->fromRow()
                || !range->toColumn() || !range->toRow())
                continue;
            // The counter moves only for charts that get a marker: with a chart, a picture and a
            // second chart selected, the charts take colours 0 and 1.
            view->addMarker({{range->fromColumn()->index(), range->fromRow()->index()}, {range->toColumn()->index(), range->toRow()->index()}},
                            PLFormulaColors::colorForReference(marked++), ChartMarkerKey);
        }
    }
    if (!graphics.isEmpty() || !cells)
        editable = false;
    if (m_editTextField && !m_editTextField->isEditing())
        m_editTextField->setEnabled(editable);

    // The context follows the document in front: another document's update leaves it.
    PLDocument* front = PLDocumentRegistry::shared().currentDocument();
    if (!front || front == this) {
        PLInspectorController& context = PLInspectorController::sharedInstance();
        // Without cells this stays the empty state, which turns merging and splitting off and
        // leaves the style null in the calls below.
        const CellState state = cells ? cellState(sheet, selection) : CellState();
        context.setCurrentDocument(m_document ? this : nullptr);
        context.setDocument(m_document.get());
        context.setSheet(sheet);
        // A missing value says that no cells are selected, which an empty list would not; graphics
        // use the opposite condition.
        context.setColumns(cells ? std::optional(state.columns) : std::nullopt);
        context.setRows(cells ? std::optional(state.rows) : std::nullopt);
        context.setCanMergeCells(state.canMerge);
        context.setCanSplitMergedCells(state.canSplit);
        context.setStyles(cells ? std::optional(state.styles) : std::nullopt);
        context.setStyle(state.style.get());
        PLNamedStyleCommands::showSelectedStyles(this, cells ? state.styles : QList<Ref<TSStyle>>(), state.style.get());
        context.setComments(cells ? std::optional(state.comments) : std::nullopt);
        context.setCellsLocked(cells ? std::optional(state.locked) : std::nullopt);
        context.setGraphics(cells ? std::nullopt : std::optional(graphics));

        setSelectedFonts(state.fonts);
        PLFontManager& fonts = PLFontManager::shared();
        fonts.clearSelectedFonts();
        // The flag is false for the first font and true for the ones after it, so the fonts A, B,
        // C are passed with false, true, true.
        for (qsizetype i = 0; i < state.fonts.size(); ++i)
            fonts.setSelectedFont(state.fonts[i], i > 0);
        if (!state.fonts.isEmpty())
            PLFontPanel::shared().showFont(state.fonts.first());
        // Selected graphics rule fonts out. With cells the sheet must be unlocked, and with
        // neither only header or footer editing allows them. A style exists only when cells do, so
        // the sheet is not null where it is asked.
        bool fontsEnabled = false;
        if (graphics.isEmpty())
            fontsEnabled = state.style ? !sheet->isLocked() : view && view->isEditingHeaderOrFooter();
        if (editing)
            fontsEnabled = false;
        fonts.setSelectedColor(Qt::black);
        fonts.setEnabled(fontsEnabled);
    }

    // The line items' titles and shortcuts follow the selection at once.
    if (m_mainWindow) {
        QList<QAction*> lines;
        for (const char* command : {"insertColumn", "deleteColumn", "insertRow", "deleteRow"})
            if (QAction* action = m_mainWindow->action(QString::fromLatin1(command)))
                lines.append(action);
        PLMenuValidation::validateActions(lines, this);
        if (PLDocumentToolbar* toolbar = m_mainWindow->toolbar())
            toolbar->validate();
    }
    // Lowered before the signal, so that receivers of inspectorUpdated no longer see an update in
    // progress.
    m_updatingInspector = false;
    emit inspectorUpdated();
}

// Resets the shared context and the font manager without asking which document is in front, unlike
// updateInspector, so the caller has to know that they are its to clear.
void PLDocument::clearInspectors()
{
    PLInspectorController& context = PLInspectorController::sharedInstance();
    context.clear();
    context.setCanMergeCells(false);
    context.setCanSplitMergedCells(false);
    PLFontManager& fonts = PLFontManager::shared();
    fonts.clearSelectedFonts();
    fonts.setSelectedColor(Qt::black);
    fonts.setEnabled(false);
}
