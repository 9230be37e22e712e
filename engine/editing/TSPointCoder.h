#pragma once

#include "TSTypes.h"

#include <QString>
#include <QStringView>

class KeyedArchiver;
class KeyedUnarchiver;

// Cell positions stored as text: a point as "column,row", a range as
// "fromColumn,fromRow-toColumn,toRow". Reading takes an integer, skips exactly one
// character, takes the next integer; text that does not give every integer (a missing
// key, a damaged file) reads as (NSNotFound, NSNotFound), which callers must refuse.
class TSPointCoder {
public:
    static QString stringFromPoint(_TSPoint point);
    static _TSPoint pointFromString(QStringView text);
    static QString stringFromPointRange(_TSPointRange range);
    static _TSPointRange pointRangeFromString(QStringView text);

    static bool isNotFound(_TSPoint point) { return point == TSNotFoundPoint; }

    static void encodeTSPoint(KeyedArchiver& coder, _TSPoint point, const QString& key);
    static _TSPoint decodeTSPoint(KeyedUnarchiver& coder, const QString& key);
    static void encodePointRange(KeyedArchiver& coder, _TSPointRange range, const QString& key);
    static _TSPointRange decodePointRange(KeyedUnarchiver& coder, const QString& key);
};
