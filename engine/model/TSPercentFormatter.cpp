#include "TSPercentFormatter.h"

#include "TSICUSupport.h"

TSPercentFormatter::TSPercentFormatter()
    : TSPercentFormatter(0, false, 0, 0)
{
}

TSPercentFormatter::TSPercentFormatter(int decimals, bool thousandsSeparator, int negativeFormat, int zeroFormat,
    const QString& prefix, const QString& suffix)
    : TSNumberFormatter(Unbuilt(), decimals, thousandsSeparator, negativeFormat, zeroFormat, prefix, suffix)
{
    createFormatter();
}

TSPercentFormatter::~TSPercentFormatter() = default;

Ref<TSPercentFormatter> TSPercentFormatter::formatter()
{
    return makeRef<TSPercentFormatter>(2, false, 0, 0);
}

Ref<TSFormatter> TSPercentFormatter::subclassWithDictionaryRepresentation(const QVariantMap& dictionary)
{
    Ref<TSPercentFormatter> formatter = makeRef<TSPercentFormatter>();
    formatter->initWithDictionaryRepresentation(dictionary);
    return formatter;
}

QStringList TSPercentFormatter::archiveClassChain() const
{
    return QStringList{QStringLiteral("TSPercentFormatter")} + TSNumberFormatter::archiveClassChain();
}

Ref<TSFormatter> TSPercentFormatter::makeEmpty() const
{
    return makeRef<TSPercentFormatter>();
}

std::unique_ptr<TSICUNumberFormat> TSPercentFormatter::buildFormatter() const
{
    return buildDecimalFormatter(buildPattern(QStringLiteral("%"), QString()), true, false);
}
