#pragma once

#include "ODObject.h"

class ODAutomaticStyles;
class ODMasterStyles;
class ODStylesList;

// "styles.xml": the data styles ("office:styles"), the page layouts (automatic
// styles) and the master pages.
class ODStyles : public ODObject {
public:
    ODStyles();
    ~ODStyles() override;

    ODStylesList* styles() const { return m_styles.get(); }
    ODAutomaticStyles* automaticStyles() const { return m_automaticStyles.get(); }
    ODMasterStyles* masterStyles() const { return m_masterStyles.get(); }

    // Gives every number style with red negatives a positive twin, placed just before
    // it, and a map that applies the twin to values of 0 and more. Run once per save,
    // after all data styles are in "office:styles".
    void compileStyles();

private:
    Ref<ODStylesList> m_styles;
    Ref<ODAutomaticStyles> m_automaticStyles;
    Ref<ODMasterStyles> m_masterStyles;
};
