#include "ODObject.h"

#include <QColor>
#include <QDateTime>
#include <QtDebug>

#include <charconv>
#include <cmath>
#include <string>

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

    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string text(buffer, result.ptr);
    const bool negative = text.front() == '-';
    const std::size_t e = text.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < e; ++i)
        if (text[i] != '.')
            digits += text[i];
    // Digits before the decimal point: the first digit stands at 10^exponent.
    int point = std::stoi(text.substr(e + 1)) + 1;

    const long keep = long(point) + maxFraction;
    if (keep < long(digits.size())) {
        if (keep < 0) {
            digits.clear();
        } else {
            const char next = digits[std::size_t(keep)];
            const bool restNonZero = digits.find_first_not_of('0', std::size_t(keep) + 1) != std::string::npos;
            const bool lastOdd = keep > 0 && (digits[std::size_t(keep) - 1] - '0') % 2 == 1;
            const bool up = next > '5' || (next == '5' && (restNonZero || lastOdd));
            digits.resize(std::size_t(keep));
            if (up) {
                long i = keep - 1;
                while (i >= 0 && digits[std::size_t(i)] == '9')
                    digits[std::size_t(i--)] = '0';
                if (i >= 0) {
                    ++digits[std::size_t(i)];
                } else {
                    digits.insert(digits.begin(), '1');
                    ++point;
                }
            }
        }
    }
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    if (digits.empty())
        return QStringLiteral("0");

    std::string out = negative ? "-" : "";
    if (point <= 0) {
        out += "0.";
        out.append(std::size_t(-point), '0');
        out += digits;
    } else if (std::size_t(point) >= digits.size()) {
        out += digits;
        out.append(std::size_t(point) - digits.size(), '0');
    } else {
        out += digits.substr(0, std::size_t(point));
        out += '.';
        out += digits.substr(std::size_t(point));
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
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
    auto byte = [](quint16 component) { return unsigned(component) * 255u / 65535u; };
    return QString::asprintf("#%.2x%.2x%.2x", byte(rgb.red()), byte(rgb.green()), byte(rgb.blue()));
}
