/*
 * These nodes form a tree that pulls values and passes registrations down. A sum hands its
 * observer, its cell and its reference updates to its operands, and a reference at the bottom
 * registers itself with the target cell while keeping the observer in its own list. Nothing is
 * cached: each doubleValue call walks down again, and the mutable counters let a test see how
 * often that happened.
 */
#pragma once

// Small formula nodes for model tests that run before the real references and operators:
// a reference to one cell and a sum over any number of operands, built on the same relay.

#include "TSCell.h"
#include "TSColumn.h"
#include "TSExprError.h"
#include "TSRow.h"

#include <QStringList>
#include <vector>

class TestReference : public TSExpression {
public:
    // The target must not be null, since its row and column are read here. They are kept apart
    // from the target so that updateReference can look the position up again later.
    explicit TestReference(TSCell* target) : m_target(target), m_row(target->row()), m_column(target->column()) {}
    ~TestReference() override
    {
        // Withdraws a registration that is still open, so the target keeps no entry for a
        // destroyed node.
        if (m_observing)
            m_target->Observable::removeObserver(this, ObservationKey::value());
    }

    TSExpression* trigger() override { return m_target.get(); }
    void addObserver(TSExpression* cell) override
    {
        // The target gets this node as observer once, however many cells are added; the cells
        // themselves go into this node's own list below.
        if (!m_observing) {
            m_target->Observable::addObserver(this, ObservationKey::value());
            m_observing = true;
        }
        Observable::addObserver(cell, ObservationKey::value());
    }
    void removeObserver(TSExpression* cell) override
    {
        Observable::removeObserver(cell, ObservationKey::value());
        if (m_observing) {
            m_target->Observable::removeObserver(this, ObservationKey::value());
            m_observing = false;
        }
    }
    using TSExpression::addObserver;
    using TSExpression::removeObserver;

    // Re-binds to the cell now at the position it was made for.
    void updateReference() override
    {
        if (!m_row || !m_column)
            return;
        // The lookup goes through the row and column objects, not through stored indexes. If the
        // row has no cell there, the old target stays in place.
        TSCell* now = m_row->cellAtColumn(m_column.get());
        if (!now || now == m_target.get())
            return;
        // The registration moves in two halves around the assignment: it has to leave the old cell
        // while m_target still refers to it, and the new cell gets one just when the old had one.
        if (m_observing)
            m_target->Observable::removeObserver(this, ObservationKey::value());
        m_target = now;
        if (m_observing)
            m_target->Observable::addObserver(this, ObservationKey::value());
    }
    TSCell* target() const { return m_target.get(); }

    bool containsReference() const override { return true; }
    bool isNumber() const override { return m_target->isNumber(); }
    double doubleValue() const override
    {
        ++reads;
        return m_target->doubleValue();
    }
    bool isString() const override { return m_target->isString(); }
    QString stringValueWithLocaleIdentifier(const QString& id) const override { return m_target->stringValueWithLocaleIdentifier(id); }
    bool isError() const override { return m_target->isError(); }
    TSExprError* error() const override { return m_target->error(); }
    QString descriptionWithLocale(const QVariantMap&) const override
    {
        // Built from the target's present indexes, so the text changes when its row or column
        // moves; a missing row or column counts as index 0.
        return TSColumn::stringForIndex(m_target->column() ? m_target->column()->index() : 0)
            + TSRow::stringForIndex(m_target->row() ? m_target->row()->index() : 0);
    }

    mutable int reads = 0;

private:
    Ref<TSCell> m_target;
    Ref<TSRow> m_row;
    Ref<TSColumn> m_column;
    bool m_observing = false;
};

// The sum of its operands; evaluation order is recorded through `log`.
class TestSum : public TSExpression {
public:
    // The log is a borrowed pointer and has to outlive the node; null turns logging off.
    TestSum(std::vector<Ref<TSExpression>> operands, QStringList* log = nullptr, QString name = {})
        : m_operands(std::move(operands)), m_log(log), m_name(std::move(name))
    {
    }
    void setCell(TSExpression* cell) override
    {
        TSExpression::setCell(cell);
        for (auto& o : m_operands)
            o->setCell(cell);
    }
    void addObserver(TSExpression* cell) override
    {
        // The sum keeps no observer list: the cell is registered with each operand directly, and
        // removal takes the same way back.
        for (auto& o : m_operands)
            o->addObserver(cell);
    }
    void removeObserver(TSExpression* cell) override
    {
        for (auto& o : m_operands)
            o->removeObserver(cell);
    }
    using TSExpression::addObserver;
    using TSExpression::removeObserver;
    void updateReference() override
    {
        for (auto& o : m_operands)
            o->updateReference();
    }
    bool containsReference() const override { return true; }
    bool isNumber() const override { return true; }
    double doubleValue() const override
    {
        // Counting and logging come before the operands are read, so an outer sum "a" over an
        // inner sum "b" logs a, then b. Without operands the result is 0.
        ++evaluations;
        if (m_log)
            m_log->append(m_name);
        double sum = 0;
        for (const auto& o : m_operands)
            sum += o->doubleValue();
        return sum;
    }
    QString descriptionWithLocale(const QVariantMap& locale) const override
    {
        QStringList parts;
        for (const auto& o : m_operands)
            parts << o->descriptionWithLocale(locale);
        return parts.join(u'+');
    }

    mutable int evaluations = 0;

private:
    std::vector<Ref<TSExpression>> m_operands;
    QStringList* m_log;
    QString m_name;
};

// A stand-in for SUM and COUNT over what a node stands for (a range's cells): the sum of the
// numbers, or how many of them are numbers; an error among them is raised.
class TestRangeSum : public TSExpression {
public:
    enum Kind { Sum, Count };
    explicit TestRangeSum(TSExpression* operand, Kind kind = Sum) : m_operand(operand), m_kind(kind) {}
    void setCell(TSExpression* cell) override
    {
        TSExpression::setCell(cell);
        m_operand->setCell(cell);
    }
    void addObserver(TSExpression* cell) override { m_operand->addObserver(cell); }
    void removeObserver(TSExpression* cell) override { m_operand->removeObserver(cell); }
    using TSExpression::addObserver;
    using TSExpression::removeObserver;
    void updateReference() override { m_operand->updateReference(); }
    bool containsReference() const override { return true; }
    bool isNumber() const override { return true; }
    double doubleValue() const override
    {
        ++evaluations;
        double result = 0;
        // Values that are neither errors nor numbers are skipped: for 2, a text and 3, Sum gives 5
        // and Count gives 2. An error is raised as soon as the loop meets it, so the values after
        // it are not read, though the evaluation has already been counted.
        for (const Ref<TSExpression>& value : m_operand->allExpressions()) {
            if (value->isError())
                value->error()->raiseException();
            if (value->isNumber())
                result += m_kind == Sum ? value->doubleValue() : 1.0;
        }
        return result;
    }
    QString descriptionWithLocale(const QVariantMap& locale) const override
    {
        return (m_kind == Sum ? QStringLiteral("SUM(") : QStringLiteral("COUNT(")) + m_operand->descriptionWithLocale(locale)
            + u')';
    }
    TSExpression* operand() const { return m_operand.get(); }

    mutable int evaluations = 0;

private:
    Ref<TSExpression> m_operand;
    Kind m_kind;
};

// A formula that fails with "#DIV/0!".
class TestDivisionByZero : public TSExpression {
public:
    bool isNumber() const override { return true; }
    // There is no return statement because raiseException is relied on not to come back.
    double doubleValue() const override { TSExprDivisionNull::sharedInstance()->raiseException(); }
    QString descriptionWithLocale(const QVariantMap&) const override { return QStringLiteral("1/0"); }
};
