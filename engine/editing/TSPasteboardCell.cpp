/*
 * Takes a snapshot of one sheet cell for the clipboard and moves it through the keyed archive. The
 * constructor stores the formula in archived form and then derives a literal value from what the
 * cell currently holds, so a paste can use either one. Encoding leaves out fields that are null,
 * and decoding reads back the same four keys.
 */
#include "TSPasteboardCell.h"

#include "TSCell.h"
#include "TSExprDate.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSExpressionArchiver.h"
#include "TSStyle.h"

TSPasteboardCell::TSPasteboardCell() = default;

TSPasteboardCell::TSPasteboardCell(TSCell* cell)
    : TSPasteboardCell(cell, cell->style() ? TSStyle::styleWithStyle(cell->style()) : Ref<TSStyle>())
{
}

TSPasteboardCell::TSPasteboardCell(TSCell* cell, Ref<TSStyle> styleCopy)
    : m_style(std::move(styleCopy))
{
    // Must come before the value is chosen: when the stored expression is itself a result, m_value
    // shares that same node instead of making a second literal.
    setExpression(cell->expression());
    if (m_expression && m_expression->isResult()) {
        m_value = m_expression;
    } else if (cell->isEmpty()) {
        // A cell kept only for its style or comment has no value to paste: a values-only
        // paste clears its place instead of writing a 0 there.
    } else if (cell->isString()) {
        m_value = TSExprString::stringWithString(cell->stringValue());
    } else if (cell->isDate()) {
        m_value = TSExprDate::dateWithCalendarDate(cell->dateValue());
    } else if (cell->isNumber()) {
        m_value = TSExprNumber::numberWithDouble(cell->doubleValue());
    } else {
        // Errors and booleans keep what the cell shows.
        m_value = TSExprString::stringWithString(cell->stringValue());
    }
    m_comment = cell->comment();
}

TSPasteboardCell::~TSPasteboardCell() = default;

TSPasteboardCell* TSPasteboardCell::emptyPasteboardCell()
{
    static TSPasteboardCell* const empty = [] {
        auto* cell = new TSPasteboardCell;
        // This count is never released here, so Refs to the shared cell can come and go without
        // deleting it. Since all users get the same object, a setter called on it would change
        // every empty position.
        cell->retain();
        return cell;
    }();
    return empty;
}

Ref<TSPasteboardCell> TSPasteboardCell::pasteboardCellWithCell(TSCell* cell)
{
    return makeRef<TSPasteboardCell>(cell);
}

void TSPasteboardCell::setExpression(TSExpression* expression)
{
    // Handing back the node already stored is a no-op, which keeps an archived form from being
    // archived again.
    if (expression != m_expression.get())
        m_expression = TSExpressionArchiver::archivedExpression(expression);
}

void TSPasteboardCell::setStyle(TSStyle* style)
{
    m_style = style;
}

void TSPasteboardCell::setValue(TSExpression* value)
{
    m_value = value;
}

void TSPasteboardCell::encodeWithCoder(KeyedArchiver& coder) const
{
    if (m_expression)
        coder.encodeObject(m_expression.get(), QStringLiteral("expression"));
    if (m_style)
        coder.encodeObject(m_style.get(), QStringLiteral("style"));
    if (m_value)
        coder.encodeObject(m_value.get(), QStringLiteral("value"));
    // Tests for null rather than empty, so a comment that is an empty string is still written.
    if (!m_comment.isNull())
        coder.encodeString(m_comment, QStringLiteral("comment"));
}

void TSPasteboardCell::initWithCoder(KeyedUnarchiver& coder)
{
    setExpression(coder.decodeObjectOfClass<TSExpression>(QStringLiteral("expression")));
    m_style = coder.decodeObjectOfClass<TSStyle>(QStringLiteral("style"));
    m_value = coder.decodeObjectOfClass<TSExpression>(QStringLiteral("value"));
    m_comment = coder.decodeString(QStringLiteral("comment"));
}

// Runs during static initialization to let the unarchiver create this class by name. The string
// has to stay equal to archiveClassName.
[[maybe_unused]] static const bool registered = [] {
    KeyedUnarchiver::registerClass(QStringLiteral("TSPasteboardCell"), []() -> Codable* { return new TSPasteboardCell; });
    return true;
}();
