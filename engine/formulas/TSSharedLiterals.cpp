#include "TSSharedLiterals.h"

#include "TSExprNumber.h"
#include "TSSheet.h"

#include <bit>
#include <typeinfo>

TSSharedLiterals::TSSharedLiterals(TSSheet* sheet) : m_sheet(sheet)
{
    if (m_sheet)
        m_sheet->setSharedLiterals(this);
}

TSSharedLiterals::~TSSharedLiterals()
{
    if (m_sheet && m_sheet->sharedLiterals() == this)
        m_sheet->setSharedLiterals(nullptr);
}

Ref<TSExpression> TSSharedLiterals::shared(Ref<TSExpression> node)
{
    // Scientific numbers keep their exponent, and a negative one prints its sign: only the
    // class itself is shared, and a negative literal only with negative ones.
    if (!node || typeid(*node) != typeid(TSExprNumber))
        return node;
    const auto* number = static_cast<const TSExprNumber*>(node.get());
    auto& numbers = m_numbers[number->isNegative() ? 1 : 0];
    const auto bits = std::bit_cast<std::uint64_t>(number->value());
    if (auto found = numbers.constFind(bits); found != numbers.constEnd())
        return *found;
    if (numbers.size() >= Limit)
        numbers.clear();
    numbers.insert(bits, node);
    return node;
}
