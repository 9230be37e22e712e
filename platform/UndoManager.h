#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

// One workbook's undo stack. Actions are closures registered for a target (so all of a
// target's actions can be dropped when it goes away) and gathered into groups; undoing a
// group runs its actions last first, and whatever they register meanwhile becomes the
// matching redo group. Without an open group, a registration opens one that lasts until
// the event ends (`endEventGroup`) or until the next undo or redo.
class UndoManager {
public:
    using Action = std::function<void()>;

    UndoManager();
    ~UndoManager();
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    void registerUndo(const void* target, Action action);

    void beginUndoGrouping();
    void endUndoGrouping();
    int groupingLevel() const noexcept;
    bool groupsByEvent() const noexcept { return m_groupsByEvent; }
    void setGroupsByEvent(bool on) noexcept { m_groupsByEvent = on; }
    // Closes the group that a registration outside any group opened (the event loop calls it).
    void endEventGroup();
    // Opens the event's group now, as a registration would: a nested group begun after it
    // then belongs to the event, whose command can name it.
    void beginEventGroupIfNeeded();

    void disableUndoRegistration() noexcept { ++m_disabled; }
    void enableUndoRegistration();
    bool isUndoRegistrationEnabled() const noexcept { return m_disabled == 0; }

    bool canUndo() const noexcept;
    bool canRedo() const noexcept;
    // An action that throws takes back what the step had done and leaves the step on its
    // stack; the exception goes on to the caller.
    void undo();
    void redo();
    // Undoes the last step and keeps nothing of it to redo (a change the user may not keep).
    void undoWithoutRedo();
    // Runs the top undo group while it is still open (the inner group of a command that failed).
    void undoNestedGroup();
    bool isUndoing() const noexcept { return m_undoing; }
    bool isRedoing() const noexcept { return m_redoing; }

    void setActionName(const QString& name);
    QString undoActionName() const;
    QString redoActionName() const;

    void removeAllActions();
    void removeAllActions(const void* target);

    // Leaf actions of the newest undo group (open or closed); 0 when there is none.
    std::size_t undoActionCount() const noexcept;
    std::size_t undoGroupCount() const noexcept { return m_undoStack.size(); }
    std::size_t redoGroupCount() const noexcept { return m_redoStack.size(); }

    // What keeps a plain pointer to the manager (a sheet that may outlive its workbook)
    // checks through this that the manager is still there before it calls it.
    std::weak_ptr<const void> lifetime() const { return m_lifetime; }

    struct Group;

private:
    struct TargetCounts;
    void run(std::vector<std::unique_ptr<Group>>& from, std::vector<std::unique_ptr<Group>>& to, bool undoing);
    std::vector<std::unique_ptr<Group>>& targetStack();
    std::unique_ptr<Group> newGroup();

    // Declared first, so it goes last: the manager counts as alive until every member is gone.
    std::shared_ptr<const void> m_lifetime = std::make_shared<int>(0);
    // Actions per target, so that removing the actions of a target that has none (most
    // objects that go away) costs nothing. Declared first: the groups outlive it otherwise.
    std::unique_ptr<TargetCounts> m_targetCounts;
    std::vector<std::unique_ptr<Group>> m_undoStack;
    std::vector<std::unique_ptr<Group>> m_redoStack;
    std::vector<Group*> m_open; // the chain of open groups, outermost first
    std::vector<std::unique_ptr<Group>>* m_openStack = nullptr; // the stack the outermost open group goes to
    std::size_t m_runLevel = 0; // open groups that belong to an undo or redo in progress
    int m_disabled = 0;
    bool m_groupsByEvent = true;
    bool m_eventGroupOpen = false;
    bool m_undoing = false;
    bool m_redoing = false;
};
