#include "TSGraphicObject.h"

ObservationKey TSGraphicObject::visibleKey()
{
    static const ObservationKey key = ObservationKey::named(QStringLiteral("visible"));
    return key;
}

ObservationKey TSGraphicObject::frameKey()
{
    static const ObservationKey key = ObservationKey::named(QStringLiteral("frame"));
    return key;
}

QList<Ref<TSGraphicObject>> TSGraphicObject::duplicateGraphics(const QList<Ref<TSGraphicObject>>& graphics)
{
    QList<Ref<TSGraphicObject>> copies;
    copies.reserve(graphics.size());
    for (const Ref<TSGraphicObject>& graphic : graphics)
        copies.append(graphic ? graphic->copy() : Ref<TSGraphicObject>());
    return copies;
}
