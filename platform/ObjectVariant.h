#pragma once

#include "RefCounted.h"

#include <QMetaType>
#include <QVariant>

// Reference-counted objects inside QVariant (notification userInfo, exception userInfo,
// property-list dictionaries that carry live objects).
Q_DECLARE_METATYPE(Ref<RefCounted>)

inline QVariant objectVariant(RefCounted* object)
{
    return QVariant::fromValue(Ref<RefCounted>(object));
}

template <typename T>
T* variantObject(const QVariant& v)
{
    if (!v.canConvert<Ref<RefCounted>>() || v.metaType() != QMetaType::fromType<Ref<RefCounted>>())
        return nullptr;
    return dynamic_cast<T*>(v.value<Ref<RefCounted>>().get());
}
