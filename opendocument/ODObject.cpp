#include "ODObject.h"

#include <QColor>
#include <QDateTime>
#include <QStringList>
#include <QtDebug>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// The shortest decimal text that reads back as the value, rounded half to even to at
// most maxFraction fraction digits, without exponent, grouping or trailing zeros.
// Readers expect the digits 0-9, "." and "-", whatever the user's locale.
QString decimalText(double value, int maxFraction)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");

    char text[64];
    const char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
    const bool negative = text[0] == '-';
    const char* e = std::find(static_cast<const char*>(text), end, 'e');
    char digits[32];
    int count = 0;
    for (const char* p = negative ? text + 1 : text; p < e; ++p)
        if (*p != '.')
            digits[count++] = *p;
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, exponent);
    // Digits before the decimal point: the first digit stands at 10^exponent.
    int point = exponent + 1;

    const int keep = point + maxFraction;
    if (keep < count) {
        if (keep < 0) {
            count = 0;
        } else {
            const char next = digits[keep];
            bool restNonZero = false;
            for (int i = keep + 1; i < count && !restNonZero; ++i)
                restNonZero = digits[i] != '0';
            const bool lastOdd = keep > 0 && (digits[keep - 1] - '0') % 2 == 1;
            const bool up = next > '5' || (next == '5' && (restNonZero || lastOdd));
            count = keep;
            if (up) {
                int i = count - 1;
                while (i >= 0 && digits[i] == '9')
                    digits[i--] = '0';
                if (i >= 0) {
                    ++digits[i];
                } else {
                    std::memmove(digits + 1, digits, std::size_t(count));
                    digits[0] = '1';
                    ++count;
                    ++point;
                }
            }
        }
    }
    while (count > 0 && digits[count - 1] == '0')
        --count;
    if (count == 0)
        return QStringLiteral("0");

    // At most 20 fraction digits and 309 integer digits.
    char out[400];
    int n = 0;
    if (negative)
        out[n++] = '-';
    if (point <= 0) {
        out[n++] = '0';
        out[n++] = '.';
        for (int i = point; i < 0; ++i)
            out[n++] = '0';
        std::memcpy(out + n, digits, std::size_t(count));
        n += count;
    } else if (point >= count) {
        std::memcpy(out + n, digits, std::size_t(count));
        n += count;
        for (int i = count; i < point; ++i)
            out[n++] = '0';
    } else {
        std::memcpy(out + n, digits, std::size_t(point));
        n += point;
        out[n++] = '.';
        std::memcpy(out + n, digits + point, std::size_t(count - point));
        n += count - point;
    }
    return QString::fromLatin1(out, n);
}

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
    return decimalText(double(value), 3);
}

QString ODObject::stringFromDouble(double value)
{
    return decimalText(value, 20);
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
    if (time.hour() != 0 || time.minute() != 0 || time.second() != 0)
        text += QString::asprintf("T%02d:%02d:%02d", time.hour(), time.minute(), time.second());
    return text;
}

QString ODObject::stringFromTime(const QDateTime& date)
{
    const QTime time = date.time();
    const int dayOfMonth = date.date().day();
    int hours = time.hour();
    if (dayOfMonth >= 2)
        hours += 24 * (dayOfMonth - 1);
    return QString::asprintf("PT%dH%dM%dS", hours, time.minute(), time.second());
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
