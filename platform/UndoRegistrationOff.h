#pragma once

#include "UndoManager.h"

// Undo registration switched off for a scope, and on again on every way out of it.
class UndoRegistrationOff {
public:
    explicit UndoRegistrationOff(UndoManager* manager)
        : m_manager(manager)
    {
        if (m_manager)
            m_manager->disableUndoRegistration();
    }
    ~UndoRegistrationOff()
    {
        if (m_manager)
            m_manager->enableUndoRegistration();
    }
    UndoRegistrationOff(const UndoRegistrationOff&) = delete;
    UndoRegistrationOff& operator=(const UndoRegistrationOff&) = delete;

private:
    UndoManager* m_manager;
};
