/*
 * Changes the sizes, flags and names of columns and rows as named, undoable steps. The setters
 * wrap their change in a small function and give it to run(), which supplies the active view's
 * sheet and selection and does the undo work around it. The size and name dialogs start from the
 * line of the current cell and end in that same path. For the menus, lineState() sums up a flag
 * over the selected lines, and the toggle commands read that check state back to decide which
 * value to set. registerCommands() ties both halves to the command names.
 */
#include "PLSizeCommands.h"

#include "PLCommandRegistry.h"
#include "PLDocument.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLLocalizedFormat.h"
#include "PLNameDialog.h"
#include "PLUnitFormatter.h"
#include "TSColumn.h"
#include "TSColumnHeaderView.h"
#include "TSRow.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>

// One object serves each document: the constructor makes it a direct child of the document, so the
// next call finds it here and it is deleted along with the document. The document must not be
// null.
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

// Gives a null string when there is no view or no selection.
QString PLSizeCommands::selectionText() const
{
    const PLEditView* view = m_document->editView();
    return view && view->selection() ? view->selection()->string() : QString();
}

// Does nothing unless the active view has both a sheet and a selection, even for changes that use
// only one of them. The lambdas here and in setLineName() capture locals by reference, so the
// change has to run before run() returns; it must not be stored for later.
template <typename Change>
void PLSizeCommands::run(const QString& name, bool refresh, Change change)
{
    PLEditView* view = m_document->editView();
    if (!view || !view->sheet() || !view->selection())
        return;
    TSSheet* sheet = view->sheet();
    TSSelection* selection = view->selection();
    m_document->perform([&] {
        // Taken before the change, so that the step holds the selection the user started from.
        m_document->snapshotCellSelection();
        change(sheet, selection);
        UndoManager* undo = m_document->undoManager();
        // With no undo group open there is no step to name, so the second snapshot, the name and
        // the inspector refresh are all skipped.
        if (undo && undo->groupingLevel() > 0) {
            m_document->snapshotCellSelection();
            // "%@" of a selection-wide name is the range text after the change.
            undo->setActionName(name.contains(QLatin1String("%@")) ? PLLocalizedFormat(name, selectionText()) : name);
            if (refresh)
                m_document->updateInspector();
        }
    });
}

// --- Every column or row of the selection

void PLSizeCommands::setColumnWidth(float width)
{
    // The width is in points; the dialog converts from the user's unit before it calls. Widths and
    // heights pass true here to refresh the inspectors, while the flags and names pass false.
    run(QStringLiteral("Width at %@"), true, [width](TSSheet*, TSSelection* s) { s->setColumnWidth(width); });
}

void PLSizeCommands::setOptimalColumnWidth()
{
    run(QStringLiteral("Width at %@"), true, [](TSSheet*, TSSelection* s) { s->setOptimalColumnWidth(); });
}

void PLSizeCommands::setColumnHidden(bool hidden)
{
    run(QStringLiteral("Change Hidden at %@"), false, [hidden](TSSheet*, TSSelection* s) { s->setColumnHidden(hidden); });
}

void PLSizeCommands::setColumnPageBreak(bool pageBreak)
{
    run(QStringLiteral("Change Page Break at %@"), false, [pageBreak](TSSheet*, TSSelection* s) { s->setColumnPageBreak(pageBreak); });
}

void PLSizeCommands::setRowHeight(float height)
{
    run(QStringLiteral("Height at %@"), true, [height](TSSheet*, TSSelection* s) {
        s->setAutomaticRowHeight(false);
        s->setRowHeight(height);
    });
}

void PLSizeCommands::setAutomaticRowHeight(bool automatic)
{
    run(QStringLiteral("Automatic Height at %@"), false, [automatic](TSSheet*, TSSelection* s) { s->setAutomaticRowHeight(automatic); });
}

void PLSizeCommands::setRowHidden(bool hidden)
{
    run(QStringLiteral("Change Hidden at %@"), false, [hidden](TSSheet*, TSSelection* s) { s->setRowHidden(hidden); });
}

void PLSizeCommands::setRowPageBreak(bool pageBreak)
{
    run(QStringLiteral("Change Page Break at %@"), false, [pageBreak](TSSheet*, TSSelection* s) { s->setRowPageBreak(pageBreak); });
}

// --- One line of the sheet

void PLSizeCommands::setColumnWidthAtIndex(float width, int column)
{
    // The name is already complete when run() gets it, such as "Width at column B", so run() finds
    // no "%@" to replace with the selection's text. The selection is not changed or used, but
    // run() still requires one.
    run(PLLocalizedFormat(QStringLiteral("Width at column %@"), TSColumn::stringForIndex(column)), true,
        [width, column](TSSheet* sheet, TSSelection*) { sheet->setColumnWidth(width, column); });
}

void PLSizeCommands::setOptimalColumnWidthAtIndex(int column)
{
    run(PLLocalizedFormat(QStringLiteral("Width at column %@"), TSColumn::stringForIndex(column)), true,
        [column](TSSheet* sheet, TSSelection*) { sheet->setOptimalColumnWidthAtIndex(column); });
}

void PLSizeCommands::setColumnHiddenAtIndex(bool hidden, int column)
{
    run(PLLocalizedFormat(QStringLiteral("Hide Column %@"), TSColumn::stringForIndex(column)), false,
        [hidden, column](TSSheet* sheet, TSSelection*) { sheet->setColumnHidden(hidden, column); });
}

void PLSizeCommands::setRowHeightAtIndex(float height, int row)
{
    run(PLLocalizedFormat(QStringLiteral("Height at row %@"), TSRow::stringForIndex(row)), true,
        [height, row](TSSheet* sheet, TSSelection*) {
            // Both calls belong to one change, so the flag and the height share a single undo
            // step.
            sheet->setAutomaticRowHeight(false, row);
            sheet->setRowHeight(height, row);
        });
}

void PLSizeCommands::setRowHiddenAtIndex(bool hidden, int row)
{
    run(PLLocalizedFormat(QStringLiteral("Hide Row %@"), TSRow::stringForIndex(row)), false,
        [hidden, row](TSSheet* sheet, TSSelection*) { sheet->setRowHidden(hidden, row); });
}

// --- The size dialogs

void PLSizeCommands::columnWidthDialog()
{
    runSizeDialog(true);
}

void PLSizeCommands::rowHeightDialog()
{
    runSizeDialog(false);
}

// Shared by both dialogs; `columns` picks the line type, the limits and the labels. The value
// shown comes from the current cell's line alone, but OK sets it on every selected column or row,
// so lines of different sizes become equal even if the field was not touched.
void PLSizeCommands::runSizeDialog(bool columns)
{
    PLEditView* view = m_document->editView();
    TSSelection* selection = m_document->commandSelection();
    if (!view || !selection)
        return;
    const _TSPoint current = selection->current();
    const PLUnitFormatter& units = PLUnitFormatter::shared();
    const float points = columns ? view->sheet()->columnWidthAtIndex(current.column) : view->sheet()->rowHeightAtIndex(current.row);

    auto* dialog = new QDialog(m_document->mainWindow());
    dialog->setObjectName(columns ? QStringLiteral("columnWidthDialog") : QStringLiteral("rowHeightDialog"));
    dialog->setWindowTitle(PLLocalizedString(columns ? QStringLiteral("Column Width") : QStringLiteral("Row Height")));
    auto* layout = new QFormLayout(dialog);
    auto* field = new QDoubleSpinBox(dialog);
    field->setObjectName(QStringLiteral("sizeField"));
    field->setDecimals(2);
    // The range is set before the value, because the spin box would otherwise cut a larger size to
    // its default maximum of 99.99. Limits and value are both converted from points, so they are
    // in the same unit: columns stop at 10000 points, rows at the sheet's own maximum height.
    field->setRange(0.0, double(units.convertFromPoints(columns ? 10000.0f : view->sheet()->maxRowHeight())));
    field->setSingleStep(units.stepperIncrement());
    field->setSuffix(QLatin1Char(' ') + units.unitShortName());
    field->setValue(double(units.convertFromPoints(points)));
    field->selectAll();
    layout->addRow(PLLocalizedString(columns ? QStringLiteral("&Width:") : QStringLiteral("&Height:")), field);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    layout->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    field->setFocus();
    // The callback captures by value and so does not depend on this function's locals. The field
    // is a child of the dialog, so it can be read only as long as the dialog exists.
    m_document->runSheet(dialog, [this, columns, field](int code) {
        if (code != 1)
            return;
        // The field holds the user's unit, rounded to two decimals, while the setters take points.
        const float size = PLUnitFormatter::shared().convertToPoints(float(field->value()));
        columns ? setColumnWidth(size) : setRowHeight(size);
    });
}

// --- Names

void PLSizeCommands::columnName()
{
    runNameDialog(true);
}

void PLSizeCommands::rowName()
{
    runNameDialog(false);
}

void PLSizeCommands::runNameDialog(bool columns)
{
    PLEditView* view = m_document->editView();
    TSSelection* selection = m_document->commandSelection();
    if (!view || !view->sheet() || !selection)
        return;
    const _TSPoint current = selection->current();
    const QString name = columns ? view->sheet()->columnNameAtIndex(current.column) : view->sheet()->rowNameAtIndex(current.row);
    auto* dialog = new PLNameDialog(m_document->mainWindow(), name, true);
    dialog->setObjectName(columns ? QStringLiteral("columnNameDialog") : QStringLiteral("rowNameDialog"));
    // The typed name is passed on whatever the return code is; setLineName() drops the codes that
    // should change nothing.
    m_document->runSheet(dialog, [this, columns, dialog](int code) {
        columns ? columnNameDidEnd(code, dialog->name()) : rowNameDidEnd(code, dialog->name());
    });
}

// Null and empty text mean different things here: null takes the name away, empty text is a name
// of its own. OK on an empty field therefore gives "", even if the typed text arrives as null,
// while the default-name button gives null even if "Total" is still in the field. Only the current
// cell's column or row is named, however many are selected.
void PLSizeCommands::setLineName(bool columns, int returnCode, const QString& typed)
{
    if (returnCode != PLNameDialog::Ok && returnCode != PLNameDialog::DefaultName)
        return;
    // A field left empty names the line with the empty text; only the default-name button
    // gives the letters or the number back.
    const QString name = returnCode == PLNameDialog::DefaultName ? QString() : typed.isNull() ? QStringLiteral("") : typed;
    run(QStringLiteral("Name at %@"), false, [columns, &name](TSSheet* sheet, TSSelection* selection) {
        const _TSPoint current = selection->current();
        columns ? sheet->setColumnName(name, current.column) : sheet->setRowName(name, current.row);
    });
    // The row header follows the sheet's rename notice by itself; the column header does not.
    if (columns)
        if (PLEditView* view = m_document->editView(); view && view->columnHeaderView())
            view->columnHeaderView()->update();
}

void PLSizeCommands::columnNameDidEnd(int returnCode, const QString& name)
{
    setLineName(true, returnCode, name);
}

void PLSizeCommands::rowNameDidEnd(int returnCode, const QString& name)
{
    setLineName(false, returnCode, name);
}

// --- Menu rules

namespace {

using V = PLMenuValidation;
// Chooses which property lineState() reads, so that one walk serves all three flags for columns
// and rows alike.
enum class LineFlag { Hidden, PageBreak, AutomaticHeight };

// Over the columns (rows) from..to: a slot without an object stands for the sheet's default
// line. Only the slots that exist are walked, so whole columns of a long sheet cost what
// their row objects cost; the walk ends at the first value that differs.
int lineState(const V::State& state, bool columns, LineFlag flag)
{
    TSSheet* sheet = state.sheet;
    // Without a sheet the item simply shows off.
    if (!sheet)
        return V::Off;
    auto value = [flag](const auto* line) {
        switch (flag) {
        case LineFlag::Hidden: return line->isHidden();
        case LineFlag::PageBreak: return line->isPageBreak();
        case LineFlag::AutomaticHeight:
            // This lambda is compiled for columns and for rows. A line type that has no
            // isAutomaticHeight() still compiles and reports false.
            if constexpr (requires { line->isAutomaticHeight(); })
                return line->isAutomaticHeight();
            return false;
        }
        return false;
    };
    auto walk = [&](const auto& lines, int from, int to, bool missing) {
        // A negative start is raised to 0. A range that is then empty or reversed counts as off.
        from = std::max(from, 0);
        if (to < from)
            return int(V::Off);
        // Splits the range into stored slots and those beyond the list. With 5 slots and a range
        // of 2 to 100, last is 4: slots 2 to 4 are read one by one and 5 to 100 are left to the
        // default line. An empty list gives -1, so the loop is skipped.
        const int last = std::min<qsizetype>(to, lines.size() - 1);
        std::optional<bool> first;
        // Remembers the first value seen and tells whether a later one agrees with it.
        auto see = [&first](bool v) {
            if (!first)
                first = v;
            return *first == v;
        };
        for (int i = from; i <= last; ++i)
            if (!see(lines[i] ? value(lines[i].get()) : missing))
                return int(V::Mixed);
        // Everything past the stored slots has the default line's value, so one look covers it
        // all. A range that starts beyond the list skips the loop and gets its first value here,
        // which is why `first` is set in every case by the return below.
        if (to > last && !see(missing))
            return int(V::Mixed);
        return *first ? int(V::On) : int(V::Off);
    };
    if (columns)
        return walk(sheet->columns(), state.from.column, state.to.column, value(sheet->defaultColumn()));
    return walk(sheet->rows(), state.from.row, state.to.row, value(sheet->defaultRow()));
}

// Builds the menu item for a flag. A null title leaves the item's title unset, as the automatic
// height command does.
std::optional<V::Item> lineItem(const V& v, bool columns, LineFlag flag, const char* title)
{
    V::Item item;
    if (title)
        item.title = PLLocalizedString(QString::fromLatin1(title));
    // Without a cell to work on, the item shows off and the sheet's lines are not looked at.
    if (!v.state().cell) {
        item.state = V::Off;
        return item;
    }
    // The pass that runs while the menus are closed only needs to know whether the item is
    // enabled, so the walk over the lines is saved.
    if (!v.closedMenus())
        item.state = lineState(v.state(), columns, flag);
    item.enabled = !v.state().locked;
    return item;
}

std::optional<V::Item> cellUnlocked(const V& v, bool)
{
    return V::enabledIf(v.cellUnlocked());
}

// Hidden and page break are set where the item shows off, cleared where it shows on or mixed.
bool setWhereOff(PLDocument* document, const char* command)
{
    return V::checkStateOf(document, command) == V::Off;
}

} // namespace

// Each entry pairs a rule for the menu item with the action to run. The actions fetch their object
// through of(), so it is made the first time a command needs it.
void PLSizeCommands::registerCommands(PLCommandRegistry& registry)
{
    registry.add("setColumnWidth", cellUnlocked, [](PLDocument* d) { of(d)->columnWidthDialog(); });
    registry.add("setOptimalColumnWidth", cellUnlocked, [](PLDocument* d) { of(d)->setOptimalColumnWidth(); });
    // Over a mixed selection, with one column hidden and one shown, setWhereOff() gives false, so
    // the command shows them all. The other hidden and page-break entries work the same way.
    registry.add("columnHidden", [](const V& v, bool) { return lineItem(v, true, LineFlag::Hidden, "Hi&dden"); },
                 [](PLDocument* d) { of(d)->setColumnHidden(setWhereOff(d, "columnHidden")); });
    registry.add("columnPageBreak", [](const V& v, bool) { return lineItem(v, true, LineFlag::PageBreak, "&Page Break"); },
                 [](PLDocument* d) { of(d)->setColumnPageBreak(setWhereOff(d, "columnPageBreak")); });
    registry.add("setRowHeight", cellUnlocked, [](PLDocument* d) { of(d)->rowHeightDialog(); });
    registry.add("rowHidden", [](const V& v, bool) { return lineItem(v, false, LineFlag::Hidden, "Hi&dden"); },
                 [](PLDocument* d) { of(d)->setRowHidden(setWhereOff(d, "rowHidden")); });
    registry.add("rowPageBreak", [](const V& v, bool) { return lineItem(v, false, LineFlag::PageBreak, "&Page Break"); },
                 [](PLDocument* d) { of(d)->setRowPageBreak(setWhereOff(d, "rowPageBreak")); });
    // Mixed counts as off here: the rows become automatic.
    registry.add("columnName", cellUnlocked, [](PLDocument* d) { of(d)->columnName(); });
    registry.add("rowName", cellUnlocked, [](PLDocument* d) { of(d)->rowName(); });
    // Compares with On instead of Off, unlike the toggles above. One automatic row and one fixed
    // row give Mixed, so both become automatic; only a selection that is automatic throughout is
    // switched off.
    registry.add("setAutomaticHeight", [](const V& v, bool) { return lineItem(v, false, LineFlag::AutomaticHeight, nullptr); },
                 [](PLDocument* d) { of(d)->setAutomaticRowHeight(V::checkStateOf(d, "setAutomaticHeight") != V::On); });
}
