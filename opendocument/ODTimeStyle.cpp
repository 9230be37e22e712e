#include "ODTimeStyle.h"

ODTimeStyle::ODTimeStyle()
    : ODDateStyle(QStringLiteral("number:time-style"))
{
}
