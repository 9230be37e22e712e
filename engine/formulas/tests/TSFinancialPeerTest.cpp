// Our financial functions against the values of an independent spreadsheet (Gnumeric),
// computed once and committed as data/financial_peer.csv (see financial_peer_cases.py
// there). Rows where we differ on purpose are listed in deliberateDifferences below. The
// same rows typed as formulas check that every function class hands its arguments on.

#include "TSExprList.h"
#include "TSExprNumber.h"
#include "TSFinancialFunctions.h"
#include "TSFinancialMath.h"
#include "TSFinancialTestSupport.h"
#include "TSFunctionTestSupport.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

using F = TSFinancialMath;

namespace {

struct PeerRow {
    int line = 0;
    QString function;
    QString arguments;
    std::vector<double> numbers;  // the plain arguments, in order
    std::vector<double> series;   // a bracketed argument
    QString peer;                 // a number or an error text
};

std::vector<PeerRow> readPeerRows()
{
    QFile file(QStringLiteral(PLENAR_SOURCE_DIR "/engine/formulas/tests/data/financial_peer.csv"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    std::vector<PeerRow> rows;
    int line = 0;
    while (!file.atEnd()) {
        const QString text = QString::fromUtf8(file.readLine()).trimmed();
        ++line;
        if (text.isEmpty() || text.startsWith(u'#'))
            continue;
        const QStringList fields = text.split(u',');
        if (fields.size() != 3)
            return {};
        PeerRow row;
        row.line = line;
        row.function = fields[0];
        row.arguments = fields[1];
        row.peer = fields[2];
        bool inSeries = false;
        for (QString token : fields[1].split(u' ', Qt::SkipEmptyParts)) {
            const bool opens = token.startsWith(u'[');
            const bool closes = token.endsWith(u']');
            token.remove(u'[').remove(u']');
            if (opens)
                inSeries = true;
            if (!token.isEmpty())
                (inSeries ? row.series : row.numbers).push_back(token.toDouble());
            if (closes)
                inSeries = false;
        }
        rows.push_back(row);
    }
    return rows;
}

TSNumericResult evaluate(const PeerRow& row)
{
    const std::vector<double>& a = row.numbers;
    const QString& f = row.function;
    if (f == "FV")
        return F::fv(a[0], a[1], a[2], a[3], a[4]);
    if (f == "PMT")
        return F::pmt(a[0], a[1], a[2], a[3], a[4]);
    if (f == "PV")
        return F::pv(a[0], a[1], a[2], a[3], a[4]);
    if (f == "NPER")
        return F::nper(a[0], a[1], a[2], a[3], a[4]);
    if (f == "IPMT")
        return F::ipmt(a[0], a[1], a[2], a[3], a[4], a[5]);
    if (f == "PPMT")
        return F::ppmt(a[0], a[1], a[2], a[3], a[4], a[5]);
    if (f == "RATE")
        return F::rate(a[0], a[1], a[2], a[3], a[4]);
    if (f == "IRR")
        return a.empty() ? F::irr(row.series) : F::irr(row.series, a[0]);
    if (f == "NPV")
        return F::npv(a[0], row.series);
    if (f == "DB")
        return F::db(a[0], a[1], a[2], a[3], a[4]);
    if (f == "DDB")
        return F::ddb(a[0], a[1], a[2], a[3], a[4]);
    if (f == "SLN")
        return F::sln(a[0], a[1], a[2]);
    if (f == "SYD")
        return F::syd(a[0], a[1], a[2], a[3]);
    if (f == "VDB")
        return F::vdb(a[0], a[1], a[2], a[3], a[4], a[5]);
    ADD_FAILURE() << "unknown function " << f.toStdString();
    return TSNumericError::ValueRange;
}

QString errorText(TSNumericError error)
{
    switch (error) {
    case TSNumericError::ValueRange:
        return "#NUM!";
    case TSNumericError::DivisionNull:
        return "#DIV/0!";
    case TSNumericError::None:
        break;
    }
    return {};
}

// How close to the peer's value a result must come: the peer computes in long double,
// and the searches stop at tolerances of their own.
double tolerance(const PeerRow& row)
{
    if (row.function == "IRR")
        return 1e-8;
    if (row.function == "RATE")
        return 1e-10;
    return 1e-12;
}

bool agrees(const PeerRow& row, const TSNumericResult& ours)
{
    if (ours.isError() || row.peer.startsWith(u'#'))
        return errorText(ours.error) == row.peer;
    bool isNumber = false;
    const double peer = row.peer.toDouble(&isNumber);
    return isNumber && std::fabs(ours.value - peer) <= tolerance(row) * std::max(1.0, std::fabs(peer));
}

struct DeliberateDifference {
    const char* reason;
    std::function<bool(const PeerRow&, const TSNumericResult&)> applies;
};

bool isOneOf(const PeerRow& row, std::initializer_list<const char*> functions)
{
    for (const char* f : functions) {
        if (row.function == f)
            return true;
    }
    return false;
}

const std::vector<DeliberateDifference>& deliberateDifferences()
{
    using R = const PeerRow&;
    using O = const TSNumericResult&;
    static const std::vector<DeliberateDifference> differences = {
        {"a zero count (nper) is \"#DIV/0!\", also where Gnumeric answers a value or \"#NUM!\"",
         [](R row, O ours) {
             return isOneOf(row, {"FV", "PV", "PMT", "IPMT"}) && ours.error == TSNumericError::DivisionNull;
         }},
        {"a count below 1 does not compound",
         [](R row, O) { return isOneOf(row, {"FV", "PMT", "PV"}) && row.numbers[0] != 0 && row.numbers[1] < 1; }},
        {"with payments at the start, the first period carries no interest (as in Excel), so IPMT + PPMT = PMT",
         [](R row, O) {
             return isOneOf(row, {"IPMT", "PPMT"}) && row.numbers[1] == 1 && row.numbers[5] != 0 && row.numbers[0] != 0;
         }},
        {"NPER at a zero rate is \"#DIV/0!\"",
         [](R row, O ours) { return row.function == "NPER" && row.numbers[0] == 0 && ours.error == TSNumericError::DivisionNull; }},
        {"NPER hands on an infinite count (payments that only cover the interest) as a value",
         [](R row, O ours) { return row.function == "NPER" && !ours.isError() && std::isinf(ours.value); }},
        {"RATE truncates the payment type: a type below 1 means the end of the period",
         [](R row, O) { return row.function == "RATE" && row.numbers[4] > 0 && row.numbers[4] < 1; }},
        {"DB answers \"#NUM!\" past the life (past life + 1 with a partial first year)",
         [](R row, O ours) { return row.function == "DB" && ours.error == TSNumericError::ValueRange; }},
        {"DB rounds its rate up to three decimals, Gnumeric to the nearest",
         [](R row, O) {
             if (row.function != "DB")
                 return false;
             const double rate = 1000 * (1 - std::pow(row.numbers[1] / row.numbers[0], 1 / row.numbers[2]));
             return std::ceil(rate) != std::round(rate);
         }},
        {"DB and DDB count a fractional period by its integer part",
         [](R row, O) { return isOneOf(row, {"DB", "DDB"}) && row.numbers[3] != std::floor(row.numbers[3]); }},
        {"DDB goes on past the life (0 once the salvage value is reached) where Gnumeric answers \"#NUM!\"",
         [](R row, O) { return row.function == "DDB" && row.numbers[3] > row.numbers[2]; }},
    };
    return differences;
}

} // namespace

TEST(TSFinancialPeerTest, AgreesWithAnIndependentSpreadsheet)
{
    const std::vector<PeerRow> rows = readPeerRows();
    ASSERT_GT(rows.size(), 1000u) << "data/financial_peer.csv is missing or malformed";

    std::map<const DeliberateDifference*, int> differing;
    for (const PeerRow& row : rows) {
        const TSNumericResult ours = evaluate(row);
        if (agrees(row, ours))
            continue;
        const DeliberateDifference* listed = nullptr;
        for (const DeliberateDifference& difference : deliberateDifferences()) {
            if (difference.applies(row, ours)) {
                listed = &difference;
                break;
            }
        }
        if (listed) {
            ++differing[listed];
            continue;
        }
        ADD_FAILURE() << "line " << row.line << ": " << row.function.toStdString() << "(" << row.arguments.toStdString()
                      << ") gives " << testing::PrintToString(ours) << ", the peer " << row.peer.toStdString();
    }
    // Every listed difference still shows in the data.
    for (const DeliberateDifference& difference : deliberateDifferences())
        EXPECT_GT(differing[&difference], 0) << "no row differs any more: " << difference.reason;
}

namespace {

Ref<TSExprList> numberList(const std::vector<double>& numbers)
{
    Ref<TSExprList> list = makeRef<TSExprList>();
    for (double number : numbers)
        list->addExpression(TSExprNumber::numberWithDouble(number).get());
    return list;
}

// The row's call in a cell: typed where formulas can call the function (IRR over its series
// in column B), else built as a node (VDB is no built-in function).
QString outcomeAsFormula(functiontest::FunctionSheet& book, const PeerRow& row)
{
    if (row.function == "IRR") {
        const int count = int(row.series.size());
        for (int i = 0; i < count; ++i)
            book.store(TSExprNumber::numberWithDouble(row.series[i]).get(), 1, i);
        const QString guess = row.arguments.section(u']', 1).trimmed();
        return book.result(QStringLiteral("=IRR(B1:B%1%2)").arg(count).arg(guess.isEmpty() ? QString() : u';' + guess));
    }
    if (row.function == "VDB")
        return functiontest::outcomeOf(book.store(makeRef<TSFuncVdb>(numberList(row.numbers).get()).get(), 0, 0));
    // The numbers as the fixture writes them, a series spread over the arguments.
    QString arguments = row.arguments;
    arguments.remove(u'[').remove(u']');
    return book.result(u'=' + row.function + u'(' + arguments.split(u' ', Qt::SkipEmptyParts).join(u';') + u')');
}

// What the cell shows for a result of TSFinancialMath: no value that is not finite.
QString expectedOutcome(const TSNumericResult& result)
{
    if (result.isError())
        return errorText(result.error);
    if (!std::isfinite(result.value))
        return QStringLiteral("#NUM!");
    return QString::number(result.value, 'g', 17);
}

} // namespace

TEST(TSFinancialPeerTest, FormulasComputeWhatTheNumbersDo)
{
    const std::vector<PeerRow> rows = readPeerRows();
    ASSERT_GT(rows.size(), 1000u);
    functiontest::FunctionSheet book;
    for (const PeerRow& row : rows) {
        const QString actual = outcomeAsFormula(book, row);
        const QString expected = expectedOutcome(evaluate(row));
        EXPECT_TRUE(functiontest::outcomeMatches(actual, expected))
            << "line " << row.line << ": " << row.function.toStdString() << "(" << row.arguments.toStdString()
            << ") gives " << actual.toStdString() << ", expected " << expected.toStdString();
    }
}
