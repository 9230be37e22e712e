// Our functions against the values of an independent spreadsheet (Gnumeric), computed once
// and committed as data/functions_peer.tsv (see functions_peer_cases.py there). Rows where we
// differ on purpose carry our value and the reason in the file.

#include "TSFunctionTestSupport.h"

using namespace functiontest;

TEST(TSFunctionPeer, ResultsAgreeWithGnumeric)
{
    const std::vector<PeerRow> rows = readPeerRows(QStringLiteral(PLENAR_SOURCE_DIR "/engine/formulas/tests/data/functions_peer.tsv"));
    ASSERT_GT(rows.size(), 150u) << "data/functions_peer.tsv is missing or malformed";
    FunctionSheet book;
    expectPeerRows(book, rows);
}

TEST(TSFunctionPeer, StatisticsAgreeWithGnumeric)
{
    const std::vector<PeerRow> rows = readPeerRows(QStringLiteral(PLENAR_SOURCE_DIR "/engine/formulas/tests/data/statistics_peer.tsv"));
    ASSERT_GT(rows.size(), 80u) << "data/statistics_peer.tsv is missing or malformed";
    FunctionSheet book;
    expectPeerRows(book, rows);
}
