// Function insertion into the running input, the removal of the optional arguments nobody
// filled, and what completion offers.

#include "PLDocument.h"

#include "PLEditView.h"
#include "PLTextFieldEditor.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSFunctionRegistry.h"
#include "TSParser.h"
#include "TSRow.h"
#include "TSSelection.h"
#include "TSSheet.h"

#include <QCollator>
#include <QSet>
#include <algorithm>

namespace {

// The first argument these functions get from a one-line range selection: the range
// without the current cell at its end, the cell the result goes into.
QString defaultArgument(const TSFunctionClass* function, const TSSelection* selection)
{
    // The class names are compared, not the names the user types.
    static const QSet<QString> rangeFunctions = {
        QStringLiteral("TSFuncSum"),   QStringLiteral("TSFuncSumIf"),   QStringLiteral("TSFuncCount"),
        QStringLiteral("TSFuncCountBlank"), QStringLiteral("TSFuncCountIf"), QStringLiteral("TSFuncAverage"),
        QStringLiteral("TSFuncMedian"), QStringLiteral("TSFuncMin"),    QStringLiteral("TSFuncMax")};
    // A null string means no default argument.
    if (!selection || selection->isEmpty() || !selection->isRange() || !rangeFunctions.contains(function->className()))
        return QString();
    _TSPoint from = selection->from();
    _TSPoint to = selection->to();
    const _TSPoint current = selection->current();
    // The current cell must be at one end of the line, otherwise cutting it off would not leave a
    // single range. With rows 1 to 5 selected and row 5 current, the argument covers rows 1 to 4;
    // with row 1 current, rows 2 to 5; with row 3 current there is none.
    if (selection->numberOfColumns() == 1) {
        if (current.row == from.row)
            from.row = current.row + 1;
        else if (current.row == to.row)
            to.row = current.row - 1;
        else
            return QString();
    } else if (selection->numberOfRows() == 1) {
        if (current.column == from.column)
            from.column = current.column + 1;
        else if (current.column == to.column)
            to.column = current.column - 1;
        else
            return QString();
    } else {
        return QString();
    }
    return TSColumn::stringForIndex(from.column) + TSRow::stringForIndex(from.row) + u':' + TSColumn::stringForIndex(to.column)
         + TSRow::stringForIndex(to.row);
}

} // namespace

// Adds the function to the running input, or starts an input on the current cell that holds
// nothing but the function.
void PLDocument::insertFunctionWithName(const QString& name)
{
    if (!m_document)
        return;
    const TSFunctionClass* function = m_document->parser()->functions().value(name);
    if (!function) {
        PLEditView::beep();
        return;
    }
    if (!isInputRunning()) {
        beginInput(nullptr);
        // beginInput() gives up on a locked cell or without a selection, and then there is no
        // field to write to.
        if (!isInputRunning())
            return;
        // The new input starts with the cell's old content, which would otherwise stay beside the
        // function.
        content()->selectAll();
        content()->deleteBackward();
    }
    QList<TSParameterDescription> parameters;
    try {
        if (const TSParameterDescriptions* declared = function->parameterDescriptions())
            parameters = *declared;
    } catch (...) {
        // A function whose parameters cannot be told is inserted with empty brackets.
        parameters.clear();
    }
    PLEditView* view = editView();
    content()->insertFunction(name, parameters, defaultArgument(function, view ? view->selection() : nullptr));
    updatePointingDelegate();
}

void PLDocument::cleanOptionalFunctionParameter()
{
    if (PLTextFieldEditor* field = content())
        field->cleanOptionalFunctionParameter();
}

// Offers function names for a formula, and for any other text the strings of the same column
// around the input cell.
QStringList PLDocument::completions(const QString& text, const QString& partial) const
{
    if (!m_document)
        return {};
    if (text.trimmed().startsWith(u'=')) {
        QStringList names = m_document->parser()->functions().keys();
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        // Before a letter is typed the whole sorted list is offered.
        if (partial.isEmpty() || partial == QStringLiteral("="))
            return names;
        // Only the typed part is changed to upper case, so "su" finds names that start with "SU".
        const QString prefix = partial.toUpper();
        QStringList matching;
        for (const QString& name : std::as_const(names))
            if (name.startsWith(prefix))
                matching.append(name);
        return matching;
    }
    // The input's own view is asked, since another sheet may be active while a formula is pointed.
    PLEditView* view = m_inputView;
    if (!view || !view->sheet() || view->selection()->isEmpty())
        return {};
    TSSheet* sheet = view->sheet();
    const _TSPoint at = view->selection()->current();
    // Row 0 has nothing above it, and the search must not start at row -1.
    int top = at.row > 0 ? sheet->firstNonEmptyCellInColumn(at.column, at.row - 1) : NSNotFound;
    int bottom = sheet->lastNonEmptyCellInColumn(at.column, at.row + 1);
    if (top == NSNotFound && bottom == NSNotFound)
        return {};
    // A side without a cell ends next to the input cell. At row 5, with 2 found above and nothing
    // below, rows 2 to 4 are searched.
    if (top == NSNotFound)
        top = at.row + 1;
    if (bottom == NSNotFound)
        bottom = at.row - 1;
    QStringList found = sheet->uniqueStringsForColumn(at.column, top, bottom, text);
    QCollator collator;
    // Numbers inside the strings sort by value, so "item 2" comes before "item 10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(found.begin(), found.end(), [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return found;
}
