#include "ODStylesList.h"

#include "ODStyle.h"

namespace {

bool isDataStyle(const ODStyle& style)
{
    return style.root()->name().startsWith(QLatin1String("number:"));
}

} // namespace

ODStylesList::ODStylesList()
    : ODStylesList(QStringLiteral("office:styles"), true)
{
}

ODStylesList::ODStylesList(const QString& rootName, bool namesStyles)
    : ODObject(rootName)
    , m_namesStyles(namesStyles)
{
}

ODStylesList::~ODStylesList() = default;

ODStyle* ODStylesList::findEqual(const ODStyle& style, std::size_t hash)
{
    auto bucket = m_index.find(hash);
    if (bucket == m_index.end())
        return nullptr;
    for (ODStyle* candidate : bucket->second)
        if (candidate->isEqual(style))
            return candidate;
    return nullptr;
}

int ODStylesList::countStylesLike(const ODStyle& style) const
{
    const QString family = style.family();
    if (!family.isEmpty())
        return m_familyCounts.value(family);

    // Without a family: data styles share one count; other styles count the names that
    // begin with their base name (page layouts: pm1, pm2 ...).
    const bool dataStyle = isDataStyle(style);
    const QString base = style.styleName();
    const std::pair<QString, bool> key(base, dataStyle);
    auto cached = m_prefixCounts.constFind(key);
    int named = 0;
    if (cached != m_prefixCounts.constEnd()) {
        named = cached.value();
    } else {
        for (const Ref<ODStyle>& other : m_styles)
            if (!(dataStyle && isDataStyle(*other)) && other->styleName().startsWith(base))
                ++named;
        m_prefixCounts.insert(key, named);
    }
    return (dataStyle ? m_numberStyleCount : 0) + named;
}

void ODStylesList::noteAdded(ODStyle* style)
{
    m_members.insert(style);
    const QString family = style->family();
    if (!family.isEmpty())
        ++m_familyCounts[family];
    const bool dataStyle = isDataStyle(*style);
    if (dataStyle)
        ++m_numberStyleCount;
    const QString name = style->styleName();
    for (auto it = m_prefixCounts.begin(); it != m_prefixCounts.end(); ++it) {
        const bool skipDataStyles = it.key().second;
        if (!(skipDataStyles && dataStyle) && name.startsWith(it.key().first))
            ++it.value();
    }
}

Ref<ODStyle> ODStylesList::addStyle(const Ref<ODStyle>& style)
{
    if (!style)
        return nullptr;
    if (m_members.contains(style.get()))
        return style;
    const std::size_t hash = style->hashValue();
    if (ODStyle* equal = findEqual(*style, hash))
        return Ref<ODStyle>(equal);

    if (m_namesStyles) {
        const bool fromHundred = style->family().isEmpty() && isDataStyle(*style);
        const int counter = (fromHundred ? 100 : 1) + countStylesLike(*style);
        style->setStyleName(style->styleName() + QString::number(counter));
    }
    m_styles.push_back(style);
    root()->addChild(Ref<ODXMLNode>(style->root()));
    m_index[hash].push_back(style.get());
    noteAdded(style.get());
    return style;
}

void ODStylesList::insertStyle(const Ref<ODStyle>& style, const ODStyle* existing)
{
    if (!style || !existing)
        return;
    const ODStyle* partner = nullptr;
    if (m_members.contains(existing)) {
        partner = existing;
    } else {
        for (const Ref<ODStyle>& candidate : m_styles) {
            if (candidate->isEqual(*existing)) {
                partner = candidate.get();
                break;
            }
        }
    }
    if (partner)
        insertStylesBefore({{style, partner}});
}

void ODStylesList::insertStylesBefore(const std::vector<std::pair<Ref<ODStyle>, const ODStyle*>>& pairs)
{
    QHash<const ODStyle*, std::vector<Ref<ODStyle>>> before;
    QSet<const ODStyle*> taken;
    for (const auto& [style, existing] : pairs) {
        if (!style || !m_members.contains(existing) || m_members.contains(style.get()) || taken.contains(style.get()))
            continue;
        taken.insert(style.get());
        before[existing].push_back(style);
    }
    if (before.isEmpty())
        return;

    std::vector<Ref<ODStyle>> styles;
    styles.reserve(m_styles.size() + pairs.size());
    for (Ref<ODStyle>& style : m_styles) {
        auto found = before.constFind(style.get());
        if (found != before.constEnd()) {
            for (const Ref<ODStyle>& added : found.value()) {
                styles.push_back(added);
                noteAdded(added.get());
            }
        }
        styles.push_back(std::move(style));
    }
    m_styles = std::move(styles);

    std::vector<Ref<ODXMLNode>> children;
    children.reserve(m_styles.size());
    for (const Ref<ODStyle>& style : m_styles)
        children.emplace_back(style->root());
    root()->setChildren(std::move(children));
    rebuildIndex();
}

void ODStylesList::rebuildIndex()
{
    // Styles in the list may have changed since they were taken (a red data style gets
    // its map), so every hash is taken afresh.
    m_index.clear();
    for (const Ref<ODStyle>& style : m_styles)
        m_index[style->hashValue()].push_back(style.get());
}
