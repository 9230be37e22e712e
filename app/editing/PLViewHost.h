#pragma once

#include "TSViewHost.h"

// The program's answers to the sheet views: the current document's active edit view and
// its window.
class PLViewHost : public TSViewHost {
public:
    TSView* currentEditView() const override;
    QWidget* currentDocumentWindow() const override;
    float constrainSplitPosition(TSFreezedSplitView* splitView, float proposed, int dividerIndex) const override;

    // Installs the one host, once.
    static void install();
};
