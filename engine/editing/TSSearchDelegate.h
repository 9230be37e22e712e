#pragma once

#include <QString>

class TSColumn;
class TSRow;
class TSSearch;
class TSSheet;

// What a search reports, on the thread that owns the search. A value hit carries the display
// text (content null), a formula or comment hit the formula text or the comment (value null).
class TSSearchDelegate {
public:
    virtual ~TSSearchDelegate() = default;
    virtual void foundString(const QString& string, TSSheet* sheet, TSColumn* column, TSRow* row,
                             const QString& value, const QString& content) = 0;
    // After the last hit of a search that was not stopped.
    virtual void searchDidFinish(TSSearch*) {}
};
