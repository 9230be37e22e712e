/*
 * Counts or sums the items of a range that match a criterion. Both functions decide a match with
 * the same helper; counting first tries an index kept between evaluations and falls back to a
 * scan, while summing pairs each tested item with a value first. A value argument smaller than the
 * tested range is read beyond its own cells, so the sum function also keeps a range over the full
 * block it reads and has its observers watch that. The block exists only while there are observers
 * and is rebuilt when references change.
 */
#include "TSConditionalFunctions.h"

#include "TSCriterionIndex.h"
#include "TSExprError.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSExprList.h"
#include "TSExprRangeReference.h"
#include "TSExprReference.h"
#include "TSRow.h"
#include "TSSheet.h"

#include <utility>

namespace {

// Whether the criterion matches the item; an item that shows an error passes it on. A
// text reading as the number an equality criterion asks for matches it (text "22" and =22).
bool matches(const TSExpression* criterion, const TSExpression* item, const std::optional<double>& equality)
{
    if (item->isError())
        TSFunction::raiseErrorOf(item);
    if (criterion->compare(item) == 0)
        return true;
    // Reached only when the plain comparison failed; without an equality number, or with an item
    // that is no text, there is nothing more to try.
    if (!equality || !item->isString())
        return false;
    const std::optional<double> number = TSCriterionIndex::numberOfText(item);
    return number && *number == *equality;
}

} // namespace

const TSParameterDescriptions* TSFuncCountIf::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{
        TSParameterDescription(TSParameterDescription::Reference, QStringLiteral("reference")),
        TSParameterDescription(TSParameterDescription::Criteria, QStringLiteral("criteria")),
    };
    return &descriptions;
}

bool TSFuncCountIf::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 2, 2);
}

double TSFuncCountIf::doubleValue() const
{
    const Ref<TSExpression> criterion = criteriaAtIndex(1);
    const bool emptyCriterion = criterion->isEmpty();
    const std::optional<double> equality = TSCriterionIndex::equalityNumber(criterion.get());
    // An empty criterion goes straight to the scan below, the one path that lets empty items
    // through to be counted.
    if (!emptyCriterion) {
        auto items = [this] { return expressionsAtIndex(0); };
        const Ref<TSSortedRangeValues> index = m_keeper.entry(TSSortedRangeValues::Kind::Criteria, [&] { return TSCriterionIndex::indexOfItems(items()); });
        if (index) {
            // The cast relies on entries of Kind::Criteria being made by indexOfItems. The index
            // gets the same match test as the scan, so both follow one rule; no result means that
            // the scan must do the counting.
            const std::optional<double> counted = static_cast<const TSCriterionIndex*>(index.get())->countMatches(
                criterion.get(), items, [&](const TSExpression* item) { return matches(criterion.get(), item, equality); });
            if (counted)
                return *counted;
        }
    }
    double count = 0;
    for (const Ref<TSExpression>& item : expressionsAtIndex(0)) {
        // Keeps blank cells out of the count for a criterion that is not empty, whatever the
        // comparison would say of them.
        if (item->isEmpty() && !emptyCriterion)
            continue;
        if (matches(criterion.get(), item.get(), equality))
            ++count;
    }
    return count;
}

const TSParameterDescriptions* TSFuncSumIf::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{
        TSParameterDescription(TSParameterDescription::Reference, QStringLiteral("range1")),
        TSParameterDescription(TSParameterDescription::Criteria, QStringLiteral("criteria")),
        TSParameterDescription(TSParameterDescription::Reference, QStringLiteral("range2"), true),
    };
    return &descriptions;
}

bool TSFuncSumIf::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 2, 3);
}

// Fills tests and, if asked for, values with equally long lists, so that index i of one belongs to
// index i of the other. Entries can be null, and callers have to check for that.
void TSFuncSumIf::pairs(QList<Ref<TSExpression>>& tests, QList<Ref<TSExpression>>* values) const
{
    const TSExpression* tested = expressionAtIndex(0);
    const TSExpression* valueArgument = count() > 2 ? expressionAtIndex(2) : nullptr;
    const auto* valueCell = dynamic_cast<const TSExprReference*>(valueArgument);
    // Anchored means that the value argument has a top-left cell to read from: a range, or a
    // single cell whose column and row still exist.
    const bool anchored = valueArgument && (valueArgument->isMatrix() || (valueCell && valueCell->column() && valueCell->row()));
    if (!tested->isMatrix() || (valueArgument && !anchored)) {
        // Lists and single values pair by their place in the flattened arguments.
        tests = expressionsAtIndex(0);
        if (!values)
            return;
        if (!valueArgument) {
            *values = tests;
            return;
        }
        *values = expressionsAtIndex(2);
        // Evens out the lengths: with three tests and two values the third value is null, and
        // surplus values are dropped.
        values->resize(tests.size());
        return;
    }
    // Ranges pair by position: the value range is read in the tested range's shape, from its
    // own top-left cell; a position beyond the sheet has no value.
    const _TSSize size = tested->matrixSize();
    // Insertions and moves can change the tested shape without the observed block alike;
    // the block is rebuilt once this evaluation is over.
    if (!m_observers.isEmpty() && readBlock() != observedBlock())
        scheduleUpdateReference();
    tests.clear();
    tests.reserve(qsizetype(size.width) * size.height);
    if (values) {
        values->clear();
        values->reserve(tests.capacity());
    }
    auto valueAt = [&](int x, int y) -> Ref<TSExpression> {
        // Without a value argument the tested item is its own value. This relies on the loop below
        // appending the test before it asks for the value.
        if (!valueArgument)
            return tests.constLast();
        if (valueArgument->isMatrix())
            return valueArgument->expressionAtMatrixX(x, y);
        // A single cell stands for the block of the tested range's shape below and right of it.
        const TSSheet* sheet = valueCell->sheet();
        // valueCell cannot be null here, since an argument that is neither a range nor an anchored
        // cell took the list branch above. With A1:A3 tested and C1 given, the values are C1, C2
        // and C3.
        TSExpression* cell = sheet ? sheet->cellAtColumnIndex(valueCell->column()->index() + x, valueCell->row()->index() + y) : nullptr;
        return Ref<TSExpression>(cell);
    };
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            tests.append(tested->expressionAtMatrixX(x, y));
            if (values)
                values->append(valueAt(x, y));
        }
    }
}

TSFuncSumIf::~TSFuncSumIf()
{
    // Takes the observers off the block, so that it holds no pointers to them should it outlive
    // this node.
    for (TSExpression* cell : std::as_const(m_observers)) {
        if (m_block)
            m_block->removeObserver(cell);
    }
}

// Works out the block that summing reads beyond the value argument as written. A result without a
// sheet means that no extra range has to be observed.
TSFuncSumIf::Block TSFuncSumIf::readBlock() const
{
    if (count() < 3)
        return {};
    const TSExpression* tested = expressionAtIndex(0);
    const TSExpression* valueArgument = expressionAtIndex(2);
    if (!tested->isMatrix())
        return {};
    const _TSSize size = tested->matrixSize();
    Block block;
    // A single cell counts as one by one; a range replaces this with its own size.
    _TSSize own{1, 1};
    if (const auto* range = dynamic_cast<const TSExprRangeReference*>(valueArgument)) {
        if (!range->fromColumn() || !range->fromRow())
            return {};
        block = {range->sheet(), range->fromColumn()->index(), range->fromRow()->index()};
        own = range->matrixSize();
    } else if (const auto* cell = dynamic_cast<const TSExprReference*>(valueArgument); cell && cell->column() && cell->row()) {
        block = {cell->sheet(), cell->column()->index(), cell->row()->index()};
    } else {
        return {};
    }
    // A value argument at least as large as the tested range in both directions already covers
    // every cell read. For A1:A10 tested, C1:C10 needs no block, while C1 gives C1:C10.
    if (!block.sheet || block.fromColumn < 0 || block.fromRow < 0 || size.width <= 0 || size.height <= 0
        || (size.width <= own.width && size.height <= own.height))
        return {};
    block.toColumn = std::min(block.fromColumn + size.width - 1, block.sheet->maxColumns());
    block.toRow = std::min(block.fromRow + size.height - 1, block.sheet->maxRows());
    // Clipping at the sheet's limits can leave nothing when the block starts beyond them.
    if (block.toColumn < block.fromColumn || block.toRow < block.fromRow)
        return {};
    return block;
}

TSExprRangeReference* TSFuncSumIf::block() const
{
    // The cast holds because setObservedBlock puts nothing but a TSExprRangeReference into
    // m_block.
    return static_cast<TSExprRangeReference*>(m_block.get());
}

// Reads the position from the live range and not from stored numbers, so a shift of its columns or
// rows shows when compared with readBlock. A range that has lost a corner counts as no block.
TSFuncSumIf::Block TSFuncSumIf::observedBlock() const
{
    const TSExprRangeReference* range = block();
    if (!range || !range->fromColumn() || !range->fromRow() || !range->toColumn() || !range->toRow())
        return {};
    return {range->sheet(), range->fromColumn()->index(), range->fromRow()->index(), range->toColumn()->index(), range->toRow()->index()};
}

void TSFuncSumIf::setObservedBlock(const Block& block)
{
    // The second condition matters when no block is wanted but a range with a lost corner remains:
    // both sides then compare equal, yet the old range still has to be released.
    if (block == observedBlock() && (block.sheet || !m_block))
        return;
    // The old range stays alive until the observers are on the new one. For a block without a
    // sheet nothing takes its place.
    Ref<TSExpression> old = std::move(m_block);
    if (block.sheet) {
        m_block = makeRef<TSExprRangeReference>(block.sheet, block.fromColumn, false, block.fromRow, false, block.toColumn, false,
                                                block.toRow, false);
        m_block->setCell(m_cell);
        for (TSExpression* cell : std::as_const(m_observers))
            m_block->addObserver(cell);
    }
    if (old) {
        for (TSExpression* cell : std::as_const(m_observers))
            old->removeObserver(cell);
    }
}

void TSFuncSumIf::addObserver(TSExpression* cell)
{
    TSFunction::addObserver(cell);
    if (!cell)
        return;
    // A rebuilt block announces through the node.
    Observable::addObserver(cell, ObservationKey::value());
    // Must come before setObservedBlock, which attaches every cell in this list to the new block.
    // A cell added twice is listed twice and needs two removals.
    m_observers.append(cell);
    if (m_block)
        m_block->addObserver(cell);
    else
        setObservedBlock(readBlock());
}

void TSFuncSumIf::removeObserver(TSExpression* cell)
{
    TSFunction::removeObserver(cell);
    if (!cell || !m_observers.removeOne(cell))
        return;
    Observable::removeObserver(cell, ObservationKey::value());
    if (m_block)
        m_block->removeObserver(cell);
    // With the last observer gone nothing needs the block, and the next addObserver builds it
    // afresh.
    if (m_observers.isEmpty())
        setObservedBlock({});
}

void TSFuncSumIf::setCell(TSExpression* cell)
{
    TSFuncSum::setCell(cell);
    // Remembered because blocks built later have to be given the same cell.
    m_cell = cell;
    if (m_block)
        m_block->setCell(cell);
}

void TSFuncSumIf::updateReference()
{
    TSFunction::updateReference();
    if (m_observers.isEmpty())
        return;
    // Compared afterwards so that observers hear of a change only if the block really became
    // another one.
    const Block before = observedBlock();
    setObservedBlock(readBlock());
    if (observedBlock() != before)
        announceChange(nullptr);
}

QList<Ref<TSExpression>> TSFuncSumIf::sumExpressions() const
{
    QList<Ref<TSExpression>> tests;
    QList<Ref<TSExpression>> values;
    pairs(tests, &values);
    // Drops positions without a cell, after which the list no longer lines up with the tests. The
    // criterion plays no part here, so values whose test fails are included.
    values.removeIf([](const Ref<TSExpression>& value) { return !value; });
    return values;
}

Ref<TSExpression> TSFuncSumIf::firstSumExpression() const
{
    const QList<Ref<TSExpression>> values = sumExpressions();
    return values.isEmpty() ? nullptr : values.constFirst();
}

double TSFuncSumIf::doubleValue() const
{
    QList<Ref<TSExpression>> tests;
    QList<Ref<TSExpression>> values;
    pairs(tests, &values);
    const Ref<TSExpression> criterion = criteriaAtIndex(1);
    const std::optional<double> equality = TSCriterionIndex::equalityNumber(criterion.get());
    double sum = 0.0;
    for (qsizetype i = 0; i < tests.size(); ++i) {
        // With 1, 5, 7 tested against >4 and the values 10, 20 and a text, the first pair fails,
        // the second adds 20 and the text adds nothing, giving 20.
        if (!tests.at(i) || !matches(criterion.get(), tests.at(i).get(), equality))
            continue;
        const TSExpression* value = values.at(i).get();
        if (!value)
            continue;
        // Checked only after the test has matched, so an error beside an item that does not match
        // leaves the sum alone.
        if (value->isError())
            raiseErrorOf(value);
        if (value->isEmpty())
            continue;
        // Texts and truth values are passed over without an error; dates add their number.
        if (value->isNumber() || value->isDate())
            sum += value->doubleValue();
    }
    return finiteResult(sum);
}
