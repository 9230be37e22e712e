#include "UndoManager.h"

#include "Exception.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

struct UndoManager::TargetCounts {
    std::unordered_map<const void*, std::size_t> counts;

    void add(const void* target) { ++counts[target]; }
    void drop(const void* target)
    {
        auto it = counts.find(target);
        if (it != counts.end() && --it->second == 0)
            counts.erase(it);
    }
    bool has(const void* target) const { return counts.find(target) != counts.end(); }
};

struct UndoManager::Group {
    struct Item {
        const void* target = nullptr;
        Action action;
        std::unique_ptr<Group> group;
    };
    explicit Group(TargetCounts& c) : counts(c) {}
    ~Group()
    {
        for (const Item& i : items)
            if (!i.group)
                counts.drop(i.target);
    }
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

    TargetCounts& counts;
    std::vector<Item> items;
    QString actionName;

    std::size_t leafCount() const noexcept
    {
        std::size_t n = 0;
        for (const Item& i : items)
            n += i.group ? i.group->leafCount() : 1;
        return n;
    }

    bool empty() const noexcept { return leafCount() == 0; }

    void add(const void* target, Action action)
    {
        items.push_back({target, std::move(action), nullptr});
        counts.add(target);
    }

    // The removed actions go to `removed`: destroying them may release objects whose own
    // clean-up comes back here, so they are destroyed once the stacks are consistent.
    void removeTarget(const void* target, std::vector<Action>& removed)
    {
        std::erase_if(items, [this, target, &removed](Item& i) {
            if (i.group) {
                // Subgroups stay (one may be open); only their actions go.
                i.group->removeTarget(target, removed);
                return false;
            }
            if (i.target != target)
                return false;
            counts.drop(target);
            removed.push_back(std::move(i.action));
            return true;
        });
    }

    // Runs last first; the group is consumed.
    void perform()
    {
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            if (it->group)
                it->group->perform();
            else if (it->action)
                it->action();
        }
    }
};

UndoManager::UndoManager() : m_targetCounts(std::make_unique<TargetCounts>()) {}
UndoManager::~UndoManager()
{
    // Out of the members first: what the actions release may ask to remove its own.
    removeAllActions();
}

std::unique_ptr<UndoManager::Group> UndoManager::newGroup()
{
    return std::make_unique<Group>(*m_targetCounts);
}

std::vector<std::unique_ptr<UndoManager::Group>>& UndoManager::targetStack()
{
    return m_undoing ? m_redoStack : m_undoStack;
}

void UndoManager::beginUndoGrouping()
{
    auto group = newGroup();
    Group* raw = group.get();
    if (m_open.empty()) {
        auto& stack = targetStack();
        stack.push_back(std::move(group));
        m_openStack = &stack;
    } else {
        m_open.back()->items.push_back({nullptr, nullptr, std::move(group)});
    }
    m_open.push_back(raw);
}

void UndoManager::beginEventGroupIfNeeded()
{
    if (!m_open.empty() || !m_groupsByEvent || m_disabled > 0)
        return;
    beginUndoGrouping();
    m_eventGroupOpen = true;
}

void UndoManager::endUndoGrouping()
{
    // The group that collects an undo's inverse is not the actions' to close.
    if (m_open.size() <= m_runLevel)
        throw Exception(Exception::InvalidArgument, QStringLiteral("endUndoGrouping called with no matching begin"));
    Group* closing = m_open.back();
    m_open.pop_back();
    if (m_open.empty()) {
        m_eventGroupOpen = false;
        // An empty outer group leaves no trace on the stack.
        auto& stack = *m_openStack;
        if (!stack.empty() && stack.back().get() == closing && closing->empty())
            stack.pop_back();
        m_openStack = nullptr;
    } else if (closing->empty()) {
        auto& items = m_open.back()->items;
        if (!items.empty() && items.back().group.get() == closing)
            items.pop_back();
    }
}

int UndoManager::groupingLevel() const noexcept
{
    return int(m_open.size());
}

void UndoManager::endEventGroup()
{
    if (m_eventGroupOpen && m_open.size() == 1)
        endUndoGrouping();
    m_eventGroupOpen = false;
}

void UndoManager::enableUndoRegistration()
{
    if (m_disabled == 0)
        throw Exception(Exception::InvalidArgument, QStringLiteral("enableUndoRegistration without matching disable"));
    --m_disabled;
}

void UndoManager::registerUndo(const void* target, Action action)
{
    if (m_disabled > 0)
        return;
    if (m_open.empty()) {
        if (!m_groupsByEvent)
            throw Exception(Exception::InvalidArgument, QStringLiteral("registerUndo called outside an undo group"));
        beginUndoGrouping();
        m_eventGroupOpen = true;
    }
    std::vector<std::unique_ptr<Group>> dropped;
    if (!m_undoing && !m_redoing && m_openStack == &m_undoStack)
        dropped.swap(m_redoStack);
    m_open.back()->add(target, std::move(action));
}

bool UndoManager::canUndo() const noexcept
{
    for (auto it = m_undoStack.rbegin(); it != m_undoStack.rend(); ++it)
        if (!(*it)->empty())
            return true;
    return false;
}

bool UndoManager::canRedo() const noexcept
{
    for (auto it = m_redoStack.rbegin(); it != m_redoStack.rend(); ++it)
        if (!(*it)->empty())
            return true;
    return false;
}

void UndoManager::run(std::vector<std::unique_ptr<Group>>& from, std::vector<std::unique_ptr<Group>>& to, bool undoing)
{
    if (m_open.size() == 1 && m_eventGroupOpen)
        endEventGroup();
    if (!m_open.empty())
        throw Exception(Exception::InvalidArgument, QStringLiteral("undo or redo with an open undo group"));
    while (!from.empty() && from.back()->empty())
        from.pop_back();
    if (from.empty())
        return;
    std::unique_ptr<Group> group = std::move(from.back());
    from.pop_back();

    bool& flag = undoing ? m_undoing : m_redoing;
    flag = true;
    // The inverse actions land in a fresh group on the other stack.
    auto inverse = newGroup();
    inverse->actionName = group->actionName;
    Group* raw = inverse.get();
    to.push_back(std::move(inverse));
    m_open.push_back(raw);
    m_openStack = &to;
    m_runLevel = 1;
    struct Reset {
        UndoManager* m;
        std::vector<std::unique_ptr<Group>>& to;
        Group* raw;
        bool& flag;
        ~Reset()
        {
            m->m_open.clear();
            m->m_openStack = nullptr;
            m->m_runLevel = 0;
            m->m_eventGroupOpen = false;
            flag = false;
            // Also when an action threw: no empty group may stay behind.
            auto it = std::find_if(to.begin(), to.end(), [this](const std::unique_ptr<Group>& g) { return g.get() == raw; });
            if (it != to.end() && (*it)->empty())
                to.erase(it);
        }
    } reset{this, to, raw, flag};
    try {
        group->perform();
    } catch (...) {
        // Half an undo would leave the document matching no step of its history: what ran
        // is taken back through the inverses it registered, and the step goes back where it
        // was, so that the document stands as before and the step can be tried again.
        m_open.clear();
        m_runLevel = 0;
        std::unique_ptr<Group> done;
        if (auto it = std::find_if(to.begin(), to.end(), [raw](const std::unique_ptr<Group>& g) { return g.get() == raw; });
            it != to.end()) {
            done = std::move(*it);
            to.erase(it);
        }
        from.push_back(std::move(group));
        if (done) {
            bool& back = undoing ? m_redoing : m_undoing;
            flag = false;
            back = true;
            ++m_disabled;
            try {
                done->perform();
            } catch (...) {
                // The first failure is the one to report.
            }
            --m_disabled;
            back = false;
        }
        throw;
    }
}

void UndoManager::undoWithoutRedo()
{
    const std::size_t redoGroups = m_redoStack.size();
    undo();
    if (m_redoStack.size() > redoGroups) {
        // Destroyed once off the stack: what its actions release may come back here.
        const std::unique_ptr<Group> dropped = std::move(m_redoStack.back());
        m_redoStack.pop_back();
    }
}

void UndoManager::undo()
{
    run(m_undoStack, m_redoStack, true);
}

void UndoManager::redo()
{
    run(m_redoStack, m_undoStack, false);
}

void UndoManager::undoNestedGroup()
{
    if (m_open.empty()) {
        undo();
        return;
    }
    // Close and run the innermost open group on its own.
    Group* inner = m_open.back();
    endUndoGrouping();
    std::unique_ptr<Group> taken;
    if (m_open.empty()) {
        if (!m_undoStack.empty() && m_undoStack.back().get() == inner) {
            taken = std::move(m_undoStack.back());
            m_undoStack.pop_back();
        }
    } else {
        auto& items = m_open.back()->items;
        if (!items.empty() && items.back().group.get() == inner) {
            taken = std::move(items.back().group);
            items.pop_back();
        }
    }
    if (!taken)
        return;
    m_undoing = true;
    disableUndoRegistration();
    struct Reset {
        UndoManager* m;
        ~Reset()
        {
            m->m_undoing = false;
            m->enableUndoRegistration();
        }
    } reset{this};
    taken->perform();
}

void UndoManager::setActionName(const QString& name)
{
    if (!m_open.empty())
        m_open.front()->actionName = name;
    else if (!m_undoStack.empty())
        m_undoStack.back()->actionName = name;
}

QString UndoManager::undoActionName() const
{
    return m_undoStack.empty() ? QString() : m_undoStack.back()->actionName;
}

QString UndoManager::redoActionName() const
{
    return m_redoStack.empty() ? QString() : m_redoStack.back()->actionName;
}

void UndoManager::removeAllActions()
{
    // The groups die after the stacks are empty (see removeTarget).
    const auto undoGroups = std::exchange(m_undoStack, {});
    const auto redoGroups = std::exchange(m_redoStack, {});
    m_open.clear();
    m_openStack = nullptr;
    m_runLevel = 0;
    m_eventGroupOpen = false;
}

void UndoManager::removeAllActions(const void* target)
{
    if (!m_targetCounts->has(target))
        return;
    std::vector<Action> removed;
    std::vector<std::unique_ptr<Group>> emptied;
    auto sweep = [this, target, &removed, &emptied](std::vector<std::unique_ptr<Group>>& stack) {
        for (auto& g : stack)
            g->removeTarget(target, removed);
        // Open groups must stay where they are even when emptied.
        std::vector<std::unique_ptr<Group>> kept;
        for (std::unique_ptr<Group>& g : stack) {
            const bool open = std::find(m_open.begin(), m_open.end(), g.get()) != m_open.end();
            (g->empty() && !open ? emptied : kept).push_back(std::move(g));
        }
        stack.swap(kept);
    };
    sweep(m_undoStack);
    sweep(m_redoStack);
}

std::size_t UndoManager::undoActionCount() const noexcept
{
    return m_undoStack.empty() ? 0 : m_undoStack.back()->leafCount();
}
