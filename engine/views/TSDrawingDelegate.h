#pragma once

#include <QColor>

// The questions the cell painter asks whoever shows the sheet (the editing view), each with
// the answer of a view that has nothing to say.
class TSDrawingDelegate {
public:
    virtual ~TSDrawingDelegate() = default;

    // A tint laid over a position (column -1: the whole row); an invalid colour for none.
    virtual QColor alternateBackgroundColorForColumn(int column, int row)
    {
        (void)column;
        (void)row;
        return {};
    }
    // Whether the position shows an autofilter pop-up handle, and in which colour.
    virtual bool showPopUpHandleAtColumn(int column, int row)
    {
        (void)column;
        (void)row;
        return false;
    }
    virtual QColor colorForPopUpHandleAtColumn(int column, int row)
    {
        (void)column;
        (void)row;
        return QColor::fromRgbF(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);
    }
};
