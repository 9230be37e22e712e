#pragma once

#include "RefCounted.h"

#include <QHash>
#include <QString>

#include <functional>

#include <vector>

class ZIPEntry;
struct zip;

// A thin layer over libzip. An archive is either written anew (entries added in order,
// each stored or deflated, written by save) or read (entries listed, bytes read on
// demand). Archives read come from outside: entries with unsafe paths are refused, and
// no entry is inflated beyond its declared size or the size cap.
class ZIPArchive : public RefCounted {
public:
    static constexpr qint64 DefaultMaximumEntrySize = qint64(512) * 1024 * 1024;

    // An archive that save() writes at the path, replacing a file there. Null, with the
    // reason in error, when the path cannot hold a file (a folder, or a missing parent).
    static Ref<ZIPArchive> archiveForWriting(const QString& path, QString* error = nullptr);
    // An existing archive opened for reading. Null, with the reason, when the file is
    // missing or not a zip archive.
    static Ref<ZIPArchive> archiveForReading(const QString& path, QString* error = nullptr);
    ~ZIPArchive() override;

    const QString& path() const { return m_path; }
    bool isWritable() const { return m_zip == nullptr; }

    // Writing: the entries are written in the order added.
    void addEntry(const Ref<ZIPEntry>& entry);
    bool save(QString* error = nullptr);

    // Writing: the entries added. Reading: the entries with safe paths, in archive order.
    const std::vector<Ref<ZIPEntry>>& entries() const { return m_entries; }
    Ref<ZIPEntry> entryWithPath(const QString& path) const;

    qint64 maximumEntrySize() const { return m_maximumEntrySize; }
    void setMaximumEntrySize(qint64 size) { m_maximumEntrySize = size; }
    // The bytes of a listed entry, checked against its declared size and checksum.
    bool readEntry(const QString& path, QByteArray* data, QString* error = nullptr) const;
    // The same bytes in pieces as they are inflated, each handed to `consume` (false from it
    // stops the read, which then fails). The checks of size and checksum complete only with
    // the last piece: what was consumed counts once this returns true.
    bool readEntry(const QString& path, const std::function<bool(const char*, qsizetype)>& consume, QString* error = nullptr) const;

private:
    explicit ZIPArchive(const QString& path);

    QString m_path;
    zip* m_zip = nullptr;
    std::vector<Ref<ZIPEntry>> m_entries;
    QHash<QString, qint64> m_indexByPath;
    qint64 m_maximumEntrySize = DefaultMaximumEntrySize;
};
