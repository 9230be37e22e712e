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

void PLObjectController::bind(QWidget* control, std::function<void()> refresh)
{
    m_bindings.append({control, std::move(refresh)});
    const Binding& binding = m_bindings.last();
    if (binding.refresh)
        binding.refresh();
    control->setEnabled(m_content && m_editable);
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
    const bool enabled = m_content && m_editable;
    m_bindings.removeIf([](const Binding& binding) { return !binding.control; });
    for (const Binding& binding : std::as_const(m_bindings))
        binding.control->setEnabled(enabled);
}
