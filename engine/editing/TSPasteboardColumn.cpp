/*
 * Copies a column's attributes into an archivable object and builds new column objects from them.
 * Width and hidden flag travel separately, so hiding a column does not lose its size.
 */
#include "TSPasteboardColumn.h"

#include "TSColumn.h"
#include "TSStyle.h"

TSPasteboardColumn::TSPasteboardColumn() = default;

TSPasteboardColumn::TSPasteboardColumn(const TSColumn* column)
    : m_name(column->name())
    , m_width(column->realWidth())
    , m_hidden(column->isHidden())
    , m_style(column->style())
{
}

TSPasteboardColumn::~TSPasteboardColumn() = default;

Ref<TSPasteboardColumn> TSPasteboardColumn::pasteboardColumnWithColumn(const TSColumn* column)
{
    return makeRef<TSPasteboardColumn>(column);
}

void TSPasteboardColumn::setStyle(TSStyle* style)
{
    m_style = style;
}

Ref<TSColumn> TSPasteboardColumn::column() const
{
    // Each call makes a separate column, but all of them are given the same style object. A hidden
    // column of real width 80 comes back hidden with width 80.
    auto column = makeRef<TSColumn>(m_width);
    column->setName(m_name);
    column->setHidden(m_hidden);
    column->setStyle(m_style.get());
    return column;
}

void TSPasteboardColumn::encodeWithCoder(KeyedArchiver& coder) const
{
    if (!m_name.isNull())
        coder.encodeString(m_name, QStringLiteral("name"));
    // Width and hidden flag are written unconditionally, while a null name or style leaves its key
    // out.
    coder.encodeFloat(m_width, QStringLiteral("width"));
    coder.encodeBool(m_hidden, QStringLiteral("hidden"));
    if (m_style)
        coder.encodeObject(m_style.get(), QStringLiteral("style"));
}

void TSPasteboardColumn::initWithCoder(KeyedUnarchiver& coder)
{
    m_name = coder.decodeString(QStringLiteral("name"));
    m_width = coder.decodeFloat(QStringLiteral("width"));
    m_hidden = coder.decodeBool(QStringLiteral("hidden"));
    m_style = coder.decodeObjectOfClass<TSStyle>(QStringLiteral("style"));
}

// The name must match archiveClassName, because the unarchiver looks up the factory by it.
[[maybe_unused]] static const bool registered = [] {
    KeyedUnarchiver::registerClass(QStringLiteral("TSPasteboardColumn"), []() -> Codable* { return new TSPasteboardColumn; });
    return true;
}();
