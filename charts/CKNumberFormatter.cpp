#include "CKNumberFormatter.h"

#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

namespace {
icu::UnicodeString toUnicode(const QString& s)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(s.utf16()), int32_t(s.size()));
}

QString fromUnicode(const icu::UnicodeString& s)
{
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}
} // namespace

struct CKNumberFormatter::Impl {
    icu::Locale locale;
    std::unique_ptr<icu::DecimalFormat> format;
};

CKNumberFormatter::CKNumberFormatter(const QString& localeIdentifier) : d(std::make_unique<Impl>())
{
    d->locale = localeIdentifier.isEmpty() ? icu::Locale::getDefault()
                                           : icu::Locale::createFromName(localeIdentifier.toUtf8().constData());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> nf(icu::NumberFormat::createInstance(d->locale, UNUM_DECIMAL, status));
    if (U_SUCCESS(status))
        d->format.reset(dynamic_cast<icu::DecimalFormat*>(nf.release()));
    if (!d->format) {
        // Every ICU locale has a decimal style; this keeps the formatter usable regardless.
        status = U_ZERO_ERROR;
        d->format = std::make_unique<icu::DecimalFormat>(status);
    }
    icu::UnicodeString pattern;
    d->format->toPattern(pattern);
    m_format = fromUnicode(pattern);
}

CKNumberFormatter::~CKNumberFormatter() = default;

QString CKNumberFormatter::localeIdentifier() const
{
    return QString::fromUtf8(d->locale.getName());
}

void CKNumberFormatter::setFormat(const QString& pattern)
{
    if (pattern == m_format)
        return;
    // Applied to a copy, so that a pattern ICU rejects leaves the formatter as it was.
    std::unique_ptr<icu::DecimalFormat> candidate(d->format->clone());
    UErrorCode status = U_ZERO_ERROR;
    candidate->applyPattern(toUnicode(pattern), status);
    if (U_FAILURE(status))
        return;
    d->format = std::move(candidate);
    m_format = pattern;
}

QString CKNumberFormatter::stringFromNumber(double value) const
{
    icu::UnicodeString text;
    d->format->format(value, text);
    return fromUnicode(text);
}
