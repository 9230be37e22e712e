#pragma once

#include "RefCounted.h"

#include <QString>
#include <QVariantMap>

// The yes/no value a cell stores as its result for a boolean formula or literal. Exactly
// two exist.
class TSBoolean : public RefCounted {
public:
    static TSBoolean* yes();
    static TSBoolean* no();

    bool boolValue() const { return m_value; }
    // The current display text of TRUE or FALSE, whatever the locale.
    QString descriptionWithLocale(const QVariantMap& locale) const;

private:
    explicit TSBoolean(bool value) : m_value(value) {}
    bool m_value;
};
