#pragma once

#include "TSTypes.h"

#include <QList>
#include <QSet>
#include <QStringList>

class TSCell;
class TSRow;
class TSSelection;
class TSSheet;
class TSStyle;

// What the menus show of a rectangle of cells, gathered in one walk over the cells that
// exist: positions without a cell count with the style they show (the row's, the column's or
// the sheet's) and as locked. Whole columns of a long sheet cost what their cells cost; a
// rectangle as wide as the sheet costs a step per row, from what each row keeps of its
// cells; the walk ends as soon as every answer is mixed.
class PLSelectionSummary {
public:
    // The menus ask whether the cells agree: two styles tell one from several, and the walk
    // ends once every answer is mixed. The inspectors show every distinct style and comment.
    enum class Depth { Menus, Context };

    // from may hold -1 for whole rows or columns; to holds real indexes.
    PLSelectionSummary(const TSSheet* sheet, _TSPoint from, _TSPoint to, Depth depth = Depth::Menus);
    PLSelectionSummary() = default;

    // The lock flags met: true (locked) first, then false, each at most once.
    QList<bool> lockFlags() const;
    // The styles shown in the order met: up to two for the menus, every one for the context.
    const QList<TSStyle*>& styles() const { return m_styles; }
    // For the context: the distinct comments in the order met, then an empty text when some
    // position has none.
    QStringList comments() const;
    // Check states (1 on, 0 off, -1 mixed) of bold, italic and automatic line break.
    int bold() const { return state(m_bold); }
    int italic() const { return state(m_italic); }
    int automaticLineBreak() const { return state(m_lineBreak); }
    bool coversMergedCell() const { return m_merged; }
    // Whether the selection can be merged, told without its own walk where the summary says
    // that no merged block lies in it.
    static bool canMerge(const TSSelection* selection, bool coversMergedCell);

private:
    struct Flag {
        bool on = false;
        bool off = false;
        void see(bool value) { (value ? on : off) = true; }
        bool mixed() const { return on && off; }
    };
    struct Walk;
    void walkRows(const Walk& walk, int firstRow, int lastRow);
    // One cell: its lock flag, comment and merging, and the style it shows.
    void seeCell(const TSCell* cell, TSStyle* shown);
    // A position without a cell: locked, without a comment.
    void seeEmpty(TSStyle* shown);
    void seeComment(const QString& comment);
    // A row across the whole width from what its cells show as a whole; false where that
    // cannot answer and the cells must be walked.
    bool seeRow(const Walk& walk, const TSRow* row);
    static int state(const Flag& flag) { return flag.mixed() ? -1 : flag.on ? 1 : 0; }
    void seeStyle(TSStyle* style);
    bool settled() const;

    Depth m_depth = Depth::Menus;
    QList<TSStyle*> m_styles;
    QSet<TSStyle*> m_styleSet;
    TSStyle* m_lastStyle = nullptr;
    QStringList m_comments;
    QSet<QString> m_commentSet;
    bool m_uncommented = false;
    Flag m_locked;
    Flag m_bold;
    Flag m_italic;
    Flag m_lineBreak;
    bool m_merged = false;
};
