#pragma once

#include "ODStylesList.h"

// "office:master-styles": keeps equal master pages once and leaves their names alone.
class ODMasterStyles : public ODStylesList {
public:
    ODMasterStyles();
};
