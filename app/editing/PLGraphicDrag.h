#pragma once

#include "PLGraphicGeometry.h"
#include "RefCounted.h"
#include "TSGraphicObject.h"

#include <QList>
#include <QPointF>
#include <QRectF>

// The state of one press on a floating graphic: a move of the selected graphics on its page,
// or a resize by one of its handles; nothing changes until the pointer leaves the threshold.
struct PLGraphicDrag {
    Ref<TSGraphicObject> pressed;
    int handle = 0; // 0 for a move
    QPointF start;
    QPointF last;
    bool started = false;
    QList<Ref<TSGraphicObject>> moving;
    QRectF pageRect; // of the page the moving graphics are on
    PLGraphicGeometry::Resize resize;
};
