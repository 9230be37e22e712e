/*
 * Builds the three kinds of archive member (bytes held, bytes made while writing, a bare listing)
 * and judges from a path's text alone whether it may be unpacked.
 */
#include "ZIPEntry.h"

#include <QRegularExpression>

ZIPEntry::ZIPEntry(const QString& path, const QByteArray& data, Compression compression)
    : m_path(path)
    , m_data(data)
    , m_compression(compression)
    , m_size(data.size())
{
}

// The size stays -1 because the length is not known before the producer has run.
ZIPEntry::ZIPEntry(const QString& path, Producer producer, Compression compression)
    : m_path(path)
    , m_producer(std::move(producer))
    , m_compression(compression)
    , m_size(-1)
{
}

ZIPEntry::ZIPEntry(const QString& path, qint64 size, Compression compression)
    : m_path(path)
    , m_compression(compression)
    , m_size(size)
{
}

bool ZIPEntry::isSafePath(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')))
        return false;
    if (path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter())
        return false;
    if (path.contains(QChar(0)))
        return false;
    // Backslashes separate folders for some unpackers, so they count as separators here.
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    // Only a whole part equal to ".." counts: "a\..\b" is refused, while "a..b/c" passes.
    const QStringList parts = path.split(separators);
    return !parts.contains(QLatin1String(".."));
}
