#pragma once

#include "KeyedArchiver.h"
#include "RefCounted.h"

#include <QString>

class TSCell;
class TSExpression;
class TSStyle;

// One position of a clipboard block: the formula in its archived, position-independent
// form, a literal snapshot of the computed value, a private copy of the style and the
// comment. The shared empty cell stands for a position without cell.
class TSPasteboardCell : public RefCounted, public Codable {
public:
    TSPasteboardCell();
    explicit TSPasteboardCell(TSCell* cell);
    // With `styleCopy` as the cell's private style: a block gives the cells that share a
    // style one copy between them, so that its archive holds each style once.
    TSPasteboardCell(TSCell* cell, Ref<TSStyle> styleCopy);
    ~TSPasteboardCell() override;
    static TSPasteboardCell* emptyPasteboardCell();
    static Ref<TSPasteboardCell> pasteboardCellWithCell(TSCell* cell);

    TSExpression* expression() const { return m_expression.get(); }
    // Stores the archived form.
    void setExpression(TSExpression* expression);
    TSStyle* style() const { return m_style.get(); }
    void setStyle(TSStyle* style);
    TSExpression* value() const { return m_value.get(); }
    void setValue(TSExpression* value);
    const QString& comment() const { return m_comment; }
    void setComment(const QString& comment) { m_comment = comment; }

    virtual bool isMergedCell() const { return false; }

    QString archiveClassName() const override { return QStringLiteral("TSPasteboardCell"); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

private:
    Ref<TSExpression> m_expression;
    Ref<TSStyle> m_style;
    Ref<TSExpression> m_value;
    QString m_comment;
};
