#pragma once

// Stand-in node makers for the parser tests: a builder whose nodes print the shape of the
// tree (Add(1,Mul(2,3))) and a reference factory over a few sheets whose references print
// in A1 form. They let the syntax be checked apart from the real node classes.

#include "TSExprError.h"
#include "TSExprList.h"
#include "TSExprNone.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSExpression.h"
#include "TSFormulaBuilder.h"
#include "TSLocale.h"
#include "TSReferenceFactory.h"
#include "TSSheet.h"

#include <QRegularExpression>
#include <QStringList>
#include <vector>

namespace parsertest {

inline QString kindName(TSFormulaBuilder::Operator op)
{
    using O = TSFormulaBuilder::Operator;
    switch (op) {
    case O::Power: return "Pow";
    case O::Multiply: return "Mul";
    case O::Divide: return "Div";
    case O::Add: return "Add";
    case O::Subtract: return "Sub";
    case O::Concatenate: return "Concat";
    case O::Equal: return "Equal";
    case O::NotEqual: return "NotEqual";
    case O::GreaterThan: return "Greater";
    case O::GreaterThanOrEqual: return "GreaterOrEqual";
    case O::LessThan: return "Less";
    case O::LessThanOrEqual: return "LessOrEqual";
    }
    return {};
}

inline QString kindName(TSFormulaBuilder::Wrapper wrapper)
{
    using W = TSFormulaBuilder::Wrapper;
    switch (wrapper) {
    case W::Bracket: return "Bracket";
    case W::Minus: return "Minus";
    case W::Plus: return "Plus";
    case W::Percent: return "Percent";
    case W::Quote: return "Quote";
    }
    return {};
}

// The shape of a tree: stand-in nodes print their kind and children, literals their text in
// the internal locale, text nodes in brackets ([abc]).
inline QString shape(const TSExpression* node);

class ShapeNode : public TSExpression {
public:
    ShapeNode(QString kind, std::vector<Ref<TSExpression>> children)
        : m_kind(std::move(kind)), m_children(std::move(children)) {}
    const QString& kind() const { return m_kind; }
    std::vector<Ref<TSExpression>>& children() { return m_children; }
    const std::vector<Ref<TSExpression>>& children() const { return m_children; }
    QString descriptionWithLocale(const QVariantMap&) const override
    {
        QStringList parts;
        for (const Ref<TSExpression>& child : m_children)
            parts << shape(child.get());
        return m_kind + "(" + parts.join(",") + ")";
    }
    // The text of a quote or of whatever a wrapper holds, as the sheet pass reads it.
    QString stringValueWithLocaleIdentifier(const QString& identifier) const override
    {
        if (m_children.size() != 1)
            return {};
        QString text = m_children.front()->stringValueWithLocaleIdentifier(identifier);
        if (m_kind == "Quote")
            text.replace("\"\"", "\"");
        return text;
    }

private:
    QString m_kind;
    std::vector<Ref<TSExpression>> m_children;
};

inline QString shape(const TSExpression* node)
{
    if (!node)
        return "null";
    if (dynamic_cast<const ShapeNode*>(node))
        return node->descriptionWithLocale({});
    if (auto* list = dynamic_cast<const TSExprList*>(node)) {
        QStringList parts;
        for (const Ref<TSExpression>& element : list->expressions())
            parts << shape(element.get());
        return "List(" + parts.join(",") + ")";
    }
    if (auto* call = dynamic_cast<const TSExprCallError*>(node))
        return QString(dynamic_cast<const TSExprFuncNotAvailable*>(node) ? "NotAvailable " : "WrongArguments ")
            + call->name() + "(" + (call->parameter() ? shape(call->parameter()) : QString()) + ")";
    if (auto* text = dynamic_cast<const TSExprString*>(node))
        return "[" + text->string() + "]";
    if (dynamic_cast<const TSExprNone*>(node))
        return "_";
    return node->descriptionWithLocale(TSLocale::internalLocale());
}

// Records every node it makes, in order.
class ShapeBuilder : public TSFormulaBuilder {
public:
    QStringList made;

    Ref<TSExpression> operation(Operator op, TSExpression* left, TSExpression* right) override
    {
        return record(makeRef<ShapeNode>(kindName(op), std::vector<Ref<TSExpression>>{left, right}));
    }
    Ref<TSExpression> wrapper(Wrapper kind, TSExpression* child) override
    {
        return record(makeRef<ShapeNode>(kindName(kind), std::vector<Ref<TSExpression>>{child}));
    }
    bool isWrapper(const TSExpression* node) const override
    {
        auto* shapeNode = dynamic_cast<const ShapeNode*>(node);
        return shapeNode && shapeNode->children().size() == 1;
    }
private:
    Ref<TSExpression> record(Ref<ShapeNode> node)
    {
        made << node->kind();
        return node;
    }
};

inline QString columnLetters(int column)
{
    QString letters;
    for (int c = column; c >= 0; c = c / 26 - 1)
        letters.prepend(QChar(u'A' + c % 26));
    return letters;
}

inline QString cornerText(const TSReferencePosition& corner)
{
    return QString(corner.fixedColumn ? "$" : "") + columnLetters(corner.column) + (corner.fixedRow ? "$" : "")
        + QString::number(corner.row + 1);
}

class ReferenceNode : public TSExpression {
public:
    ReferenceNode(const TSReferenceParts& parts) : m_parts(parts) {}
    const TSReferenceParts& parts() const { return m_parts; }
    // The kinds the engine's reference classes will have.
    QString archiveClassName() const override
    {
        return m_parts.isRange ? "TSExprRangeReference" : "TSExprReference";
    }
    QString descriptionWithLocale(const QVariantMap&) const override
    {
        QString text = m_parts.sheetReference ? m_parts.sheet->descriptionWithLocale() + "!" : QString();
        text += cornerText(m_parts.from);
        if (m_parts.isRange)
            text += ":" + cornerText(m_parts.to);
        return text;
    }

private:
    TSReferenceParts m_parts;
};

// A workbook of sheets for the references to point into.
class SheetsFactory : public TSReferenceFactory {
public:
    explicit SheetsFactory(const QStringList& names)
    {
        for (const QString& name : names)
            sheets.push_back(makeRef<TSSheet>(name));
    }
    TSSheet* sheet(int index) const { return sheets.at(index).get(); }

    TSSheet* sheetWithName(TSSheet*, const QString& name) const override
    {
        for (const Ref<TSSheet>& sheet : sheets)
            if (sheet->name().compare(name, Qt::CaseInsensitive) == 0)
                return sheet.get();
        return nullptr;
    }
    TSSheet* findSheetName(TSSheet*, const QString& name) const override
    {
        for (const Ref<TSSheet>& sheet : sheets) {
            QString pattern = QRegularExpression::escape(sheet->name());
            pattern.replace("\\*", ".*").replace("\\?", ".");
            if (QRegularExpression("^" + pattern + "$", QRegularExpression::CaseInsensitiveOption).match(name).hasMatch())
                return sheet.get();
        }
        return nullptr;
    }
    Ref<TSExpression> createReference(TSSheet* sheet, const TSReferencePosition& position, bool sheetReference) override
    {
        return makeRef<ReferenceNode>(TSReferenceParts{false, sheet, sheetReference, position, position});
    }
    Ref<TSExpression> createRange(TSSheet* sheet, const TSReferencePosition& from, const TSReferencePosition& to,
                                  bool sheetReference) override
    {
        return makeRef<ReferenceNode>(TSReferenceParts{true, sheet, sheetReference, from, to});
    }
    bool referenceParts(const TSExpression* node, TSReferenceParts* parts) const override
    {
        auto* reference = dynamic_cast<const ReferenceNode*>(node);
        if (reference)
            *parts = reference->parts();
        return reference;
    }

    std::vector<Ref<TSSheet>> sheets;
};

} // namespace parsertest
