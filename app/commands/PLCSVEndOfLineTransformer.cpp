/*
 * Gives the base class a table from line-end characters to names; the lookup is inherited.
 */
#include "PLCSVEndOfLineTransformer.h"

PLCSVEndOfLineTransformer::PLCSVEndOfLineTransformer()
    : PLStringTableTransformer({{QStringLiteral("\n"), QStringLiteral("LF")},
                                {QStringLiteral("\r\n"), QStringLiteral("CR LF")},
                                {QStringLiteral("\r"), QStringLiteral("CR")}})
{
}
