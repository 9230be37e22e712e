#include "ODObject.h"

#include "DecimalText.h"

#include <QColor>
#include <QDateTime>
#include <QStringList>
#include <QtDebug>

#include <cmath>

namespace {

QString centimetres(float points)
{
    float x = float(double(points) * 254 / 72 / 100);
    x = x * 1000.0f;
    float rounded = std::floor(x);
    if (x - rounded >= 0.5f)
        rounded = std::ceil(x);
    return ODObject::stringFromFloat(rounded / 1000.0f) + QLatin1String("cm");
}

} // namespace

ODObject::ODObject(const QString& rootName)
    : m_root(makeRef<ODXMLElement>(rootName))
{
}

ODObject::~ODObject() = default;

void ODObject::setRoot(const Ref<ODXMLElement>& root)
{
    m_root = root;
}

void ODObject::setAttribute(const QString& value, const QString& name)
{
    m_root->setAttribute(name, value);
}

void ODObject::removeAttributeForName(const QString& name)
{
    m_root->removeAttribute(name);
}

void ODObject::setRepeatAttribute(int count, const QString& name)
{
    if (count > 1)
        setAttribute(stringFromInt(count), name);
    else
        removeAttributeForName(name);
}

ODXMLElement* ODObject::elementWithName(const QString& name) const
{
    return m_root->firstElement(name);
}

void ODObject::insertElementBeforeElement(const Ref<ODXMLNode>& element, const ODXMLNode* reference)
{
    if (!element || !reference)
        return;
    const int index = m_root->indexOfChild(reference);
    if (index >= 0)
        m_root->insertChild(element, index);
}

void ODObject::insertElementAfterElement(const Ref<ODXMLNode>& element, const ODXMLNode* reference)
{
    if (!element || !reference)
        return;
    const int index = m_root->indexOfChild(reference);
    if (index < 0)
        return;
    if (index + 1 < m_root->childCount())
        m_root->insertChild(element, index + 1);
    else
        m_root->addChild(element);
}

void ODObject::removeElement(const ODXMLNode* element)
{
    if (element)
        m_root->removeChildAt(m_root->indexOfChild(element));
}

QString ODObject::stringFromInt(int value)
{
    // Decimal places, digits and spans are small numbers that every cell repeats: shared texts.
    static const QStringList small = [] {
        QStringList texts;
        for (int i = 0; i < 100; ++i)
            texts << QString::number(i);
        return texts;
    }();
    if (value >= 0 && value < small.size())
        return small[value];
    return QString::number(value);
}

QString ODObject::stringFromFloat(float value)
{
    return DecimalText::rounded(double(value), 3);
}

QString ODObject::stringFromDouble(double value)
{
    // The shortest text that reads back as the value: an exponent where plain digits would
    // need more than twenty places, as the number type of the format allows.
    return DecimalText::shortest(value);
}

QString ODObject::stringFromPoint(float value)
{
    return stringFromFloat(value) + QLatin1String("pt");
}

QString ODObject::stringFromWidth(float points)
{
    return centimetres(points);
}

QString ODObject::stringFromHeight(float points)
{
    return centimetres(points);
}

QString ODObject::stringFromBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString ODObject::stringFromDate(const QDateTime& date)
{
    const QDate day = date.date();
    const QTime time = date.time();
    QString text = QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
    if (time.hour() != 0 || time.minute() != 0 || time.second() != 0 || time.msec() != 0)
        text += QString::asprintf("T%02d:%02d:%02d", time.hour(), time.minute(), time.second()) + stringFromMilliseconds(time.msec());
    return text;
}

QString ODObject::stringFromMilliseconds(int milliseconds)
{
    if (milliseconds <= 0)
        return QString();
    QString text = QString::asprintf(".%03d", milliseconds % 1000);
    while (text.endsWith(u'0'))
        text.chop(1);
    return text;
}

QString ODObject::stringFromTime(const QDateTime& date)
{
    const QTime time = date.time();
    const int dayOfMonth = date.date().day();
    int hours = time.hour();
    if (dayOfMonth >= 2)
        hours += 24 * (dayOfMonth - 1);
    return QString::asprintf("PT%dH%dM%d", hours, time.minute(), time.second()) + stringFromMilliseconds(time.msec()) + u'S';
}

QString ODObject::stringFromColor(const QColor& color)
{
    if (!color.isValid()) {
        qWarning().noquote() << "Can't convert color to genericRGBColorSpace!";
        return QStringLiteral("#000000");
    }
    // From the 16-bit components in whole numbers: a colour given as 8-bit values keeps them.
    const QRgba64 rgb = color.rgba64();
    static const char hex[] = "0123456789abcdef";
    char text[7] = {'#'};
    int n = 1;
    for (quint16 component : {rgb.red(), rgb.green(), rgb.blue()}) {
        const unsigned byte = unsigned(component) * 255u / 65535u;
        text[n++] = hex[byte >> 4];
        text[n++] = hex[byte & 15];
    }
    return QString::fromLatin1(text, 7);
}
