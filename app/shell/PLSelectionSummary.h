#pragma once

#include "TSTypes.h"

#include <QList>

class TSRow;
class TSSheet;
class TSStyle;

// What the menus show of a rectangle of cells, gathered in one walk over the cells that
// exist: positions without a cell count with the style they show (the row's, the column's or
// the sheet's) and as locked. Whole columns of a long sheet cost what their cells cost; a
// rectangle as wide as the sheet costs a step per row, from what each row keeps of its
// cells; the walk ends as soon as every answer is mixed.
class PLSelectionSummary {
public:
    // from may hold -1 for whole rows or columns; to holds real indexes.
    PLSelectionSummary(const TSSheet* sheet, _TSPoint from, _TSPoint to);
    PLSelectionSummary() = default;

    // The lock flags met: true (locked) first, then false, each at most once.
    QList<bool> lockFlags() const;
    // Up to two of the styles shown: enough to tell one style from several.
    const QList<TSStyle*>& styles() const { return m_styles; }
    // Check states (1 on, 0 off, -1 mixed) of bold, italic and automatic line break.
    int bold() const { return state(m_bold); }
    int italic() const { return state(m_italic); }
    int automaticLineBreak() const { return state(m_lineBreak); }
    bool coversMergedCell() const { return m_merged; }

private:
    struct Flag {
        bool on = false;
        bool off = false;
        void see(bool value) { (value ? on : off) = true; }
        bool mixed() const { return on && off; }
    };
    struct Walk;
    void walkRows(const Walk& walk, int firstRow, int lastRow);
    // A row across the whole width from what its cells show as a whole; false where that
    // cannot answer and the cells must be walked.
    bool seeRow(const Walk& walk, const TSRow* row);
    static int state(const Flag& flag) { return flag.mixed() ? -1 : flag.on ? 1 : 0; }
    void seeStyle(TSStyle* style);
    bool settled() const;

    QList<TSStyle*> m_styles;
    TSStyle* m_lastStyle = nullptr;
    Flag m_locked;
    Flag m_bold;
    Flag m_italic;
    Flag m_lineBreak;
    bool m_merged = false;
};
