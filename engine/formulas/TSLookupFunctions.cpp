/*
 * Finds the node or the position that a lookup formula asks for. VLOOKUP, HLOOKUP, CHOOSE and
 * INDEX pick a node, and typed questions are passed on to it through selectedExpression. The first
 * three may keep the picked node between questions while a cell observes them; a value change
 * drops it first and only then travels on to the cell. Exact lookups of a plain number try sorted
 * keys before falling back to a scan with compare, and both ways must agree on the first equal
 * item. MATCH follows the same key rules but answers a number and raises when nothing fits.
 */
#include "TSLookupFunctions.h"

#include "TSExprComparison.h"
#include "TSExprEmptyCell.h"
#include "TSExprError.h"
#include "TSExprList.h"
#include "TSExprRangeReference.h"
#include "TSExprReference.h"
#include "TSSheet.h"

#include <cmath>
#include <functional>
#include <limits>

namespace {

// A double truncated toward zero into the int range.
int truncated(double value)
{
    // std::clamp would hand a NaN through, and converting that to int is undefined.
    if (std::isnan(value))
        return 0;
    // The clamp comes before the conversion because a double outside the int range, infinity
    // included, has no defined int value.
    return int(std::clamp(std::trunc(value), double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// The offset from the first row or column that an argument counted from 1 asks for.
int offsetOf(double position)
{
    // The subtraction happens in double, before the clamp, so a huge negative position cannot
    // overflow an int. Position 3 gives offset 2, and 2.9 gives 1.
    return truncated(position - 1.0);
}

Ref<TSExpression> wrongDataType()
{
    // Handed back as a selected node, not raised, so a failed lookup can be kept and questioned
    // like a found cell.
    return Ref<TSExpression>(TSExprWrongDataType::sharedInstance());
}

// A key that compares with a number by value and with a text as text.
bool isPlainNumber(const TSExpression* key)
{
    // The type tests exclude each other on purpose: a node that answers isNumber may also be a
    // text, a truth value or empty, and such a key must take the scan.
    return !dynamic_cast<const TSExprComparison*>(key) && key->isNumber() && !key->isString() && !key->isBoolean() && !key->isEmpty();
}

// The numbers of a first column (row) with their places, as a plain number key compares with
// them; none when an item would compare otherwise (texts, dates, errors), so lookups scan.
std::optional<std::vector<TSSortedRangeValues::Item>> numericKeys(int length, const std::function<Ref<TSExpression>(int)>& itemAt)
{
    std::vector<TSSortedRangeValues::Item> items;
    for (int i = 0; i < length; ++i) {
        const Ref<TSExpression> item = itemAt(i);
        // Tested before isNumber, so an item that answers both counts as a text and sends the
        // caller to the scan.
        if (item->isString())
            return std::nullopt;
        // Empty items are left out but still use up a place: 5, empty, 7 gives the pairs (5, 0)
        // and (7, 2), so a place found later still indexes the whole column or row.
        if (item->isNumber())
            items.push_back({item->doubleValue(), i});
        else if (item->isDate() || !item->isEmpty())
            return std::nullopt;
    }
    return items;
}

// VLOOKUP (vertical) and HLOOKUP: the key against the first column (row) of the table. An
// observed exact lookup of a number in a range reads the sorted keys shared by all lookups
// in that table (kept); the first equal key is the one the scan would find.
Ref<TSExpression> lookUp(const TSFunction& function, bool vertical, bool observed, Ref<TSSortedRangeValues>& kept)
{
    const Ref<TSExpression> key = function.criteriaAtIndex(0);
    const TSExpression* table = function.expressionAtIndex(1);
    // A single cell is a table of one row and one column, as a one-cell range is.
    const auto* single = dynamic_cast<const TSExprReference*>(table);
    // The single cell needs its own size and its own access below, because the rest of the
    // function speaks only of lengths and offsets.
    const _TSSize size = single ? _TSSize{1, 1} : table->matrixSize();
    // Length runs along the searched line and breadth across it. From here on the two directions
    // differ only in the helper at and in the kind of shared keys.
    const int length = vertical ? size.height : size.width;
    const int breadth = vertical ? size.width : size.height;
    const int offset = offsetOf(function.expressionAtIndex(2)->doubleValue());
    // A column (row) outside the table is refused instead of reading beside it.
    if (offset < 0)
        return wrongDataType();
    // In a table three columns wide, column 3 has offset 2 and passes, while column 4 has offset 3
    // and ends here.
    if (offset >= breadth)
        return Ref<TSExpression>(TSExprBrokenReference::sharedInstance());
    // Exact only when a fourth argument is present and false; leaving it out means the approximate
    // lookup.
    const bool exact = function.count() > 3 && !function.expressionAtIndex(3)->booleanValue();
    auto at = [&](int along, int across) -> Ref<TSExpression> {
        // A reference without a target reads as an empty cell, so compare below never receives a
        // null item from a single-cell table.
        if (single) {
            TSExpression* target = single->checkReference();
            return Ref<TSExpression>(target ? target : TSExprEmptyCell::emptyCellExpression());
        }
        return vertical ? table->expressionAtMatrixX(across, along) : table->expressionAtMatrixX(along, across);
    };
    const auto* range = dynamic_cast<const TSExprRangeReference*>(table);
    const TSSheet* owner = range ? range->sheet() : nullptr;
    // Sorted keys can answer equality only, hence exact. Observation is required because the keys
    // outlive this call and must be dropped when the table changes. A sheet that is still loading
    // is scanned instead.
    if (exact && observed && owner && !owner->isLoading() && isPlainNumber(key.get())) {
        // The builder captures length and at by reference, so it is valid only while this call
        // runs.
        kept = TSSortedRangeValues::valuesForRange(range, vertical ? TSSortedRangeValues::Kind::ColumnKeys : TSSortedRangeValues::Kind::RowKeys,
                                                   [&] { return numericKeys(length, [&](int i) { return at(i, 0); }); });
    } else {
        // Lets go of keys from an earlier question when the conditions no longer hold, so the test
        // below cannot pick them up.
        kept = nullptr;
    }
    if (kept && kept->isUsable()) {
        // The number leads to the candidates and the callback confirms each with the same compare
        // the scan uses, so both ways share one notion of equality.
        const int place = kept->firstPositionNear(key->doubleValue(), [&](int i) { return key->compare(at(i, 0).get()) == 0; });
        // A negative place is final: the usable keys cover the numbers of the whole line, so no
        // scan follows.
        return place >= 0 ? at(place, offset) : wrongDataType();
    }
    Ref<TSExpression> candidate;
    int candidatePlace = -1;
    for (int i = 0; i < length; ++i) {
        const Ref<TSExpression> item = at(i, 0);
        // 0 means equal, 1 means the key lies above the item.
        const int order = key->compare(item.get());
        if (order == 0)
            return at(i, offset);
        // The scan cannot stop at the first larger item, since the table may be unsorted. Key 25
        // against 10, 30, 20 takes 10, passes 30 by and replaces 10 with 20, so the third row
        // wins. Among equal candidates the first stays, because a replacement must be strictly
        // larger.
        if (!exact && order == 1 && (!candidate || item->compare(candidate.get()) == 1)) {
            candidate = item;
            candidatePlace = i;
        }
    }
    if (candidate)
        return at(candidatePlace, offset);
    return wrongDataType();
}

TSParameterDescriptions lookUpParameters(const char* offsetName)
{
    // VLOOKUP and HLOOKUP differ only in the name of the third parameter. The closing true marks
    // the fourth as optional.
    return {
        TSParameterDescription(TSParameterDescription::Criteria, QStringLiteral("criteria")),
        TSParameterDescription(TSParameterDescription::Matrix, QStringLiteral("matrix")),
        TSParameterDescription(TSParameterDescription::Number, QString::fromLatin1(offsetName)),
        TSParameterDescription(TSParameterDescription::Logical, QStringLiteral("lookup"), true),
    };
}

} // namespace

// --- Forwarding

bool TSFuncSelection::isEmpty() const
{
    // Like the other forwarders, this asks for the selection anew, so INDEX, which keeps nothing,
    // works it out again for each question.
    return selectedExpression()->isEmpty();
}

bool TSFuncSelection::isError() const
{
    return selectedExpression()->isError();
}

TSExprError* TSFuncSelection::error() const
{
    return selectedExpression()->error();
}

bool TSFuncSelection::isString() const
{
    return selectedExpression()->isString();
}

QString TSFuncSelection::stringValueWithLocaleIdentifier(const QString& localeIdentifier) const
{
    return selectedExpression()->stringValueWithLocaleIdentifier(localeIdentifier);
}

bool TSFuncSelection::isBoolean() const
{
    return selectedExpression()->isBoolean();
}

bool TSFuncSelection::booleanValue() const
{
    return selectedExpression()->booleanValue();
}

bool TSFuncSelection::isNumber() const
{
    return selectedExpression()->isNumber();
}

double TSFuncSelection::doubleValue() const
{
    return selectedExpression()->doubleValue();
}

bool TSFuncSelection::isTime() const
{
    return selectedExpression()->isTime();
}

bool TSFuncSelection::isDate() const
{
    return selectedExpression()->isDate();
}

QDateTime TSFuncSelection::dateValue() const
{
    return selectedExpression()->dateValue();
}

void TSFuncSelection::appendAllExpressions(QList<Ref<TSExpression>>& into) const
{
    // The selected node adds its own parts, so an enclosing function receives those and not this
    // function node.
    selectedExpression()->appendAllExpressions(into);
}

// --- Kept selections

TSFuncCachedSelection::~TSFuncCachedSelection()
{
    // The arguments must not tell a node that is gone.
    if (m_observers > 0)
        TSFunction::removeObserver(this);
}

Ref<TSExpression> TSFuncCachedSelection::selectedExpression() const
{
    if (m_selected)
        return m_selected;
    // With no observers, or with a transient argument, the result is handed out but not kept, and
    // the next question searches again.
    Ref<TSExpression> selected = findExpression();
    // A transient argument changes without telling anyone.
    if (m_observers > 0 && !isTransient())
        m_selected = selected;
    return selected;
}

TSExpression* TSFuncCachedSelection::trigger()
{
    // Outside a notification m_trigger is null and the node names itself.
    return m_trigger ? m_trigger : this;
}

void TSFuncCachedSelection::observeValueForKey(ObservationKey key, Observable* object, ObservationPhase phase, void* context)
{
    // A renamed sheet or a moved corner changes the formula text, not the selection.
    if (key == ObservationKey::description()) {
        // Both phases are passed on as they come, so observers get a matching pair around the
        // change of text.
        if (phase == ObservationPhase::Will)
            willChangeValueForKey(key);
        else
            didChangeValueForKey(key);
        // Returning here keeps the selection and the sorted keys, which a change of text does not
        // touch.
        return;
    }
    if (key != ObservationKey::value())
        return;
    // Must happen before the base class passes the change on: a cell that recalculates at once
    // would otherwise read the old selection.
    m_selected = nullptr;
    // Only a change in argument 1, the table, makes the sorted keys stale. A new search key leaves
    // them in place, and the next search uses them again.
    if (TSSortedRangeValues::concernsRange(*this, 1, object))
        dropKeys();
    auto* changed = TSExpression::fromObservable(object);
    // Resets m_trigger when the function is left, also by an exception, so trigger() does not name
    // a finished change.
    struct TriggerScope {
        TSExpression*& trigger;
        ~TriggerScope() { trigger = nullptr; }
    } scope{m_trigger};
    // Takes the trigger of the changed argument and not the argument itself, so through nested
    // lookups the original cell is still the one named.
    m_trigger = changed ? changed->trigger() : nullptr;
    // Runs while m_trigger is set, so whoever is notified from here can ask trigger() for the
    // source.
    TSFuncSelection::observeValueForKey(key, object, phase, context);
}

void TSFuncCachedSelection::addObserver(TSExpression* cell)
{
    if (!cell)
        return;
    // Only the step from 0 to 1 starts observing the arguments. The qualified call reaches the
    // base version; an unqualified one would come back to this override.
    if (m_observers++ == 0)
        TSFunction::addObserver(this);
    Observable::addObserver(cell, ObservationKey::description());
    Observable::addObserver(cell, ObservationKey::value());
}

void TSFuncCachedSelection::removeObserver(TSExpression* cell)
{
    // Calls must pair with addObserver: the count goes down for each non-null cell without a check
    // that it was registered. The zero test keeps the count from turning negative.
    if (!cell || m_observers == 0)
        return;
    Observable::removeObserver(cell, ObservationKey::description());
    Observable::removeObserver(cell, ObservationKey::value());
    // After the last observer leaves, changes are no longer reported, so whatever was kept could
    // go stale unnoticed and is dropped.
    if (--m_observers == 0) {
        TSFunction::removeObserver(this);
        m_selected = nullptr;
        dropKeys();
    }
}

void TSFuncCachedSelection::setCell(TSExpression* cell)
{
    // What was selected for the former cell need not hold for the new one, so both stores are
    // emptied before the base class takes the cell.
    m_selected = nullptr;
    dropKeys();
    TSFuncSelection::setCell(cell);
}

void TSFuncCachedSelection::dropKeys()
{
    if (!m_keys)
        return;
    // Other lookups in the same table may hold this object too, so it is marked invalid before
    // this node lets go of it.
    m_keys->invalidate();
    m_keys = nullptr;
}

// --- VLOOKUP, HLOOKUP

const TSParameterDescriptions* TSFuncVLookUp::parameterDescriptions()
{
    // Built on the first call and kept for the life of the program, so the returned pointer stays
    // valid.
    static const TSParameterDescriptions descriptions = lookUpParameters("column");
    return &descriptions;
}

bool TSFuncVLookUp::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 3, 4);
}

Ref<TSExpression> TSFuncVLookUp::findExpression() const
{
    // m_keys is mutable and passed by reference, which lets this const search fill or clear it.
    return lookUp(*this, true, isObserved(), m_keys);
}

const TSParameterDescriptions* TSFuncHLookUp::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions = lookUpParameters("row");
    return &descriptions;
}

bool TSFuncHLookUp::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 3, 4);
}

Ref<TSExpression> TSFuncHLookUp::findExpression() const
{
    return lookUp(*this, false, isObserved(), m_keys);
}

// --- CHOOSE

const TSParameterDescriptions* TSFuncChoose::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{
        TSParameterDescription(TSParameterDescription::Number, QStringLiteral("index")),
        TSParameterDescription(TSParameterDescription::AnyValue, QStringLiteral("any"), false, true),
    };
    return &descriptions;
}

bool TSFuncChoose::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 2, std::numeric_limits<int>::max());
}

Ref<TSExpression> TSFuncChoose::findExpression() const
{
    // Item 0 is the index itself, so the number given fits the list without subtracting 1. With an
    // index and two choices the list has 3 items: 2.9 takes the last choice, while 0 and 3 are
    // refused.
    const QList<Ref<TSExpression>> items = getAllExpressions();
    if (items.size() < 2)
        return wrongDataType();
    const int index = truncated(items.constFirst()->doubleValue());
    if (index <= 0 || index >= items.size())
        return wrongDataType();
    return items.at(index);
}

// --- INDEX

const TSParameterDescriptions* TSFuncIndex::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{
        TSParameterDescription(TSParameterDescription::Matrix, QStringLiteral("matrix")),
        TSParameterDescription(TSParameterDescription::Number, QStringLiteral("row"), true),
        TSParameterDescription(TSParameterDescription::Number, QStringLiteral("column"), true),
    };
    return &descriptions;
}

bool TSFuncIndex::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 1, 4);
}

Ref<TSExpression> TSFuncIndex::selectedExpression() const
{
    TSExpression* matrix = expressionAtIndex(0);
    const _TSSize size = matrix->matrixSize();
    const int arguments = count();
    // The range check comes first, so the offset needs no further test. A lower bound of 0 lets 0
    // through as offset -1, the mark for a whole row or column.
    auto offsetAt = [this](int index, int from, int to) {
        checkForValidNumberAtIndex(index, from, to);
        return offsetOf(doubleValueAtIndex(index));
    };
    int x = 0;
    int y = 0;
    if (size.width == 1 && size.height > 1) {
        // A lone range stands for its first cell, as a lone row does.
        if (arguments > 1)
            y = offsetAt(1, 1, size.height);
        if (arguments > 2)
            x = offsetAt(2, 1, 1);
    } else if (size.width > 1 && size.height == 1) {
        // In a single row a lone position counts columns. Once a column argument follows, the same
        // argument is the row and has to be 1.
        if (arguments == 2) {
            x = offsetAt(1, 1, size.width);
        } else if (arguments > 2) {
            y = offsetAt(1, 1, 1);
            x = offsetAt(2, 1, size.width);
        }
    } else {
        // A single cell also lands here, being neither a row nor a column of several cells, and so
        // needs both positions.
        if (arguments < 3)
            TSExprBrokenReference::sharedInstance()->raiseException();
        // Row 2 with column 0 gives y = 1 and x = -1, which asks the matrix for the whole second
        // row.
        y = offsetAt(1, 0, size.height);
        x = offsetAt(2, 0, size.width);
        // Row and column 0 select the whole range.
        if (x < 0 && y < 0)
            return Ref<TSExpression>(matrix);
    }
    // One of the two may still be -1 here, but not both.
    Ref<TSExpression> selected = matrix->expressionAtMatrixX(x, y);
    if (!selected)
        TSExprBrokenReference::sharedInstance()->raiseException();
    return selected;
}

// --- MATCH

const TSParameterDescriptions* TSFuncMatch::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{
        TSParameterDescription(TSParameterDescription::AnyValue, QStringLiteral("search")),
        TSParameterDescription(TSParameterDescription::Array, QStringLiteral("array")),
        TSParameterDescription(TSParameterDescription::Number, QStringLiteral("matchtype"), true),
    };
    return &descriptions;
}

bool TSFuncMatch::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 2, 3);
}

double TSFuncMatch::doubleValue() const
{
    const TSExpression* key = expressionAtIndex(0);
    const _TSSize size = expressionAtIndex(1)->matrixSize();
    int type = 1;
    if (count() > 2) {
        // Checked before truncation, so 1.5 is refused and 0.5 becomes type 0, the exact match.
        checkForValidNumberAtIndex(2, -1, 1);
        type = truncated(doubleValueAtIndex(2));
    }
    // Blocks and single cells fail both halves and are answered as not available. The code after
    // each raise relies on the raise not returning.
    const bool line = (size.width > 1 && size.height == 1) || (size.width == 1 && size.height > 1);
    if (!line)
        raiseNotAvailableAtIndex(0);
    // Types 1 and -1 depend on the order of the items as they stand, which sorted keys would lose.
    if (type == 0 && isPlainNumber(key)) {
        // The items are numbered along the line, so a place in the keys is also a position in the
        // range.
        const Ref<TSSortedRangeValues> keys = m_keeper.entry(TSSortedRangeValues::Kind::LineItems, [this] {
            const QList<Ref<TSExpression>> items = expressionsAtIndex(1);
            return TSSortedRangeValues::withItems(numericKeys(int(items.size()), [&](int i) { return items.at(i); }));
        });
        // The 0.0 is only a filler: without usable keys the next test fails and the number is not
        // used.
        const double number = keys && keys->isUsable() ? key->doubleValue() : 0.0;
        if (keys && keys->isUsable() && std::isfinite(number)) {
            // Against numbers a plain number key compares by value alone.
            const int place = keys->firstPositionEqual(number);
            if (place < 0)
                raiseNotAvailableAtIndex(0);
            return double(place + 1);
        }
    }
    // Reached for types 1 and -1, for keys that are not plain finite numbers and for ranges
    // without usable sorted keys.
    const QList<Ref<TSExpression>> items = expressionsAtIndex(1);
    if (type == 0) {
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (key->compare(items.at(i).get()) == 0)
                return double(i + 1);
        }
        raiseNotAvailableAtIndex(0);
    }
    // Ascending data: walk while the item is not above the key; descending: not below it.
    const int stop = type == 1 ? -1 : 1;
    // Counts the items passed, which is also the position from 1 of the last one. Key 25 in 10,
    // 20, 30 with type 1 stops at 30 and answers 2; in 30, 20, 10 with type -1 it stops at 20 and
    // answers 1. Equal items do not stop the walk, so the last of a run of equals is taken.
    qsizetype walked = 0;
    while (walked < items.size() && key->compare(items.at(walked).get()) != stop)
        ++walked;
    // The very first item already lay beyond the key, so no position fits.
    if (walked == 0)
        raiseNotAvailableAtIndex(0);
    return double(walked);
}
