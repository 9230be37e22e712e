#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QVariantMap>
#include <optional>

// Plain dictionary forms of fonts and colours (styles and border lines store them in user
// defaults and named-style lists), and the 16-bit RGB form that scripting exchanges.

inline const QString TSCalibratedRGBColorSpace = QStringLiteral("NSCalibratedRGBColorSpace");

// {"FontName", "FontSize"}.
QVariantMap fontDictionaryRepresentation(const QFont& font);
// The named font at the size, or nothing when no such family is installed.
std::optional<QFont> fontWithDictionaryRepresentation(const QVariantMap& dictionary);

// {"ColorSpace", "Components": [r, g, b]}; empty for an invalid colour.
QVariantMap colorDictionaryRepresentation(const QColor& color);
// An opaque RGB colour, or nothing when the dictionary is not of that shape.
std::optional<QColor> colorWithDictionaryRepresentation(const QVariantMap& dictionary);

// Six bytes: red, green and blue as unsigned 16-bit values in the machine's byte order.
QByteArray scriptingRGBColorData(const QColor& color);
std::optional<QColor> colorWithScriptingRGBData(const QByteArray& data);
