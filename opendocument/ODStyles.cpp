#include "ODStyles.h"

#include "ODAutomaticStyles.h"
#include "ODCurrencyStyle.h"
#include "ODMasterStyles.h"
#include "ODNamespaces.h"
#include "ODPercentageStyle.h"
#include "ODStylesList.h"

namespace {

void copyChildAttribute(const ODNumberStyle& from, ODNumberStyle& to, const QString& name)
{
    const QString value = from.childAttributeForName(name);
    if (value.isNull())
        to.removeChildAttributeForName(name);
    else
        to.setChildAttribute(value, name);
}

// The style for values of 0 and more: the red style without its colour and "-".
Ref<ODNumberStyle> positiveTwin(const ODNumberStyle& red)
{
    Ref<ODNumberStyle> twin = red.newInstance();
    twin->setStyleName(red.styleName() + QLatin1String("P0"));
    twin->setVolatile(true);
    twin->setLanguage(red.language());
    twin->setCountry(red.country());
    copyChildAttribute(red, *twin, QStringLiteral("number:decimal-places"));
    copyChildAttribute(red, *twin, QStringLiteral("number:min-integer-digits"));
    copyChildAttribute(red, *twin, QStringLiteral("number:grouping"));
    // Every kind keeps its prefix, or positive values would show less than negative ones;
    // suffixes only where the kind has no fixed one of its own ("%", the currency space).
    const QString prefix = red.prefixText();
    if (!prefix.isNull())
        twin->setPrefixText(prefix);
    if (!dynamic_cast<const ODPercentageStyle*>(&red) && !dynamic_cast<const ODCurrencyStyle*>(&red)) {
        const QString suffix = red.suffixText();
        if (!suffix.isNull())
            twin->setSuffixText(suffix);
    }
    if (auto* currency = dynamic_cast<const ODCurrencyStyle*>(&red))
        static_cast<ODCurrencyStyle&>(*twin).setCurrencySymbol(currency->currencySymbol());
    return twin;
}

} // namespace

ODStyles::ODStyles()
    : ODObject(QStringLiteral("office:document-styles"))
    , m_styles(makeRef<ODStylesList>())
    , m_automaticStyles(makeRef<ODAutomaticStyles>())
    , m_masterStyles(makeRef<ODMasterStyles>())
{
    declareNamespaces(root(), {
        QStringLiteral("office"), QStringLiteral("style"), QStringLiteral("text"), QStringLiteral("table"),
        QStringLiteral("draw"), QStringLiteral("fo"), QStringLiteral("xlink"), QStringLiteral("dc"),
        QStringLiteral("meta"), QStringLiteral("number"), QStringLiteral("svg"), QStringLiteral("chart"),
        QStringLiteral("dr3d"), QStringLiteral("math"), QStringLiteral("form"), QStringLiteral("script"),
        QStringLiteral("ooo"), QStringLiteral("ooow"), QStringLiteral("oooc"), QStringLiteral("dom"),
    });
    setAttribute(QStringLiteral("1.0"), QStringLiteral("office:version"));
    root()->addChild(Ref<ODXMLNode>(m_styles->root()));
    root()->addChild(Ref<ODXMLNode>(m_automaticStyles->root()));
    root()->addChild(Ref<ODXMLNode>(m_masterStyles->root()));
}

ODStyles::~ODStyles() = default;

void ODStyles::compileStyles()
{
    std::vector<std::pair<Ref<ODStyle>, const ODStyle*>> twins;
    const std::vector<Ref<ODStyle>>& styles = m_styles->styles();
    for (auto it = styles.rbegin(); it != styles.rend(); ++it) {
        auto* red = dynamic_cast<ODNumberStyle*>(it->get());
        if (!red || !red->isNegativeInRed())
            continue;
        Ref<ODNumberStyle> twin = positiveTwin(*red);
        auto map = makeRef<ODXMLElement>(QStringLiteral("style:map"));
        map->setAttribute(QStringLiteral("style:condition"), QStringLiteral("value()>=0"));
        map->setAttribute(QStringLiteral("style:apply-style-name"), twin->styleName());
        red->root()->addChild(map);
        twins.emplace_back(twin, red);
    }
    // One pass over the list for all twins, so that many red styles stay linear.
    m_styles->insertStylesBefore(twins);
}
