#include "ODMeta.h"

#include "ODNamespaces.h"

namespace {

Ref<ODXMLElement> textElement(const QString& name, const QString& text)
{
    auto element = makeRef<ODXMLElement>(name);
    element->addChild(makeRef<ODXMLText>(text));
    return element;
}

} // namespace

ODMeta::ODMeta(const QDateTime& creationTime)
    : ODObject(QStringLiteral("office:document-meta"))
{
    declareNamespaces(root(), {QStringLiteral("office"), QStringLiteral("xlink"), QStringLiteral("dc"),
                               QStringLiteral("meta"), QStringLiteral("ooo")});
    setAttribute(QStringLiteral("1.0"), QStringLiteral("office:version"));

    // Both fields are date-times for readers: the time part stays even at midnight.
    QString created = stringFromDate(creationTime);
    if (!created.contains(QLatin1Char('T')))
        created += QLatin1String("T00:00:00");
    auto meta = makeRef<ODXMLElement>(QStringLiteral("office:meta"));
    meta->addChild(textElement(QStringLiteral("meta:generator"), QStringLiteral("Quenfold/1.0$MacOSX Framework")));
    meta->addChild(textElement(QStringLiteral("meta:creation-date"), created));
    meta->addChild(textElement(QStringLiteral("dc:date"), created));
    root()->addChild(meta);
}
