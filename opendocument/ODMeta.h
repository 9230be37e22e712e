#pragma once

#include "ODObject.h"

#include <QDateTime>

// "meta.xml": the generator and the creation time of the document.
class ODMeta : public ODObject {
public:
    explicit ODMeta(const QDateTime& creationTime = QDateTime::currentDateTime());
};
