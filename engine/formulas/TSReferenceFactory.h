#pragma once

#include "RefCounted.h"

#include <QString>

class TSExpression;
class TSSheet;

// One corner of a reference as typed: 0-based indexes and the "$" flags.
struct TSReferencePosition {
    int column = 0;
    bool fixedColumn = false;
    int row = 0;
    bool fixedRow = false;
    friend bool operator==(const TSReferencePosition&, const TSReferencePosition&) = default;
};

// What the parser needs to know of a reference node that a factory made.
struct TSReferenceParts {
    bool isRange = false;
    TSSheet* sheet = nullptr;
    // The reference prints its sheet's name.
    bool sheetReference = false;
    TSReferencePosition from;
    // Equal to `from` for a single cell.
    TSReferencePosition to;
};

// How formulas make and read cell and range references. The parser reads the reference
// syntax itself (TSReferenceSyntax) and checks positions against the sheet's limits; the
// factory makes the nodes and resolves sheet names. A parser without a factory reads
// references as bare words.
class TSReferenceFactory {
public:
    virtual ~TSReferenceFactory();

    // The sheet whose name equals `name` ignoring case, in the workbook of `formulaSheet`;
    // null when none has it.
    virtual TSSheet* sheetWithName(TSSheet* formulaSheet, const QString& name) const = 0;
    // The first sheet whose stored name matches `name` ignoring case, the characters * and
    // ? of the stored name acting as wildcards; null when none matches.
    virtual TSSheet* findSheetName(TSSheet* formulaSheet, const QString& name) const = 0;

    // A reference to one cell of `sheet`, at a position within its limits. With
    // sheetReference the reference prints its sheet's name. Null when it cannot be made.
    virtual Ref<TSExpression> createReference(TSSheet* sheet, const TSReferencePosition& position,
                                              bool sheetReference) = 0;
    // A range of `sheet` between two corners within its limits, in the order typed (the
    // range orders them). Null when it cannot be made.
    virtual Ref<TSExpression> createRange(TSSheet* sheet, const TSReferencePosition& from,
                                          const TSReferencePosition& to, bool sheetReference) = 0;
    // Fills `parts` and answers true when `node` is a reference or range this factory made.
    virtual bool referenceParts(const TSExpression* node, TSReferenceParts* parts) const = 0;

    // The factory of parsers that were given none; null until one is installed. The
    // installer keeps it alive for as long as parsers may use it.
    static TSReferenceFactory* defaultFactory();
    static void setDefaultFactory(TSReferenceFactory* factory);
};
