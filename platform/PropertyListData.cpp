#include "PropertyListData.h"

#include "BinaryPropertyList.h"
#include "Exception.h"
#include "PlistScalar.h"

#include <QDateTime>
#include <QVariantMap>
#include <plist/plist.h>

#include <cmath>
#include <memory>

namespace {

constexpr double SecondsFrom1970To2001 = 978307200.0;
// Settings dictionaries are shallow; anything deeper is not ours.
constexpr int MaxDepth = 64;

BinaryPropertyListWriter::Ref write(BinaryPropertyListWriter& writer, const QVariant& value, int depth)
{
    if (depth > MaxDepth)
        throw Exception(Exception::InvalidArgument, QStringLiteral("property list nested too deeply"));
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return writer.addBool(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return writer.addInteger(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return writer.addReal(value.toDouble());
    case QMetaType::QString:
        return writer.addString(value.toString());
    case QMetaType::QByteArray:
        return writer.addData(value.toByteArray());
    case QMetaType::QDateTime:
        return writer.addDate(double(value.toDateTime().toMSecsSinceEpoch()) / 1000.0 - SecondsFrom1970To2001);
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const BinaryPropertyListWriter::Ref array = writer.addArray();
        for (const QVariant& item : value.toList())
            writer.append(array, write(writer, item, depth + 1));
        return array;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        const BinaryPropertyListWriter::Ref dictionary = writer.addDictionary();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            writer.setValue(dictionary, writer.addString(it.key()), write(writer, it.value(), depth + 1));
        return dictionary;
    }
    default:
        throw Exception(Exception::InvalidArgument,
                        QStringLiteral("no property-list form for a value of type %1").arg(QLatin1String(value.typeName())));
    }
}

QVariant read(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_ARRAY: {
        QVariantList list;
        const std::uint32_t n = plist_array_get_size(node);
        for (std::uint32_t i = 0; i < n; ++i)
            list.append(read(plist_array_get_item(node, i)));
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        char* key = nullptr;
        plist_t item = nullptr;
        for (plist_dict_next_item(node, it, &key, &item); item; plist_dict_next_item(node, it, &key, &item)) {
            map.insert(QString::fromUtf8(key), read(item));
            free(key);
            key = nullptr;
        }
        free(it);
        return map;
    }
    default:
        return plistScalarValue(node);
    }
}

} // namespace

QVariant plistScalarValue(plist_t node)
{
    switch (node ? plist_get_node_type(node) : PLIST_NONE) {
    case PLIST_BOOLEAN: {
        std::uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return QVariant(b != 0);
    }
    case PLIST_UINT: {
        std::uint64_t u = 0;
        plist_get_uint_val(node, &u);
        return QVariant(qint64(u));
    }
    case PLIST_REAL: {
        double r = 0;
        plist_get_real_val(node, &r);
        return QVariant(r);
    }
    case PLIST_STRING: {
        std::uint64_t length = 0;
        const char* p = plist_get_string_ptr(node, &length);
        return QVariant(p ? QString::fromUtf8(p, qsizetype(length)) : QString(QLatin1String("")));
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        const char* p = plist_get_data_ptr(node, &length);
        return QVariant(p ? QByteArray(p, qsizetype(length)) : QByteArray(""));
    }
    case PLIST_DATE: {
        std::int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        const double seconds = double(sec) + double(usec) / 1e6 + SecondsFrom1970To2001;
        return QVariant(QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC));
    }
    default:
        return QVariant();
    }
}

namespace PropertyListData {

QByteArray binaryData(const QVariant& value)
{
    BinaryPropertyListWriter writer;
    return writer.finish(write(writer, value, 0));
}

QVariant valueFromData(const QByteArray& data, QString* problem)
{
    QString why;
    if (!checkBinaryPropertyList(data, MaxDepth, &why)) {
        if (problem)
            *problem = why;
        return QVariant();
    }
    plist_t root = nullptr;
    plist_from_bin(data.constData(), std::uint32_t(data.size()), &root);
    if (!root) {
        if (problem)
            *problem = QStringLiteral("not a binary property list");
        return QVariant();
    }
    std::unique_ptr<void, void (*)(plist_t)> keep(root, plist_free);
    return read(root);
}

} // namespace PropertyListData
