#pragma once

#include <QList>
#include <QString>
#include <functional>

class PLDocument;
class QWidget;

// The autosaves under the XDG state folder ("Plenar/Autosave Information"), each with a
// record beside it: which document it holds and which run of the program wrote it. A run
// holds a lock while it lives, so autosaves whose run ended without closing their documents
// (a crash, a kill) are told from those of a Plenar still running. At launch those are
// offered to be reopened; a document closed or saved normally takes its autosave along.
class PLAutosaveRecovery {
public:
    struct Leftover {
        QString autosavePath;
        QString filePath;   // empty for an untitled document
        QString name;       // as the window showed it
        QString fileType;
    };

    static QString folder();
    // Called before each autosave is written: the record names this run as its writer.
    static void noteAutosave(const QString& autosavePath, const QString& filePath, const QString& name, const QString& fileType);
    // The autosave and its record go (saved, closed, or discarded).
    static void forget(const QString& autosavePath);

    // The autosaves of runs that ended, the oldest first. Records without an autosave and
    // the locks of ended runs are cleared on the way.
    static QList<Leftover> leftovers();
    // Opens a leftover as the edited document it was: its file (a save writes there), or
    // untitled under its name. Null when it cannot be read; the autosave then stays.
    static PLDocument* reopen(const Leftover& leftover);
    // The launch step: when there are leftovers, asks whether to reopen or discard them (or
    // keep them for the next launch), then calls `done`; without any, calls it at once.
    static void offerLeftovers(std::function<void()> done);

private:
    PLAutosaveRecovery() = delete;
};
