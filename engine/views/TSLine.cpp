#include "TSLine.h"

#include "ArchivedForms.h"
#include "TSColorDictionary.h"
#include "TSPatternedLine.h"

#include <QHash>
#include <map>

TSLine::TSLine(int lineType, const QColor& color)
    : m_lineType(lineType)
    , m_color(color)
    , m_horizontalBrush(color)
    , m_verticalBrush(color)
    , m_identity(nextObjectIdentity())
{
}

TSLine::~TSLine() = default;

int TSLine::compare(const TSLine* other) const
{
    if (other == this)
        return 0;
    const unsigned a = priority(), b = other->priority();
    if (a != b)
        return a < b ? -1 : 1;
    // Object identity would depend on the order lines were first asked for.
    const quint64 ca = m_color.isValid() ? quint64(m_color.rgba64()) : 0;
    const quint64 cb = other->m_color.isValid() ? quint64(other->m_color.rgba64()) : 0;
    if (ca != cb)
        return ca < cb ? -1 : 1;
    return m_identity < other->m_identity ? -1 : (m_identity > other->m_identity ? 1 : 0);
}

bool TSLine::isEqual(const TSLine* other) const
{
    if (other == this)
        return true;
    return other && other->m_lineType == m_lineType && other->m_color == m_color;
}

QVariantMap TSLine::dictionaryRepresentation() const
{
    QVariantMap d{{QStringLiteral("LineType"), m_lineType}, {QStringLiteral("LineStyle"), priority()}};
    if (m_color.isValid())
        d.insert(QStringLiteral("Color"), colorDictionaryRepresentation(m_color));
    return d;
}

Ref<TSLine> TSLine::lineWithDictionaryRepresentation(const QVariantMap& dictionary)
{
    if (!dictionary.contains(QStringLiteral("LineStyle")))
        return nullptr;
    const QColor color = colorWithDictionaryRepresentation(dictionary.value(QStringLiteral("Color")).toMap()).value_or(QColor());
    return TSPatternedLine::patternedLineForLineStyle(dictionary.value(QStringLiteral("LineStyle")).toInt(), color);
}

// --- TSPatternedLine

TSPatternedLine::TSPatternedLine(int style, const QColor& color)
    : TSLine(lineTypeForStyle(style), color)
    , m_priority(unsigned(style))
{
    makeBrushes();
}

void TSPatternedLine::makeBrushes()
{
    m_horizontalBrush = colorForHorizontalLineStyle(int(m_priority), m_color);
    m_verticalBrush = colorForVerticalLineStyle(int(m_priority), m_color);
}

int TSPatternedLine::lineTypeForStyle(int style)
{
    const unsigned s = unsigned(style);
    if (s == 0)
        return 0;
    if (s <= 6)
        return Thin;
    if (s <= 11)
        return Medium;
    if (s == 12)
        return Thick;
    if (s == 13)
        return Double;
    return 0;
}

TSPatternedLine* TSPatternedLine::patternedLineForLineStyle(int style, const QColor& color)
{
    if (style == 0)
        return nullptr;
    // Lives for the process: lines are shared by every style that names them.
    static std::map<int, QHash<quint64, Ref<TSPatternedLine>>> cache;
    const quint64 key = color.isValid() ? quint64(color.rgba64()) : ~quint64(0);
    auto& byColor = cache[style];
    auto it = byColor.constFind(key);
    if (it != byColor.constEnd())
        return it->get();
    Ref<TSPatternedLine> line(new TSPatternedLine(style, color));
    byColor.insert(key, line);
    return line.get();
}

Ref<TSPatternedLine> TSPatternedLine::decodedLine(int lineType, const QColor& color, unsigned priority)
{
    Ref<TSPatternedLine> line(new TSPatternedLine(int(priority), color));
    line->m_lineType = lineType;
    return line;
}

bool TSPatternedLine::isEqual(const TSLine* other) const
{
    if (!TSLine::isEqual(other))
        return false;
    if (other == this)
        return true;
    auto* patterned = dynamic_cast<const TSPatternedLine*>(other);
    return patterned && patterned->m_priority == m_priority;
}

// --- Archive

void TSLine::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encodeInt32(m_lineType, QStringLiteral("lineType"));
    if (m_color.isValid())
        coder.encodeObject(makeRef<ArchivedColor>(m_color).get(), QStringLiteral("color"));
}

void TSLine::initWithCoder(KeyedUnarchiver& coder)
{
    m_lineType = coder.decodeInt32(QStringLiteral("lineType"));
    auto* color = coder.decodeObjectOfClass<ArchivedColor>(QStringLiteral("color"));
    m_color = color ? color->color() : QColor();
}

QStringList TSPatternedLine::archiveClassChain() const
{
    return {QStringLiteral("TSPatternedLine"), QStringLiteral("TSLine"), QStringLiteral("NSObject")};
}

void TSPatternedLine::encodeWithCoder(KeyedArchiver& coder) const
{
    TSLine::encodeWithCoder(coder);
    coder.encodeInt32(int(m_priority), QStringLiteral("priority"));
}

void TSPatternedLine::initWithCoder(KeyedUnarchiver& coder)
{
    // The screen pattern colours ("color2" in old archives) are made again from the style
    // when the line is drawn.
    TSLine::initWithCoder(coder);
    m_priority = unsigned(coder.decodeInt32(QStringLiteral("priority")));
    makeBrushes();
}

namespace {
const bool lineRegistered = [] {
    KeyedUnarchiver::registerClass(QStringLiteral("TSPatternedLine"), []() -> Codable* { return TSPatternedLine::makeForDecoding(); });
    return true;
}();
} // namespace
