#pragma once

#include "TSReferenceFactory.h"

#include <QStringView>

// The A1 syntax of cell and range references, without sheet names: an optional "$", one
// or two column letters, an optional "$", the row number. Letters may be in either case and
// blanks may stand around a reference, not inside it. Positions are 0-based and not checked
// against a sheet.
namespace TSReferenceSyntax {

// The quick test the tokenizer applies to a word: "$", one or two letters, "$", one or more
// digits, then at most one further character.
bool isReference(QStringView text);

// The cell of a text that is exactly one reference (A1, $B$7, aa12); false for anything
// else, also for text after the row number.
bool readCell(QStringView text, TSReferencePosition* position);

// The corners of a text that is exactly one range ("A1:B7" or "A1..B7"), in the order typed.
bool readRange(QStringView text, TSReferencePosition* from, TSReferencePosition* to);

} // namespace TSReferenceSyntax
