#pragma once

#include "AttributedString.h"
#include "KeyedArchiver.h"
#include "RefCounted.h"

// The archived form of an attributed string ("NSAttributedString"): the text under
// "NSString"; one run's attributes as a dictionary under "NSAttributes", or for several runs
// an array of attribute dictionaries with "NSAttributeInfo", a data of varint pairs (run
// length, dictionary index). Fonts and colours in the attributes travel as "NSFont" and
// "NSColor" objects.
class ArchivedAttributedString : public RefCounted, public Codable {
public:
    ArchivedAttributedString() = default;
    explicit ArchivedAttributedString(const AttributedString& string) : m_string(string) {}
    const AttributedString& string() const { return m_string; }

    QString archiveClassName() const override { return QStringLiteral("NSAttributedString"); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    // Run information that does not fit the text keeps the text without attributes.
    void initWithCoder(KeyedUnarchiver& coder) override;

private:
    AttributedString m_string;
};
