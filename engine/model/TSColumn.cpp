#include "TSColumn.h"

#include "TSStyle.h"

#include <array>
#include <limits>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace {

// Columns are few, and made on any thread that loads a workbook.
struct ColumnRegistry {
    std::shared_mutex lock;
    std::unordered_map<std::int64_t, TSColumn*> columns;

    static ColumnRegistry& shared()
    {
        // Never ended: columns may outlive static destruction.
        static ColumnRegistry* registry = new ColumnRegistry;
        return *registry;
    }
    void enter(std::int64_t id, TSColumn* column)
    {
        std::unique_lock guard(lock);
        columns[id] = column;
    }
    void leave(std::int64_t id, const TSColumn* column)
    {
        std::unique_lock guard(lock);
        const auto it = columns.find(id);
        if (it != columns.end() && it->second == column)
            columns.erase(it);
    }
};

// Column names exist for 0..701 (A..ZZ); they are built once and shared.
const std::array<QString, 702>& columnNames()
{
    static const std::array<QString, 702> names = [] {
        std::array<QString, 702> n;
        for (int i = 0; i < 702; ++i) {
            if (i < 26)
                n[i] = QString(QChar(65 + i));
            else
                n[i] = QString(QChar(i / 26 + 64)) + QChar(i % 26 + 65);
        }
        return n;
    }();
    return names;
}

} // namespace

TSColumn::TSColumn() : m_hashId(nextObjectIdentity())
{
    ColumnRegistry::shared().enter(m_hashId, this);
}

TSColumn::TSColumn(float width) : TSColumn()
{
    m_width = width;
}

TSColumn::TSColumn(const TSColumn* other) : TSColumn(other->width()) {}

TSColumn::~TSColumn()
{
    ColumnRegistry::shared().leave(m_hashId, this);
}

void TSColumn::setHashId(std::int64_t hashId)
{
    if (hashId == m_hashId)
        return;
    ColumnRegistry& registry = ColumnRegistry::shared();
    registry.leave(m_hashId, this);
    m_hashId = hashId;
    registry.enter(m_hashId, this);
}

TSColumn* TSColumn::withHashId(std::int64_t hashId)
{
    ColumnRegistry& registry = ColumnRegistry::shared();
    std::shared_lock guard(registry.lock);
    const auto it = registry.columns.find(hashId);
    return it != registry.columns.end() ? it->second : nullptr;
}

QString TSColumn::stringForIndex(int index)
{
    if (index < 0)
        index = 0;
    if (index < 702)
        return columnNames()[index];
    // Beyond ZZ the two-letter scheme has no names; keep counting in the same letters.
    QString letters;
    std::int64_t v = std::int64_t(index) + 1;
    while (v > 0) {
        --v;
        letters.prepend(QChar(char16_t(u'A' + v % 26)));
        v /= 26;
    }
    return letters;
}

int TSColumn::indexForString(const QString& text, bool* isFixed)
{
    int start = 0, end = int(text.size());
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    if (start == end)
        return -1;
    bool fixed = false;
    if (text[start] == u'$') {
        fixed = true;
        ++start;
    }
    std::int64_t value = 0;
    for (int i = start; i < end; ++i) {
        const char16_t c = text[i].toUpper().unicode();
        if (c < u'A' || c > u'Z')
            break;
        // Saturate instead of overflowing on absurdly long letter runs.
        value = std::min<std::int64_t>(value * 26 + (c - u'A' + 1), std::numeric_limits<int>::max());
    }
    if (isFixed)
        *isFixed = fixed;
    return int(value - 1);
}

void TSColumn::setIndex(int index)
{
    // Before and after the observers: geometry cached by one of them is stale again.
    TSGeometryStamp::columnsChanged();
    changeValueForKey(ObservationKey::index(), [&] { m_index = index; });
    if (m_name.isNull())
        changeValueForKey(ObservationKey::name_(), [] {});
    TSGeometryStamp::columnsChanged();
}

void TSColumn::setName(const QString& name)
{
    changeValueForKey(ObservationKey::name_(), [&] { m_name = name; });
}

void TSColumn::setStyle(TSStyle* style)
{
    m_style = style;
}

void TSColumn::copyAttributesFromColumn(const TSColumn* other)
{
    setName(other->m_name);
    setWidth(other->m_width);
    setHidden(other->m_hidden);
    setPageBreak(other->m_pageBreak);
    setStyle(other->m_style.get());
}
