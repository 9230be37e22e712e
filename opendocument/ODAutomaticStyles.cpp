#include "ODAutomaticStyles.h"

ODAutomaticStyles::ODAutomaticStyles()
    : ODStylesList(QStringLiteral("office:automatic-styles"), true)
{
}
