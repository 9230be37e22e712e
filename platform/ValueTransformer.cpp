#include "ValueTransformer.h"

#include "Exception.h"

#include <QHash>
#include <QList>
#include <QMutex>

namespace {

struct Registry {
    QMutex mutex;
    QHash<QString, std::shared_ptr<ValueTransformer>> transformers;
    // A replaced transformer stays alive: controls may still hold it.
    QList<std::shared_ptr<ValueTransformer>> replaced;
};

Registry& registry()
{
    static Registry* r = new Registry;
    return *r;
}

} // namespace

ValueTransformer::~ValueTransformer() = default;

QVariant ValueTransformer::reverseTransformedValue(const QVariant&) const
{
    throw Exception(InternalInconsistency, QStringLiteral("The transformer does not transform values back."));
}

void ValueTransformer::setValueTransformer(std::unique_ptr<ValueTransformer> transformer, const QString& name)
{
    Registry& r = registry();
    const QMutexLocker lock(&r.mutex);
    if (std::shared_ptr<ValueTransformer> earlier = r.transformers.value(name))
        r.replaced.append(std::move(earlier));
    if (transformer)
        r.transformers.insert(name, std::shared_ptr<ValueTransformer>(std::move(transformer)));
    else
        r.transformers.remove(name);
}

ValueTransformer* ValueTransformer::valueTransformerForName(const QString& name)
{
    Registry& r = registry();
    const QMutexLocker lock(&r.mutex);
    return r.transformers.value(name).get();
}

QString ValueTransformer::doesNotRespondReason(const QVariant& value, const char* accessor)
{
    const char* type = value.typeName();
    return QStringLiteral("Value (%1) does not respond to -%2.")
        .arg(type ? QString::fromLatin1(type) : QStringLiteral("nil"), QString::fromLatin1(accessor));
}
