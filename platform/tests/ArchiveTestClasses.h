#pragma once

#include "KeyedArchiver.h"
#include "RefCounted.h"

#include <QVariant>

// A counted object that archives one value of every kind, an owned link ("next"), a list
// of owned children and a link back that it does not own ("back").
class ArchiveNode : public RefCounted, public Codable {
public:
    static inline const QString ClassName = QStringLiteral("ArchiveNode");

    QString name;
    QString nullText; // stays a null QString
    bool flag = false;
    std::int64_t count = 0;
    std::int32_t small = 0;
    double ratio = 0;
    float scale = 0;
    QByteArray bytes;
    QVariant properties;
    Ref<ArchiveNode> next;
    QList<Ref<ArchiveNode>> children;
    ArchiveNode* back = nullptr;

    QString archiveClassName() const override { return m_className; }
    QStringList archiveClassChain() const override { return {m_className, QStringLiteral("ArchiveBase"), QStringLiteral("NSObject")}; }

    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        coder.encodeString(name, QStringLiteral("name"));
        coder.encodeString(nullText, QStringLiteral("nullText"));
        coder.encodeBool(flag, QStringLiteral("flag"));
        coder.encodeInt(count, QStringLiteral("count"));
        coder.encodeInt32(small, QStringLiteral("small"));
        coder.encodeDouble(ratio, QStringLiteral("ratio"));
        coder.encodeFloat(scale, QStringLiteral("scale"));
        coder.encodeData(bytes, QStringLiteral("bytes"));
        coder.encodePropertyList(properties, QStringLiteral("properties"));
        coder.encodeObject(next.get(), QStringLiteral("next"));
        QList<const Codable*> list;
        for (const Ref<ArchiveNode>& c : children)
            list.append(c.get());
        coder.encodeObjectArray(list, QStringLiteral("children"));
        coder.encodeObject(back, QStringLiteral("back"));
    }

    void initWithCoder(KeyedUnarchiver& coder) override
    {
        name = coder.decodeString(QStringLiteral("name"));
        nullText = coder.decodeString(QStringLiteral("nullText"));
        flag = coder.decodeBool(QStringLiteral("flag"));
        count = coder.decodeInt(QStringLiteral("count"));
        small = coder.decodeInt32(QStringLiteral("small"));
        ratio = coder.decodeDouble(QStringLiteral("ratio"));
        scale = coder.decodeFloat(QStringLiteral("scale"));
        bytes = coder.decodeData(QStringLiteral("bytes"));
        properties = coder.decodePropertyList(QStringLiteral("properties"));
        next = coder.decodeObjectOfClass<ArchiveNode>(QStringLiteral("next"));
        for (Codable* c : coder.decodeObjectArray(QStringLiteral("children")))
            children.append(Ref<ArchiveNode>(dynamic_cast<ArchiveNode*>(c)));
        back = coder.decodeObjectOfClass<ArchiveNode>(QStringLiteral("back"));
    }

    // Archives under another class name (one the reader may not know).
    void setArchiveClassName(const QString& name) { m_className = name; }

    static void registerClass()
    {
        KeyedUnarchiver::registerClass(ClassName, []() -> Codable* { return new ArchiveNode; });
    }

private:
    QString m_className = ClassName;
};

// An uncounted object: whoever decodes it first owns it.
class ArchivePlain : public Codable {
public:
    static inline const QString ClassName = QStringLiteral("ArchivePlain");
    static inline int liveCount = 0;
    static inline int decodeCount = 0;

    ArchivePlain() { ++liveCount; }
    ~ArchivePlain() override { --liveCount; }

    int value = 0;

    QString archiveClassName() const override { return ClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override { coder.encodeInt(value, QStringLiteral("value")); }
    void initWithCoder(KeyedUnarchiver& coder) override
    {
        ++decodeCount;
        value = int(coder.decodeInt(QStringLiteral("value")));
    }

    static void registerClass()
    {
        KeyedUnarchiver::registerClass(ClassName, []() -> Codable* { return new ArchivePlain; });
    }
};
