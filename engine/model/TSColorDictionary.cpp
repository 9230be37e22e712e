#include "TSColorDictionary.h"

#include "TSFontSubstitution.h"

#include <QVariantList>
#include <cstring>

QVariantMap fontDictionaryRepresentation(const QFont& font)
{
    return {{QStringLiteral("FontName"), font.family()}, {QStringLiteral("FontSize"), float(font.pointSizeF())}};
}

std::optional<QFont> fontWithDictionaryRepresentation(const QVariantMap& dictionary)
{
    const QString name = dictionary.value(QStringLiteral("FontName")).toString();
    if (name.isEmpty())
        return std::nullopt;
    // A family not installed here is shown in what fontconfig chooses for it.
    QFont font(TSFontSubstitution::familyFor(name).family);
    const double size = dictionary.value(QStringLiteral("FontSize")).toFloat();
    if (size > 0)
        font.setPointSizeF(size);
    return font;
}

QVariantMap colorDictionaryRepresentation(const QColor& color)
{
    if (!color.isValid())
        return {};
    const QColor rgb = color.toRgb();
    return {{QStringLiteral("ColorSpace"), TSCalibratedRGBColorSpace},
            {QStringLiteral("Components"), QVariantList{float(rgb.redF()), float(rgb.greenF()), float(rgb.blueF())}}};
}

std::optional<QColor> colorWithDictionaryRepresentation(const QVariantMap& dictionary)
{
    if (!dictionary.contains(QStringLiteral("ColorSpace")))
        return std::nullopt;
    const QVariantList components = dictionary.value(QStringLiteral("Components")).toList();
    if (components.size() != 3)
        return std::nullopt;
    auto unit = [](const QVariant& v) { return std::clamp(v.toDouble(), 0.0, 1.0); };
    return QColor::fromRgbF(float(unit(components[0])), float(unit(components[1])), float(unit(components[2])), 1.0f);
}

QByteArray scriptingRGBColorData(const QColor& color)
{
    const QColor rgb = color.toRgb();
    const quint16 values[3] = {quint16(rgb.redF() * 65535.0), quint16(rgb.greenF() * 65535.0), quint16(rgb.blueF() * 65535.0)};
    return QByteArray(reinterpret_cast<const char*>(values), sizeof values);
}

std::optional<QColor> colorWithScriptingRGBData(const QByteArray& data)
{
    if (data.size() != 6)
        return std::nullopt;
    quint16 values[3];
    std::memcpy(values, data.constData(), sizeof values);
    return QColor::fromRgbF(values[0] / 65535.0f, values[1] / 65535.0f, values[2] / 65535.0f, 1.0f);
}
