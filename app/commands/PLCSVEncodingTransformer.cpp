/*
 * Translates between encoding numbers and display names through one map, filled on construction
 * and replaceable with setMapping(). Forwards the map is looked up by key; backwards it is
 * searched by value in key order, so a name held by two numbers gives the lower one. Null stays
 * null both ways.
 */
#include "PLCSVEncodingTransformer.h"

#include "PLMeasurementTransformer.h"
#include "TSTextCodec.h"

#include <algorithm>
#include <limits>

PLCSVEncodingTransformer::PLCSVEncodingTransformer()
{
    buildMapping();
}

void PLCSVEncodingTransformer::buildMapping()
{
    // The header writes the number out by itself; the build stops if it differs from the codec's.
    static_assert(InstallationSpecific == TSTextCodec::InstallationSpecific);
    // The assignment replaces the whole map, so a further call also drops what setMapping() put
    // in.
    m_mapping = {
        {TSTextCodec::ASCII, QStringLiteral("7-bit ASCII encoding (0..127)")},
        {TSTextCodec::NEXTSTEP, QStringLiteral("8-bit ASCII NEXTSTEP encoding")},
        {TSTextCodec::JapaneseEUC, QStringLiteral("8-bit EUC Japanese text encoding")},
        {TSTextCodec::UTF8, QStringLiteral("8-bit Unicode character encoding")},
        {TSTextCodec::ISOLatin1, QStringLiteral("8-bit ISO Latin 1 encoding")},
        {TSTextCodec::Symbol, QStringLiteral("8-bit Adobe Symbol encoding")},
        {TSTextCodec::NonLossyASCII, QStringLiteral("7-bit verbose ASCII encoding")},
        {TSTextCodec::ShiftJIS, QStringLiteral("8-bit Shift-JIS Japanese text encoding")},
        {TSTextCodec::ISOLatin2, QStringLiteral("8-bit ISO Latin 2 encoding")},
        {TSTextCodec::Unicode, QStringLiteral("Canonical Unicode encoding")},
        {TSTextCodec::WindowsCP1251, QStringLiteral("Windows Cyrillic encoding (1251)")},
        {TSTextCodec::WindowsCP1252, QStringLiteral("Windows WinLatin1 encoding (1252)")},
        {TSTextCodec::WindowsCP1253, QStringLiteral("Windows Greek encoding (1253)")},
        {TSTextCodec::WindowsCP1254, QStringLiteral("Windows Turkish encoding (1254)")},
        {TSTextCodec::WindowsCP1250, QStringLiteral("Windows WinLatin2 encoding (1250)")},
        {TSTextCodec::MacOSRoman, QStringLiteral("Classic Macintosh Roman encoding")},
        {TSTextCodec::InstallationSpecific, QStringLiteral("Installation-specific encoding")},
    };
}

QMetaType PLCSVEncodingTransformer::transformedValueClass() const
{
    return QMetaType::fromType<QString>();
}

namespace {

// Numbers as a number object holds them (integers, reals, booleans), not their texts.
bool isNumber(const QVariant& value)
{
    return value.typeId() != QMetaType::QString && PLMeasurementTransformer::answersNumber(value);
}

} // namespace

QVariant PLCSVEncodingTransformer::transformedValue(const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    // The second argument supplies the name when a replaced map lacks this key.
    const QString fallback = m_mapping.value(InstallationSpecific, QStringLiteral("Installation-specific encoding"));
    if (!isNumber(value))
        return fallback;
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    // The range is tested before the cast: 4294967297 would wrap to 1 and be looked up as that
    // number.
    if (!ok || number < 0 || number > qlonglong(std::numeric_limits<quint32>::max()))
        return fallback;
    return m_mapping.value(quint32(number), fallback);
}

QVariant PLCSVEncodingTransformer::reverseTransformedValue(const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    // The comparison is exact, so a name in another case or with an extra blank gives the
    // installation-specific number.
    if (value.typeId() == QMetaType::QString) {
        const QString name = value.toString();
        for (auto it = m_mapping.cbegin(); it != m_mapping.cend(); ++it)
            if (it.value() == name)
                return qlonglong(it.key());
    }
    return qlonglong(InstallationSpecific);
}

QStringList PLCSVEncodingTransformer::values() const
{
    QStringList names = m_mapping.values();
    // Sorting goes by character code: names that begin with a digit come before those that begin
    // with a letter.
    std::sort(names.begin(), names.end());
    return names;
}
