/*
 * Supplies one shared marker object, recognises it or another instance of its class, and registers
 * the class for unarchiving.
 */
#include "PLNotNull.h"

PLNotNull* PLNotNull::notNull()
{
    static PLNotNull* shared = [] {
        auto* instance = new PLNotNull;
        instance->retain(); // never freed
        return instance;
    }();
    return shared;
}

bool PLNotNull::isNotNull(const Codable* object)
{
    if (!object)
        return false;
    if (object == static_cast<const Codable*>(notNull()))
        return true;
    return dynamic_cast<const PLNotNull*>(object) != nullptr;
}

void PLNotNull::registerArchiveClass()
{
    // The check lets this be called more than once without registering twice.
    if (!KeyedUnarchiver::isRegistered(QStringLiteral("PLNotNull")))
        KeyedUnarchiver::registerClass(QStringLiteral("PLNotNull"), []() -> Codable* { return new PLNotNull; });
}
