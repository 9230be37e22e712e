// Resizing columns and rows by dragging a header edge. The drag changes the model through
// the plain setters (no undo, no notification), puts it back on release and applies the end
// result once through the document's command, so that a drag is one undoable step.

#include "PLEditView.h"

#include "PLColumnHeaderEditView.h"
#include "PLDocument.h"
#include "PLHeaderBoundaries.h"
#include "PLLocalizedFormat.h"
#include "PLUnitFormatter.h"
#include "PLRowHeaderEditView.h"
#include "PLResizeDrag.h"
#include "PLSizeCommands.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "UndoManager.h"
#include "UserDefaults.h"

#include <QMouseEvent>
#include <QToolTip>
#include <algorithm>
#include <vector>

namespace {

// Smallest size a drag can give a line. Anything below it hides the line instead: a width of 40
// dragged back by 39.5 gives 0.5, so the column is hidden.
constexpr float MinimumSize = 1.0f;

} // namespace

using Line = PLResizeDrag::Line;

void PLEditView::mouseDownOnEdge(QWidget* header, int index, bool columns, const QMouseEvent* event)
{
    if (!dataSource() || !sheet() || !event)
        return;
    if (!takeHeaderClick())
        return;
    if (columns)
        resizeColumnIndex(index, header, event->position());
    else
        resizeRowIndex(index, header, event->position());
}

void PLEditView::resizeColumnIndex(int column, QWidget* header, QPointF local)
{
    beginResize(true, column, header, local);
}

void PLEditView::resizeRowIndex(int row, QWidget* header, QPointF local)
{
    beginResize(false, row, header, local);
}

// Null until the pointer has moved, because a press alone resolves no line. It is also null while
// a row is dragged, since only line.row is filled then.
TSColumn* PLEditView::resizeColumn() const
{
    return m_resize && m_resize->started ? m_resize->line.column.get() : nullptr;
}

TSRow* PLEditView::resizeRow() const
{
    return m_resize && m_resize->started ? m_resize->line.row.get() : nullptr;
}

// Only records the press. The model stays untouched until trackResize sees the pointer move, so a
// plain click on an edge changes nothing.
void PLEditView::beginResize(bool columns, int index, QWidget* header, QPointF local)
{
    m_resize = std::make_unique<PLResizeDrag>();
    m_resize->columns = columns;
    m_resize->index = index;
    m_resize->header = header;
    m_resize->start = PLHeaderBoundaries::headerCoordinate(header, local, columns);
    // The pressed line sets the start size even if the drag later changes the default line or a
    // whole selection, as all affected lines get the same size.
    m_resize->startSize = columns ? sheet()->columnWidthAtIndex(index) : sheet()->rowHeightAtIndex(index);
    showTip(sizeTip(columns, m_resize->startSize), header ? header->mapToGlobal(local) : QPointF());
}

QString PLEditView::sizeTip(bool columns, float size) const
{
    const PLUnitFormatter& converter = PLUnitFormatter::shared();
    return PLLocalizedFormat(columns ? QStringLiteral("width: %@ %@") : QStringLiteral("height: %@ %@"),
                             converter.stringFromPoints(size), converter.unitShortName());
}

// The text is kept in m_tip so that trackResize can show it again at a new position when the size
// has not changed.
void PLEditView::showTip(const QString& text, QPointF global)
{
    m_tip = text;
    QToolTip::showText(global.toPoint(), text, this);
}

// Runs once per drag, at the first movement. It picks the line that is measured and records each
// line the drag will change, with the state endResize has to put back.
void PLEditView::startResizeDrag()
{
    PLResizeDrag& drag = *m_resize;
    TSSheet* s = sheet();
    TSSelection* selection = this->selection();
    const _TSPoint from = selection->from();
    const _TSPoint to = selection->to();
    const bool columns = drag.columns;
    const int i = drag.index;
    UndoManager* undo = m_document ? m_document->undoManager() : nullptr;
    // Registration stays off while lines are created below, so the enable call further down must
    // be reached on every path.
    if (undo)
        undo->disableUndoRegistration();
    // Whole lines across the axis selected (or the whole sheet): the default line changes.
    const bool defaultLine = columns ? from.column < 0 : from.row < 0;
    if (columns)
        drag.line.column = defaultLine ? s->defaultColumn() : s->createColumnAtIndex(i);
    else
        drag.line.row = defaultLine ? s->defaultRow() : s->createRowAtIndex(i);
    // Size and hidden flag are saved separately because set overwrites both.
    auto record = [&drag](const Line& line) { drag.affected.push_back({line, line.storedSize(), line.isHidden()}); };
    const bool wholeLines = columns ? from.row < 0 : from.column < 0;
    const int low = columns ? from.column : from.row;
    const int high = columns ? to.column : to.row;
    const int span = columns ? selection->numberOfColumns() : selection->numberOfRows();
    // With whole columns 2 to 5 selected, dragging the edge of column 3 resizes all four. Dragging
    // the edge of column 7 changes that column alone.
    if (wholeLines && span > 1 && i >= low && i <= high) {
        // The whole sheet is selected, so drag.line is the default line. Lines that exist up to
        // high are recorded too; an index without a line of its own is skipped.
        if (low < 0) {
            record(drag.line);
            for (int k = 0; k <= high; ++k) {
                Line line;
                if (columns)
                    line.column = s->columnAtIndex(k);
                else
                    line.row = s->rowAtIndex(k);
                if (line.column || line.row)
                    record(line);
            }
        } else {
            // Each selected line is created where needed, so that it can take a size of its own.
            for (int k = low; k <= high; ++k) {
                Line line;
                if (columns)
                    line.column = s->createColumnAtIndex(k);
                else
                    line.row = s->createRowAtIndex(k);
                record(line);
            }
        }
    } else {
        record(drag.line);
    }
    if (undo)
        undo->enableUndoRegistration();
    // Set only after line and affected are filled, because resizeColumn and resizeRow hand out the
    // line from here on.
    drag.started = true;
    setHeaderResizeMode(columns, true);
}

// The casts leave a missing header, or one of another class, alone.
void PLEditView::setHeaderResizeMode(bool columns, bool on)
{
    if (columns) {
        if (auto* header = qobject_cast<PLColumnHeaderEditView*>(columnHeaderView()))
            header->setResizeMode(on);
    } else if (auto* header = qobject_cast<PLRowHeaderEditView*>(rowHeaderView())) {
        header->setResizeMode(on);
    }
}

// Works out the size from the press position and start size each time, not from the previous step,
// so rounding does not add up and moving back restores the start size.
void PLEditView::trackResize(QPointF global)
{
    if (!m_resize || !sheet())
        return;
    PLResizeDrag& drag = *m_resize;
    QWidget* header = drag.header;
    if (!header)
        return;
    const qreal at = PLHeaderBoundaries::headerCoordinate(header, header->mapFromGlobal(global), drag.columns);
    // Once started, the drag also handles a return to the exact start position; otherwise the last
    // size would stick there.
    if (at != drag.start || drag.started) {
        if (!drag.started)
            startResizeDrag();
        // The floor avoids dividing by zero. At scale 2, a pointer distance of 30 adds 15, so a
        // width of 80 becomes 95, unless the sheet's maximum is lower.
        const float scale = std::max(scaleFactor(), 0.01f);
        const float maximum = drag.columns ? sheet()->maxColumnWidth() : sheet()->maxRowHeight();
        const float size = std::min(maximum, drag.startSize + float((at - drag.start) / scale));
        TSSelection* selection = this->selection();
        const _TSPoint current = selection->current();
        const int currentIndex = drag.columns ? current.column : current.row;
        bool changed = true;
        if (size < MinimumSize) {
            // Hidden lines keep the start size as their stored size, not the tiny or negative size
            // the pointer asks for.
            for (const PLResizeDrag::Entry& entry : drag.affected)
                entry.line.set(drag.startSize, true);
            showTip(PLLocalizedString(drag.columns ? QStringLiteral("hide column") : QStringLiteral("hide row")), global);
        } else if (size == drag.line.size()) {
            changed = false;
            showTip(m_tip, global);
        } else {
            // Every affected line takes the same size and is shown, even if it was hidden before
            // the drag.
            for (const PLResizeDrag::Entry& entry : drag.affected)
                entry.line.set(size, false);
            showTip(sizeTip(drag.columns, size), global);
        }
        if (changed) {
            for (const PLResizeDrag::Entry& entry : drag.affected)
                if (entry.line.index() == currentIndex) {
                    // This is the point read before the change, so the current cell stays the
                    // same. One match is enough.
                    selection->setCurrent(current);
                    break;
                }
            header->update();
            // The header follows every change, while the sheet body repaints during the drag only
            // if this setting is on.
            if (UserDefaults::standard().boolForKey(QStringLiteral("LiveResize")))
                update();
        }
    }
    layout();
}

// The drag is moved out of m_resize first, so resizeColumn and resizeRow return null from here and
// a second call ends at the check below.
void PLEditView::endResize()
{
    std::unique_ptr<PLResizeDrag> drag = std::move(m_resize);
    QToolTip::hideText();
    m_tip.clear();
    if (!drag || !drag->started || !sheet())
        return;
    // Must be read before the loop below, which puts the old state back into this line as well.
    const float size = drag->line.storedSize();
    const bool hidden = drag->line.isHidden();
    setHeaderResizeMode(drag->columns, false);
    bool wasHidden = false;
    for (const PLResizeDrag::Entry& entry : drag->affected) {
        entry.line.set(entry.size, entry.hidden);
        wasHidden = wasHidden || entry.hidden;
    }
    layout();
    // Without a document there is no command to apply, so the drag ends with the old sizes
    // restored.
    if (!m_document)
        return;
    PLSizeCommands* commands = PLSizeCommands::of(m_document);
    const _TSPoint from = selection()->from();
    // Wide changes use the commands that take no index. The second test catches a default line
    // that is the only affected entry: it has no index of its own, and drag->index names just the
    // pressed line.
    const bool wide = drag->affected.size() > 1 || (drag->columns ? from.column : from.row) < 0;
    if (drag->columns) {
        // The size is dropped when hiding, so the lines keep the sizes restored above.
        if (wide && hidden) {
            commands->setColumnHidden(true);
        } else if (wide) {
            // Lines shown during the drag stay shown.
            if (wasHidden)
                commands->setColumnHidden(false);
            commands->setColumnWidth(size);
        } else if (hidden) {
            commands->setColumnHiddenAtIndex(true, drag->index);
        } else {
            commands->setColumnWidthAtIndex(size, drag->index);
        }
    } else {
        if (wide && hidden) {
            commands->setRowHidden(true);
        } else if (wide) {
            if (wasHidden)
                commands->setRowHidden(false);
            commands->setRowHeight(size);
        } else if (hidden) {
            commands->setRowHiddenAtIndex(true, drag->index);
        } else {
            commands->setRowHeightAtIndex(size, drag->index);
        }
    }
    // Needed even without LiveResize, when the sheet body has not been repainted during the drag.
    update();
}
