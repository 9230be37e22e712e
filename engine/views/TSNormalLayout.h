#pragma once

#include "TSViewGeometry.h"

#include <cstdint>
#include <vector>

class TSViewDataSource;

// The normal-mode geometry of a sheet view: the grid as one continuous surface from (0, 0),
// with the printed pages laid over it. Edges come from the data source's sums from index 0
// (cached prefix sums for a sheet); point lookups search them, page lookups search a table
// of page bands kept until the geometry changes.
class TSNormalLayout {
public:
    void setDataSource(const TSViewDataSource* source);
    const TSViewDataSource* dataSource() const { return m_source; }
    void invalidate();

    float xPointForColumn(int column) const;
    float yPointForRow(int row) const;
    // NSNotFound (exactly) or -1 left of or above the grid; past the last slot the default
    // size continues the grid, and where it is 0 nothing lies there (NSNotFound, or the last
    // index when not exactly).
    int columnAtPoint(TSPointF point, bool exactly) const;
    int rowAtPoint(TSPointF point, bool exactly) const;
    TSRectF pageRectAtPoint(TSPointF point, TSSizeF* page = nullptr) const;
    TSRectF pageRectForPage(TSSizeF page, TSPointF* offset = nullptr) const;
    float xPointForPage(TSSizeF page) const;
    float yPointForPage(TSSizeF page) const;
    // The cell (from) .. (to) as one rectangle.
    TSRectF rectFromPoint(int fromColumn, int fromRow, int toColumn, int toRow) const;
    TSRectF adjustScroll(TSRectF proposed) const;

private:
    enum class Axis { Columns, Rows };
    // The printed page bands of one axis: band k starts at line starts[k] and edge
    // edges[k], and takes extents[k].
    struct Bands {
        bool valid = false;
        std::uint64_t stamp = 0;
        float printable = 0.0f;
        int last = -1;
        std::vector<int> starts;
        std::vector<float> edges;
        std::vector<float> extents;
        std::vector<float> ends; // edges[k] + extents[k]
        int nextStart = 0;       // where the band after the last kept one starts
    };
    float sumTo(Axis axis, int index) const;
    int lineAtOffset(Axis axis, float offset, bool exactly) const;
    Bands& bands(Axis axis) const;
    // Adds bands until `count` are kept (the walk may go on past the last index).
    void extendBands(Axis axis, Bands& bands, std::size_t count) const;
    float pageEdge(Axis axis, float page) const;
    float printable(Axis axis) const;

    const TSViewDataSource* m_source = nullptr;
    mutable Bands m_columnBands;
    mutable Bands m_rowBands;
    mutable std::vector<float> m_pageEdges[2];
    mutable float m_pageEdgesPaper[2] = {-1.0f, -1.0f};
};
