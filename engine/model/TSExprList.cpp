#include "TSExprList.h"

#include "AttributedString.h"
#include "Exception.h"
#include "TSLocaleEntry.h"

#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <vector>

void TSExprList::Elements::insert(qsizetype index, Ref<TSExpression> element)
{
    if (m_capacity == 0 && m_size == 0) {
        m_one = std::move(element);
        m_size = 1;
        return;
    }
    if (m_size == m_capacity || m_capacity == 0) {
        const std::uint32_t capacity = std::max<std::uint32_t>(4, m_capacity * 2);
        auto* grown = static_cast<Ref<TSExpression>*>(::operator new(sizeof(Ref<TSExpression>) * capacity));
        Ref<TSExpression>* held = data();
        std::uninitialized_move(held, held + m_size, grown);
        // Held in place, the one element is m_one itself, ended here with the others.
        std::destroy(held, held + m_size);
        if (m_capacity)
            ::operator delete(m_many);
        m_many = grown;
        m_capacity = capacity;
    }
    Ref<TSExpression>* d = m_many;
    new (d + m_size) Ref<TSExpression>();
    std::move_backward(d + index, d + m_size, d + m_size + 1);
    d[index] = std::move(element);
    ++m_size;
}

void TSExprList::Elements::removeAt(qsizetype index)
{
    Ref<TSExpression>* d = data();
    std::move(d + index + 1, d + m_size, d + index);
    --m_size;
    if (m_capacity)
        d[m_size].~Ref();
    else
        m_one = nullptr;
}

void TSExprList::Elements::assign(std::span<const Ref<TSExpression>> elements)
{
    // Elements of this list's own are copied before the list lets them go.
    const std::less<const Ref<TSExpression>*> before;
    if (!before(elements.data(), begin()) && before(elements.data(), end())) {
        const std::vector<Ref<TSExpression>> copy(elements.begin(), elements.end());
        assign(copy);
        return;
    }
    clear();
    for (const Ref<TSExpression>& element : elements)
        append(element);
}

void TSExprList::Elements::clear() noexcept
{
    if (m_capacity) {
        std::destroy(m_many, m_many + m_size);
        ::operator delete(m_many);
        new (&m_one) Ref<TSExpression>();
        m_capacity = 0;
    }
    else
        m_one = nullptr;
    m_size = 0;
}

TSExprList::TSExprList() = default;

TSExprList::~TSExprList() = default;

Ref<TSExprList> TSExprList::createWithExpression(TSExpression* expression)
{
    Ref<TSExprList> list = makeRef<TSExprList>();
    list->addExpression(expression);
    return list;
}

void TSExprList::checkIndex(int index, qsizetype limit) const
{
    if (index < 0 || index >= limit)
        throw Exception(Exception::RangeError,
                        QStringLiteral("TSExprList - Invalid index:%1 (count %2)").arg(index).arg(m_expressions.size()));
}

void TSExprList::addExpression(TSExpression* expression)
{
    if (!expression)
        throw Exception(Exception::InvalidArgument, QStringLiteral("TSExprList - No expression"));
    if (auto* list = dynamic_cast<TSExprList*>(expression)) {
        // Copied first: a list may be given itself.
        const QList<Ref<TSExpression>> elements(list->m_expressions.begin(), list->m_expressions.end());
        for (const Ref<TSExpression>& element : elements)
            addExpression(element.get());
        return;
    }
    m_expressions.append(Ref<TSExpression>(expression));
}

void TSExprList::addExpressions(const QList<Ref<TSExpression>>& expressions)
{
    for (const Ref<TSExpression>& expression : expressions)
        addExpression(expression.get());
}

void TSExprList::insertExpression(TSExpression* expression, int index)
{
    checkIndex(index, m_expressions.size() + 1);
    if (!expression)
        throw Exception(Exception::InvalidArgument, QStringLiteral("TSExprList - No expression"));
    if (auto* list = dynamic_cast<TSExprList*>(expression)) {
        // Built apart and joined once: a list may be given itself, and a long one is not
        // shifted element by element.
        std::vector<Ref<TSExpression>> joined;
        joined.reserve(std::size_t(m_expressions.size() + list->m_expressions.size()));
        joined.insert(joined.end(), m_expressions.begin(), m_expressions.begin() + index);
        joined.insert(joined.end(), list->m_expressions.begin(), list->m_expressions.end());
        joined.insert(joined.end(), m_expressions.begin() + index, m_expressions.end());
        m_expressions.assign(joined);
        return;
    }
    m_expressions.insert(index, Ref<TSExpression>(expression));
}

void TSExprList::removeExpressionAtIndex(int index)
{
    checkIndex(index, m_expressions.size());
    m_expressions.removeAt(index);
}

TSExpression* TSExprList::expressionAtIndex(int index) const
{
    checkIndex(index, m_expressions.size());
    return m_expressions[index].get();
}

void TSExprList::replaceExpressionAtIndex(int index, TSExpression* expression)
{
    checkIndex(index, m_expressions.size());
    if (!expression)
        throw Exception(Exception::InvalidArgument, QStringLiteral("TSExprList - No expression"));
    if (m_expressions[index].get() != expression)
        m_expressions[index] = expression;
}

void TSExprList::setExpressions(const QList<Ref<TSExpression>>& expressions)
{
    m_expressions.assign(expressions);
}

bool TSExprList::isTransient() const
{
    return std::any_of(m_expressions.begin(), m_expressions.end(), [](const Ref<TSExpression>& e) { return e->isTransient(); });
}

bool TSExprList::needUpdate() const
{
    return std::any_of(m_expressions.begin(), m_expressions.end(), [](const Ref<TSExpression>& e) { return e->needUpdate(); });
}

bool TSExprList::containsReference() const
{
    return std::any_of(m_expressions.begin(), m_expressions.end(), [](const Ref<TSExpression>& e) { return e->containsReference(); });
}

void TSExprList::setCell(TSExpression* cell)
{
    TSExpression::setCell(cell);
    for (const Ref<TSExpression>& expression : m_expressions)
        expression->setCell(cell);
}

void TSExprList::addObserver(TSExpression* cell)
{
    for (const Ref<TSExpression>& expression : m_expressions)
        expression->addObserver(cell);
}

void TSExprList::removeObserver(TSExpression* cell)
{
    for (const Ref<TSExpression>& expression : m_expressions)
        expression->removeObserver(cell);
}

void TSExprList::updateReference()
{
    for (const Ref<TSExpression>& expression : m_expressions)
        expression->updateReference();
}

void TSExprList::appendAttributedDescription(AttributedString& into, const QVariantMap& locale) const
{
    // The spoken form reads as one text.
    if (isUniversalAccessLocale(locale)) {
        TSExpression::appendAttributedDescription(into, locale);
        return;
    }
    const QString separator = localeEntry(locale, TSArgumentSeparator, QStringLiteral(";"));
    for (qsizetype i = 0; i < m_expressions.size(); ++i) {
        if (i > 0)
            appendOwnText(into, separator);
        m_expressions[i]->appendAttributedDescription(into, locale);
    }
}

QString TSExprList::descriptionWithLocale(const QVariantMap& locale) const
{
    const qsizetype count = m_expressions.size();
    QString text;
    if (isUniversalAccessLocale(locale)) {
        for (qsizetype i = 0; i < count; ++i) {
            if (count == 1)
                text += QStringLiteral(" last ");
            else if (i == 0)
                text += QStringLiteral(" 1st ");
            else if (i == count - 1)
                text += QStringLiteral(", last ");
            else
                text += QStringLiteral(", %1%2 ").arg(i + 1).arg(i + 1 == 2 ? QStringLiteral("nd") : QStringLiteral("th"));
            text += m_expressions[i]->descriptionWithLocale(locale);
        }
        return text;
    }
    const QString separator = localeEntry(locale, TSArgumentSeparator, QStringLiteral(";"));
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            text += separator;
        text += m_expressions[i]->descriptionWithLocale(locale);
    }
    return text;
}

void TSExprList::appendAllExpressions(QList<Ref<TSExpression>>& into) const
{
    for (const Ref<TSExpression>& expression : m_expressions)
        expression->appendAllExpressions(into);
}

bool TSExprList::containsExpressionKindOfClass(TSExpressionClassTest test, TSExpression** expression) const
{
    return std::any_of(m_expressions.begin(), m_expressions.end(),
                       [&](const Ref<TSExpression>& e) { return e->containsExpressionKindOfClass(test, expression); });
}

void TSExprList::appendExpressionsKindOfClass(TSExpressionClassTest test, QList<Ref<TSExpression>>& into) const
{
    for (const Ref<TSExpression>& expression : m_expressions)
        expression->appendExpressionsKindOfClass(test, into);
}

Ref<TSExpression> TSExprList::replaceExpression(TSExpression* old, TSExpression* replacement)
{
    if (this == old)
        return replacement;
    QList<Ref<TSExpression>> elements(m_expressions.begin(), m_expressions.end());
    bool changed = false;
    for (Ref<TSExpression>& element : elements) {
        Ref<TSExpression> replaced = element->replaceExpression(old, replacement);
        if (replaced.get() != element.get()) {
            element = replaced;
            changed = true;
        }
    }
    if (!changed)
        return Ref<TSExpression>(this);
    Ref<TSExprList> list = makeList();
    list->addExpressions(elements);
    return list;
}

QStringList TSExprList::archiveClassChain() const
{
    QStringList chain = TSExpression::archiveClassChain();
    chain.prepend(QStringLiteral("TSExprList"));
    return chain;
}

void TSExprList::encodeWithCoder(KeyedArchiver& coder) const
{
    QList<const Codable*> elements;
    elements.reserve(m_expressions.size());
    for (const Ref<TSExpression>& expression : m_expressions)
        elements.append(expression.get());
    coder.encodeObjectArray(elements, QStringLiteral("expressions"));
}

void TSExprList::initWithCoder(KeyedUnarchiver& coder)
{
    DecodingScope scope(this);
    setExpressions(decodeChildren(coder, QStringLiteral("expressions")));
}
