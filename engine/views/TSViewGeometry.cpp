/*
 * Computes the smallest rectangle covering two others; an empty operand adds nothing, so its
 * position cannot stretch the result.
 */
#include "TSViewGeometry.h"

#include <algorithm>

TSRectF TSRectF::united(const TSRectF& other) const
{
    if (isEmpty())
        return other;
    if (other.isEmpty())
        return *this;
    const float left = std::min(x, other.x);
    const float top = std::min(y, other.y);
    return {left, top, std::max(right(), other.right()) - left, std::max(bottom(), other.bottom()) - top};
}
