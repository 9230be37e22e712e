#pragma once

#include "UndoManager.h"

#include <functional>
#include <utility>

// Makes a command of many sheet changes one undo step whose redo is one call of the command:
// the first bookend (run last by undo) switches registration back on, the closing one (run
// first) registers the redo and switches registration off, so that the sheet's own inverses
// replay silently in between. Nests, since the undo manager counts its switches. Nothing is
// registered when registration is off as the command starts.
class TSUndoBookends {
public:
    TSUndoBookends(UndoManager* manager, const void* target)
        : m_manager(manager)
        , m_target(target)
        , m_active(manager && manager->isUndoRegistrationEnabled())
    {
        if (m_active)
            manager->registerUndo(target, [manager] { manager->enableUndoRegistration(); });
    }
    TSUndoBookends(const TSUndoBookends&) = delete;
    TSUndoBookends& operator=(const TSUndoBookends&) = delete;

    bool isActive() const { return m_active; }
    // An inverse of the command's own, run silently by undo like the sheet's.
    void registerUndo(UndoManager::Action action)
    {
        if (m_active)
            m_manager->registerUndo(m_target, std::move(action));
    }
    // Also on the way out of a failed command, so that the group stays balanced.
    void close(UndoManager::Action redo)
    {
        if (!m_active || m_closed)
            return;
        m_closed = true;
        UndoManager* manager = m_manager;
        const void* target = m_target;
        manager->registerUndo(target, [manager, target, redo = std::move(redo)] {
            manager->registerUndo(target, redo);
            manager->disableUndoRegistration();
        });
    }

private:
    UndoManager* m_manager;
    const void* m_target;
    bool m_active;
    bool m_closed = false;
};
