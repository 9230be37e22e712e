#include "TSRangeValuesKeeper.h"

#include "TSExprRangeReference.h"
#include "TSFunction.h"
#include "TSSheet.h"

namespace {

// Tells its keeper of every change of the arguments it observes, and passes nothing on.
class Watcher : public TSExpression {
public:
    explicit Watcher(const TSRangeValuesKeeper* keeper) : m_keeper(keeper) {}
    void observeValueForKey(ObservationKey, Observable* object, ObservationPhase, void*) override { m_keeper->argumentChanged(object); }

private:
    const TSRangeValuesKeeper* m_keeper;
};

} // namespace

TSRangeValuesKeeper::TSRangeValuesKeeper(TSFunction* function, int rangeIndex)
    : m_function(function)
    , m_rangeIndex(rangeIndex)
{
}

TSRangeValuesKeeper::~TSRangeValuesKeeper()
{
    // The arguments must not tell a watcher whose keeper is gone.
    if (m_observers > 0)
        m_function->TSFunction::removeObserver(m_watcher.get());
    drop();
}

void TSRangeValuesKeeper::addObserver(TSExpression* cell)
{
    if (!cell)
        return;
    // The watcher is told before any cell: a change drops the entry before a cell that reads
    // the range is evaluated again (a cell told first would read the entry kept from before).
    if (m_observers++ == 0) {
        if (!m_watcher)
            m_watcher = makeRef<Watcher>(this);
        m_function->TSFunction::addObserver(m_watcher.get());
    }
    m_function->TSFunction::addObserver(cell);
}

void TSRangeValuesKeeper::removeObserver(TSExpression* cell)
{
    if (!cell || m_observers == 0)
        return;
    m_function->TSFunction::removeObserver(cell);
    if (--m_observers > 0)
        return;
    m_function->TSFunction::removeObserver(m_watcher.get());
    drop();
}

void TSRangeValuesKeeper::argumentChanged(const Observable* argument) const
{
    if (m_kept && TSSortedRangeValues::concernsRange(*m_function, m_rangeIndex, argument))
        drop();
}

void TSRangeValuesKeeper::drop() const
{
    if (!m_kept)
        return;
    m_kept->invalidate();
    m_kept = nullptr;
}

Ref<TSSortedRangeValues> TSRangeValuesKeeper::entry(TSSortedRangeValues::Kind kind,
                                                    const std::function<Ref<TSSortedRangeValues>()>& build) const
{
    const auto* range = m_rangeIndex < m_function->count() ? dynamic_cast<const TSExprRangeReference*>(m_function->expressionAtIndex(m_rangeIndex)) : nullptr;
    const TSSheet* owner = range ? range->sheet() : nullptr;
    // Asked afresh each time, as a moved corner makes it another range; the kept entry stays
    // registered meanwhile, so asking does not rebuild it.
    if (m_observers > 0 && !m_function->isTransient() && owner && !owner->isLoading())
        m_kept = TSSortedRangeValues::entryForRange(range, kind, build);
    else
        m_kept = nullptr;
    return m_kept;
}
