#include "ArchivedAttributedString.h"

#include "ArchivedForms.h"
#include "ObjectVariant.h"

#include <QDebug>
#include <QFont>
#include <QColor>

namespace {

const QString StringKey = QStringLiteral("NSString");
const QString AttributesKey = QStringLiteral("NSAttributes");
const QString AttributeInfoKey = QStringLiteral("NSAttributeInfo");

// Fonts and colours become their archived objects; everything else is a property-list value.
QVariantMap archivable(const AttributedString::Attributes& attributes)
{
    QVariantMap out;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        const QVariant& value = it.value();
        if (value.metaType() == QMetaType::fromType<QFont>())
            out.insert(it.key(), objectVariant(makeRef<ArchivedFont>(value.value<QFont>()).get()));
        else if (value.metaType() == QMetaType::fromType<QColor>())
            out.insert(it.key(), objectVariant(makeRef<ArchivedColor>(value.value<QColor>()).get()));
        else
            out.insert(it.key(), value);
    }
    return out;
}

AttributedString::Attributes restored(const QVariantMap& archived)
{
    AttributedString::Attributes out;
    for (auto it = archived.cbegin(); it != archived.cend(); ++it) {
        if (const auto* font = variantObject<ArchivedFont>(it.value()))
            out.insert(it.key(), font->font());
        else if (const auto* color = variantObject<ArchivedColor>(it.value()))
            out.insert(it.key(), color->color());
        else
            out.insert(it.key(), it.value());
    }
    return out;
}

void appendVarint(QByteArray& out, quint64 value)
{
    do {
        quint8 byte = value & 0x7F;
        value >>= 7;
        if (value)
            byte |= 0x80;
        out.append(char(byte));
    } while (value);
}

bool readVarint(const QByteArray& data, qsizetype& at, quint64& value)
{
    value = 0;
    for (int shift = 0; shift < 64 && at < data.size(); shift += 7) {
        const quint8 byte = quint8(data[at++]);
        value |= quint64(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

} // namespace

void ArchivedAttributedString::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encodeString(m_string.string(), StringKey);
    const auto& runs = m_string.runs();
    if (runs.empty())
        return;
    if (runs.size() == 1) {
        coder.encodePropertyList(archivable(runs.front().attributes), AttributesKey);
        return;
    }
    QVariantList dictionaries;
    QByteArray info;
    for (const AttributedString::Run& run : runs) {
        appendVarint(info, quint64(run.length));
        appendVarint(info, quint64(dictionaries.size()));
        dictionaries.append(archivable(run.attributes));
    }
    coder.encodePropertyList(dictionaries, AttributesKey);
    coder.encodeData(info, AttributeInfoKey);
}

void ArchivedAttributedString::initWithCoder(KeyedUnarchiver& coder)
{
    const QString text = coder.decodeString(StringKey);
    m_string = AttributedString(text);
    if (text.isEmpty() || !coder.containsValueForKey(AttributesKey))
        return;
    const QVariant attributes = coder.decodePropertyList(AttributesKey);
    if (!coder.containsValueForKey(AttributeInfoKey)) {
        m_string = AttributedString(text, restored(attributes.toMap()));
        return;
    }
    const QVariantList dictionaries = attributes.toList();
    const QByteArray info = coder.decodeData(AttributeInfoKey);
    AttributedString built(text);
    qsizetype at = 0;
    quint64 position = 0;
    while (at < info.size()) {
        quint64 length = 0, index = 0;
        if (!readVarint(info, at, length) || !readVarint(info, at, index) || index >= quint64(dictionaries.size())
            || length > quint64(text.size()) - position) {
            qWarning("NSAttributedString: run information does not fit the text; attributes dropped");
            return;
        }
        built.setAttributes(restored(dictionaries[qsizetype(index)].toMap()), {int(position), int(length)});
        position += length;
    }
    m_string = built;
}

namespace {
const bool attributedStringRegistered = [] {
    KeyedUnarchiver::registerClass(QStringLiteral("NSAttributedString"), []() -> Codable* { return new ArchivedAttributedString; });
    return true;
}();
} // namespace
