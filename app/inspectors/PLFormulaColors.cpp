/*
 * Walks a formula's attributed text from one attribute run to the next and turns each reference or
 * function node it meets into a coloured run. The names of the references met so far are kept in a
 * list, and a name's position in that list picks its table colour, so a repeated reference gets
 * its first colour again. References into the shown sheet also yield one marker per distinct name.
 * The text itself is handed back unchanged beside the runs.
 */
#include "PLFormulaColors.h"

#include "AttributedString.h"
#include "ObjectVariant.h"
#include "TSColumn.h"
#include "TSExprRangeReference.h"
#include "TSExprReference.h"
#include "TSFunction.h"
#include "TSRow.h"
#include "TSSheet.h"

#include <array>

namespace {

// The platform colours the formula bar falls back to.
const QColor Purple = QColor::fromRgbF(0.5f, 0.0f, 0.5f);
const QColor Blue = QColor::fromRgbF(0.0f, 0.0f, 1.0f);
const QColor DarkGray = QColor::fromRgbF(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);

constexpr std::array<std::array<float, 3>, 11> ReferenceTable = {{
    {0.1216f, 0.4706f, 0.7059f},
    {0.2f, 0.6275f, 0.1725f},
    {0.8902f, 0.102f, 0.1098f},
    {1.0f, 0.498f, 0.0f},
    {0.4157f, 0.2392f, 0.6039f},
    {0.4157f, 0.4157f, 0.4157f},
    {0.651f, 0.8078f, 0.8902f},
    {0.698f, 0.8745f, 0.5412f},
    {0.9843f, 0.6039f, 0.6f},
    {0.9922f, 0.749f, 0.4353f},
    {0.7922f, 0.698f, 0.8392f},
}};

int indexOf(const TSColumn* column)
{
    return column ? column->index() : 0;
}

int indexOf(const TSRow* row)
{
    return row ? row->index() : 0;
}

QString cellName(int column, int row)
{
    return TSColumn::stringForIndex(column) + TSRow::stringForIndex(row);
}

} // namespace

QColor PLFormulaColors::foregroundColor(const QColor& color)
{
    return QColor::fromRgbF(color.redF() * 0.65f, color.greenF() * 0.65f, color.blueF() * 0.65f, color.alphaF());
}

QColor PLFormulaColors::colorForReference(int n)
{
    if (n < 0)
        return foregroundColor(Purple);
    // The table repeats after eleven references: n = 12 takes entry 1, whose green of 0.6275 comes
    // out near 0.408 once darkened.
    const auto& entry = ReferenceTable[std::size_t(n % int(ReferenceTable.size()))];
    return foregroundColor(QColor::fromRgbF(entry[0], entry[1], entry[2]));
}

PLFormulaColors::Result PLFormulaColors::color(const AttributedString& content, bool showReferences, const TSSheet* sheet)
{
    Result result;
    result.text = content.string();
    QStringList names;
    const AttributedString::Range whole{0, content.length()};
    // Index 0 holds the "=" of a formula.
    for (int index = 1; index < content.length();) {
        AttributedString::Range run;
        const QVariant value = content.attribute(TSExpression::ExpressionAttribute, index, &run, whole);
        // The walk moves on by at least one character even if the run found is empty or ends
        // before the index, so the loop ends.
        const int next = std::max(index + 1, run.end());
        const TSExpression* node = variantObject<TSExpression>(value);
        // A reference's name, corners and fallback colour; nothing for other nodes.
        QString name;
        _TSPointRange range{};
        QColor fixed;
        const TSSheet* into = nullptr;
        if (const auto* reference = dynamic_cast<const TSExprReference*>(node)) {
            into = reference->sheet();
            range.from = range.to = {indexOf(reference->column()), indexOf(reference->row())};
            // The sheet's name is part of the key, so the same cell on two sheets counts as two
            // references.
            name = QStringLiteral("%1!%2").arg(into ? into->name() : QString(), cellName(range.from.column, range.from.row));
            fixed = Purple;
        } else if (const auto* ranged = dynamic_cast<const TSExprRangeReference*>(node)) {
            into = ranged->sheet();
            range.from = {indexOf(ranged->fromColumn()), indexOf(ranged->fromRow())};
            range.to = {indexOf(ranged->toColumn()), indexOf(ranged->toRow())};
            name = QStringLiteral("%1!%2:%3").arg(into ? into->name() : QString(), cellName(range.from.column, range.from.row),
                                                  cellName(range.to.column, range.to.row));
            fixed = Blue;
        } else if (dynamic_cast<const TSFunction*>(node)) {
            result.runs.append({run.location, run.length, DarkGray});
        }
        // A name built above holds at least a "!", so a null name means the node was no reference.
        if (!name.isNull()) {
            QColor color = fixed;
            if (showReferences) {
                const qsizetype known = names.indexOf(name);
                // A new name takes the position it is about to be appended at. For =A1+B2+A1 the
                // numbers are 0, 1 and 0 again.
                color = colorForReference(int(known < 0 ? names.size() : known));
                // A reference into another sheet is coloured but not marked; a broken one
                // has no place to mark.
                const bool placed = range.from.column >= 0 && range.from.row >= 0 && range.to.column >= 0 && range.to.row >= 0;
                if (known < 0) {
                    names.append(name);
                    // Testing the sheet as well keeps two null pointers from passing as a match.
                    // Being inside the new-name branch, this marks a repeated reference once.
                    if (into == sheet && sheet && placed)
                        result.markers.append({range, color});
                }
            }
            result.runs.append({run.location, run.length, color});
        }
        index = next;
    }
    return result;
}
