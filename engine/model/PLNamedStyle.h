#pragma once

#include "AttributedString.h"
#include "KeyedArchiver.h"
#include "RefCounted.h"

class TSStyle;

// One entry of a workbook's library of named styles: the name a user sees and one cell style
// of that workbook. Entries have no equality of their own: two are the same only when they
// are one object. The engine knows the class so that every reader of a package can read the
// library its user data holds.
class PLNamedStyle : public RefCounted, public Codable {
public:
    PLNamedStyle();
    PLNamedStyle(const AttributedString& name, TSStyle* style);
    ~PLNamedStyle() override;

    const AttributedString& name() const { return m_name; }
    QString nameText() const { return m_name.string(); }
    void setName(const AttributedString& name)
    {
        m_name = name;
        m_hasName = true;
    }
    TSStyle* style() const { return m_style.get(); }
    void setStyle(TSStyle* style);

    QString archiveClassName() const override { return QStringLiteral("PLNamedStyle"); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

private:
    AttributedString m_name;
    bool m_hasName = false;
    Ref<TSStyle> m_style;
};
