/*
 * Answers accessibility queries for one grid position by attribute name. The element works from
 * its column and row and looks the cell up through the view's data source whenever it needs it, so
 * an answer reflects the sheet at that moment. The help text names the address, the kind of
 * expression and the comment, while the description tells how far the cell's text runs into its
 * neighbours. For a merged cell, address and screen position start from the block's first column
 * and row. Writing the focus attribute moves the view's selection.
 */
#include "TSAccessibilityCell.h"

#include "TSAccessibilityKeys.h"
#include "TSAccessibilityRow.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSExprBoolean.h"
#include "TSExprDate.h"
#include "TSExprError.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSExprWrapper.h"
#include "TSLocale.h"
#include "TSMergedCell.h"
#include "TSRow.h"
#include "TSSelection.h"
#include "TSView.h"
#include "TSViewDataSource.h"

namespace {

QString positionAddress(int column, int row)
{
    // Indexes start at zero and spoken rows at one: row index 4 is read as 5.
    return TSColumn::stringForIndex(column) + QString::number(row + 1);
}

// The fallback is returned for a missing cell, an unmerged cell and a block without a first
// column. The cast is unchecked and rests on isMergedCell() being true for TSMergedCell objects
// alone.
int mergedFirstColumn(const TSCell* cell, int fallback)
{
    if (!cell || !cell->isMergedCell())
        return fallback;
    const auto* merged = static_cast<const TSMergedCell*>(cell);
    return merged->fromColumn() ? merged->fromColumn()->index() : fallback;
}

int mergedLastColumn(const TSCell* cell, int fallback)
{
    if (!cell || !cell->isMergedCell())
        return fallback;
    const auto* merged = static_cast<const TSMergedCell*>(cell);
    return merged->toColumn() ? merged->toColumn()->index() : fallback;
}

// The spoken part of a cell's help for its expression's kind.
QString expressionPart(const TSExpression* e)
{
    // The order of the tests below matters, because dynamic_cast also matches derived classes: a
    // kind tested after its own base class would never be reached.
    const QString d = e->descriptionWithLocale(TSLocale::universalAccessLocale());
    if (dynamic_cast<const TSExprPercent*>(e))
        return QStringLiteral(", %1").arg(d);
    if (dynamic_cast<const TSExprBoolean*>(e))
        return QStringLiteral(", boolean %1").arg(d);
    if (dynamic_cast<const TSExprNumber*>(e))
        return QStringLiteral(", number %1").arg(d);
    if (dynamic_cast<const TSExprTime*>(e))
        return QStringLiteral(", time %1").arg(d);
    if (dynamic_cast<const TSExprDate*>(e))
        return QStringLiteral(", date %1").arg(d);
    // A plain text adds nothing to the help.
    if (dynamic_cast<const TSExprString*>(e))
        return {};
    // These two keep the formula they were raised for.
    if (dynamic_cast<const TSExprError*>(e) && !dynamic_cast<const TSExprFuncNotAvailable*>(e)
        && !dynamic_cast<const TSExprWrongNumberOfArguments*>(e))
        return {};
    // Whatever matched no earlier test is read as a formula, including the two error kinds
    // excluded above.
    return QStringLiteral(", formula %1").arg(d);
}

} // namespace

TSAccessibilityCell::TSAccessibilityCell(int column, int row, TSView* view, TSAccessibilityRow* parent)
    : TSAccessibilityElement(view), m_column(column), m_row(row), m_parent(parent)
{
}

// Null when the view or its data source is missing, or when the source has no cell at this
// position. A cell that is not null therefore proves that both view and source exist, which
// overlap() relies on.
TSCell* TSAccessibilityCell::cell() const
{
    const TSViewDataSource* source = m_view ? m_view->dataSource() : nullptr;
    return source ? source->cellAtColumnIndex(m_column, m_row) : nullptr;
}

int TSAccessibilityCell::firstColumn() const
{
    return mergedFirstColumn(cell(), m_column);
}

int TSAccessibilityCell::firstRow() const
{
    const TSCell* c = cell();
    if (!c || !c->isMergedCell())
        return m_row;
    const auto* merged = static_cast<const TSMergedCell*>(c);
    return merged->fromRow() ? merged->fromRow()->index() : m_row;
}

QString TSAccessibilityCell::address() const
{
    const TSCell* c = cell();
    if (c && c->isMergedCell()) {
        const auto* merged = static_cast<const TSMergedCell*>(c);
        const int fromColumn = firstColumn();
        const int fromRow = firstRow();
        // With first column index 1, first row index 2, two columns and three rows, the block runs
        // from column index 1, row 3 to column index 2, row 5. The last row needs no correction:
        // zero-based first row plus row count is already the one-based last row.
        return QStringLiteral("merged from %1%2 to %3%4")
            .arg(TSColumn::stringForIndex(fromColumn))
            .arg(fromRow + 1)
            .arg(TSColumn::stringForIndex(fromColumn + merged->numberOfColumns() - 1))
            .arg(fromRow + merged->numberOfRows());
    }
    return positionAddress(m_column, m_row);
}

QString TSAccessibilityCell::helpText() const
{
    QString text = address();
    const TSCell* c = cell();
    if (!c)
        return text;
    if (const TSExpression* e = c->expression())
        text += expressionPart(e);
    if (!c->comment().isEmpty())
        text += QStringLiteral(", comment %1").arg(c->comment());
    return text;
}

// Walks from the cell in the direction of step (-1 left, +1 right) and uses up the overhang on
// empty neighbours. The cell must not be null and step must not be zero.
QString TSAccessibilityCell::overlap(TSCell* cell, float overhang, int step) const
{
    const TSViewDataSource* source = m_view->dataSource();
    const int last = source->maxColumns();
    const bool left = step < 0;
    // Gives the edge of a merged block on the side being walked towards, so that the next step
    // leaves the block instead of landing in it again.
    auto blockEdge = [left](const TSCell* c, int fallback) {
        return left ? mergedFirstColumn(c, fallback) : mergedLastColumn(c, fallback);
    };
    int k = 0;
    int c = blockEdge(cell, m_column);
    float remaining = overhang;
    // With an overhang of 100 and empty neighbours 60 wide, 40 remains after the first and -20
    // after the second: two cells overlapped, nothing clipped. If the second neighbour has
    // content, the loop stops with k = 1 and 40 left over.
    while (remaining > 0.0f) {
        c += step;
        if (c < 0 || c > last)
            break;
        const TSCell* n = source->cellAtColumnIndex(c, m_row);
        // A position without a cell object is as empty as an empty cell, and its column width is
        // used up instead.
        if (!n) {
            ++k;
            remaining -= source->columnWidthAtIndex(c);
            continue;
        }
        if (!n->isEmpty())
            break;
        ++k;
        remaining -= n->width();
        // An empty merged block counts once.
        c = blockEdge(n, c);
    }
    const QString side = left ? QStringLiteral("left") : QStringLiteral("right");
    if (k == 0)
        return QStringLiteral(", clipped by non empty cell to the %1").arg(side);
    QString text = QStringLiteral(", overlaps %1 cells to the %2").arg(k).arg(side);
    // Overhang can be left here only if the loop broke off, and c then still holds the column that
    // stopped it: outside the range it means the sheet's edge, otherwise the cell with content.
    if (remaining > 0.0f)
        text += c < 0 || c > last
            ? QStringLiteral(" and is clipped by the sheet size")
            : QStringLiteral(" and is clipped by non empty cell %1").arg(positionAddress(c, m_row));
    return text;
}

QString TSAccessibilityCell::descriptionText() const
{
    QString text = address();
    TSCell* c = cell();
    if (!c)
        return text;
    if (!c->isEmpty()) {
        const QRectF layout = c->stringLayoutRect();
        const float width = c->width();
        // The text's rectangle is relative to the cell. With x = -5, a text width of 100 and a
        // cell width of 80, it sticks out 5 to the left and 95 - 80 = 15 to the right, so both
        // sides may be reported.
        const float left = layout.x() < 0.0 ? float(-layout.x()) : 0.0f;
        const float right = float(layout.x() + layout.width()) - width;
        if (left > 0.0f)
            text += overlap(c, left, -1);
        if (right > 0.0f)
            text += overlap(c, right, +1);
    }
    if (c->content().startsWith(QLatin1Char('=')))
        text += QStringLiteral(", has formula");
    if (!c->comment().isEmpty())
        text += QStringLiteral(", has comment");
    return text;
}

QStringList TSAccessibilityCell::attributeNames() const
{
    using namespace TSAccessibilityKey;
    static const QStringList names{Role,     RoleDescription, Help,   Description,       Value,    Enabled, Focused,
                                   Parent,   Children,        Window, TopLevelUIElement, Position, Size};
    return names;
}

QVariant TSAccessibilityCell::attributeValue(const QString& name) const
{
    using namespace TSAccessibilityKey;
    if (name == Role)
        return QStringLiteral("AXTextField");
    if (name == Subrole)
        return UnknownSubrole;
    if (name == RoleDescription)
        return QStringLiteral("text field");
    // The role attributes above are fixed and answered even without a view; everything below needs
    // one.
    if (!m_view)
        return {};
    const TSViewDataSource* source = m_view->dataSource();
    if (name == Help)
        return helpText();
    if (name == Description)
        return descriptionText();
    if (name == Value) {
        const TSCell* c = cell();
        // Null content gives an invalid variant, which differs from an empty string.
        if (!c || c->content().isNull())
            return {};
        return c->stringValue();
    }
    if (name == NumberOfCharacters) {
        const TSCell* c = cell();
        return int(c ? c->stringValue().size() : 0);
    }
    if (name == SelectedTextRange)
        return {};
    if (name == Enabled) {
        const TSCell* c = cell();
        // Disabled takes both locks, the sheet's and the cell's. A position without a cell counts
        // as enabled.
        return !(source && source->isLocked() && c && c->isLocked());
    }
    if (name == Focused) {
        const TSSelection* selection = m_view->selection();
        // Compares the exact position, so inside a merged block only the element at the
        // selection's current point has the focus.
        return selection && selection->current() == _TSPoint{m_column, m_row};
    }
    if (name == Window || name == TopLevelUIElement)
        return windowOf(m_view);
    if (name == Parent)
        return elementVariant(m_parent);
    // An empty list, not an invalid variant, says that the cell has no children.
    if (name == Children)
        return QVariant::fromValue(TSAccessibilityElementList{});
    if (name == Position || name == Size) {
        if (!source)
            return {};
        const TSCell* c = cell();
        const int column = firstColumn();
        const int row = firstRow();
        // Without a cell the size comes from this row and column alone; a cell reports its own
        // height and width.
        const float h = c ? c->height() : source->rowHeightAtIndex(m_row);
        const float w = c ? c->width() : source->columnWidthAtIndex(m_column);
        if (name == Size) {
            const float s = m_view->scaleFactor();
            // One unit is taken off before scaling: a cell of 80 by 20 at scale 2 gives 158 by 38.
            return QSizeF((w - 1.0f) * s, (h - 1.0f) * s);
        }
        // The y value is the first row's start plus the height less one, so the point lies on the
        // far edge of the cell, not at its start.
        return viewPointToScreen(m_view, {m_view->xPointForColumn(column), m_view->yPointForRow(row) + h - 1.0f});
    }
    return {};
}

bool TSAccessibilityCell::isAttributeSettable(const QString& name) const
{
    return name == TSAccessibilityKey::Focused;
}

void TSAccessibilityCell::setAttributeValue(const QVariant&, const QString& name)
{
    // The value passed in is not looked at: a write to this attribute selects the position,
    // whatever it holds.
    if (name == TSAccessibilityKey::Focused && m_view)
        m_view->setSelectionTo({m_column, m_row});
}

TSAccessibilityElement* TSAccessibilityCell::parentElement() const
{
    return m_parent;
}
