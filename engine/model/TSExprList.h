#pragma once

#include "TSExpression.h"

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
    const QList<Ref<TSExpression>>& expressions() const { return m_expressions; }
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

    QList<Ref<TSExpression>> m_expressions;
};
