#include "TSPositionFunctions.h"

#include "TSCell.h"
#include "TSColumn.h"
#include "TSExprError.h"
#include "TSExprList.h"
#include "TSExprNone.h"
#include "TSExprReference.h"
#include "TSRow.h"

#include <cmath>

namespace {

const TSExprReference* asReference(const TSExpression* node)
{
    return dynamic_cast<const TSExprReference*>(node);
}

} // namespace

// --- COLUMN and ROW

TSFuncPosition::~TSFuncPosition()
{
    stopWatching();
}

void TSFuncPosition::stopWatching()
{
    if (m_watchedLine)
        m_watchedLine->Observable::removeObserver(this, ObservationKey::index());
    if (m_watchedReference)
        m_watchedReference->Observable::removeObserver(this, ObservationKey::description());
    m_watchedLine = nullptr;
    m_lineKeeper = nullptr;
    m_watchedReference = nullptr;
}

const TSParameterDescriptions* TSFuncPosition::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{
        TSParameterDescription(TSParameterDescription::Reference, QStringLiteral("reference"), true),
    };
    return &descriptions;
}

bool TSFuncPosition::validateParameter(TSExprList* parameter)
{
    if (!parameter || parameter->count() == 0)
        return true;
    return parameter->count() == 1 && asReference(parameter->expressionAtIndex(0));
}

QStringList TSFuncPosition::archiveClassChain() const
{
    return TSFuncSpreadsheetCategory::archiveClassChain();
}

TSExpression* TSFuncPosition::referenceArgument() const
{
    if (count() != 1)
        return nullptr;
    TSExpression* argument = expressionAtIndex(0);
    return asReference(argument) ? argument : nullptr;
}

void TSFuncPosition::setCell(TSExpression* cell)
{
    TSFuncSpreadsheetCategory::setCell(cell);
    m_cell = cell && cell->isCell() ? static_cast<TSCell*>(cell) : nullptr;
}

double TSFuncPosition::doubleValue() const
{
    const int index = lineIndex(referenceArgument(), m_cell);
    if (index < 0)
        TSExprBrokenReference::sharedInstance()->raiseException();
    return index + 1.0;
}

void TSFuncPosition::addObserver(TSExpression* cell)
{
    if (!cell)
        return;
    Observable::addObserver(cell, ObservationKey::index());
    // The answer depends on a position, not on the referenced cell's value, so the argument
    // list is not told about the observer.
    stopWatching();
    Observable* line = nullptr;
    if (Ref<RefCounted> keeper = watchedLine(&line); line) {
        line->Observable::addObserver(this, ObservationKey::index());
        m_watchedLine = line;
        m_lineKeeper = keeper;
    }
    if (TSExpression* reference = referenceArgument()) {
        reference->Observable::addObserver(this, ObservationKey::description());
        m_watchedReference = reference;
    }
}

void TSFuncPosition::removeObserver(TSExpression* cell)
{
    if (!cell)
        return;
    Observable::removeObserver(cell, ObservationKey::index());
    stopWatching();
}

void TSFuncPosition::observeValueForKey(ObservationKey key, Observable*, ObservationPhase phase, void*)
{
    if (phase != ObservationPhase::Did || (key != ObservationKey::index() && key != ObservationKey::description()))
        return;
    changeValueForKey(ObservationKey::index(), [] {});
    if (!m_cell)
        return;
    Ref<TSCell> cell(m_cell);
    const TSCellValue before = cell->object();
    cell->recalculate(nullptr);
    // Cells that read this one must see the new position too.
    if (!before.isSameObject(cell->object()))
        cell->relayChange();
}

int TSFuncColumn::lineIndex(const TSExpression* reference, const TSCell* own) const
{
    if (const TSExprReference* r = asReference(reference))
        return r->column() ? r->column()->index() : -1;
    return own && own->column() ? own->column()->index() : -1;
}

Ref<RefCounted> TSFuncColumn::watchedLine(Observable** observable) const
{
    TSColumn* line = nullptr;
    if (const TSExprReference* r = asReference(referenceArgument()))
        line = r->column();
    else if (count() == 0 && ownCell())
        line = ownCell()->column();
    *observable = line;
    return Ref<RefCounted>(line);
}

int TSFuncRow::lineIndex(const TSExpression* reference, const TSCell* own) const
{
    if (const TSExprReference* r = asReference(reference))
        return r->row() ? r->row()->index() : -1;
    return own && own->row() ? own->row()->index() : -1;
}

Ref<RefCounted> TSFuncRow::watchedLine(Observable** observable) const
{
    TSRow* line = nullptr;
    if (const TSExprReference* r = asReference(referenceArgument()))
        line = r->row();
    else if (count() == 0 && ownCell())
        line = ownCell()->row();
    *observable = line;
    return Ref<RefCounted>(line);
}

// --- ADDRESS

const TSParameterDescriptions* TSFuncAddress::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{
        TSParameterDescription(TSParameterDescription::Number, QStringLiteral("row")),
        TSParameterDescription(TSParameterDescription::Number, QStringLiteral("column")),
        TSParameterDescription(TSParameterDescription::Number, QStringLiteral("type"), true),
        TSParameterDescription(TSParameterDescription::Logical, QStringLiteral("A1style"), true),
        TSParameterDescription(TSParameterDescription::Text, QStringLiteral("sheet_text"), true),
    };
    return &descriptions;
}

bool TSFuncAddress::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 2, 5);
}

void TSFuncAddress::checkForValidValueAtIndex(int index) const
{
    checkForNumberAtIndex(index);
    if (std::trunc(expressionAtIndex(index)->doubleValue()) <= 0.0)
        raiseWrongDataTypeAtIndex(index);
}

QString TSFuncAddress::stringValueWithLocaleIdentifier(const QString&) const
{
    checkForValidValueAtIndex(0);
    checkForValidValueAtIndex(1);
    const double row = std::trunc(expressionAtIndex(0)->doubleValue());
    const double column = std::trunc(expressionAtIndex(1)->doubleValue() - 1.0);
    // Numbers beyond the int range name no cell of any sheet.
    if (row > 2147483647.0 || column > 2147483646.0)
        raiseWrongDataTypeAtIndex(row > 2147483647.0 ? 0 : 1);
    int type = 4;
    if (count() > 2) {
        checkForNumberAtIndex(2);
        const double t = std::trunc(expressionAtIndex(2)->doubleValue());
        if (t > 0.0) {
            type = int(std::fmod(t - 1.0, 4.0)) + 1;
        } else if (t == 0.0) {
            TSExprWrongDataType::sharedInstance()->raiseException();
        } else {
            type = t < -2147483647.0 ? -1 : int(t);
        }
    }
    // FALSE in fourth place asks for the R1C1 form, as other spreadsheets and INDIRECT read
    // it; left out, the A1 form.
    bool a1 = true;
    if (count() > 3 && !dynamic_cast<const TSExprNone*>(expressionAtIndex(3))) {
        checkForNumberAtIndex(3);
        a1 = expressionAtIndex(3)->booleanValue();
    }
    QString text;
    if (count() > 4) {
        const QString sheet = expressionAtIndex(4)->stringValueWithLocaleIdentifier(QString());
        if (!sheet.isNull())
            text = sheet + u'!';
    }
    const bool absoluteRow = type == 1 || type == 2;
    const bool absoluteColumn = type == 1 || type == 3;
    if (!a1) {
        // A relative row or column stands in brackets, its number as given, as other
        // spreadsheets write it.
        const auto index = [](qint64 number, bool absolute) {
            return absolute ? QString::number(number) : u'[' + QString::number(number) + u']';
        };
        return text + u'R' + index(qint64(row), absoluteRow) + u'C' + index(qint64(column) + 1, absoluteColumn);
    }
    if (absoluteColumn)
        text += u'$';
    text += TSColumn::stringForIndex(int(column));
    if (absoluteRow)
        text += u'$';
    text += QString::number(qint64(row));
    return text;
}
