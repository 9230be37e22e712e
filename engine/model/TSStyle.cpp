#include "TSStyle.h"

#include "ArchivedForms.h"
#include "Exception.h"
#include "ObjectVariant.h"
#include "TSCustomDateFormatter.h"
#include "TSDateFormatter.h"
#include "TSColor.h"
#include "TSColorDictionary.h"
#include "TSFormatter.h"
#include "TSLine.h"
#include "TSPointDevice.h"
#include "TSStandardFormatter.h"
#include "TSStyleManager.h"
#include "TSTextMeasurer.h"
#include "UserDefaults.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QTextLayout>
#include <cmath>
#include <typeinfo>

namespace {

QFont userFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(11.0);
    return font;
}

const QString SampleText = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");

template <typename T>
bool sameRef(const Ref<T>& a, const Ref<T>& b)
{
    if (a.get() == b.get())
        return true;
    if (!a || !b)
        return false;
    return a->isEqual(b.get());
}

std::size_t combine(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

std::size_t lineHash(const Ref<TSLine>& line)
{
    if (!line)
        return 0;
    return combine(std::size_t(line->priority()) * 131 + std::size_t(line->lineType()),
                   line->color().isValid() ? quint64(line->color().rgba64()) : 1);
}

} // namespace

TSStyle::TSStyle()
    : m_font(userFont())
    , m_fontColor(Qt::black)
    , m_backgroundColor(TSColor::clearColor())
    , m_format(TSFormatter::standardFormatter())
{
}

TSStyle::TSStyle(const TSStyle* other)
{
    if (!other) {
        m_horizontalAlignment = 0;
        m_verticalAlignment = 0;
        m_topInset = m_bottomInset = 0.0f;
        return;
    }
    m_horizontalAlignment = other->m_horizontalAlignment;
    m_verticalAlignment = other->m_verticalAlignment;
    m_automaticLineBreak = other->m_automaticLineBreak;
    m_spellCheckerLanguage = other->m_spellCheckerLanguage;
    m_font = other->m_font;
    m_fontColor = other->m_fontColor;
    m_backgroundColor = other->m_backgroundColor;
    m_backgroundIsShared = other->m_backgroundIsShared;
    m_format = other->m_format;
    m_topLine = other->m_topLine;
    m_bottomLine = other->m_bottomLine;
    m_leftLine = other->m_leftLine;
    m_rightLine = other->m_rightLine;
    m_topInset = other->m_topInset;
    m_bottomInset = other->m_bottomInset;
    m_leftInset = other->m_leftInset;
    m_rightInset = other->m_rightInset;
    m_defaultFontHeight = other->m_defaultFontHeight;
}

TSStyle::TSStyle(const QVariantMap& d) : TSStyle()
{
    auto has = [&](const char* key) { return d.contains(QLatin1String(key)); };
    auto at = [&](const char* key) { return d.value(QLatin1String(key)); };
    if (has("HorizontalAlignment"))
        m_horizontalAlignment = at("HorizontalAlignment").toInt();
    if (has("VerticalAlignment"))
        m_verticalAlignment = at("VerticalAlignment").toInt();
    if (has("AutomaticLineBreak"))
        m_automaticLineBreak = at("AutomaticLineBreak").toBool();
    if (has("SpellCheckerLanguage"))
        m_spellCheckerLanguage = at("SpellCheckerLanguage").toString();
    if (has("Font"))
        if (auto font = fontWithDictionaryRepresentation(at("Font").toMap()))
            setFont(*font);
    if (has("FontColor"))
        if (auto color = colorWithDictionaryRepresentation(at("FontColor").toMap()))
            m_fontColor = *color;
    if (has("BackgroundColor"))
        if (auto color = colorWithDictionaryRepresentation(at("BackgroundColor").toMap()))
            setBackgroundColor(*color);
    if (has("Format"))
        if (Ref<TSFormatter> format = TSFormatter::formatterWithDictionaryRepresentation(at("Format").toMap()))
            m_format = format;
    if (has("TopLine"))
        m_topLine = TSLine::lineWithDictionaryRepresentation(at("TopLine").toMap());
    if (has("BottomLine"))
        m_bottomLine = TSLine::lineWithDictionaryRepresentation(at("BottomLine").toMap());
    if (has("LeftLine"))
        m_leftLine = TSLine::lineWithDictionaryRepresentation(at("LeftLine").toMap());
    if (has("RightLine"))
        m_rightLine = TSLine::lineWithDictionaryRepresentation(at("RightLine").toMap());
    if (has("TopInset"))
        m_topInset = at("TopInset").toFloat();
    if (has("BottomInset"))
        m_bottomInset = at("BottomInset").toFloat();
    if (has("LeftInset"))
        m_leftInset = at("LeftInset").toFloat();
    if (has("RightInset"))
        m_rightInset = at("RightInset").toFloat();
}

TSStyle::~TSStyle()
{
    TSStyleManager::removeStyle(this);
}

Ref<TSStyle> TSStyle::defaultStyle()
{
    UserDefaults& defaults = UserDefaults::standard();
    const QVariant stored = defaults.value(TSUserDefaultsDefaultStyle);
    if (stored.isValid() && !stored.isNull())
        return makeRef<TSStyle>(stored.toMap());
    auto style = makeRef<TSStyle>();
    const QString language = defaults.stringForKey(QStringLiteral("SpellCheckerLanguage"));
    if (!language.isEmpty())
        style->m_spellCheckerLanguage = language;
    return style;
}

bool TSStyle::hasBackground() const
{
    return m_backgroundColor.isValid() && m_backgroundColor != TSColor::clearColor();
}

void TSStyle::setFont(const QFont& font)
{
    m_defaultFontHeight = 0.0f;
    m_font = font;
}

void TSStyle::setBackgroundColor(const QColor& color)
{
    m_backgroundIsShared = &color == &TSColor::clearColor();
    m_backgroundColor = color;
}

void TSStyle::setFormat(TSFormatter* format)
{
    m_format = format;
}

void TSStyle::setTopLine(TSLine* line) { m_topLine = line; }
void TSStyle::setBottomLine(TSLine* line) { m_bottomLine = line; }
void TSStyle::setLeftLine(TSLine* line) { m_leftLine = line; }
void TSStyle::setRightLine(TSLine* line) { m_rightLine = line; }

void TSStyle::calcDefaultFontHeight() const
{
    // Measuring needs the GUI font system; without it the estimate below serves.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    QTextLayout layout(SampleText, m_font, pointDevice());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(std::numeric_limits<float>::max());
    layout.endLayout();
    m_defaultFontHeight = float(layout.boundingRect().height()) - 1.0f;
}

float TSStyle::defaultFontHeight() const
{
    if (const TSTextMeasurer* measurer = TSTextMeasurer::installed())
        return measurer->lineHeight(m_font);
    if (!(m_defaultFontHeight > 0.0f))
        calcDefaultFontHeight();
    if (m_defaultFontHeight > 0.0f)
        return m_defaultFontHeight;
    return std::trunc(float(m_font.pointSizeF()) * 1.1f);
}

Ref<TSStyle> TSStyle::converted(const std::function<void(TSStyle&)>& change) const
{
    Ref<TSStyle> copy = styleWithStyle(this);
    change(*copy);
    return m_styleManager ? m_styleManager->addStyle(copy.get()) : copy;
}

Ref<TSStyle> TSStyle::convertStyleToHorizontalAlignment(int a) const { return converted([a](TSStyle& s) { s.m_horizontalAlignment = a; }); }
Ref<TSStyle> TSStyle::convertStyleToVerticalAlignment(int a) const { return converted([a](TSStyle& s) { s.m_verticalAlignment = a; }); }
Ref<TSStyle> TSStyle::convertStyleToAutomaticLineBreak(bool b) const { return converted([b](TSStyle& s) { s.m_automaticLineBreak = b; }); }
Ref<TSStyle> TSStyle::convertStyleToSpellCheckerLanguage(const QString& l) const { return converted([&l](TSStyle& s) { s.m_spellCheckerLanguage = l; }); }
Ref<TSStyle> TSStyle::convertStyleToFont(const QFont& f) const { return converted([&f](TSStyle& s) { s.setFont(f); }); }
Ref<TSStyle> TSStyle::convertStyleToFontColor(const QColor& c) const { return converted([&c](TSStyle& s) { s.m_fontColor = c; }); }
Ref<TSStyle> TSStyle::convertStyleToBackgroundColor(const QColor& c) const { return converted([&c](TSStyle& s) { s.setBackgroundColor(c); }); }
Ref<TSStyle> TSStyle::convertStyleToFormat(TSFormatter* f) const { return converted([f](TSStyle& s) { s.m_format = f; }); }
Ref<TSStyle> TSStyle::convertStyleToTopLine(TSLine* l) const { return converted([l](TSStyle& s) { s.m_topLine = l; }); }
Ref<TSStyle> TSStyle::convertStyleToBottomLine(TSLine* l) const { return converted([l](TSStyle& s) { s.m_bottomLine = l; }); }
Ref<TSStyle> TSStyle::convertStyleToLeftLine(TSLine* l) const { return converted([l](TSStyle& s) { s.m_leftLine = l; }); }
Ref<TSStyle> TSStyle::convertStyleToRightLine(TSLine* l) const { return converted([l](TSStyle& s) { s.m_rightLine = l; }); }
Ref<TSStyle> TSStyle::convertStyleToTopInset(float v) const { return converted([v](TSStyle& s) { s.m_topInset = v; }); }
Ref<TSStyle> TSStyle::convertStyleToBottomInset(float v) const { return converted([v](TSStyle& s) { s.m_bottomInset = v; }); }
Ref<TSStyle> TSStyle::convertStyleToLeftInset(float v) const { return converted([v](TSStyle& s) { s.m_leftInset = v; }); }
Ref<TSStyle> TSStyle::convertStyleToRightInset(float v) const { return converted([v](TSStyle& s) { s.m_rightInset = v; }); }

Ref<TSStyle> TSStyle::convertStyleToValue(const QVariant& value, const QString& key) const
{
    Ref<TSStyle> copy = styleWithStyle(this);
    copy->setValueForKey(value, key);
    return m_styleManager ? m_styleManager->addStyle(copy.get()) : copy;
}

void TSStyle::setValueForKey(const QVariant& value, const QString& key)
{
    if (key == u"horizontalAlignment")
        m_horizontalAlignment = value.toInt();
    else if (key == u"verticalAlignment")
        m_verticalAlignment = value.toInt();
    else if (key == u"automaticLineBreak")
        m_automaticLineBreak = value.toBool();
    else if (key == u"spellCheckerLanguage")
        m_spellCheckerLanguage = value.toString();
    else if (key == u"font")
        setFont(value.value<QFont>());
    else if (key == u"fontColor")
        m_fontColor = value.value<QColor>();
    else if (key == u"backgroundColor")
        setBackgroundColor(value.value<QColor>());
    else if (key == u"format")
        m_format = variantObject<TSFormatter>(value);
    else if (key == u"topLine")
        m_topLine = variantObject<TSLine>(value);
    else if (key == u"bottomLine")
        m_bottomLine = variantObject<TSLine>(value);
    else if (key == u"leftLine")
        m_leftLine = variantObject<TSLine>(value);
    else if (key == u"rightLine")
        m_rightLine = variantObject<TSLine>(value);
    else if (key == u"topInset")
        m_topInset = value.toFloat();
    else if (key == u"bottomInset")
        m_bottomInset = value.toFloat();
    else if (key == u"leftInset")
        m_leftInset = value.toFloat();
    else if (key == u"rightInset")
        m_rightInset = value.toFloat();
    else
        throw Exception(QStringLiteral("NSUnknownKeyException"), QStringLiteral("TSStyle has no key %1").arg(key));
}

QVariant TSStyle::valueForKey(const QString& key) const
{
    if (key == u"horizontalAlignment")
        return m_horizontalAlignment;
    if (key == u"verticalAlignment")
        return m_verticalAlignment;
    if (key == u"automaticLineBreak")
        return m_automaticLineBreak;
    if (key == u"spellCheckerLanguage")
        return m_spellCheckerLanguage;
    if (key == u"font")
        return m_font;
    if (key == u"fontColor")
        return m_fontColor;
    if (key == u"backgroundColor")
        return m_backgroundColor;
    if (key == u"format")
        return objectVariant(m_format.get());
    if (key == u"topLine")
        return objectVariant(m_topLine.get());
    if (key == u"bottomLine")
        return objectVariant(m_bottomLine.get());
    if (key == u"leftLine")
        return objectVariant(m_leftLine.get());
    if (key == u"rightLine")
        return objectVariant(m_rightLine.get());
    if (key == u"topInset")
        return m_topInset;
    if (key == u"bottomInset")
        return m_bottomInset;
    if (key == u"leftInset")
        return m_leftInset;
    if (key == u"rightInset")
        return m_rightInset;
    throw Exception(QStringLiteral("NSUnknownKeyException"), QStringLiteral("TSStyle has no key %1").arg(key));
}

bool TSStyle::isEqual(const TSStyle* other) const
{
    if (other == this)
        return true;
    if (!other || typeid(*other) != typeid(TSStyle) || typeid(*this) != typeid(TSStyle))
        return false;
    return m_horizontalAlignment == other->m_horizontalAlignment
        && m_verticalAlignment == other->m_verticalAlignment
        && m_automaticLineBreak == other->m_automaticLineBreak
        && m_spellCheckerLanguage.isNull() == other->m_spellCheckerLanguage.isNull()
        && m_spellCheckerLanguage == other->m_spellCheckerLanguage
        && m_font == other->m_font
        && m_fontColor == other->m_fontColor
        && m_backgroundColor == other->m_backgroundColor
        && sameRef(m_format, other->m_format)
        && sameRef(m_topLine, other->m_topLine)
        && sameRef(m_bottomLine, other->m_bottomLine)
        && sameRef(m_leftLine, other->m_leftLine)
        && sameRef(m_rightLine, other->m_rightLine)
        && m_topInset == other->m_topInset
        && m_bottomInset == other->m_bottomInset
        && m_leftInset == other->m_leftInset
        && m_rightInset == other->m_rightInset;
}

std::size_t TSStyle::hash() const
{
    std::size_t h = std::size_t(m_horizontalAlignment) * 7 + std::size_t(m_verticalAlignment) * 3 + m_automaticLineBreak;
    h = combine(h, qHash(m_spellCheckerLanguage));
    h = combine(h, qHash(m_font));
    h = combine(h, quint64(m_fontColor.rgba64()));
    h = combine(h, quint64(m_backgroundColor.rgba64()));
    h = combine(h, m_format ? m_format->hash() : 0);
    h = combine(h, lineHash(m_topLine));
    h = combine(h, lineHash(m_bottomLine));
    h = combine(h, lineHash(m_leftLine));
    h = combine(h, lineHash(m_rightLine));
    for (float inset : {m_topInset, m_bottomInset, m_leftInset, m_rightInset})
        h = combine(h, std::hash<float>()(inset));
    return h;
}

QVariantMap TSStyle::dictionaryRepresentation() const
{
    QVariantMap d{
        {QStringLiteral("HorizontalAlignment"), m_horizontalAlignment},
        {QStringLiteral("VerticalAlignment"), m_verticalAlignment},
        {QStringLiteral("AutomaticLineBreak"), m_automaticLineBreak},
        {QStringLiteral("TopInset"), m_topInset},
        {QStringLiteral("BottomInset"), m_bottomInset},
        {QStringLiteral("LeftInset"), m_leftInset},
        {QStringLiteral("RightInset"), m_rightInset},
    };
    if (!m_spellCheckerLanguage.isNull())
        d.insert(QStringLiteral("SpellCheckerLanguage"), m_spellCheckerLanguage);
    d.insert(QStringLiteral("Font"), fontDictionaryRepresentation(m_font));
    if (m_fontColor.isValid())
        d.insert(QStringLiteral("FontColor"), colorDictionaryRepresentation(m_fontColor));
    // The shared no-fill colour itself is left out; any other white is a fill.
    if (m_backgroundColor.isValid() && !m_backgroundIsShared)
        d.insert(QStringLiteral("BackgroundColor"), colorDictionaryRepresentation(m_backgroundColor));
    if (m_format)
        d.insert(QStringLiteral("Format"), m_format->dictionaryRepresentation());
    if (m_topLine)
        d.insert(QStringLiteral("TopLine"), m_topLine->dictionaryRepresentation());
    if (m_bottomLine)
        d.insert(QStringLiteral("BottomLine"), m_bottomLine->dictionaryRepresentation());
    if (m_leftLine)
        d.insert(QStringLiteral("LeftLine"), m_leftLine->dictionaryRepresentation());
    if (m_rightLine)
        d.insert(QStringLiteral("RightLine"), m_rightLine->dictionaryRepresentation());
    return d;
}

void TSStyle::convertInsets()
{
    m_topInset += 1.0f;
    m_bottomInset += 1.0f;
}

// --- Archive

namespace {

void encodeColor(KeyedArchiver& coder, const QColor& color, const QString& key)
{
    if (color.isValid())
        coder.encodeObject(makeRef<ArchivedColor>(color).get(), key);
}

QColor decodeColor(KeyedUnarchiver& coder, const QString& key)
{
    auto* form = coder.decodeObjectOfClass<ArchivedColor>(key);
    return form ? form->color() : QColor();
}

void encodeLine(KeyedArchiver& coder, const Ref<TSLine>& line, const QString& key)
{
    if (line)
        coder.encodeObject(line.get(), key);
}

TSLine* decodeLine(KeyedUnarchiver& coder, const QString& key)
{
    return coder.decodeObjectOfClass<TSLine>(key);
}

} // namespace

void TSStyle::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encodeInt32(m_horizontalAlignment, QStringLiteral("horizontalAlignment"));
    coder.encodeInt32(m_verticalAlignment, QStringLiteral("verticalAlignment"));
    coder.encodeBool(m_automaticLineBreak, QStringLiteral("automaticLineBreak"));
    if (!m_spellCheckerLanguage.isNull())
        coder.encodeString(m_spellCheckerLanguage, QStringLiteral("spellCheckerLanguage"));
    coder.encodeObject(makeRef<ArchivedFont>(m_font).get(), QStringLiteral("font"));
    encodeColor(coder, m_fontColor, QStringLiteral("fontColor"));
    encodeColor(coder, m_backgroundColor, QStringLiteral("backgroundColor"));
    if (m_format)
        coder.encodeObject(m_format.get(), QStringLiteral("format"));
    encodeLine(coder, m_topLine, QStringLiteral("topLine"));
    encodeLine(coder, m_bottomLine, QStringLiteral("bottomLine"));
    encodeLine(coder, m_leftLine, QStringLiteral("leftLine"));
    encodeLine(coder, m_rightLine, QStringLiteral("rightLine"));
    coder.encodeFloat(m_topInset, QStringLiteral("topInset"));
    coder.encodeFloat(m_bottomInset, QStringLiteral("bottomInset"));
    coder.encodeFloat(m_leftInset, QStringLiteral("leftInset"));
    coder.encodeFloat(m_rightInset, QStringLiteral("rightInset"));
}

void TSStyle::initWithCoder(KeyedUnarchiver& coder)
{
    *this = TSStyle();
    m_horizontalAlignment = coder.decodeInt32(QStringLiteral("horizontalAlignment"));
    m_verticalAlignment = coder.decodeInt32(QStringLiteral("verticalAlignment"));
    m_automaticLineBreak = coder.decodeBool(QStringLiteral("automaticLineBreak"));
    if (coder.containsValueForKey(QStringLiteral("spellCheckerLanguage")))
        m_spellCheckerLanguage = coder.decodeString(QStringLiteral("spellCheckerLanguage"));
    auto* font = coder.decodeObjectOfClass<ArchivedFont>(QStringLiteral("font"));
    m_font = font ? font->font() : QFont();
    m_defaultFontHeight = 0.0f;
    m_fontColor = decodeColor(coder, QStringLiteral("fontColor"));
    m_backgroundColor = decodeColor(coder, QStringLiteral("backgroundColor"));
    m_backgroundIsShared = false;
    if (coder.containsValueForKey(QStringLiteral("format"))) {
        TSFormatter* format = coder.decodeObjectOfClass<TSFormatter>(QStringLiteral("format"));
        // Decoded general and custom-pattern formatters become their shared or proper forms.
        if (format && typeid(*format) == typeid(TSStandardFormatter))
            m_format = TSFormatter::standardFormatter();
        else if (auto* date = dynamic_cast<TSDateFormatter*>(format); date && typeid(*date) == typeid(TSDateFormatter) && date->isCustomFormat())
            m_format = Ref<TSFormatter>(TSCustomDateFormatter::formatterWithFormatString(date->formatString()));
        else
            m_format = format;
    }
    m_topLine = decodeLine(coder, QStringLiteral("topLine"));
    m_bottomLine = decodeLine(coder, QStringLiteral("bottomLine"));
    m_leftLine = decodeLine(coder, QStringLiteral("leftLine"));
    m_rightLine = decodeLine(coder, QStringLiteral("rightLine"));
    for (auto [key, field] : {std::pair{"topInset", &m_topInset}, {"bottomInset", &m_bottomInset}, {"leftInset", &m_leftInset}, {"rightInset", &m_rightInset}})
        if (coder.containsValueForKey(QLatin1String(key)))
            *field = coder.decodeFloat(QLatin1String(key));
}

namespace {
const bool styleRegistered = [] {
    KeyedUnarchiver::registerClass(QStringLiteral("TSStyle"), []() -> Codable* { return new TSStyle; });
    return true;
}();
} // namespace
