/*
 * Copies a row's attributes out of a sheet, takes them through the keyed archive and builds a
 * fresh row from them. A block made directly from a row can go straight to row(); one from an
 * archive is filled by initWithCoder first. The constructor keeps a reference to the source row's
 * TSStyle instead of duplicating it.
 */
#include "TSPasteboardRow.h"

#include "TSRow.h"
#include "TSStyle.h"

TSPasteboardRow::TSPasteboardRow() = default;

TSPasteboardRow::TSPasteboardRow(const TSRow* row)
    : m_name(row->name())
    , m_height(row->realHeight())
    , m_hidden(row->isHidden())
    , m_automaticHeight(row->isAutomaticHeight())
    , m_style(row->style())
{
}

TSPasteboardRow::~TSPasteboardRow() = default;

Ref<TSPasteboardRow> TSPasteboardRow::pasteboardRowWithRow(const TSRow* row)
{
    return makeRef<TSPasteboardRow>(row);
}

void TSPasteboardRow::setStyle(TSStyle* style)
{
    m_style = style;
}

Ref<TSRow> TSPasteboardRow::row() const
{
    auto row = makeRef<TSRow>(m_height);
    row->setName(m_name);
    row->setHidden(m_hidden);
    row->setAutomaticHeight(m_automaticHeight);
    row->setStyle(m_style.get());
    return row;
}

void TSPasteboardRow::encodeWithCoder(KeyedArchiver& coder) const
{
    // A null name is left out of the archive, while an empty one that is not null is still
    // written.
    if (!m_name.isNull())
        coder.encodeString(m_name, QStringLiteral("name"));
    coder.encodeFloat(m_height, QStringLiteral("height"));
    coder.encodeBool(m_hidden, QStringLiteral("hidden"));
    coder.encodeBool(m_automaticHeight, QStringLiteral("automaticHeight"));
    if (m_style)
        coder.encodeObject(m_style.get(), QStringLiteral("style"));
}

void TSPasteboardRow::initWithCoder(KeyedUnarchiver& coder)
{
    m_name = coder.decodeString(QStringLiteral("name"));
    m_height = coder.decodeFloat(QStringLiteral("height"));
    m_hidden = coder.decodeBool(QStringLiteral("hidden"));
    m_automaticHeight = coder.decodeBool(QStringLiteral("automaticHeight"));
    m_style = coder.decodeObjectOfClass<TSStyle>(QStringLiteral("style"));
}

// Registers the class during static initialisation; the factory returns a blank object for
// initWithCoder to fill.
[[maybe_unused]] static const bool registered = [] {
    KeyedUnarchiver::registerClass(QStringLiteral("TSPasteboardRow"), []() -> Codable* { return new TSPasteboardRow; });
    return true;
}();
