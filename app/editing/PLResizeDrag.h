#pragma once

#include "RefCounted.h"
#include "TSColumn.h"
#include "TSRow.h"

#include <QPointer>
#include <QWidget>
#include <vector>

// The state of one drag of a header edge: the line resized, where the press was, and every
// line the drag changes with the size and hidden flag it had before, to be put back.
struct PLResizeDrag {
    // One column or one row, so that both axes share the drag.
    struct Line {
        Ref<TSColumn> column;
        Ref<TSRow> row;

        float size() const { return column ? column->width() : row->height(); }
        float storedSize() const { return column ? column->realWidth() : row->realHeight(); }
        bool isHidden() const { return column ? column->isHidden() : row->isHidden(); }
        int index() const { return column ? column->index() : row->index(); }
        // The plain setters: no undo, no notification.
        void set(float size, bool hidden) const
        {
            if (column) {
                column->setWidth(size);
                column->setHidden(hidden);
            } else {
                row->setHeight(size);
                row->setHidden(hidden);
            }
        }
    };
    struct Entry {
        Line line;
        float size;
        bool hidden;
    };

    bool columns = true;
    int index = 0;
    QPointer<QWidget> header;
    qreal start = 0.0; // the press, in header coordinates
    float startSize = 0.0f;
    bool started = false;
    Line line; // the default line when whole lines across the axis are selected
    std::vector<Entry> affected;
};
