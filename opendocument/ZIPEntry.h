#pragma once

#include "RefCounted.h"

#include <QByteArray>
#include <QString>

#include <functional>

// One member of a zip archive: a path inside the archive and its bytes, or what makes its
// bytes piece by piece while the archive is written. Entries listed from an archive being
// read carry their size and method but no bytes; read those with ZIPArchive::readEntry.
class ZIPEntry : public RefCounted {
public:
    enum Compression { Stored, Deflated };

    ZIPEntry(const QString& path, const QByteArray& data, Compression compression = Deflated);
    // Appends the next piece of the bytes to `out`; false, appending nothing, after the last.
    // A std::exception it throws fails the save.
    using Producer = std::function<bool(QByteArray* out)>;
    // An entry whose bytes are made as the archive is written, once: no more than a piece of
    // them is ever held.
    ZIPEntry(const QString& path, Producer producer, Compression compression = Deflated);
    // An entry as an archive lists it: no bytes, the size its header declares.
    ZIPEntry(const QString& path, qint64 size, Compression compression);

    const QString& path() const { return m_path; }
    const QByteArray& data() const { return m_data; }
    const Producer& producer() const { return m_producer; }
    Compression compression() const { return m_compression; }
    qint64 size() const { return m_size; }
    bool isDirectory() const { return m_path.endsWith(QLatin1Char('/')); }

    // A relative path that cannot leave the folder it is unpacked into: not empty, not
    // absolute (no leading slash or drive), no ".." part.
    static bool isSafePath(const QString& path);

private:
    QString m_path;
    QByteArray m_data;
    Producer m_producer;
    Compression m_compression;
    qint64 m_size;
};
