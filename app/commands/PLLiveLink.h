#pragma once

class TSPasteboard;

// One open live-edit link: a graphic of the workbook being edited in the program it came
// from. The program's edits arrive on the link's own pasteboard.
class PLLiveLink {
public:
    virtual ~PLLiveLink() = default;
    // The edited picture (PDF or TIFF) and, when the program sends it, new link data
    // under PLLiveLinkService::PasteboardType.
    virtual TSPasteboard* pasteboard() = 0;
    // Ends the link; the program is told.
    virtual void closeLink() = 0;
};
