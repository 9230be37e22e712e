#pragma once

#include "TSFormatter.h"

#include <QStringList>
#include <memory>

class TSICUDateFormat;

// Dates and times by a pattern of UTS #35 date letters, with five extensions of its own:
// "[HH]" and "[H]" elapsed hours (at least two digits, or as they are), "MMMMM" the first
// character of the month's name, "QQ" and "Q" the quarter's long and short name from the
// "DateFormat" string table. Letters that the engine does not support are dropped.
class TSCustomDateFormatter : public TSFormatter {
public:
    TSFormatterKind kind() const override { return TSFormatterKind::CustomDate; }
    TSCustomDateFormatter();
    explicit TSCustomDateFormatter(const QString& formatString);
    ~TSCustomDateFormatter() override;

    static Ref<TSCustomDateFormatter> formatter();
    static Ref<TSCustomDateFormatter> formatterWithFormatString(const QString& formatString);
    static Ref<TSFormatter> subclassWithDictionaryRepresentation(const QVariantMap& dictionary);

    // The pattern letters that are not supported ("bcfgijlnopqrtuvxABCIJLNOPRTUVXZ").
    static const QString& unknownCharacterSet();
    // The pattern without unsupported letters outside quoted text.
    static QString cleanFormatString(const QString& formatString);

    void initWithDictionaryRepresentation(const QVariantMap& dictionary) override;
    QVariantMap dictionaryRepresentation() const override;
    void createFormatter() override;
    void invalidateFormatter() override;

    // The pattern as the user wrote it, extensions and unsupported letters included.
    const QString& formatString() const { return m_formatString; }
    void setFormatString(const QString& formatString);

    QString stringWithDouble(double value, double dateOffset, const QVariantMap& locale) const override;
    // Null for an invalid date.
    QString stringWithDate(const QDateTime& date, double dateOffset, const QVariantMap& locale) const override;
    // The text of a serial day number and its date (the date of |value| when the pattern shows
    // elapsed hours of a negative value). Null when there is no format or no date.
    QString stringWithDoubleDate(double value, const QDateTime& date, double dateOffset, const QVariantMap& locale) const;

    bool isEqual(const TSFormatter* other) const override;
    std::size_t hash() const override;
    QVariant valueForKey(const QString& key) const override;
    void setValueForKey(const QVariant& value, const QString& key) override;

    QStringList archiveClassChain() const override;
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

protected:
    Ref<TSFormatter> makeEmpty() const override;
    void takeSettings(const TSFormatter& other) override;

private:
    // The built pattern: ICU format, which extensions it uses, and the texts they show.
    struct Engine;
    QString textOfMoment(double value, double unixMilliseconds) const;

    QString m_formatString;
    std::unique_ptr<const Engine> m_engine;
};
