#pragma once

// Evaluation helpers and stand-in nodes for the tests of formula nodes.

#include "ModelTestSupport.h"

#include "Exception.h"
#include "KeyedArchiver.h"
#include "TSDocument.h"
#include "TSExprBoolean.h"
#include "TSExprNone.h"
#include "TSExprString.h"
#include "TSExpressionMatrix.h"
#include "TSSheet.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace modeltest {

inline Ref<TSExpression> num(double value)
{
    return TSExprNumber::numberWithDouble(value);
}

inline Ref<TSExpression> text(const QString& string)
{
    return TSExprString::stringWithString(string);
}

// The error a call raised, or an empty text when it raised none.
template <typename F>
QString errorOf(F&& call)
{
    try {
        call();
    } catch (const Exception& e) {
        TSExprError* error = TSExprError::errorFromException(e);
        return error ? error->errorString() : QStringLiteral("not an error value: ") + e.name();
    }
    return QString();
}

// A node's value as a cell would read it, for tables: a text in quotes, TRUE or FALSE, a
// number with 17 significant digits, or the error it raises.
inline QString valueOf(const TSExpression* node)
{
    try {
        if (node->isString())
            return QLatin1Char('"') + node->stringValueWithLocaleIdentifier(QString()) + QLatin1Char('"');
        if (node->isBoolean())
            return node->booleanValue() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        if (node->isNumber())
            return QString::number(node->doubleValue(), 'g', 17);
        return QStringLiteral("(no value)");
    } catch (const Exception& e) {
        TSExprError* error = TSExprError::errorFromException(e);
        return error ? error->errorString() : QStringLiteral("not an error value: ") + e.name();
    }
}

// One formula text of a table: the node printed for the locale.
struct PrintCase {
    Ref<TSExpression> node;
    QVariantMap locale;
    const char* text;
};

inline void expectPrinted(std::initializer_list<PrintCase> cases)
{
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.node->descriptionWithLocale(c.locale), c.text);
    }
}

// The values of a matrix node's elements, row by row.
inline QStringList matrixValues(const TSExpression* node)
{
    const Ref<TSExpressionMatrix> matrix = node->expressionMatrix();
    if (!matrix)
        return {QStringLiteral("(not a matrix)")};
    QStringList values;
    for (const Ref<TSExpression>& element : matrix->expressions())
        values << (element ? valueOf(element.get()) : QStringLiteral("(none)"));
    return values;
}

// A matrix operand as a range would be one: a grid of values.
class TestMatrix : public TSExpression {
public:
    TestMatrix(int width, int height, std::initializer_list<double> values)
    {
        QList<Ref<TSExpression>> elements;
        for (double value : values)
            elements.append(num(value));
        m_matrix = TSExpressionMatrix::expressionMatrixWithSize({width, height}, elements);
    }
    bool isMatrix() const override { return true; }
    _TSSize matrixSize() const override { return m_matrix->size(); }
    Ref<TSExpression> expressionAtMatrixX(int x, int y) const override { return m_matrix->expressionAtX(x, y); }
    QString descriptionWithLocale(const QVariantMap&) const override { return QStringLiteral("M"); }
    // As a range gives its cells' values.
    void appendAllExpressions(QList<Ref<TSExpression>>& into) const override
    {
        for (const Ref<TSExpression>& element : m_matrix->expressions())
            into.append(element);
    }

private:
    Ref<TSExpressionMatrix> m_matrix;
};

// A child that answers the composite questions with fixed flags and records what its parent
// passes on.
class Probe : public TSExpression {
public:
    explicit Probe(QString name, bool transient = false, bool update = false, bool reference = false)
        : m_name(std::move(name)), m_transient(transient), m_update(update), m_reference(reference)
    {
    }
    bool isTransient() const override { return m_transient; }
    bool needUpdate() const override { return m_update; }
    bool containsReference() const override { return m_reference; }
    using TSExpression::addObserver;
    using TSExpression::removeObserver;
    void addObserver(TSExpression* cell) override { calls << m_name + QStringLiteral("+observer") ; observer = cell; }
    void removeObserver(TSExpression* cell) override { calls << m_name + QStringLiteral("-observer"); observer = cell; }
    void setCell(TSExpression* cell) override
    {
        TSExpression::setCell(cell);
        calls << m_name + QStringLiteral(" cell");
    }
    QString descriptionWithLocale(const QVariantMap&) const override { return m_name; }

    // Shared by every probe of a test, so that the order across children shows.
    static inline QStringList calls;
    TSExpression* observer = nullptr;

private:
    QString m_name;
    bool m_transient, m_update, m_reference;
};

// A sheet in a workbook with the given locale (and, optionally, date offset).
struct Workbook {
    explicit Workbook(const QVariantMap& locale = internalLocale())
        : document(makeRef<TSDocument>()), sheet(makeRef<TSSheet>(QStringLiteral("Sheet")))
    {
        document->setLocale(locale);
        sheet->setDocument(document.get());
    }
    ~Workbook() { sheet->setDocument(nullptr); }
    void setDateOffset(double offset)
    {
        QVariantMap settings = TSDocument::createSettings();
        settings.insert(QStringLiteral("dateOffset"), offset);
        document->setSettings(settings);
    }

    Ref<TSDocument> document;
    Ref<TSSheet> sheet;
};

// An archive of the node read back; the reader stays alive with the test's copy.
class RoundTrip {
public:
    template <typename T>
    T* of(const TSExpression* node)
    {
        m_readers.emplace_back();
        Codable* root = KeyedUnarchiver::unarchiveRoot(KeyedArchiver::archivedData(node), &m_readers.back());
        T* typed = dynamic_cast<T*>(root);
        EXPECT_NE(typed, nullptr) << "read back as another class";
        return typed;
    }

private:
    std::vector<std::unique_ptr<KeyedUnarchiver>> m_readers;
};

} // namespace modeltest
