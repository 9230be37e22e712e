#pragma once

#include <QString>
#include <memory>

// A decimal number formatter for one locale whose pattern ("0.0", "#,##0.00", "0'%'")
// can be changed between batches of labels. Backed by ICU.
class CKNumberFormatter {
public:
    // An empty identifier means the user's current locale.
    explicit CKNumberFormatter(const QString& localeIdentifier = QString());
    ~CKNumberFormatter();
    CKNumberFormatter(const CKNumberFormatter&) = delete;
    CKNumberFormatter& operator=(const CKNumberFormatter&) = delete;

    QString localeIdentifier() const;
    QString format() const { return m_format; }
    // A pattern ICU cannot read keeps the previous one.
    void setFormat(const QString& pattern);
    QString stringFromNumber(double value) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    QString m_format;
};
