#pragma once

class TSSelection;

// A view that follows a sheet view's selection: the scroll view hands its corner views the
// selection of the sheet view it shows (null when it stops showing one).
class TSSelectionObserver {
public:
    virtual ~TSSelectionObserver() = default;
    virtual void observeSelection(TSSelection* selection) = 0;
};
