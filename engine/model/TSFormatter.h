#pragma once

#include "KeyedArchiver.h"
#include "RefCounted.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <cstddef>

class QDateTime;

// What a formatter is, for the paths that run for every cell and must not pay for a
// dynamic_cast (across shared libraries it compares type names).
enum class TSFormatterKind : unsigned char { Abstract, Standard, Text, Number, Percent, Currency, Scientific, Date, CustomDate };

// The base of the formatters that turn cell values into display text. Formatters are values:
// styles compare them with isEqual() when they are interned, and a formatter that is stored
// is copied before one of its settings changes. Once built, a formatter may be read from any
// thread; its setters are for the thread that owns the workbook.
class TSFormatter : public RefCounted, public Codable {
public:
    TSFormatter();
    ~TSFormatter() override;

    // The shared general-format formatter (TSStandardFormatter::formatter()).
    static TSFormatter* standardFormatter();
    // A formatter from its dictionary form; null when "Formatter" names no formatter class.
    static Ref<TSFormatter> formatterWithDictionaryRepresentation(const QVariantMap& dictionary);
    // An abstract formatter initialised from the dictionary.
    static Ref<TSFormatter> subclassWithDictionaryRepresentation(const QVariantMap& dictionary);

    virtual TSFormatterKind kind() const { return TSFormatterKind::Abstract; }
    // A number formatter or one of its subclasses (percent, currency, scientific).
    bool isNumberKind() const
    {
        const TSFormatterKind k = kind();
        return k == TSFormatterKind::Number || k == TSFormatterKind::Percent || k == TSFormatterKind::Currency
            || k == TSFormatterKind::Scientific;
    }
    // A date formatter by style or by pattern.
    bool isDateKind() const
    {
        const TSFormatterKind k = kind();
        return k == TSFormatterKind::Date || k == TSFormatterKind::CustomDate;
    }
    // The general formatter or its text subclass.
    bool isStandardKind() const
    {
        const TSFormatterKind k = kind();
        return k == TSFormatterKind::Standard || k == TSFormatterKind::Text;
    }

    // Reads the dictionary keys of this class into a freshly made formatter.
    virtual void initWithDictionaryRepresentation(const QVariantMap& dictionary);
    // Builds (or rebuilds) the platform formatter from the current settings.
    virtual void createFormatter();
    // Drops the platform formatter; text requests then build a transient one.
    virtual void invalidateFormatter();

    // The locale whose conventions the formatter follows; null or empty: the user's current one.
    const QString& localeIdentifier() const { return m_localeIdentifier; }
    virtual void setLocaleIdentifier(const QString& localeIdentifier);

    // The display text of a number (a serial day number for the date formatters). The locale
    // dictionary is the workbook's; no formatter consults it. Null on the abstract base.
    virtual QString stringWithDouble(double value, double dateOffset, const QVariantMap& locale) const;
    virtual QString stringWithDate(const QDateTime& date, double dateOffset, const QVariantMap& locale) const;

    virtual QVariantMap dictionaryRepresentation() const;
    // Same class exactly and equal settings.
    virtual bool isEqual(const TSFormatter* other) const;
    // Equal formatters hash alike (for interning styles).
    virtual std::size_t hash() const;
    // A new, unshared formatter of the same class with the same settings.
    Ref<TSFormatter> copy() const;

    // The settings by key name (the format pane and chart inspector change them so). An unknown
    // key raises Exception "NSUnknownKeyException".
    virtual QVariant valueForKey(const QString& key) const;
    virtual void setValueForKey(const QVariant& value, const QString& key);

    QString archiveClassName() const override;
    QStringList archiveClassChain() const override;
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

protected:
    // A plainly initialised formatter of the same class.
    virtual Ref<TSFormatter> makeEmpty() const;
    // Takes the settings of another formatter of the same class without rebuilding.
    virtual void takeSettings(const TSFormatter& other);
    [[noreturn]] void raiseUnknownKey(const QString& key) const;
    // Equal texts, where a null text differs from an empty one.
    static bool sameText(const QString& a, const QString& b) { return a.isNull() == b.isNull() && a == b; }

    QString m_localeIdentifier;
};
