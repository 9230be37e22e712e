#pragma once

class QWidget;
class TSFreezedSplitView;
class TSView;

// What the sheet views ask of the program around them: which view edits now, which window
// belongs to the current document, and where a frozen pane's divider may go. The program
// installs its answers; without them a view counts as the editing one in its own window and
// a divider goes where it is asked to.
class TSViewHost {
public:
    virtual ~TSViewHost() = default;

    // The edit view of the current document, or null when the program does not say.
    virtual TSView* currentEditView() const { return nullptr; }
    // The window the current document shows its sheets in.
    virtual QWidget* currentDocumentWindow() const { return nullptr; }
    // The divider position of a frozen split moved to a row boundary.
    virtual float constrainSplitPosition(TSFreezedSplitView* splitView, float proposed, int dividerIndex) const
    {
        return proposed;
    }

    // The installed host; never null (a default one answers as above).
    static TSViewHost& shared();
    static void setShared(TSViewHost* host);
};
