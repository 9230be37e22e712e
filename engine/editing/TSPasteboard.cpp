/*
 * Answers clipboard reads and writes from one of two stores, picked by the kind given at
 * construction: the desktop's clipboard through QMimeData, or a list of items held in memory. Each
 * call branches on that kind. Plain text gets special treatment in both: a request for the bare
 * type can be met by a form that carries parameters such as a charset.
 */
#include "TSPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringDecoder>

#include <algorithm>

namespace {

TSPasteboard* g_general = nullptr;

QClipboard* systemClipboard()
{
    // The desktop clipboard needs a QGuiApplication. With a plain QCoreApplication, or no
    // application at all, the cast gives null and callers see no clipboard.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

bool isPlainTextType(const QString& type)
{
    return type == TSPasteboard::StringType || type.startsWith(QLatin1String("text/plain;"));
}

} // namespace

TSPasteboard::TSPasteboard(Kind kind)
    : m_kind(kind)
{
}

TSPasteboard* TSPasteboard::generalPasteboard()
{
    if (g_general)
        return g_general;
    // Tested on every call, so a process that asks before its GUI application exists gets the
    // in-memory pasteboard and a later call gets the system one.
    if (systemClipboard()) {
        static TSPasteboard system(Kind::System);
        return &system;
    }
    static TSPasteboard memory(Kind::Memory);
    return &memory;
}

void TSPasteboard::setGeneralPasteboard(TSPasteboard* pasteboard)
{
    g_general = pasteboard;
}

void TSPasteboard::writeItems(const QList<Item>& items)
{
    if (m_kind == Kind::Memory) {
        m_items = items;
        return;
    }
    QClipboard* clipboard = systemClipboard();
    if (!clipboard)
        return;
    auto* mime = new QMimeData;
    for (const Item& item : items)
        mime->setData(item.first, item.second);
    // The clipboard takes ownership of the QMimeData, so it is not deleted here.
    clipboard->setMimeData(mime);
}

QStringList TSPasteboard::types() const
{
    if (m_kind == Kind::Memory) {
        QStringList out;
        out.reserve(m_items.size());
        for (const Item& item : m_items)
            out << item.first;
        return out;
    }
    QClipboard* clipboard = systemClipboard();
    const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
    return mime ? mime->formats() : QStringList();
}

bool TSPasteboard::hasType(const QString& type) const
{
    const QStringList offered = types();
    if (type == StringType)
        return std::any_of(offered.begin(), offered.end(), isPlainTextType);
    return offered.contains(type);
}

QString TSPasteboard::availableTypeFromArray(const QStringList& wanted) const
{
    // The caller's order decides, not the order in which the types were offered.
    for (const QString& type : wanted)
        if (hasType(type))
            return type;
    return QString();
}

QByteArray TSPasteboard::dataForType(const QString& type) const
{
    if (m_kind == Kind::System) {
        QClipboard* clipboard = systemClipboard();
        const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
        if (!mime)
            return QByteArray();
        if (type != StringType)
            return mime->data(type);
        // Qt decodes the desktop's native text targets; a charset given with the type is
        // decoded here.
        if (mime->hasText())
            return mime->text().toUtf8();
        for (const QString& format : mime->formats()) {
            if (!isPlainTextType(format))
                continue;
            // For "text/plain;charset=UTF-16;format=flowed" the first section leaves
            // "UTF-16;format=flowed" and the second "UTF-16". A format without a charset gives an
            // empty string and is passed on as UTF-8.
            const QString charset = format.section(QLatin1String("charset="), 1).section(QLatin1Char(';'), 0, 0).trimmed();
            if (charset.isEmpty() || charset.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0)
                return mime->data(format);
            QStringDecoder decoder(charset.toLatin1().constData());
            // A charset that QStringDecoder does not know is skipped, and the loop tries the next
            // plain-text format.
            if (decoder.isValid())
                return QString(decoder(mime->data(format))).toUtf8();
        }
        return QByteArray();
    }
    const auto find = [this](const auto& matches) -> const Item* {
        for (const Item& item : m_items)
            if (matches(item.first))
                return &item;
        return nullptr;
    };
    // The exact type goes first, so a bare "text/plain" item wins even over a
    // "text/plain;charset=utf-8" item written before it.
    const Item* item = find([&](const QString& t) { return t == type; });
    if (!item && type == StringType)
        item = find(isPlainTextType);
    return item ? item->second : QByteArray();
}
