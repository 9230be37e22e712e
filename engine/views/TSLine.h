#pragma once

#include "KeyedArchiver.h"
#include "RefCounted.h"

#include <QBrush>
#include <QColor>
#include <QList>
#include <QVariantMap>
#include <cstdint>

class QPainter;
class QPointF;
struct _TSCellLines;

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

    // By priority, then by colour components, so that equally strong lines of different
    // colours meet the same way in every run: -1, 0 or 1.
    int compare(const TSLine* other) const;
    virtual bool isEqual(const TSLine* other) const;

    virtual QVariantMap dictionaryRepresentation() const;
    // The shared line for "LineStyle" and "Color"; null without "LineStyle".
    static Ref<TSLine> lineWithDictionaryRepresentation(const QVariantMap& dictionary);

    std::int64_t identity() const { return m_identity; }

    // What paints the line on screen where it runs horizontally or vertically: a pattern for
    // dotted and dashed styles, else the plain colour.
    const QBrush& colorForHorizontalLine() const { return m_horizontalBrush; }
    const QBrush& colorForVerticalLine() const { return m_verticalBrush; }
    // The printed dashes in points, alternately painted and skipped; empty for solid lines.
    virtual QList<qreal> printDashPattern() const { return {}; }

    // Draws the four sides of one cell whose top-left corner is `from` and bottom-right corner
    // `to`, y growing downwards, with the corner joins of thick and double lines. On screen
    // the caller has made one unit one device pixel; on paper the points are in the view's
    // units. Empty slots draw nothing.
    static void drawCellLines(QPainter& painter, const _TSCellLines& lines, const QPointF& from, const QPointF& to);
    static void drawCellLines(QPainter& painter, const _TSCellLines& lines, const QPointF& from, const QPointF& to,
                              bool screen);

    QString archiveClassName() const override { return QStringLiteral("TSLine"); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

protected:
    TSLine(int lineType, const QColor& color);

    int m_lineType;
    QColor m_color;
    QBrush m_horizontalBrush;
    QBrush m_verticalBrush;

private:
    const std::int64_t m_identity;
};
