#pragma once

// A workbook with one sheet whose cells evaluate formulas typed in the internal locale, and a
// stand-in range node over cells, for the function tests. Results are read from the cell as
// it stores them, so they pass through the cell's own evaluation order.

#include "TSCell.h"
#include "TSDateSerial.h"
#include "TSDocument.h"
#include "TSExprError.h"
#include "TSExprList.h"
#include "TSExprString.h"
#include "TSExpressionMatrix.h"
#include "TSFunction.h"
#include "TSLocale.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QStringList>
#include <vector>
#include <cmath>

namespace functiontest {

// What a cell holds after evaluation, written as the expectation tables write it: a number in
// plain digits, "date:" and the serial day, "\"text\"", TRUE or FALSE, an error text, or
// "empty".
inline QString outcomeOf(const TSCell* cell)
{
    const TSCellValue& value = cell->object();
    switch (value.kind()) {
    case TSCellValue::Kind::Empty:
        return QStringLiteral("empty");
    case TSCellValue::Kind::Number:
        return QString::number(value.numberValue(), 'g', 17);
    case TSCellValue::Kind::Date:
        return QStringLiteral("date:") + QString::number(doubleValueWithDateOffset(value.dateValue(), cell->dateOffset()), 'g', 17);
    case TSCellValue::Kind::Boolean:
        return value.booleanValue() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TSCellValue::Kind::String:
        return u'"' + value.stringValue() + u'"';
    case TSCellValue::Kind::Error:
        return value.errorValue()->errorString();
    }
    return {};
}

// Numbers compare to 1e-12 relative (1e-12 absolute near zero); everything else exactly.
inline bool outcomeMatches(const QString& actual, const QString& expected)
{
    if (actual == expected)
        return true;
    QString a = actual;
    QString e = expected;
    const bool dates = a.startsWith(QLatin1String("date:")) && e.startsWith(QLatin1String("date:"));
    if (dates) {
        a = a.mid(5);
        e = e.mid(5);
    }
    bool okA = false;
    bool okE = false;
    const double x = a.toDouble(&okA);
    const double y = e.toDouble(&okE);
    if (!okA || !okE || a.startsWith(u'"') || e.startsWith(u'"'))
        return false;
    return std::fabs(x - y) <= 1e-12 * std::max(1.0, std::max(std::fabs(x), std::fabs(y)));
}

class FunctionSheet {
public:
    FunctionSheet()
    {
        m_document = makeRef<TSDocument>();
        m_document->setLocale(TSLocale::internalLocale());
        m_document->setUndoManager(&m_undo);
        m_sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
        m_sheet->setDocument(m_document.get());
    }
    ~FunctionSheet() { m_sheet->close(); }
    FunctionSheet(const FunctionSheet&) = delete;
    FunctionSheet& operator=(const FunctionSheet&) = delete;

    TSSheet* sheet() const { return m_sheet.get(); }
    TSDocument* document() const { return m_document.get(); }

    // Types the text into the cell (column, row) and answers the cell.
    TSCell* enter(const QString& text, int column, int row)
    {
        m_sheet->setCellContent(text, column, row);
        return m_sheet->cellAtColumnIndex(column, row);
    }
    // Stores a formula node in the cell (column, row).
    TSCell* store(TSExpression* expression, int column, int row)
    {
        m_sheet->setCellExpression(expression, column, row, false);
        return m_sheet->cellAtColumnIndex(column, row);
    }
    // The outcome of a formula typed into a scratch cell far from the test's data.
    QString result(const QString& formula)
    {
        TSCell* cell = enter(formula, 20, 200);
        return cell ? outcomeOf(cell) : QStringLiteral("nil");
    }

private:
    UndoManager m_undo;
    Ref<TSDocument> m_document;
    Ref<TSSheet> m_sheet;
};

struct Case {
    const char* formula;
    const char* expected;
};

// Checks every row of a table, naming the formula of each failure.
inline void expectTable(FunctionSheet& book, std::initializer_list<Case> cases)
{
    for (const Case& c : cases) {
        const QString actual = book.result(QString::fromUtf8(c.formula));
        EXPECT_TRUE(outcomeMatches(actual, QString::fromUtf8(c.expected)))
            << c.formula << " gives " << actual.toStdString() << ", expected " << c.expected;
    }
}

// A range over cells, as a range reference stands for it: its values are its cells in row
// order, its grid is width x height, and as a single value it answers as its first cell.
class TestRange : public TSExpression {
public:
    TestRange(QList<Ref<TSCell>> cells, int width) : m_cells(std::move(cells)), m_width(width) {}

    void appendAllExpressions(QList<Ref<TSExpression>>& into) const override
    {
        for (const Ref<TSCell>& cell : m_cells)
            into.append(Ref<TSExpression>(cell.get()));
    }
    bool containsReference() const override { return true; }
    bool isMatrix() const override { return true; }
    _TSSize matrixSize() const override { return _TSSize{m_width, int(m_cells.size()) / m_width}; }
    // A negative x gives row y as a list, a negative y column x; positions beyond the grid
    // have no value (nullptr).
    Ref<TSExpression> expressionAtMatrixX(int x, int y) const override
    {
        const int height = int(m_cells.size()) / m_width;
        if (x < 0 || y < 0) {
            Ref<TSExprList> line = makeRef<TSExprList>();
            for (int i = 0; i < (x < 0 ? m_width : height); ++i)
                line->addExpression(expressionAtMatrixX(x < 0 ? i : x, y < 0 ? i : y).get());
            return line;
        }
        if (x >= m_width || y >= height)
            return nullptr;
        return Ref<TSExpression>(m_cells.at(y * m_width + x).get());
    }

    bool isEmpty() const override { return m_cells.constFirst()->isEmpty(); }
    bool isError() const override { return m_cells.constFirst()->isError(); }
    TSExprError* error() const override { return m_cells.constFirst()->error(); }
    bool isNumber() const override { return m_cells.constFirst()->isNumber(); }
    double doubleValue() const override { return m_cells.constFirst()->doubleValue(); }
    bool isString() const override { return m_cells.constFirst()->isString(); }
    QString stringValueWithLocaleIdentifier(const QString& id) const override { return m_cells.constFirst()->stringValueWithLocaleIdentifier(id); }
    bool isDate() const override { return m_cells.constFirst()->isDate(); }
    QDateTime dateValue() const override { return m_cells.constFirst()->dateValue(); }
    QString descriptionWithLocale(const QVariantMap&) const override { return QStringLiteral("RANGE"); }

private:
    QList<Ref<TSCell>> m_cells;
    int m_width;
};

// The process locale and the user's settings pinned to one platform locale for a scope.
class PinnedLocale {
public:
    explicit PinnedLocale(const QString& identifier)
    {
        QLocale::setDefault(QLocale(identifier));
        TSLocale::setSystemLocaleIdentifierForTesting(identifier);
    }
    ~PinnedLocale()
    {
        TSLocale::setSystemLocaleIdentifierForTesting(QString());
        QLocale::setDefault(m_saved);
    }
    PinnedLocale(const PinnedLocale&) = delete;
    PinnedLocale& operator=(const PinnedLocale&) = delete;

private:
    QLocale m_saved;
};

// The rows of a peer fixture (data/*_peer.tsv, written once by the script beside it):
// formula, kind and the peer's value, or for a deliberate difference also our value and the
// reason.
struct PeerRow {
    int line = 0;
    QString formula;
    QString expected;
    QString reason;
};

// The expectation of a row in the notation of outcomeOf.
inline QString expectationOf(const QString& kind, const QString& peer)
{
    if (peer.startsWith(u'#') || peer == QLatin1String("TRUE") || peer == QLatin1String("FALSE"))
        return peer;
    if (kind == QLatin1String("text"))
        return u'"' + peer + u'"';
    if (kind == QLatin1String("date"))
        return QStringLiteral("date:") + QString::number(peer.toDouble() - 1462.0, 'g', 17);
    return peer;
}

// Empty when the file is missing or malformed.
inline std::vector<PeerRow> readPeerRows(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    std::vector<PeerRow> rows;
    int line = 0;
    while (!file.atEnd()) {
        const QString text = QString::fromUtf8(file.readLine()).chopped(1);
        ++line;
        if (text.isEmpty() || text.startsWith(u'#'))
            continue;
        const QStringList fields = text.split(u'\t');
        if (fields.size() != 3 && fields.size() != 5)
            return {};
        PeerRow row;
        row.line = line;
        row.formula = fields[0];
        row.expected = fields.size() == 5 ? fields[3] : expectationOf(fields[1], fields[2]);
        if (fields.size() == 5)
            row.reason = fields[4];
        // Times are dates near the origin here, plain numbers there.
        if (fields[1] == QLatin1String("number") && row.expected.startsWith(QLatin1String("date:")))
            row.expected = row.expected.mid(5);
        rows.push_back(row);
    }
    return rows;
}

// Checks every row of a peer fixture in the book.
inline void expectPeerRows(FunctionSheet& book, const std::vector<PeerRow>& rows)
{
    for (const PeerRow& row : rows) {
        QString actual = book.result(u'=' + row.formula);
        if (actual.startsWith(QLatin1String("date:")) && !row.expected.startsWith(QLatin1String("date:")))
            actual = actual.mid(5);
        EXPECT_TRUE(outcomeMatches(actual, row.expected))
            << "line " << row.line << ": " << row.formula.toStdString() << " gives " << actual.toStdString()
            << ", expected " << row.expected.toStdString() << (row.reason.isEmpty() ? "" : " (") << row.reason.toStdString()
            << (row.reason.isEmpty() ? "" : ")");
    }
}

// The cell (column, row), created without value where it does not exist yet.
inline TSCell* existingCell(FunctionSheet& book, int column, int row)
{
    if (!book.sheet()->cellAtColumnIndex(column, row)) {
        book.sheet()->setCellExpression(TSExprString::stringWithString("placeholder").get(), column, row, false);
        book.sheet()->setCellExpression(nullptr, column, row, false);
    }
    return book.sheet()->cellAtColumnIndex(column, row);
}

// The cell (column, row) typed with the text; an empty text leaves a cell without value.
inline TSCell* typedCell(FunctionSheet& book, const char* text, int column, int row)
{
    if (TSCell* cell = book.enter(QString::fromUtf8(text), column, row))
        return cell;
    return existingCell(book, column, row);
}

// A block of typed cells from (column, 0), row by row, as a range node.
inline Ref<TestRange> blockOf(FunctionSheet& book, int column, std::initializer_list<std::initializer_list<const char*>> rows)
{
    QList<Ref<TSCell>> cells;
    int row = 0;
    int width = 1;
    for (const auto& texts : rows) {
        width = int(texts.size());
        int x = column;
        for (const char* text : texts)
            cells.append(Ref<TSCell>(typedCell(book, text, x++, row)));
        ++row;
    }
    return makeRef<TestRange>(cells, width);
}

// One column of typed cells from (column, 0), as a range node.
inline Ref<TestRange> columnOf(FunctionSheet& book, int column, std::initializer_list<const char*> texts)
{
    QList<Ref<TSCell>> cells;
    int row = 0;
    for (const char* text : texts)
        cells.append(Ref<TSCell>(typedCell(book, text, column, row++)));
    return makeRef<TestRange>(cells, 1);
}

// An argument list of the nodes, in order.
inline Ref<TSExprList> listOf(std::initializer_list<TSExpression*> arguments)
{
    Ref<TSExprList> list = makeRef<TSExprList>();
    for (TSExpression* argument : arguments)
        list->addExpression(argument);
    return list;
}

// The outcome of the function over the arguments, stored in a cell away from the data.
inline QString callOutcome(FunctionSheet& book, Ref<TSFunction> function, std::initializer_list<TSExpression*> arguments)
{
    Ref<TSExprList> list = listOf(arguments);
    function->setParameter(list.get());
    return outcomeOf(book.store(function.get(), 10, 100));
}

// The cells of one column from row 0 as a range, created empty where they do not exist yet.
inline Ref<TestRange> columnRange(FunctionSheet& book, int column, int count)
{
    QList<Ref<TSCell>> cells;
    for (int row = 0; row < count; ++row)
        cells.append(Ref<TSCell>(existingCell(book, column, row)));
    return makeRef<TestRange>(cells, 1);
}

} // namespace functiontest
