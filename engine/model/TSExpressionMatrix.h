#pragma once

#include "RefCounted.h"
#include "TSTypes.h"

#include <QList>

class TSExpression;

// A rectangular grid of values, as matrix operands (ranges, and operations and wrappers over
// them) hand it to the functions that work on arrays. The elements are stored row by row,
// the element at (x, y) at index y × width + x; a position never set holds no element.
class TSExpressionMatrix : public RefCounted {
public:
    // A matrix of that size over the elements (row by row; null entries are empty positions).
    TSExpressionMatrix(_TSSize size, const QList<Ref<TSExpression>>& expressions);
    ~TSExpressionMatrix() override;
    static Ref<TSExpressionMatrix> expressionMatrixWithSize(_TSSize size, const QList<Ref<TSExpression>>& expressions);
    // An immutable matrix with the other's size and elements (a filled mutable matrix made plain).
    static Ref<TSExpressionMatrix> expressionMatrixWithExpressionMatrix(const TSExpressionMatrix& other);

    _TSSize size() const { return m_size; }
    // The element at index y × width + x, or nullptr when that index is negative, beyond the
    // elements or an empty position. x is not checked against the width: an x beyond it reads
    // into the next row.
    TSExpression* expressionAtX(int x, int y) const;
    // The elements row by row, null entries for empty positions.
    const QList<Ref<TSExpression>>& expressions() const { return m_expressions; }

protected:
    explicit TSExpressionMatrix(_TSSize size);

    _TSSize m_size;
    QList<Ref<TSExpression>> m_expressions;
};

// A matrix being filled.
class TSMutableExpressionMatrix : public TSExpressionMatrix {
public:
    // An empty matrix of that size; a negative width or height raises
    // "NSInvalidArgumentException".
    explicit TSMutableExpressionMatrix(_TSSize size);
    static Ref<TSMutableExpressionMatrix> mutableExpressionMatrixWithSize(_TSSize size);

    // Stores the node at (x, y). A position outside the size raises "NSRangeException", a
    // null node "NSInvalidArgumentException".
    void setExpression(TSExpression* expression, int x, int y);
};
