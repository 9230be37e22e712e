#pragma once

#include "TSFormatter.h"

#include <memory>

class TSICUDateFormat;

// Dates and times by the locale's styles, plus two elapsed-time forms.
//
// Style codes: 0 none, 1 short, 2 medium, 3 long, 4 full. With no date, time style 3 shows
// elapsed hours and minutes ("[#]:mm", 36:00 for serial 1.5) and 4 elapsed hours, minutes
// and seconds; with a date, time styles 3 and 4 are short and medium.
class TSDateFormatter : public TSFormatter {
public:
    TSFormatterKind kind() const override { return TSFormatterKind::Date; }
    TSDateFormatter();
    TSDateFormatter(int dateStyle, int timeStyle);
    ~TSDateFormatter() override;

    // Short date, no time.
    static Ref<TSDateFormatter> formatter();
    static Ref<TSDateFormatter> formatterWithDateStyle(int dateStyle, int timeStyle);
    static Ref<TSFormatter> subclassWithDictionaryRepresentation(const QVariantMap& dictionary);

    void initWithDictionaryRepresentation(const QVariantMap& dictionary) override;
    QVariantMap dictionaryRepresentation() const override;
    void createFormatter() override;
    void invalidateFormatter() override;

    int dateStyle() const { return m_dateStyle; }
    void setDateStyle(int dateStyle);
    int timeStyle() const { return m_timeStyle; }
    void setTimeStyle(int timeStyle);
    // The format carries a pattern converted from an older archive.
    bool isCustomFormat() const { return m_customFormat; }

    // The current date pattern; null when there is no format.
    QString format() const;
    // The same, building the format first when there is none.
    QString formatString() const;

    // The text of the date of a serial day number.
    QString stringWithDouble(double value, double dateOffset, const QVariantMap& locale) const override;
    // Null for an invalid date; "Error!" when no format can be built or the date cannot be shown.
    QString stringWithDate(const QDateTime& date, double dateOffset, const QVariantMap& locale) const override;

    // An older pattern ("d mmm yyyy", "h:mm AM/PM") as a date pattern ("d MMM yyyy", "h:mm a").
    static QString convertedFormat(const QString& pattern);
    // Applies an older pattern to the format; isCustomFormat() becomes true.
    void convertFormat(const QString& pattern);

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
    std::unique_ptr<TSICUDateFormat> newDateFormatter() const;
    bool isElapsedTime() const;
    QString textOfSerial(double serial, double dateOffset) const;

    std::unique_ptr<TSICUDateFormat> m_formatter;
    int m_dateStyle = 0;
    int m_timeStyle = 0;
    bool m_customFormat = false;
};
