#include "TSExpressionMatrix.h"

#include "Exception.h"
#include "TSExpression.h"

#include <algorithm>

TSExpressionMatrix::TSExpressionMatrix(_TSSize size, const QList<Ref<TSExpression>>& expressions)
    : m_size(size)
    , m_expressions(expressions)
{
}

TSExpressionMatrix::TSExpressionMatrix(_TSSize size)
    : m_size(size)
{
}

TSExpressionMatrix::~TSExpressionMatrix() = default;

Ref<TSExpressionMatrix> TSExpressionMatrix::expressionMatrixWithSize(_TSSize size, const QList<Ref<TSExpression>>& expressions)
{
    return makeRef<TSExpressionMatrix>(size, expressions);
}

Ref<TSExpressionMatrix> TSExpressionMatrix::expressionMatrixWithExpressionMatrix(const TSExpressionMatrix& other)
{
    return makeRef<TSExpressionMatrix>(other.m_size, other.m_expressions);
}

TSExpression* TSExpressionMatrix::expressionAtX(int x, int y) const
{
    const qint64 index = qint64(y) * m_size.width + x;
    if (index < 0 || index >= m_expressions.size())
        return nullptr;
    return m_expressions.at(index).get();
}

TSMutableExpressionMatrix::TSMutableExpressionMatrix(_TSSize size)
    : TSExpressionMatrix(size)
{
    if (size.width < 0 || size.height < 0)
        throw Exception(Exception::InvalidArgument,
                        QStringLiteral("TSMutableExpressionMatrix - Invalid size:%1x%2").arg(size.width).arg(size.height));
}

Ref<TSMutableExpressionMatrix> TSMutableExpressionMatrix::mutableExpressionMatrixWithSize(_TSSize size)
{
    return makeRef<TSMutableExpressionMatrix>(size);
}

void TSMutableExpressionMatrix::setExpression(TSExpression* expression, int x, int y)
{
    if (x < 0 || y < 0 || x >= m_size.width || y >= m_size.height)
        throw Exception(Exception::RangeError, QStringLiteral("TSMutableExpressionMatrix - Invalid position:%1,%2 in %3x%4")
                                                   .arg(x)
                                                   .arg(y)
                                                   .arg(m_size.width)
                                                   .arg(m_size.height));
    if (!expression)
        throw Exception(Exception::InvalidArgument, QStringLiteral("TSMutableExpressionMatrix - No expression"));
    const qsizetype index = qsizetype(y) * m_size.width + x;
    // Positions are filled on demand (those never set stay empty), with room grown
    // geometrically so that a matrix filled in order costs linear time.
    if (m_expressions.size() <= index) {
        if (m_expressions.capacity() <= index)
            m_expressions.reserve(std::max<qsizetype>(index + 1, 2 * m_expressions.capacity()));
        m_expressions.resize(index + 1);
    }
    m_expressions[index] = expression;
}
