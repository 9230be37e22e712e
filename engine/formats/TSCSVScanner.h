#pragma once

#include <QString>
#include <QStringView>

// Splits delimited text into fields, fed in chunks so that a large file never has to be in
// memory as a whole. It knows nothing of sheets: every field and every row end goes to the
// handler.
//
// The format is the one TSCSVExporter writes, as RFC 4180 reads it, with the extensions of
// delimited text written by hand:
// - a field that begins with a double quote is quoted: "" inside is one literal quote, and
//   a single quote closes the field (what follows up to the separator is kept as it is);
//   separators and line ends inside belong to the field;
// - in an unquoted field "" stands for one quote, \' for an apostrophe and \" for a quote;
// - a field that begins with "=" is a formula: separators inside parentheses belong to it,
//   while a line end always ends it;
// - the line end is fixed for the whole text (lineEndOfText): its characters end a row,
//   the two-character end counting once.
class TSCSVScanner {
public:
    class Handler {
    public:
        virtual ~Handler() = default;
        // One field of the row, without its quotes and escapes.
        virtual void field(const QString& text, int column, int row) = 0;
        // `rows` rows are complete.
        virtual void rowEnded(int rows) { (void)rows; }
    };

    // The separator is one character; previewRows > 0 stops after that many rows.
    TSCSVScanner(QChar separator, const QString& lineEnd, Handler* handler, int previewRows = -1);

    // False once the row limit is reached: the rest of the text is not wanted.
    bool feed(QStringView chunk);
    // The text ends: a field still open is complete (a final line end starts no row).
    void finish();

    int rows() const { return m_row; }

    // Finds the line end of a text seen in chunks: "\r\n" when the pair occurs anywhere,
    // else "\r" when a carriage return does, else "\n"; and how many lines it gives.
    class LineEndDetector {
    public:
        void feed(QStringView chunk);
        QString lineEnd() const;
        // The number of pieces the text splits into at the line end.
        qint64 lineCount() const;

    private:
        qint64 m_pairs = 0;
        qint64 m_returns = 0;
        qint64 m_feeds = 0;
        bool m_afterReturn = false;
    };

private:
    enum class State { Start, Plain, Quoted, QuoteInQuoted, AfterQuoted, Formula };

    bool isLineEnd(QChar c) const { return c == m_lineEnd1 || c == m_lineEnd2; }
    bool isBreak(QChar c) const { return c == m_separator || isLineEnd(c); }
    void endField(QChar ending);
    void endRow(QChar ending);

    QChar m_separator;
    QChar m_lineEnd1;
    QChar m_lineEnd2; // the same as the first for a one-character end
    bool m_twoCharacterEnd = false;
    Handler* m_handler;
    int m_previewRows;

    State m_state = State::Start;
    QString m_field;
    int m_depth = 0;
    int m_column = 0;
    int m_row = 0;
    bool m_skipSecondLineEnd = false;
    bool m_stopped = false;
};
