#include "ODNumberStyle.h"

#include <QColor>

namespace {
const QString TextName = QStringLiteral("number:text");
const QString DecimalPlaces = QStringLiteral("number:decimal-places");
const QString MinIntegerDigits = QStringLiteral("number:min-integer-digits");
const QString Grouping = QStringLiteral("number:grouping");
const QString Volatile = QStringLiteral("style:volatile");
const QString True = QStringLiteral("true");

Ref<ODXMLElement> textElement(const QString& text)
{
    auto element = makeRef<ODXMLElement>(TextName);
    if (!text.isEmpty())
        element->addChild(makeRef<ODXMLText>(text));
    return element;
}
} // namespace

ODNumberStyle::ODNumberStyle()
    : ODNumberStyle(QStringLiteral("number:number-style"), QStringLiteral("number:number"))
{
}

ODNumberStyle::ODNumberStyle(const QString& rootName, const QString& childName)
    : ODDataStyle(rootName)
    , m_childName(childName)
{
    setChildAttribute(QStringLiteral("1"), MinIntegerDigits);
}

Ref<ODNumberStyle> ODNumberStyle::newInstance() const
{
    return makeRef<ODNumberStyle>();
}

ODXMLElement* ODNumberStyle::existingChild() const
{
    return root()->firstElement(m_childName);
}

ODXMLElement* ODNumberStyle::child()
{
    if (ODXMLElement* element = existingChild())
        return element;
    auto element = makeRef<ODXMLElement>(m_childName);
    root()->addChild(element);
    return element.get();
}

QString ODNumberStyle::childAttributeForName(const QString& name) const
{
    const ODXMLElement* element = existingChild();
    return element ? element->attributeValue(name) : QString();
}

void ODNumberStyle::setChildAttribute(const QString& value, const QString& name)
{
    child()->setAttribute(name, value);
}

void ODNumberStyle::removeChildAttributeForName(const QString& name)
{
    child()->removeAttribute(name);
}

int ODNumberStyle::decimalPlaces() const
{
    return childAttributeForName(DecimalPlaces).toInt();
}

void ODNumberStyle::setDecimalPlaces(int places)
{
    setChildAttribute(stringFromInt(places), DecimalPlaces);
}

int ODNumberStyle::minIntegerDigits() const
{
    return childAttributeForName(MinIntegerDigits).toInt();
}

void ODNumberStyle::setMinIntegerDigits(int digits)
{
    setChildAttribute(stringFromInt(digits), MinIntegerDigits);
}

bool ODNumberStyle::isGrouping() const
{
    return childAttributeForName(Grouping) == True;
}

void ODNumberStyle::setGrouping(bool grouping)
{
    if (grouping)
        setChildAttribute(True, Grouping);
    else
        removeChildAttributeForName(Grouping);
}

bool ODNumberStyle::isVolatile() const
{
    return root()->attributeValue(Volatile) == True;
}

void ODNumberStyle::setVolatile(bool isVolatile)
{
    if (isVolatile)
        setAttribute(True, Volatile);
    else
        removeAttributeForName(Volatile);
}

bool ODNumberStyle::isNegativeInRed() const
{
    return textPropertiesElement() != nullptr;
}

void ODNumberStyle::setNegativeInRed(bool red, bool withSign)
{
    Q_UNUSED(withSign);
    const QString prefix = prefixText();
    if (red) {
        setTextProperty(stringFromColor(QColor(Qt::red)), QStringLiteral("fo:color"));
        setPrefixText(prefix);
    } else if (ODXMLElement* properties = textPropertiesElement()) {
        removeElement(properties);
        // The "-" belonged to the red form; left in place it would show on positive values.
        if (prefixTextElement())
            setPrefixText(prefix);
    }
}

int ODNumberStyle::numberChildIndex() const
{
    return root()->indexOfChild(existingChild());
}

ODXMLElement* ODNumberStyle::prefixTextElement() const
{
    for (const Ref<ODXMLNode>& node : root()->children()) {
        const ODXMLElement* element = node->asElement();
        if (!element)
            continue;
        if (element->name() == m_childName)
            break;
        if (element->name() == TextName)
            return node->asElement();
    }
    return nullptr;
}

QString ODNumberStyle::prefixText() const
{
    const ODXMLElement* element = prefixTextElement();
    if (!element)
        return QString();
    QString text = element->stringValue();
    if (text.isNull())
        text = QLatin1String("");
    if (isNegativeInRed() && text.endsWith(QLatin1Char('-')))
        text.chop(1);
    return text;
}

void ODNumberStyle::setPrefixText(const QString& text)
{
    QString value = text.isNull() ? QString() : text;
    if (isNegativeInRed())
        value += QLatin1Char('-');
    Ref<ODXMLElement> element = textElement(value);
    if (ODXMLElement* old = prefixTextElement())
        removeElement(old);
    insertElementBeforeElement(element, child());
}

QString ODNumberStyle::suffixText() const
{
    const int index = numberChildIndex();
    if (index < 0)
        return QString();
    for (int i = index + 1; i < root()->childCount(); ++i) {
        const ODXMLElement* element = root()->childAt(i)->asElement();
        if (element && element->name() == TextName) {
            QString text = element->stringValue();
            return text.isNull() ? QStringLiteral("") : text;
        }
    }
    return QString();
}

void ODNumberStyle::setSuffixText(const QString& text)
{
    insertElementAfterElement(textElement(text), child());
}
