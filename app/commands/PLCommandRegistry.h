#pragma once

#include "PLMenuValidation.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QString>
#include <optional>
#include <vector>

class PLDocument;

// Every document command of the menus, each once: its name (the menu item's object name,
// which context menus copy), the rule that says whether it applies and how its item reads,
// and what it does. The command families (PLClipboardCommands, PLInsertCommands...) add
// theirs the first time the table is asked; the main menu connects every item whose command
// has a run, and validation asks the rule. A command with a rule and no run guards a change
// that only the inspector panes or the panels make (the looks of cells or graphics).
class PLCommandRegistry {
public:
    // Whether the item is enabled, and its title, check state and shortcut where it has them;
    // no answer leaves the item as it is.
    using Rule = std::optional<PLMenuValidation::Item> (*)(const PLMenuValidation& validation, bool nested);
    // The command, run inside the document's guard.
    using Run = void (*)(PLDocument* document);

    struct Command {
        QString name;
        Rule rule = nullptr; // none: enabled whenever it is connected
        Run run = nullptr;   // none: not built yet, or connected by its family itself
    };

    static const PLCommandRegistry& shared();

    const Command* find(const QString& name) const;

    // Whether the command of that name may run on the document now: its rule's answer, as
    // the menus, the toolbar, the keys and the inspector panes all read it. A command
    // without a rule applies while the document is open. The clipboard is not read, so
    // this is not the answer for the paste commands.
    static bool applies(PLDocument* document, const QString& command);
    // The same for several commands over one reading of the document's state: the ones
    // that apply.
    static QSet<QString> applying(PLDocument* document, const QStringList& commands);
    const std::vector<Command>& commands() const { return m_commands; }

    // For the families' registerCommands: a name given twice is a mistake and is refused.
    void add(const char* name, Rule rule, Run run = nullptr);

private:
    PLCommandRegistry();
    std::vector<Command> m_commands;
    QHash<QString, std::size_t> m_index;
};
