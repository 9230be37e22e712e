#include "ArchivedForms.h"

#include <QList>
#include <algorithm>

namespace {
const QString colorSpaceKey = QStringLiteral("NSColorSpace");
const QString rgbKey = QStringLiteral("NSRGB");
const QString whiteKey = QStringLiteral("NSWhite");
const QString fontNameKey = QStringLiteral("NSName");
const QString fontSizeKey = QStringLiteral("NSSize");

// Colour spaces of archived colours: calibrated and device RGB, calibrated and device white.
enum { CalibratedRGB = 1, DeviceRGB = 2, CalibratedWhite = 3, DeviceWhite = 4 };

// Components as ASCII numbers separated by spaces, ending in a NUL.
QByteArray componentText(std::initializer_list<double> components)
{
    QByteArray text;
    for (double c : components) {
        if (!text.isEmpty())
            text += ' ';
        text += QByteArray::number(c, 'g', 9);
    }
    text += '\0';
    return text;
}

QList<double> components(const QByteArray& text)
{
    QList<double> values;
    for (const QByteArray& part : text.left(text.indexOf('\0') < 0 ? text.size() : text.indexOf('\0')).split(' ')) {
        bool ok = false;
        const double v = part.trimmed().toDouble(&ok);
        if (ok)
            values.append(std::clamp(v, 0.0, 1.0));
    }
    return values;
}

// Bold and italic travel in the name, as in PostScript font names ("Family-BoldItalic").
const QString boldSuffix = QStringLiteral("Bold");
const QString italicSuffix = QStringLiteral("Italic");
} // namespace

ArchivedNull* ArchivedNull::shared()
{
    static const Ref<ArchivedNull> marker = makeRef<ArchivedNull>();
    return marker.get();
}

void ArchivedColor::encodeWithCoder(KeyedArchiver& coder) const
{
    const QColor rgb = m_color.toRgb();
    coder.encodeInt(CalibratedRGB, colorSpaceKey);
    if (rgb.alphaF() < 1.0)
        coder.encodeData(componentText({rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()}), rgbKey);
    else
        coder.encodeData(componentText({rgb.redF(), rgb.greenF(), rgb.blueF()}), rgbKey);
}

void ArchivedColor::initWithCoder(KeyedUnarchiver& coder)
{
    m_color = QColor();
    const auto space = coder.decodeInt(colorSpaceKey);
    if (space == CalibratedRGB || space == DeviceRGB) {
        const QList<double> c = components(coder.decodeData(rgbKey));
        if (c.size() >= 3)
            m_color = QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2]), c.size() >= 4 ? float(c[3]) : 1.0f);
    } else if (space == CalibratedWhite || space == DeviceWhite) {
        const QList<double> c = components(coder.decodeData(whiteKey));
        if (!c.isEmpty())
            m_color = QColor::fromRgbF(float(c[0]), float(c[0]), float(c[0]), c.size() >= 2 ? float(c[1]) : 1.0f);
    }
}

void ArchivedFont::encodeWithCoder(KeyedArchiver& coder) const
{
    QString traits;
    if (m_font.bold())
        traits += boldSuffix;
    if (m_font.italic())
        traits += italicSuffix;
    coder.encodeString(traits.isEmpty() ? m_font.family() : m_font.family() + u'-' + traits, fontNameKey);
    coder.encodeDouble(m_font.pixelSize() > 0 ? m_font.pixelSize() : m_font.pointSizeF(), fontSizeKey);
}

void ArchivedFont::initWithCoder(KeyedUnarchiver& coder)
{
    QString name = coder.decodeString(fontNameKey);
    bool bold = false;
    bool italic = false;
    const int dash = name.lastIndexOf(u'-');
    if (dash > 0) {
        const QString traits = name.mid(dash + 1);
        if (traits == boldSuffix || traits == italicSuffix || traits == boldSuffix + italicSuffix) {
            bold = traits.startsWith(boldSuffix);
            italic = traits.endsWith(italicSuffix);
            name.truncate(dash);
        }
    }
    m_font = name.isEmpty() ? QFont() : QFont(name);
    const double size = coder.decodeDouble(fontSizeKey);
    if (size > 0 && size < 10000)
        m_font.setPointSizeF(size);
    m_font.setBold(bold);
    m_font.setItalic(italic);
}

namespace {
const bool registered = [] {
    KeyedUnarchiver::registerClass(QStringLiteral("NSNull"), []() -> Codable* { return new ArchivedNull; });
    KeyedUnarchiver::registerClass(QStringLiteral("NSColor"), []() -> Codable* { return new ArchivedColor; });
    KeyedUnarchiver::registerClass(QStringLiteral("NSFont"), []() -> Codable* { return new ArchivedFont; });
    return true;
}();
} // namespace
