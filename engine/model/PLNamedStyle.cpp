#include "PLNamedStyle.h"

#include "ArchivedAttributedString.h"
#include "TSStyle.h"

namespace {
const QString NameKey = QStringLiteral("name");
const QString StyleKey = QStringLiteral("style");
} // namespace

PLNamedStyle::PLNamedStyle() = default;

PLNamedStyle::PLNamedStyle(const AttributedString& name, TSStyle* style) : m_name(name), m_hasName(true), m_style(style)
{
}

PLNamedStyle::~PLNamedStyle() = default;

void PLNamedStyle::setStyle(TSStyle* style)
{
    m_style = style;
}

void PLNamedStyle::encodeWithCoder(KeyedArchiver& coder) const
{
    if (m_hasName)
        coder.encodeObject(makeRef<ArchivedAttributedString>(m_name).get(), NameKey);
    if (m_style)
        coder.encodeObject(m_style.get(), StyleKey);
}

void PLNamedStyle::initWithCoder(KeyedUnarchiver& coder)
{
    const auto* name = coder.decodeObjectOfClass<ArchivedAttributedString>(NameKey);
    m_hasName = name != nullptr;
    m_name = name ? name->string() : AttributedString();
    m_style = coder.decodeObjectOfClass<TSStyle>(StyleKey);
}

namespace {
const bool namedStyleRegistered = [] {
    KeyedUnarchiver::registerClass(QStringLiteral("PLNamedStyle"), []() -> Codable* { return new PLNamedStyle; });
    return true;
}();
} // namespace
