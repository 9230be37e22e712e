#pragma once

#include <QPen>
#include <cstdint>
#include <vector>

class TSSheet;

// Where a sheet in normal mode shows its page breaks along one axis: the columns (rows) that
// start a printed page when the print range, or the whole sheet without one, is cut into
// pages of the printable extent. Each line takes its size off the page it lands on; one that
// no longer fits, or that carries a page break, starts the next page; once past the repeated
// header lines every page after that is narrower by their extent. Hidden lines take nothing.
//
// The breaks are found page by page with a search over the sums from line 0 and kept until
// the sheet's geometry or print settings change, and only as far as a lookup has needed: a
// view far down a sheet costs a few searches per page above it once, then a search per paint.
class TSPageBreaks {
public:
    enum class Axis { Columns, Rows };
    explicit TSPageBreaks(Axis axis) : m_axis(axis) {}

    // The lines walked: those of the print range, or all of the sheet.
    struct Area {
        int first = 0;
        int last = -1;
    };
    Area area(const TSSheet& sheet) const;

    // The lines from..to (inclusive, clipped to the area) that start a page, ascending.
    void breaksBetween(const TSSheet& sheet, int from, int to, std::vector<int>& out);
    void invalidate() { m_key = {}; }

    // How break lines are stroked: black hairlines dashed 5 on, 3 off in device pixels.
    static QPen linePen();

private:
    struct Key {
        const TSSheet* sheet = nullptr;
        const void* defaultLine = nullptr;
        std::uint64_t stamp = 0;
        float page = 0.0f;     // the printable extent of a page
        float narrowed = 0.0f; // of a page after the repeated lines
        int first = 0;
        int last = -1;
        int repeatTo = -1;
        friend bool operator==(const Key&, const Key&) = default;
    };
    Key keyFor(const TSSheet& sheet) const;
    void reset(const TSSheet& sheet, const Key& key);
    // Finds breaks until every line up to `to` is placed or the area ends.
    void extendTo(const TSSheet& sheet, int to);
    // The sum of the sizes of lines 0..index (the trailing edge of `index`).
    float endOf(const TSSheet& sheet, int index) const;
    float edgeOf(const TSSheet& sheet, int index) const { return index <= 0 ? 0.0f : endOf(sheet, index - 1); }
    bool isHidden(const TSSheet& sheet, int index) const; // columns only
    int nextShown(const TSSheet& sheet, int index) const;

    Axis m_axis;
    Key m_key;
    std::vector<int> m_breaks;
    std::vector<int> m_flagged; // shown lines that carry a page break, within the area
    // The page being filled: it began at line m_start's leading edge and holds m_extent;
    // lines before m_next are placed.
    int m_start = 0;
    float m_startEdge = 0.0f;
    float m_extent = 0.0f;
    int m_next = 0;
    int m_span = 0; // lines on the last page found
};
