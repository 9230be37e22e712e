#pragma once

#include "KeyedArchiver.h"
#include "RefCounted.h"

#include <QHash>
#include <QList>
#include <QString>

class TSLoaderProtocol;
class TSResource;

// The embedded files of one workbook, shared between the graphics that show them, each
// under a file name that is unique in the workbook. Saved as plain files in the package
// folder "Resources"; the archive holds only the list of names.
class TSResourceManager : public RefCounted, public Codable {
public:
    TSResourceManager();
    ~TSResourceManager() override;

    static inline const QString FolderName = QStringLiteral("Resources");

    // In the order of adding.
    const QList<Ref<TSResource>>& resources() const { return m_resources; }
    void setResources(const QList<Ref<TSResource>>& resources);

    // The resource to use from now on: one that already holds the same bytes, or this one,
    // renamed when its file name is taken ("photo.jpg" → "photo-1.jpg"), and added.
    Ref<TSResource> addResource(TSResource* resource);
    TSResource* resourceWithPath(const QString& fileName) const;

    // Writes every resource into "<package>/Resources" (nothing without resources). A
    // resource without bytes writes nothing, so that it never replaces a file that has them.
    // False with `error` set to the system's error number when a file could not be written.
    bool saveResourcesAtPath(const QString& packagePath, int* error = nullptr) const;
    // Reads every resource's bytes from "<package>/Resources". A file that cannot be read,
    // or that is a link or no plain file, leaves that resource empty and is reported to the
    // delegate; the others are still read. False when any was missing.
    bool loadResourcesAtPath(const QString& packagePath, TSLoaderProtocol* delegate = nullptr);
    // Drops the resources that nothing but this list holds (after loading, once the archive
    // reader is gone).
    void cleanUpResources();

    // The last path component, as stored in "Resources"; empty when it cannot name a file
    // there.
    static QString storedFileName(const QString& path);

    QString archiveClassName() const override { return QStringLiteral("TSResourceManager"); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

    // Told by a resource of this manager whose path or bytes changed.
    void resourceChanged() { m_indexValid = false; }

private:
    void rebuildIndex() const;
    TSResource* resourceWithData(const QByteArray& data) const;

    QList<Ref<TSResource>> m_resources;
    // Names and byte hashes of the resources, rebuilt after a change.
    mutable QHash<QString, TSResource*> m_byPath;
    mutable QMultiHash<size_t, TSResource*> m_byHash;
    mutable bool m_indexValid = false;
    // The last number given to each taken name ("photo.jpg" → 2 after "photo-2.jpg").
    QHash<QString, int> m_lastNumber;
};
