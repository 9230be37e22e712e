/*
 * Builds the table of commands once, on first use, by letting each family add its entries, and
 * then answers lookups by name. Whether commands apply is decided by reading the document's state
 * once and putting every asked name to the validation over it.
 */
#include "PLCommandRegistry.h"

#include "PLAutofilterCommands.h"
#include "PLCellFormatCommands.h"
#include "PLClipboardCommands.h"
#include "PLDeleteFillCommands.h"
#include "PLFunctionCommands.h"
#include "PLGraphicCommands.h"
#include "PLInsertCommands.h"
#include "PLLiveLinkCommands.h"
#include "PLNamedStyleCommands.h"
#include "PLPlaceholderCommands.h"
#include "PLPrintCommands.h"
#include "PLSheetCommands.h"
#include "PLSizeCommands.h"
#include "PLSortCommands.h"
#include "PLSpellingCommands.h"
#include "PLViewCommands.h"

#include "PLDocument.h"

#include <QDebug>

const PLCommandRegistry& PLCommandRegistry::shared()
{
    // Constructed on the first call. A family's registerCommands must use the registry it is
    // handed and not call shared(), which would re-enter this unfinished initialisation.
    static const PLCommandRegistry registry;
    return registry;
}

// A new family adds its line here.
PLCommandRegistry::PLCommandRegistry()
{
    PLClipboardCommands::registerCommands(*this);
    PLDeleteFillCommands::registerCommands(*this);
    PLInsertCommands::registerCommands(*this);
    PLCellFormatCommands::registerCommands(*this);
    PLSizeCommands::registerCommands(*this);
    PLSheetCommands::registerCommands(*this);
    PLAutofilterCommands::registerCommands(*this);
    PLSortCommands::registerCommands(*this);
    PLPlaceholderCommands::registerCommands(*this);
    PLNamedStyleCommands::registerCommands(*this);
    PLGraphicCommands::registerCommands(*this);
    PLLiveLinkCommands::registerCommands(*this);
    PLFunctionCommands::registerCommands(*this);
    PLViewCommands::registerCommands(*this);
    PLPrintCommands::registerCommands(*this);
    PLSpellingCommands::registerCommands(*this);
}

// The pointer leads into m_commands, so it holds only while nothing is added; the registry from
// shared() is const and grows no more.
const PLCommandRegistry::Command* PLCommandRegistry::find(const QString& name) const
{
    const auto it = m_index.constFind(name);
    return it == m_index.constEnd() ? nullptr : &m_commands[*it];
}

void PLCommandRegistry::add(const char* name, Rule rule, Run run)
{
    const QString key = QString::fromLatin1(name);
    if (m_index.contains(key)) {
        qWarning().noquote() << QStringLiteral("Command %1 registered twice").arg(key);
        return;
    }
    // The size before the append is the new entry's position, 0 for the first. Positions stay
    // right when the vector reallocates, pointers would not.
    m_index.insert(key, m_commands.size());
    m_commands.push_back({key, rule, run});
}

// A null or closed document gives an empty set.
QSet<QString> PLCommandRegistry::applying(PLDocument* document, const QStringList& commands)
{
    QSet<QString> answer;
    if (!document || document->isClosed())
        return answer;
    PLMenuValidation::State state = PLMenuValidation::stateOf(document, false);
    // Only enabled states are wanted: no range is walked for check marks.
    state.closedMenus = true;
    const PLMenuValidation validation(state);
    for (const QString& command : commands) {
        const std::optional<PLMenuValidation::Item> item = validation.validate(command, true);
        // A command without an answer counts as applying; only an item that says disabled keeps it
        // out.
        if (!item || item->enabled)
            answer.insert(command);
    }
    return answer;
}

bool PLCommandRegistry::applies(PLDocument* document, const QString& command)
{
    return applying(document, {command}).contains(command);
}
