#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// Plain property-list values (no keyed-archive layout) as a binary property list, for
// settings stored as one data blob inside an archive.
namespace PropertyListData {

// QString, bool, integers, double/float, QByteArray, QDateTime, lists and string-keyed maps.
// Any other value raises Exception::InvalidArgument.
QByteArray binaryData(const QVariant& value);

// The value stored in a binary property list (numbers as bool, qint64 or double, dates as
// UTC QDateTime); an invalid QVariant, with `problem` saying why, for data that is not one.
QVariant valueFromData(const QByteArray& data, QString* problem = nullptr);

} // namespace PropertyListData
