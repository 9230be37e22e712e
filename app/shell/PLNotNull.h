#pragma once

#include "KeyedArchiver.h"
#include "RefCounted.h"

// Stands for the "(Non-Empty)" condition in an autofilter list, beside the null value for
// "(Empty)". It archives nothing, and reading it back makes a new instance, not the shared
// one: a test for the condition must accept any instance (isNotNull).
class PLNotNull : public RefCounted, public Codable {
public:
    static PLNotNull* notNull();
    static bool isNotNull(const Codable* object);
    static void registerArchiveClass();

    QString archiveClassName() const override { return QStringLiteral("PLNotNull"); }
    void encodeWithCoder(KeyedArchiver&) const override {}
    void initWithCoder(KeyedUnarchiver&) override {}
};
