#pragma once

#include "RefCounted.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class TSXMLElement;

// One cell element as read, stored at each position of its run.
struct ODCellRun {
    // The value type, which decides the value and the format a cell of the general format takes.
    enum class ValueKind : unsigned char { Other, Float, Currency, Percentage, Date, DateTime, Time, Boolean };
    static constexpr std::size_t ValueKinds = 8;

    QString formula;
    QString value;
    QString text;
    QString comment;
    QString styleName;
    int columnsSpanned = 1;
    int rowsSpanned = 1;
    int repeat = 1;
    bool covered = false;
    // A value attribute gives the content (`number`, or `value` as written for dates, times
    // and numbers that do not read as such).
    bool hasValue = false;
    ValueKind kind = ValueKind::Other;
    // The value of a float, currency or percentage cell; none when its text is no number.
    std::optional<double> number;
    bool hasContent() const { return !formula.isNull() || hasValue || !text.isNull() || !comment.isNull(); }
};

// One row element as read.
struct ODRowRecord {
    QString styleName;
    QString defaultCellStyleName;
    // The further rows it stands for ("table:number-rows-repeated" minus one).
    int extra = 0;
    // Hidden: "table:visibility" is "collapse" or "filter".
    bool collapsed = false;
    std::vector<ODCellRun> cells;
    bool hasContent = false;
};

// What the tables of "content.xml" hand the OpenDocument import, in file order. Each element
// belongs to the event alone: the reader has let go of it.
struct ODContentEvent {
    enum Kind {
        // The spreadsheet body begins; `element` holds the content's automatic styles, or
        // is null when the file has none before the body.
        SpreadsheetBegun,
        // A table begins; `element` is a copy of the table element without its children.
        TableBegun,
        Column,
        Row,
        HeaderRowsEnded,
        TableEnded,
        // The spreadsheet's day of serial number 0: `element` is its "table:null-date".
        NullDate,
    };
    Kind kind = SpreadsheetBegun;
    Ref<TSXMLElement> element;
    // The row of a Row event, read here, so that its elements go where they were made.
    ODRowRecord row;
    // The share of the content read when the event was made.
    float progress = 0.0f;
};

// Takes the next bytes of "content.xml" with the share of the member read so far; false
// stops the source.
using ODContentSink = std::function<bool(const char* bytes, qsizetype length, float progress)>;
// Hands the whole member to the sink in order; false when it could not be read to its end.
using ODContentSource = std::function<bool(const ODContentSink&)>;
