#include "TSColor.h"

const QColor& TSColor::clearColor()
{
    static const QColor clear(255, 255, 255, 255);
    return clear;
}
