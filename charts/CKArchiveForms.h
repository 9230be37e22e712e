#pragma once

#include "CKTextAttributes.h"
#include "CKTypes.h"
#include "KeyedArchiver.h"
#include "RefCounted.h"

#include <QColor>
#include <QFont>
#include <QVariant>
#include <vector>

// The archived forms of the platform objects a chart stores: the null marker of grids
// ("NSNull"), colours ("NSColor": "NSColorSpace" and "NSRGB" or "NSWhite") and fonts
// ("NSFont": "NSName", "NSSize"). Text attributes are dictionaries {"NSFont", "NSColor"}.

class CKArchivedNull : public RefCounted, public Codable {
public:
    // One shared marker, as the platform's null object is a singleton.
    static CKArchivedNull* shared();
    QString archiveClassName() const override { return QStringLiteral("NSNull"); }
    void encodeWithCoder(KeyedArchiver&) const override {}
    void initWithCoder(KeyedUnarchiver&) override {}
};

class CKArchivedColor : public RefCounted, public Codable {
public:
    CKArchivedColor() = default;
    explicit CKArchivedColor(const QColor& color) : m_color(color) {}
    QColor color() const { return m_color; }

    QString archiveClassName() const override { return QStringLiteral("NSColor"); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

private:
    QColor m_color;
};

class CKArchivedFont : public RefCounted, public Codable {
public:
    CKArchivedFont() = default;
    explicit CKArchivedFont(const QFont& font) : m_font(font) {}
    QFont font() const { return m_font; }

    QString archiveClassName() const override { return QStringLiteral("NSFont"); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

private:
    QFont m_font;
};

// The archiver recognises objects by address, so the forms made while encoding are kept
// in `keep` (owned by the encoded object) until the archive is finished.
QVariant archivedTextAttributes(const CKTextAttributes& attributes, std::vector<Ref<RefCounted>>& keep);
CKTextAttributes textAttributesFromArchive(const QVariant& value);

// A number of an archive as a value; anything else (the null marker, $null, or whatever a
// damaged file holds) is a missing value.
CKValue numberFromArchive(const QVariant& value);

void registerArchiveForms();
