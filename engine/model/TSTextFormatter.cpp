#include "TSTextFormatter.h"

TSTextFormatter::TSTextFormatter() = default;
TSTextFormatter::~TSTextFormatter() = default;

TSTextFormatter* TSTextFormatter::formatter()
{
    static const Ref<TSTextFormatter> shared = makeRef<TSTextFormatter>();
    return shared.get();
}

Ref<TSFormatter> TSTextFormatter::subclassWithDictionaryRepresentation(const QVariantMap&)
{
    return formatter();
}

QStringList TSTextFormatter::archiveClassChain() const
{
    return QStringList{QStringLiteral("TSTextFormatter")} + TSStandardFormatter::archiveClassChain();
}

Ref<TSFormatter> TSTextFormatter::makeEmpty() const
{
    return makeRef<TSTextFormatter>();
}
