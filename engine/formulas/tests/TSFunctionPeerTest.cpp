// Our functions against the values of an independent spreadsheet (Gnumeric), computed once
// and committed as data/functions_peer.tsv (see functions_peer_cases.py there). Rows where we
// differ on purpose carry our value and the reason in the file.

#include "TSFunctionTestSupport.h"

#include <QFile>

using namespace functiontest;

namespace {

struct PeerRow {
    int line = 0;
    QString formula;
    QString expected;
    QString reason;
};

// The expectation of a row in the notation of outcomeOf.
QString expectationOf(const QString& kind, const QString& peer)
{
    if (peer.startsWith(u'#') || peer == QLatin1String("TRUE") || peer == QLatin1String("FALSE"))
        return peer;
    if (kind == QLatin1String("text"))
        return u'"' + peer + u'"';
    if (kind == QLatin1String("date"))
        return QStringLiteral("date:") + QString::number(peer.toDouble() - 1462.0, 'g', 17);
    return peer;
}

std::vector<PeerRow> readPeerRows(const char* name)
{
    QFile file(QStringLiteral(PLENAR_SOURCE_DIR "/engine/formulas/tests/data/") + QLatin1String(name));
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

void expectPeerRows(const std::vector<PeerRow>& rows)
{
    FunctionSheet book;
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

} // namespace

TEST(TSFunctionPeer, ResultsAgreeWithGnumeric)
{
    const std::vector<PeerRow> rows = readPeerRows("functions_peer.tsv");
    ASSERT_GT(rows.size(), 150u) << "data/functions_peer.tsv is missing or malformed";
    expectPeerRows(rows);
}

TEST(TSFunctionPeer, StatisticsAgreeWithGnumeric)
{
    const std::vector<PeerRow> rows = readPeerRows("statistics_peer.tsv");
    ASSERT_GT(rows.size(), 80u) << "data/statistics_peer.tsv is missing or malformed";
    expectPeerRows(rows);
}
