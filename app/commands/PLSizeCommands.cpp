#include "PLSizeCommands.h"

#include "PLCommandRegistry.h"
#include "PLDocument.h"
#include "PLEditView.h"
#include "PLLocalizedFormat.h"
#include "TSColumn.h"
#include "TSRow.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "UndoManager.h"

PLSizeCommands* PLSizeCommands::of(PLDocument* document)
{
    if (auto* found = document->findChild<PLSizeCommands*>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new PLSizeCommands(document);
}

PLSizeCommands::PLSizeCommands(PLDocument* document)
    : QObject(document)
    , m_document(document)
{
}

QString PLSizeCommands::selectionText() const
{
    const PLEditView* view = m_document->editView();
    return view && view->selection() ? view->selection()->string() : QString();
}

template <typename Change>
void PLSizeCommands::run(const QString& name, Change change)
{
    PLEditView* view = m_document->editView();
    if (!view || !view->sheet() || !view->selection())
        return;
    TSSheet* sheet = view->sheet();
    TSSelection* selection = view->selection();
    m_document->perform([&] {
        m_document->snapshotCellSelection();
        change(sheet, selection);
        UndoManager* undo = m_document->undoManager();
        if (undo && undo->groupingLevel() > 0) {
            m_document->snapshotCellSelection();
            undo->setActionName(name);
            // The inspectors show the new sizes.
            m_document->updateInspector();
        }
    });
}

void PLSizeCommands::setColumnWidth(float width)
{
    run(PLLocalizedFormat(QStringLiteral("Width at %@"), selectionText()), [width](TSSheet*, TSSelection* s) { s->setColumnWidth(width); });
}

void PLSizeCommands::setColumnHidden(bool hidden)
{
    run(PLLocalizedFormat(QStringLiteral("Change Hidden at %@"), selectionText()), [hidden](TSSheet*, TSSelection* s) { s->setColumnHidden(hidden); });
}

void PLSizeCommands::setColumnWidthAtIndex(float width, int column)
{
    run(PLLocalizedFormat(QStringLiteral("Width at column %@"), TSColumn::stringForIndex(column)),
        [width, column](TSSheet* sheet, TSSelection*) { sheet->setColumnWidth(width, column); });
}

void PLSizeCommands::setColumnHiddenAtIndex(bool hidden, int column)
{
    run(PLLocalizedFormat(QStringLiteral("Hide Column %@"), TSColumn::stringForIndex(column)),
        [hidden, column](TSSheet* sheet, TSSelection*) { sheet->setColumnHidden(hidden, column); });
}

void PLSizeCommands::setRowHeight(float height)
{
    run(PLLocalizedFormat(QStringLiteral("Height at %@"), selectionText()), [height](TSSheet*, TSSelection* s) {
        s->setAutomaticRowHeight(false);
        s->setRowHeight(height);
    });
}

void PLSizeCommands::setRowHidden(bool hidden)
{
    run(PLLocalizedFormat(QStringLiteral("Change Hidden at %@"), selectionText()), [hidden](TSSheet*, TSSelection* s) { s->setRowHidden(hidden); });
}

void PLSizeCommands::setRowHeightAtIndex(float height, int row)
{
    run(PLLocalizedFormat(QStringLiteral("Height at row %@"), TSRow::stringForIndex(row)), [height, row](TSSheet* sheet, TSSelection*) {
        sheet->setAutomaticRowHeight(false, row);
        sheet->setRowHeight(height, row);
    });
}

void PLSizeCommands::setRowHiddenAtIndex(bool hidden, int row)
{
    run(PLLocalizedFormat(QStringLiteral("Hide Row %@"), TSRow::stringForIndex(row)),
        [hidden, row](TSSheet* sheet, TSSelection*) { sheet->setRowHidden(hidden, row); });
}

namespace {

using V = PLMenuValidation;
enum class LineFlag { Hidden, PageBreak, AutomaticHeight };

// Over the columns (rows) from..to: a slot without an object takes the default. Only the
// slots that exist are walked, so whole columns of a long sheet cost what their row objects
// cost; the walk ends at the first value that differs.
int lineState(const V::State& state, bool columns, LineFlag flag)
{
    TSSheet* sheet = state.sheet;
    if (!sheet)
        return V::Off;
    auto value = [flag](const auto* line) {
        switch (flag) {
        case LineFlag::Hidden: return line->isHidden();
        case LineFlag::PageBreak: return line->isPageBreak();
        case LineFlag::AutomaticHeight:
            if constexpr (requires { line->isAutomaticHeight(); })
                return line->isAutomaticHeight();
            return false;
        }
        return false;
    };
    auto walk = [&](const auto& lines, int from, int to, bool missing) {
        from = std::max(from, 0);
        if (to < from)
            return int(V::Off);
        const int last = std::min<qsizetype>(to, lines.size() - 1);
        std::optional<bool> first;
        auto see = [&first](bool v) {
            if (!first)
                first = v;
            return *first == v;
        };
        for (int i = from; i <= last; ++i)
            if (!see(lines[i] ? value(lines[i].get()) : missing))
                return int(V::Mixed);
        if (to > last && !see(missing))
            return int(V::Mixed);
        return *first ? int(V::On) : int(V::Off);
    };
    if (columns)
        return walk(sheet->columns(), state.from.column, state.to.column, false);
    const bool missing = flag == LineFlag::AutomaticHeight ? sheet->defaultRow()->isAutomaticHeight() : false;
    return walk(sheet->rows(), state.from.row, state.to.row, missing);
}

std::optional<V::Item> lineItem(const V& v, bool columns, LineFlag flag, const char* title)
{
    V::Item item;
    if (title)
        item.title = PLLocalizedString(QString::fromLatin1(title));
    if (!v.state().cell) {
        item.state = V::Off;
        return item;
    }
    if (!v.closedMenus())
        item.state = lineState(v.state(), columns, flag);
    item.enabled = !v.state().locked;
    return item;
}

// A flag of the selected lines turned around: set where the item shows it off or mixed.
void toggleLines(PLDocument* document, const char* command, const char* name, void (TSSelection::*set)(bool))
{
    const bool on = V::checkStateOf(document, command) == V::On;
    document->runPlain({.undoName = QString::fromLatin1(name), .snapshot = PLDocument::Snapshot::After},
                       [on, set](TSSelection* s) { (s->*set)(!on); });
}

} // namespace

void PLSizeCommands::setAutomaticRowHeight(PLDocument* document, bool automatic)
{
    document->runPlain({.undoName = QStringLiteral("Automatic Height at %@"), .snapshot = PLDocument::Snapshot::After},
                       [automatic](TSSelection* s) { s->setAutomaticRowHeight(automatic); });
}

void PLSizeCommands::registerCommands(PLCommandRegistry& registry)
{
    registry.add("columnHidden", [](const V& v, bool) { return lineItem(v, true, LineFlag::Hidden, "Hidden"); },
                 [](PLDocument* d) { toggleLines(d, "columnHidden", "Hide Columns", &TSSelection::setColumnHidden); });
    registry.add("columnPageBreak", [](const V& v, bool) { return lineItem(v, true, LineFlag::PageBreak, "Page Break"); },
                 [](PLDocument* d) { toggleLines(d, "columnPageBreak", "Page Break", &TSSelection::setColumnPageBreak); });
    registry.add("rowHidden", [](const V& v, bool) { return lineItem(v, false, LineFlag::Hidden, "Hidden"); },
                 [](PLDocument* d) { toggleLines(d, "rowHidden", "Hide Rows", &TSSelection::setRowHidden); });
    registry.add("rowPageBreak", [](const V& v, bool) { return lineItem(v, false, LineFlag::PageBreak, "Page Break"); },
                 [](PLDocument* d) { toggleLines(d, "rowPageBreak", "Page Break", &TSSelection::setRowPageBreak); });
    registry.add("setAutomaticHeight", [](const V& v, bool) { return lineItem(v, false, LineFlag::AutomaticHeight, nullptr); },
                 // Mixed counts as off: the rows become automatic.
                 [](PLDocument* d) { setAutomaticRowHeight(d, V::checkStateOf(d, "setAutomaticHeight") != V::On); });
    // The width and height dialogs are still to come.
    registry.add("setOptimalColumnWidth", [](const V& v, bool) -> std::optional<V::Item> { return V::enabledIf(v.cellUnlocked()); });
}
