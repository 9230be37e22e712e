#pragma once

#include "TSTypes.h"

class QMouseEvent;

// Who an edit view hands hover and clicks on cells to: the document while a formula is
// typed (pointing at cells inserts references). Each call has a plain default, so a
// delegate answers only what it cares for.
class PLEditViewDelegate {
public:
    virtual ~PLEditViewDelegate() = default;
    virtual bool respondsToMouseMoved() const { return false; }
    virtual bool respondsToMouseDown() const { return false; }
    virtual void mouseMovedToPoint(_TSPoint) {}
    virtual void mouseDragToPoint(_TSPoint) {}
    virtual void mouseDownAtPoint(_TSPoint, const QMouseEvent*) {}
};
