#pragma once

#include "PrintInfo.h"

// A Letter page (612 x 792 pt) with the same margin on all four sides.
inline Ref<PrintInfo> letterWithMargins(float margin)
{
    auto info = makeRef<PrintInfo>();
    info->setTopMargin(margin);
    info->setBottomMargin(margin);
    info->setLeftMargin(margin);
    info->setRightMargin(margin);
    return info;
}
