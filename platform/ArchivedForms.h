#pragma once

#include "KeyedArchiver.h"
#include "RefCounted.h"

#include <QColor>
#include <QFont>

// The archived forms of the platform objects that model and chart archives store: the null
// marker ("NSNull"), colours ("NSColor": "NSColorSpace" and "NSRGB" or "NSWhite") and fonts
// ("NSFont": "NSName", "NSSize"). They are registered with the unarchiver when the library loads.

class ArchivedNull : public RefCounted, public Codable {
public:
    // One shared marker, as the platform's null object is a singleton.
    static ArchivedNull* shared();
    QString archiveClassName() const override { return QStringLiteral("NSNull"); }
    void encodeWithCoder(KeyedArchiver&) const override {}
    void initWithCoder(KeyedUnarchiver&) override {}
};

class ArchivedColor : public RefCounted, public Codable {
public:
    ArchivedColor() = default;
    explicit ArchivedColor(const QColor& color) : m_color(color) {}
    QColor color() const { return m_color; }

    QString archiveClassName() const override { return QStringLiteral("NSColor"); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

private:
    QColor m_color;
};

class ArchivedFont : public RefCounted, public Codable {
public:
    ArchivedFont() = default;
    explicit ArchivedFont(const QFont& font) : m_font(font) {}
    QFont font() const { return m_font; }

    QString archiveClassName() const override { return QStringLiteral("NSFont"); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

private:
    QFont m_font;
};

