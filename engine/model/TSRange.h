#pragma once

#include "TSExprRangeReference.h"
#include "TSTypes.h"

#include <QString>

class TSSheet;

// A rectangle of positions that stays attached to its rows and columns (print range,
// repeated columns and rows). Its corners follow insertions, removals and moves like a
// formula's range, but it reads and relays no cell: nothing is computed from its content.
class TSRange : public TSExprRangeReference {
public:
    // The corners of two single-cell references at `from` (negative components raised to
    // 0) and `to`; a corner outside the sheet has no row or column object.
    TSRange(TSExprReference* from, TSExprReference* to) : TSExprRangeReference(from, to) {}

    static Ref<TSRange> rangeFromPoint(_TSPoint from, _TSPoint to, TSSheet* sheet);

    _TSPoint from() const { return {fromColumnIndex(), fromRowIndex()}; }
    _TSPoint to() const { return {toColumnIndex(), toRowIndex()}; }
    // -1 for a corner without object.
    int fromColumnIndex() const;
    int fromRowIndex() const;
    int toColumnIndex() const;
    int toRowIndex() const;

    // A1:C5
    virtual QString string() const;

protected:
    bool watchesCells() const override { return false; }
    // The two corner references `rangeFromPoint` builds a range from.
    struct Corners {
        Ref<TSExprReference> from;
        Ref<TSExprReference> to;
    };
    static Corners cornersFromPoint(_TSPoint from, _TSPoint to, TSSheet* sheet);
};

// Columns repeated on every printed page; its text names columns only (B:D).
class TSColumnRange : public TSRange {
public:
    using TSRange::TSRange;
    static Ref<TSColumnRange> rangeFromPoint(_TSPoint from, _TSPoint to, TSSheet* sheet);
    QString string() const override;
};

// Rows repeated on every printed page; its text names rows only (1:2).
class TSRowRange : public TSRange {
public:
    using TSRange::TSRange;
    static Ref<TSRowRange> rangeFromPoint(_TSPoint from, _TSPoint to, TSSheet* sheet);
    QString string() const override;
};

// The area of a sheet to print.
class TSPrintRange : public TSRange {
public:
    using TSRange::TSRange;
    static Ref<TSPrintRange> rangeFromPoint(_TSPoint from, _TSPoint to, TSSheet* sheet);
};
