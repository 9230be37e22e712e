#pragma once

#include "ODStylesList.h"

// "office:automatic-styles": the automatic styles of content.xml and of styles.xml.
class ODAutomaticStyles : public ODStylesList {
public:
    ODAutomaticStyles();
};
