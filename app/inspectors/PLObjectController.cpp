/*
 * Keeps a list of controls, each with a refresh function and an optional command, and runs them
 * when the content changes. Setting content refreshes the values first, then the enabled states,
 * then emits the signal. Controls are held weakly, and dead ones are dropped at the next enabling
 * pass.
 */
#include "PLObjectController.h"

#include <QWidget>

PLObjectController::PLObjectController(QObject* parent)
    : QObject(parent)
{
}

void PLObjectController::setContent(QObject* content)
{
    m_content = content;
    selectionDidChange();
}

void PLObjectController::setEditable(bool editable)
{
    if (m_editable == editable)
        return;
    m_editable = editable;
    refreshEnabled();
}

void PLObjectController::bind(QWidget* control, std::function<void()> refresh, const QString& command)
{
    m_bindings.append({control, std::move(refresh), command});
    // A copy, since a refresh that binds another control may move the list's storage.
    const Binding binding = m_bindings.last();
    if (binding.refresh)
        binding.refresh();
    // Asks the rule for this one command only; the other controls keep their state.
    const bool asks = m_content && m_editable && !command.isEmpty() && m_rule;
    control->setEnabled(enabledFor(binding, asks ? m_rule({command}) : QSet<QString>()));
}

void PLObjectController::setCommand(QWidget* control, const QString& command)
{
    for (Binding& binding : m_bindings)
        if (binding.control == control)
            binding.command = command;
    refreshEnabled();
}

bool PLObjectController::enabledFor(const Binding& binding, const QSet<QString>& applying) const
{
    if (!m_content || !m_editable)
        return false;
    // A control without a command, or a controller without a rule, needs only editable content.
    return binding.command.isEmpty() || !m_rule || applying.contains(binding.command);
}

void PLObjectController::selectionDidChange()
{
    // A refresh may bind or drop controls: walk a copy.
    const QList<Binding> bindings = m_bindings;
    for (const Binding& binding : bindings)
        if (binding.control && binding.refresh)
            binding.refresh();
    refreshEnabled();
    emit selectionChanged();
}

void PLObjectController::refreshEnabled()
{
    m_bindings.removeIf([](const Binding& binding) { return !binding.control; });
    QSet<QString> applying;
    // The rule is asked once with all distinct commands, and not at all while everything is
    // disabled anyway.
    if (m_content && m_editable && m_rule) {
        QStringList commands;
        for (const Binding& binding : std::as_const(m_bindings))
            if (!binding.command.isEmpty() && !commands.contains(binding.command))
                commands.append(binding.command);
        if (!commands.isEmpty())
            applying = m_rule(commands);
    }
    for (const Binding& binding : std::as_const(m_bindings))
        binding.control->setEnabled(enabledFor(binding, applying));
}
