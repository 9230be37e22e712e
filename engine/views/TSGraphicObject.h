#pragma once

#include "KeyedArchiver.h"
#include "Observable.h"
#include "RefCounted.h"
#include "TSChangeController.h"

#include <QList>
#include <QSizeF>

// A floating graphic placed on a sheet (chart, image, shape). The sheet keeps a list of
// them and observes each one's "visible" and "frame"; every graphic class archives itself.
class TSGraphicObject : public RefCounted, public Observable, public Codable, public TSChangeGraphic {
public:
    static ObservationKey visibleKey();
    static ObservationKey frameKey();

    virtual bool isVisible() const = 0;
    // The page it is placed on: width the column band, height the row band, both from 0.
    virtual QSizeF page() const = 0;
    virtual Ref<TSGraphicObject> copy() const = 0;
    // Charts rebuild their data here after a recalculation; other graphics have nothing to do.
    void updateByChanges() override {}

    // Copies in the same order.
    static QList<Ref<TSGraphicObject>> duplicateGraphics(const QList<Ref<TSGraphicObject>>& graphics);
};
