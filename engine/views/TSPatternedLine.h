#pragma once

#include "TSLine.h"

// One of the thirteen line styles in one colour. Requests for the same style and an equal
// colour answer the same object.
class TSPatternedLine : public TSLine {
public:
    // The shared line; null for style 0.
    static TSPatternedLine* patternedLineForLineStyle(int style, const QColor& color);
    // The thickness class of a style: 1 for 1..6, 2 for 7..11, 3 for 12, 240 for 13, else 0.
    static int lineTypeForStyle(int style);

    unsigned priority() const override { return m_priority; }
    QList<qreal> printDashPattern() const override;

    // The brush that paints a horizontal (vertical) run of a style on screen: a pattern of one
    // period for styles 1, 2, 3, 4, 5, 7, 9 and 10, the plain colour for the others.
    static QBrush colorForHorizontalLineStyle(int style, const QColor& color);
    static QBrush colorForVerticalLineStyle(int style, const QColor& color);
    bool isEqual(const TSLine* other) const override;

    // A line rebuilt from stored values; it does not enter the shared cache.
    static Ref<TSPatternedLine> decodedLine(int lineType, const QColor& color, unsigned priority);

    QString archiveClassName() const override { return QStringLiteral("TSPatternedLine"); }
    QStringList archiveClassChain() const override;
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;
    static TSPatternedLine* makeForDecoding() { return new TSPatternedLine(0, QColor()); }

private:
    TSPatternedLine(int style, const QColor& color);
    void makeBrushes();
    unsigned m_priority;
};
