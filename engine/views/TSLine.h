#pragma once

#include "KeyedArchiver.h"
#include "RefCounted.h"

#include <QColor>
#include <QVariantMap>
#include <cstdint>

// A border line value: a thickness class and a colour. Every line in use is a shared
// TSPatternedLine; once handed out a line never changes.
class TSLine : public RefCounted, public Codable {
public:
    enum LineType : int { Thin = 1, Medium = 2, Thick = 3, Double = 240 };

    ~TSLine() override;

    int lineType() const { return m_lineType; }
    const QColor& color() const { return m_color; }
    // The rank when two borders meet on one edge.
    virtual unsigned priority() const { return unsigned(m_lineType); }

    // By priority, then by a stable per-object number: -1, 0 or 1.
    int compare(const TSLine* other) const;
    virtual bool isEqual(const TSLine* other) const;

    virtual QVariantMap dictionaryRepresentation() const;
    // The shared line for "LineStyle" and "Color"; null without "LineStyle".
    static Ref<TSLine> lineWithDictionaryRepresentation(const QVariantMap& dictionary);

    std::int64_t identity() const { return m_identity; }

    QString archiveClassName() const override { return QStringLiteral("TSLine"); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

protected:
    TSLine(int lineType, const QColor& color);

    int m_lineType;
    QColor m_color;

private:
    const std::int64_t m_identity;
};
