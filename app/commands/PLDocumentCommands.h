#pragma once

#include <QHash>
#include <QString>

class PLDocument;
class QAction;
class QMenuBar;

// Connects a document window's menu items to the registered commands (PLCommandRegistry)
// and keeps their state current as the selection changes.
class PLDocumentCommands {
public:
    // Connects every item whose command has a run, fills the function submenus, sends the
    // colour panel's colours to the document in front, and validates the items once per turn
    // of the event loop after a selection change, so that their shortcuts follow it.
    static void connectMenu(const QHash<QString, QAction*>& actions, QMenuBar* bar, PLDocument* document);
};
