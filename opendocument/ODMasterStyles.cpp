#include "ODMasterStyles.h"

ODMasterStyles::ODMasterStyles()
    : ODStylesList(QStringLiteral("office:master-styles"), false)
{
}
