#pragma once

#include <cstdint>
#include <vector>

class TSViewDataSource;

// One axis (columns or rows) of the page layout: where every line lands when the sheet is cut
// into pages side by side with margins, gaps and repeated header lines. The placement is a
// walk from line 0 in which each line takes its size off the room left on the page and
// starts a new page when the room runs out, at a page break and at the print range's first
// line; the walk's state at every page start is kept, so a lookup replays only the lines of
// one page. The table is rebuilt whenever what it depends on moved.
class TSPageAxis {
public:
    enum class Orientation { Columns, Rows };
    TSPageAxis(Orientation orientation, bool print) : m_orientation(orientation), m_print(print) {}

    // The walk's running values: the page edge, the running edge, the room left, the room
    // of a page after the first, the repeated lines' extent (below 0 while unknown) and the
    // size of the last line.
    struct State {
        float page = 0.0f;
        float edge = 0.0f;
        float room = 0.0f;
        float available = 0.0f;
        float repeated = -1.0f;
        float size = 0.0f;
    };
    // What the walk reads of the data source and its print settings.
    struct Params {
        float paper = 0.0f;     // the paper's extent along the axis
        float margin = 0.0f;    // the leading margin
        float printable = 0.0f; // paper less both margins
        float firstPage = 5.0f; // edge of page 0
        float gap = 8.0f;       // between pages
        int forced = -1;        // a line that starts a page, -1 for none
        int repeatFrom = -1;
        int repeatTo = -1; // below 0: no repeated lines
        int last = -1;     // the last valid index
        std::uint64_t stamp = 0;
        const TSViewDataSource* source = nullptr;
        friend bool operator==(const Params&, const Params&) = default;
    };
    static Params paramsFor(const TSViewDataSource& source, Orientation orientation, bool print);

    struct Line {
        bool hidden = false;
        bool pageBreak = false;
        float size = 0.0f;
    };
    static Line lineAt(const TSViewDataSource& source, Orientation orientation, int index);

    // One step of the placement walk for line i; true when the line starts a new page.
    static bool step(const TSViewDataSource& source, Orientation orientation, const Params& params, State& state,
                     int index);
    static State initialState(const Params& params);

    // The leading edge of a line (0 for a negative index).
    float edgeOfLine(const TSViewDataSource& source, int index);
    // The line under a coordinate; `previous` and `next` as the view's lookups define them.
    int lineAt(const TSViewDataSource& source, float coordinate, bool exactly, int* previous, int* next);
    // The snapped scroll origin for a proposed one (always in the screen arrangement).
    float snap(const TSViewDataSource& source, float proposed);
    // The edge of page k (counting from 0) in this axis's arrangement.
    float pageEdge(const TSViewDataSource& source, float page);
    // The page under a coordinate (bounded by `pages`), -1 for none; `edge` receives its edge.
    int pageAt(const TSViewDataSource& source, float coordinate, float pages, float* edge);

    // One page along the axis: its lines first..last, the page's edge, the edge its first
    // line starts at (after the margin and the repeated lines in force) and the repeated
    // lines' extent in force on it (0 before the reduction applies).
    struct Band {
        int first = 0;
        int last = -1;
        float pageEdge = 0.0f;
        float linesEdge = 0.0f;
        float repeated = 0.0f;
    };
    // The pages that the lines 0 to the last index fill, at least one.
    int bandCount(const TSViewDataSource& source);
    Band band(const TSViewDataSource& source, int k);
    // The page that holds a line (0 for a negative index).
    int bandOfLine(const TSViewDataSource& source, int index);
    // The first page whose far edge lies beyond the coordinate (bandCount when none does).
    int firstBandEndingAfter(const TSViewDataSource& source, float coordinate);

    void invalidate() { m_valid = false; }

private:
    struct PageStart {
        int index;       // the line that starts the page
        State before;    // the walk's state before that line
        float jump;      // the running edge right after the jump, before the line
        float lineEdge;  // the line's leading edge on the new page
        float pageEdge;  // the new page's edge
        // The farthest trailing edge of the lines before: an over-wide line reaches past
        // the start of the next page.
        float reachBefore;
    };
    void ensure(const TSViewDataSource& source);
    // The last page start at or before line `index`, -1 for the first page.
    int pageOfLine(int index) const;
    const std::vector<float>& pageEdges(const TSViewDataSource& source, std::size_t count);

    Orientation m_orientation;
    bool m_print;
    bool m_valid = false;
    Params m_params;
    std::vector<PageStart> m_starts;
    std::vector<float> m_pageEdges;
    const TSViewDataSource* m_edgesSource = nullptr;
    Params m_edgesParams;
};
