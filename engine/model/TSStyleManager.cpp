#include "TSStyleManager.h"

#include "TSStyle.h"

#include <QDebug>
#include <algorithm>

namespace {

// Never destroyed: styles held by other statics may die after it at exit.
std::vector<TSStyleManager*>& registry()
{
    static auto* managers = new std::vector<TSStyleManager*>;
    return *managers;
}

} // namespace

TSStyleManager::TSStyleManager()
{
    setDefaultStyle(TSStyle::defaultStyle().get());
    addStyleManager(this);
}

TSStyleManager::~TSStyleManager()
{
    removeStyleManager(this);
    m_defaultStyle = nullptr;
    m_styles.clear();
    m_buckets.clear();
    m_members.clear();
    // Members held only by a decoded list die here; this manager is out of the registry.
    m_owned.clear();
}

// --- Registry

const std::vector<TSStyleManager*>& TSStyleManager::styleManagers()
{
    return registry();
}

void TSStyleManager::addStyleManager(TSStyleManager* manager)
{
    registry().push_back(manager);
}

void TSStyleManager::removeStyleManager(TSStyleManager* manager)
{
    auto& managers = registry();
    auto it = std::find(managers.begin(), managers.end(), manager);
    if (it != managers.end())
        managers.erase(it);
}

void TSStyleManager::removeStyle(TSStyle* style)
{
    // A copy: a removal may release the last hold on another manager.
    const std::vector<TSStyleManager*> managers = registry();
    for (TSStyleManager* manager : managers)
        manager->removeStyleFromList(style);
}

// --- The list

QList<TSStyle*> TSStyleManager::styles() const
{
    return QList<TSStyle*>(m_styles.begin(), m_styles.end());
}

void TSStyleManager::setStyles(const QList<TSStyle*>& styles)
{
    install(std::vector<TSStyle*>(styles.begin(), styles.end()), false);
}

void TSStyleManager::install(std::vector<TSStyle*> styles, bool owning)
{
    std::vector<Ref<TSStyle>> released = std::move(m_owned);
    m_owned.clear();
    if (owning)
        for (TSStyle* style : styles)
            m_owned.emplace_back(style);
    m_styles = std::move(styles);
    m_mayHoldDuplicates = true;
    rebuildIndex();
    // Styles only the old list held go now and leave the new list as they do.
    released.clear();
}

void TSStyleManager::rebuildIndex()
{
    m_buckets.clear();
    m_members.clear();
    m_firstIndex.clear();
    m_firstIndexValid = false;
    for (TSStyle* style : m_styles) {
        if (!style)
            continue;
        Member& member = m_members[style];
        if (member.count++ == 0)
            member.hash = style->hash();
        m_buckets[member.hash].push_back(style);
    }
}

void TSStyleManager::append(TSStyle* style, std::size_t hash)
{
    Member& member = m_members[style];
    member.hash = hash;
    ++member.count;
    m_buckets[hash].push_back(style);
    if (m_firstIndexValid)
        m_firstIndex.emplace(style, int(m_styles.size()));
    m_styles.push_back(style);
}

TSStyle* TSStyleManager::findEqual(const TSStyle* style, std::size_t hash) const
{
    auto bucket = m_buckets.find(hash);
    if (bucket == m_buckets.end())
        return nullptr;
    for (TSStyle* listed : bucket->second)
        if (listed == style || listed->isEqual(style))
            return listed;
    return nullptr;
}

void TSStyleManager::setDefaultStyle(TSStyle* style)
{
    if (style == m_defaultStyle.get())
        return;
    m_defaultStyle = style ? addStyle(style) : Ref<TSStyle>();
}

Ref<TSStyle> TSStyleManager::addStyle(TSStyle* style)
{
    if (!style) {
        qWarning().noquote() << "error: [TSStyleManager addStyle:nil]";
        return {};
    }
    if (!m_mayHoldDuplicates && m_members.count(style))
        return Ref<TSStyle>(style);
    const std::size_t hash = style->hash();
    if (TSStyle* listed = findEqual(style, hash))
        return Ref<TSStyle>(listed);
    append(style, hash);
    return Ref<TSStyle>(style);
}

void TSStyleManager::removeStyleFromList(TSStyle* style)
{
    auto member = m_members.find(style);
    if (member == m_members.end())
        return;
    auto last = std::find(m_styles.rbegin(), m_styles.rend(), style);
    m_styles.erase(std::next(last).base());
    auto bucket = m_buckets.find(member->second.hash);
    if (bucket != m_buckets.end()) {
        std::vector<TSStyle*>& entries = bucket->second;
        entries.erase(std::next(std::find(entries.rbegin(), entries.rend(), style)).base());
        if (entries.empty())
            m_buckets.erase(bucket);
    }
    if (--member->second.count == 0)
        m_members.erase(member);
    m_firstIndex.clear();
    m_firstIndexValid = false;
}

void TSStyleManager::removeAllStyles()
{
    while (!m_styles.empty()) {
        TSStyle* last = m_styles.back();
        if (last)
            removeStyleFromList(last);
        else
            m_styles.pop_back();
    }
}

int TSStyleManager::styleID(const TSStyle* style) const
{
    if (!style)
        return -1;
    const bool ownForm = !m_mayHoldDuplicates && m_members.count(style);
    TSStyle* listed = ownForm ? const_cast<TSStyle*>(style) : findEqual(style, style->hash());
    if (!listed)
        return -1;
    if (!m_firstIndexValid) {
        m_firstIndex.clear();
        for (int i = 0; i < int(m_styles.size()); ++i)
            m_firstIndex.emplace(m_styles[i], i);
        m_firstIndexValid = true;
    }
    return m_firstIndex.at(listed);
}

TSStyle* TSStyleManager::styleWithID(int identifier) const
{
    if (identifier < 0 || identifier >= int(m_styles.size()))
        return nullptr;
    TSStyle* style = m_styles[identifier];
    return style ? style : m_defaultStyle.get();
}

void TSStyleManager::cleanUpStyles()
{
    std::vector<TSStyle*> kept;
    kept.reserve(m_styles.size());
    std::unordered_map<std::size_t, std::vector<TSStyle*>> seen;
    for (TSStyle* style : m_styles) {
        if (!style)
            continue;
        std::vector<TSStyle*>& bucket = seen[m_members.at(style).hash];
        const bool duplicate = std::any_of(bucket.begin(), bucket.end(),
                                           [style](TSStyle* s) { return s == style || s->isEqual(style); });
        if (duplicate)
            continue;
        bucket.push_back(style);
        kept.push_back(style);
    }
    if (kept.size() < m_styles.size())
        install(std::move(kept), false);
    m_mayHoldDuplicates = false;
}

void TSStyleManager::convertInsets()
{
    for (TSStyle* style : m_styles)
        if (style)
            style->convertInsets();
    // The insets take part in the hash.
    m_mayHoldDuplicates = true;
    rebuildIndex();
}

QString TSStyleManager::description() const
{
    QString text = QStringLiteral("TSStyleManager:%1").arg(quintptr(this), 0, 16);
    for (TSStyle* style : m_styles)
        text += QStringLiteral("\n%1 (%2)").arg(style ? QString::number(quintptr(style), 16) : QStringLiteral("(null)"))
                    .arg(style ? style->refCount() : 0);
    return text;
}

// --- Archive

void TSStyleManager::encodeWithCoder(KeyedArchiver& coder) const
{
    QList<const Codable*> list;
    list.reserve(qsizetype(m_styles.size()));
    for (TSStyle* style : m_styles)
        list.append(style);
    coder.encodeObjectArray(list, QStringLiteral("styles"));
    coder.encodeObject(m_defaultStyle.get(), QStringLiteral("defaultStyle"));
}

void TSStyleManager::initWithCoder(KeyedUnarchiver& coder)
{
    std::vector<TSStyle*> styles;
    for (Codable* object : coder.decodeObjectArray(QStringLiteral("styles")))
        if (auto* style = dynamic_cast<TSStyle*>(object))
            styles.push_back(style);
    m_defaultStyle = nullptr;
    install(std::move(styles), true);
    setDefaultStyle(coder.decodeObjectOfClass<TSStyle>(QStringLiteral("defaultStyle")));
    mergeDecodedDuplicates();
}

// Equal entries of a decoded list become one object without moving any slot, so every
// identifier read from the file keeps its meaning; the default style wins where it takes
// part, otherwise the later entry replaces the first one.
void TSStyleManager::mergeDecodedDuplicates()
{
    std::unordered_map<std::size_t, std::vector<int>> firstSlots;
    for (int i = 0; i < int(m_styles.size()); ++i) {
        TSStyle* s = m_styles[i];
        if (!s || s->styleManager())
            continue;
        std::vector<int>& representatives = firstSlots[m_members.at(s).hash];
        auto j = std::find_if(representatives.begin(), representatives.end(), [&](int k) { return m_styles[k]->isEqual(s); });
        if (j == representatives.end()) {
            representatives.push_back(i);
            continue;
        }
        TSStyle* t = m_styles[*j];
        if (t == m_defaultStyle.get())
            m_styles[i] = t;
        else
            m_styles[*j] = s;
    }
    std::vector<TSStyle*> merged = std::move(m_styles);
    m_styles.clear();
    install(std::move(merged), true);
}

namespace {
const bool managerRegistered = [] {
    KeyedUnarchiver::registerClass(QStringLiteral("TSStyleManager"), []() -> Codable* { return new TSStyleManager; });
    return true;
}();
} // namespace
