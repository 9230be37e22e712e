// Function behaviour as data: one table per category in data/cases/, a row a case, and the
// one table of the places where we answer otherwise than other spreadsheets on purpose
// (data/deliberate_differences.tsv). Each table starts from a fresh workbook holding the
// cells its "@" lines type.
//
// Case tables, tab-separated:
//   @A10<TAB>36039            types 36039 into A10 (any cell input: numbers, texts, =formulas)
//   @dateOffset<TAB>seconds   the workbook's date system (3187468800 counts days from 1899-12-30)
//   =FORMULA<TAB>expected     expected in the notation of outcomeOf: 5, "text", TRUE, #N/A!, date:N, empty
// The deliberate-differences table: table name, formula, our value, the others' value, reason.

#include "TSFunctionTestSupport.h"

#include <QDir>
#include <QRegularExpression>

#include <map>

using namespace functiontest;

namespace {

struct TableRow {
    int line = 0;
    QString formula;
    QString expected;
};

struct CaseTable {
    QString name;
    std::vector<std::pair<QString, QString>> cells; // address, typed text
    std::vector<TableRow> rows;
};

QString casesFolder()
{
    return QStringLiteral(PLENAR_SOURCE_DIR "/engine/formulas/tests/data/cases");
}

// Column and row (0-based) of an address such as AB12; false when it is none.
bool addressOf(const QString& address, int& column, int& row)
{
    static const QRegularExpression pattern(QStringLiteral("^([A-Z]{1,2})([0-9]+)$"));
    const QRegularExpressionMatch match = pattern.match(address);
    if (!match.hasMatch())
        return false;
    column = 0;
    for (const QChar letter : match.captured(1))
        column = column * 26 + (letter.unicode() - u'A' + 1);
    --column;
    row = match.captured(2).toInt() - 1;
    return row >= 0;
}

// The lines of a tab-separated file without comments and blank lines, with their numbers.
std::vector<std::pair<int, QStringList>> tableLines(const QString& path)
{
    std::vector<std::pair<int, QStringList>> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    int number = 0;
    while (!file.atEnd()) {
        QString text = QString::fromUtf8(file.readLine());
        if (text.endsWith(u'\n'))
            text.chop(1);
        ++number;
        if (text.trimmed().isEmpty() || text.startsWith(u'#'))
            continue;
        lines.emplace_back(number, text.split(u'\t'));
    }
    return lines;
}

CaseTable readCaseTable(const QString& path)
{
    CaseTable table;
    table.name = QFileInfo(path).completeBaseName();
    for (const auto& [line, fields] : tableLines(path)) {
        if (fields.constFirst().startsWith(u'@')) {
            EXPECT_EQ(fields.size(), 2) << table.name.toStdString() << ":" << line << ": a cell line is @ADDRESS<TAB>text";
            if (fields.size() == 2)
                table.cells.emplace_back(fields[0].mid(1), fields[1]);
            continue;
        }
        EXPECT_GE(fields.size(), 2) << table.name.toStdString() << ":" << line << ": a case is formula<TAB>expected";
        if (fields.size() >= 2)
            table.rows.push_back({line, fields[0], fields[1]});
    }
    return table;
}

// A workbook holding the table's cells.
std::unique_ptr<FunctionSheet> bookFor(const CaseTable& table)
{
    auto book = std::make_unique<FunctionSheet>();
    for (const auto& [address, text] : table.cells) {
        if (address == QLatin1String("dateOffset")) {
            book->document()->setSettings({{QStringLiteral("dateOffset"), text.toDouble()}});
            continue;
        }
        int column = 0;
        int row = 0;
        EXPECT_TRUE(addressOf(address, column, row)) << table.name.toStdString() << ": no address " << address.toStdString();
        book->enter(text, column, row);
    }
    return book;
}

void expectRow(FunctionSheet& book, const QString& where, const TableRow& row, const QString& reason = QString())
{
    QString actual = book.result(row.formula);
    if (actual.startsWith(QLatin1String("date:")) && !row.expected.startsWith(QLatin1String("date:")))
        actual = actual.mid(5);
    EXPECT_TRUE(outcomeMatches(actual, row.expected))
        << where.toStdString() << ":" << row.line << ": " << row.formula.toStdString() << " gives " << actual.toStdString()
        << ", expected " << row.expected.toStdString() << (reason.isEmpty() ? "" : " (") << reason.toStdString()
        << (reason.isEmpty() ? "" : ")");
}

} // namespace

TEST(TSFunctionCaseTables, EveryRowHolds)
{
    const QStringList files = QDir(casesFolder()).entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << "no tables in " << casesFolder().toStdString();
    std::map<QString, CaseTable> tables;
    for (const QString& file : files) {
        CaseTable table = readCaseTable(casesFolder() + u'/' + file);
        EXPECT_FALSE(table.rows.empty()) << file.toStdString() << " has no cases";
        const std::unique_ptr<FunctionSheet> book = bookFor(table);
        for (const TableRow& row : table.rows)
            expectRow(*book, table.name, row);
        tables.emplace(table.name, std::move(table));
    }

    // The deliberate differences run in the workbook of the table they name.
    const QString differences = QStringLiteral(PLENAR_SOURCE_DIR "/engine/formulas/tests/data/deliberate_differences.tsv");
    const auto lines = tableLines(differences);
    ASSERT_FALSE(lines.empty()) << "data/deliberate_differences.tsv is missing";
    for (const auto& [line, fields] : lines) {
        ASSERT_EQ(fields.size(), 5) << "deliberate_differences:" << line << ": table, formula, ours, others, reason";
        if (fields[0] == QLatin1String("import"))
            continue; // formulas read from Excel files; the formats tests hold these
        const auto found = tables.find(fields[0]);
        ASSERT_NE(found, tables.end()) << "deliberate_differences:" << line << ": no table " << fields[0].toStdString();
        EXPECT_FALSE(fields[4].trimmed().isEmpty()) << "deliberate_differences:" << line << ": a difference needs its reason";
        const std::unique_ptr<FunctionSheet> book = bookFor(found->second);
        expectRow(*book, QStringLiteral("deliberate_differences"), {line, fields[1], fields[2]}, fields[4]);
    }
}
