/*
 * Splits text with a state machine that looks at one character at a time and hands each finished
 * field to the handler. The state, the field gathered so far, the parenthesis depth and the
 * position are members, so a field, a quote pair or a line end may be cut anywhere between two
 * chunks. The line end must be known before scanning: LineEndDetector reads the text in a pass of
 * its own, and its answer goes to the constructor. After the last chunk, finish() delivers a field
 * still open.
 */
#include "TSCSVScanner.h"

#include <algorithm>

namespace {

constexpr QChar Quote = u'"';
constexpr QChar CarriageReturn = u'\r';
constexpr QChar LineFeed = u'\n';

// Works on a complete field, so a pair cut by a chunk boundary has been joined again. For example,
// a""b\'c becomes a"b'c.
void unescapeUnquoted(QString& text)
{
    if (!text.contains(Quote) && !text.contains(u'\\'))
        return;
    text.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    text.replace(QStringLiteral("\\'"), QStringLiteral("'"));
    text.replace(QStringLiteral("\\\""), QStringLiteral("\""));
}

} // namespace

TSCSVScanner::TSCSVScanner(QChar separator, const QString& lineEnd, Handler* handler, int previewRows)
    : m_separator(separator)
    , m_handler(handler)
    , m_previewRows(previewRows)
{
    const QString end = lineEnd.isEmpty() ? QStringLiteral("\n") : lineEnd;
    m_lineEnd1 = end[0];
    m_twoCharacterEnd = end.size() > 1;
    // A one-character end is stored twice, so isLineEnd() can compare with both members in either
    // case.
    m_lineEnd2 = m_twoCharacterEnd ? end[1] : end[0];
}

bool TSCSVScanner::feed(QStringView chunk)
{
    const qsizetype n = chunk.size();
    qsizetype i = 0;
    while (i < n && !m_stopped) {
        const QChar x = chunk[i];
        // The flag outlives the call: with "\r\n", the return may end one chunk and the feed begin
        // the next.
        if (m_skipSecondLineEnd) {
            // Only the second character of the line end itself is skipped; a lone first
            // character ends its row without taking the next one along.
            m_skipSecondLineEnd = false;
            if (x == m_lineEnd2) {
                ++i;
                continue;
            }
        }
        switch (m_state) {
        case State::Start:
            if (isBreak(x)) {
                endField(x);
                ++i;
            } else if (x == Quote) {
                m_state = State::Quoted;
                ++i;
            } else if (x == u'=') {
                m_state = State::Formula;
                m_depth = 0;
                m_field.append(x);
                ++i;
            } else {
                // The character is not consumed here; the next turn of the loop takes it as the
                // first of the plain field.
                m_state = State::Plain;
            }
            break;
        case State::Plain:
        case State::AfterQuoted: {
            qsizetype j = i;
            while (j < n && !isBreak(chunk[j]))
                ++j;
            // A field met whole is made at its size, without room to grow.
            if (m_field.isEmpty() && j > i)
                m_field = chunk.sliced(i, j - i).toString();
            else
                m_field.append(chunk.sliced(i, j - i));
            i = j;
            // Without a break in this chunk the field stays open, and the next chunk appends to
            // it.
            if (j < n) {
                endField(chunk[j]);
                ++i;
            }
            break;
        }
        case State::Quoted: {
            qsizetype j = i;
            while (j < n && chunk[j] != Quote)
                ++j;
            m_field.append(chunk.sliced(i, j - i));
            i = j;
            if (j < n) {
                // This quote either closes the field or begins a "" pair. Only the next character
                // tells, and it may be in the next chunk.
                m_state = State::QuoteInQuoted;
                ++i;
            }
            break;
        }
        case State::QuoteInQuoted:
            if (x == Quote) {
                m_field.append(Quote);
                m_state = State::Quoted;
                ++i;
            } else if (isBreak(x)) {
                endField(x);
                ++i;
            } else {
                // The quote closed the field; the rest up to the separator is taken as it is.
                m_state = State::AfterQuoted;
            }
            break;
        case State::Formula:
            // With a comma as separator, =SUM(A1,B1),2 keeps its first comma at depth 1 and ends
            // at the second, at depth 0.
            if (isLineEnd(x) || (x == m_separator && m_depth == 0)) {
                endField(x);
            } else {
                // The depth stops at zero, since a stray ")" would otherwise make it negative and
                // later separators would no longer end the field.
                if (x == u'(')
                    ++m_depth;
                else if (x == u')')
                    m_depth = std::max(0, m_depth - 1);
                m_field.append(x);
            }
            ++i;
            break;
        }
    }
    return !m_stopped;
}

void TSCSVScanner::endField(QChar ending)
{
    // Other states keep their text: quoted fields had their pairs resolved during the scan, so
    // "a"b""c arrives as ab""c.
    if (m_state == State::Plain)
        unescapeUnquoted(m_field);
    m_handler->field(m_field, m_column, m_row);
    m_field.clear();
    m_state = State::Start;
    if (ending == m_separator)
        ++m_column;
    else
        endRow(ending);
}

void TSCSVScanner::endRow(QChar ending)
{
    // Counted before the handler is told: fields carry row numbers from zero, while rowEnded()
    // gets the number of complete rows.
    ++m_row;
    m_column = 0;
    m_skipSecondLineEnd = m_twoCharacterEnd && ending == m_lineEnd1;
    m_handler->rowEnded(m_row);
    if (m_previewRows > 0 && m_row >= m_previewRows)
        m_stopped = true;
}

// A quoted field that was never closed is delivered with what it gathered. Stopping afterwards
// makes later feed() calls take nothing.
void TSCSVScanner::finish()
{
    if (m_stopped || m_state == State::Start)
        return;
    if (m_state == State::Plain)
        unescapeUnquoted(m_field);
    m_handler->field(m_field, m_column, m_row);
    m_field.clear();
    m_state = State::Start;
    ++m_row;
    m_handler->rowEnded(m_row);
    m_stopped = true;
}

void TSCSVScanner::LineEndDetector::feed(QStringView chunk)
{
    for (const QChar c : chunk) {
        if (c == CarriageReturn) {
            ++m_returns;
            m_afterReturn = true;
            // Skips the reset below, so a line feed that opens the next chunk still forms a pair
            // with this return.
            continue;
        }
        if (c == LineFeed) {
            ++m_feeds;
            if (m_afterReturn)
                ++m_pairs;
        }
        m_afterReturn = false;
    }
}

QString TSCSVScanner::LineEndDetector::lineEnd() const
{
    // Pairs are tested first because each also counts as a return and a feed.
    if (m_pairs > 0)
        return QStringLiteral("\r\n");
    if (m_returns > 0)
        return QStringLiteral("\r");
    return QStringLiteral("\n");
}

// An empty last piece counts too: "a\nb\n" gives 3, although the scanner reports two rows.
qint64 TSCSVScanner::LineEndDetector::lineCount() const
{
    if (m_pairs > 0)
        return m_pairs + 1;
    if (m_returns > 0)
        return m_returns + 1;
    return m_feeds + 1;
}
