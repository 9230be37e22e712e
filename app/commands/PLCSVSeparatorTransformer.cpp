/*
 * Hands the base class names for the tab and blank separators.
 */
#include "PLCSVSeparatorTransformer.h"

PLCSVSeparatorTransformer::PLCSVSeparatorTransformer()
    : PLStringTableTransformer({{QStringLiteral("\t"), QStringLiteral("Tab")}, {QStringLiteral(" "), QStringLiteral("Space")}})
{
}
