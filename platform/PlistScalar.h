#pragma once

// Inside the platform library only: libplist nodes as Qt values.

#include <QVariant>
#include <plist/plist.h>

// A boolean, integer, real, string, data or date node as bool, qint64, double, QString,
// QByteArray or UTC QDateTime; an invalid QVariant for any other node.
QVariant plistScalarValue(plist_t node);
