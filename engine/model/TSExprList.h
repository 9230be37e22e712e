#pragma once

#include "TSExpression.h"

#include <cstdint>
#include <span>

// The argument list of a function call: expression nodes in order. A list never holds
// another list: a list given to addExpression or insertExpression is spliced in, element by
// element. A list is not a value: it keeps the base answers of the typed-value protocol.
class TSExprList : public TSExpression {
public:
    TSExprList();
    ~TSExprList() override;
    // A list holding the node (the elements of a list).
    static Ref<TSExprList> createWithExpression(TSExpression* expression);

    // Appends the node, or each element of a list in order.
    void addExpression(TSExpression* expression);
    void addExpressions(const QList<Ref<TSExpression>>& expressions);
    // Inserts the node at the index, or the elements of a list in their own order from the
    // index on. An index outside 0 ... count raises "NSRangeException".
    void insertExpression(TSExpression* expression, int index);
    // These raise "NSRangeException" for an index outside the list.
    void removeExpressionAtIndex(int index);
    TSExpression* expressionAtIndex(int index) const;
    void replaceExpressionAtIndex(int index, TSExpression* expression);
    int count() const { return int(m_expressions.size()); }
    std::span<const Ref<TSExpression>> expressions() const { return {m_expressions.begin(), m_expressions.end()}; }
    // Takes the elements as they are (reading an archive).
    void setExpressions(const QList<Ref<TSExpression>>& expressions);

    bool isTransient() const override;
    bool needUpdate() const override;
    bool containsReference() const override;
    void setCell(TSExpression* cell) override;
    using TSExpression::addObserver;
    using TSExpression::removeObserver;
    void addObserver(TSExpression* cell) override;
    void removeObserver(TSExpression* cell) override;
    // The references inside re-bind (the sheet replaced a cell they read).
    void updateReference() override;
    QString stringValueWithLocaleIdentifier(const QString&) const override { return QString(); }

    // The elements' texts separated by the locale's argument separator (";" when it has none);
    // in the UniversalAccess locale each element after its spoken position (" 1st ", ", 2nd ",
    // ", last ").
    QString descriptionWithLocale(const QVariantMap& locale) const override;
    void appendAttributedDescription(AttributedString& into, const QVariantMap& locale) const override;

    // The elements' values in order; the list itself is neither tested nor included.
    void appendAllExpressions(QList<Ref<TSExpression>>& into) const override;
    bool containsExpressionKindOfClass(TSExpressionClassTest test, TSExpression** expression = nullptr) const override;
    void appendExpressionsKindOfClass(TSExpressionClassTest test, QList<Ref<TSExpression>>& into) const override;
    Ref<TSExpression> replaceExpression(TSExpression* old, TSExpression* replacement) override;

    QStringList archiveClassChain() const override;
    // "expressions".
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

    // A new, empty list of this node's class (rewritten trees).
    virtual Ref<TSExprList> makeList() const { return makeRef<TSExprList>(); }

private:
    void checkIndex(int index, qsizetype limit) const;

    // The elements in two words: most calls take one argument, which is held in place; more
    // lie in an array of their own. A list array would cost the call an allocation, and its
    // size would take the node an allocation size up.
    class Elements {
    public:
        Elements() noexcept : m_one() {}
        ~Elements() { clear(); }
        Elements(const Elements&) = delete;
        Elements& operator=(const Elements&) = delete;

        qsizetype size() const noexcept { return m_size; }
        const Ref<TSExpression>* begin() const noexcept { return m_capacity ? m_many : &m_one; }
        const Ref<TSExpression>* end() const noexcept { return begin() + m_size; }
        Ref<TSExpression>& operator[](qsizetype index) noexcept { return data()[index]; }
        const Ref<TSExpression>& operator[](qsizetype index) const noexcept { return begin()[index]; }
        void insert(qsizetype index, Ref<TSExpression> element);
        void append(Ref<TSExpression> element) { insert(m_size, std::move(element)); }
        void removeAt(qsizetype index);
        void assign(std::span<const Ref<TSExpression>> elements);
        void clear() noexcept;

    private:
        Ref<TSExpression>* data() noexcept { return m_capacity ? m_many : &m_one; }

        union {
            Ref<TSExpression> m_one;  // while m_capacity is 0
            Ref<TSExpression>* m_many;
        };
        std::uint32_t m_size = 0;
        std::uint32_t m_capacity = 0;
    };
    Elements m_expressions;
};
