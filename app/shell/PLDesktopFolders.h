#pragma once

#include <QString>

// The freedesktop base folders of the user: where the program keeps its state (logs, crash
// reports, autosaves) and where the desktop's shared data lives (the recently-used list).
class PLDesktopFolders {
public:
    PLDesktopFolders() = delete;
    // $XDG_STATE_HOME, else ~/.local/state.
    static QString stateHome();
    // $XDG_DATA_HOME, else ~/.local/share.
    static QString dataHome();
};
