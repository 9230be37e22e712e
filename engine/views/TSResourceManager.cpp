#include "TSResourceManager.h"

#include "TSFileSystem.h"
#include "TSLoaderProtocol.h"
#include "TSResource.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString KeyResources = QStringLiteral("resources");

// Splits a file name into base and extension the way the numbered names need: the
// extension follows the last period, unless that period starts the name.
std::pair<QString, QString> splitExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1)
        return {name, QString()};
    return {name.left(dot), name.mid(dot + 1)};
}

// Closes a descriptor when the scope ends.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Reads a plain file inside the open folder, never through a link. False when it cannot.
bool readFileAt(int folder, const QString& name, QByteArray* bytes)
{
    const QByteArray encoded = QFile::encodeName(name);
    Descriptor file{::openat(folder, encoded.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0)
        return false;
    struct stat status {};
    if (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    QByteArray read;
    read.reserve(qsizetype(status.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        read.append(buffer, qsizetype(n));
    }
    *bytes = read;
    return true;
}

} // namespace

TSResourceManager::TSResourceManager() = default;

TSResourceManager::~TSResourceManager()
{
    for (const Ref<TSResource>& resource : std::as_const(m_resources))
        if (resource->resourceManager() == this)
            resource->setResourceManager(nullptr);
}

void TSResourceManager::setResources(const QList<Ref<TSResource>>& resources)
{
    for (const Ref<TSResource>& resource : std::as_const(m_resources))
        if (resource->resourceManager() == this && !resources.contains(resource))
            resource->setResourceManager(nullptr);
    m_resources.clear();
    for (const Ref<TSResource>& resource : resources)
        if (resource) {
            resource->setResourceManager(this);
            m_resources.append(resource);
        }
    m_indexValid = false;
    m_lastNumber.clear();
}

QString TSResourceManager::storedFileName(const QString& path)
{
    QString name = path;
    while (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QChar(0)))
        return QString();
    return name;
}

void TSResourceManager::rebuildIndex() const
{
    if (m_indexValid)
        return;
    m_byPath.clear();
    m_byHash.clear();
    // Backwards, so that of equal names (only an archive can bring them) the first stays.
    for (auto it = m_resources.crbegin(); it != m_resources.crend(); ++it) {
        m_byPath.insert((*it)->path(), it->get());
        m_byHash.insert(qHash((*it)->data()), it->get());
    }
    m_indexValid = true;
}

TSResource* TSResourceManager::resourceWithData(const QByteArray& data) const
{
    rebuildIndex();
    // Several resources may share a hash: the first in the list with equal bytes wins.
    TSResource* found = nullptr;
    qsizetype foundAt = -1;
    for (auto it = m_byHash.constFind(qHash(data)); it != m_byHash.cend() && it.key() == qHash(data); ++it) {
        if ((*it)->data() != data)
            continue;
        const qsizetype at = m_resources.indexOf(Ref<TSResource>(*it));
        if (!found || at < foundAt) {
            found = *it;
            foundAt = at;
        }
    }
    return found;
}

TSResource* TSResourceManager::resourceWithPath(const QString& fileName) const
{
    rebuildIndex();
    return m_byPath.value(fileName, nullptr);
}

Ref<TSResource> TSResourceManager::addResource(TSResource* resource)
{
    if (!resource)
        return nullptr;
    Ref<TSResource> keep(resource);
    // Already here (its manager is set only by the manager that lists it).
    if (resource->resourceManager() == this)
        return keep;
    if (TSResource* existing = resourceWithData(resource->data()))
        return Ref<TSResource>(existing);

    QString name = storedFileName(resource->path());
    if (name.isEmpty())
        name = QStringLiteral("Resource");
    rebuildIndex();
    if (m_byPath.contains(name)) {
        const auto [base, extension] = splitExtension(name);
        // Numbering goes on from the last number given to this name; past the numbers
        // every other store would use, counting on still gives a free name.
        int& last = m_lastNumber[name];
        for (int n = last + 1;; ++n) {
            QString candidate = QStringLiteral("%1-%2").arg(base).arg(n);
            if (!extension.isEmpty())
                candidate += QLatin1Char('.') + extension;
            if (!m_byPath.contains(candidate)) {
                name = candidate;
                last = n;
                break;
            }
        }
    }
    // Named before it joins, so that the index is extended rather than rebuilt.
    resource->setPath(name);
    resource->setResourceManager(this);
    // Whoever holds the list keeps the one it had (the list is shared until it changes).
    m_resources.append(keep);
    m_byPath.insert(name, resource);
    m_byHash.insert(qHash(resource->data()), resource);
    return keep;
}

bool TSResourceManager::saveResourcesAtPath(const QString& packagePath, int* error) const
{
    if (m_resources.isEmpty())
        return true;
    int failure = 0;
    int& reported = error ? *error : failure;
    const QString folder = packagePath + QLatin1Char('/') + FolderName;
    const QFileInfo folderInfo(folder);
    if (folderInfo.isSymLink() || (!folderInfo.isDir() && !TSFileSystem::makeFolder(folder, &reported))) {
        if (folderInfo.isSymLink())
            reported = EEXIST;
        qWarning().noquote() << QStringLiteral("TSResourceManager: cannot create %1").arg(folder);
        return false;
    }
    for (const Ref<TSResource>& resource : m_resources) {
        const QString name = storedFileName(resource->path());
        if (name.isEmpty()) {
            qWarning().noquote() << QStringLiteral("TSResourceManager: skipped a resource named \"%1\"").arg(resource->path());
            continue;
        }
        const QString target = folder + QLatin1Char('/') + name;
        // Bytes that were never read stay where they are: an empty file would pass for them.
        if (resource->data().isEmpty())
            continue;
        // A link in the folder is replaced, not written through.
        if (QFileInfo(target).isSymLink())
            QFile::remove(target);
        if (!TSFileSystem::writeFile(target, resource->data(), &reported)) {
            qWarning().noquote() << QStringLiteral("TSResourceManager: cannot write %1").arg(target);
            return false;
        }
    }
    return true;
}

bool TSResourceManager::loadResourcesAtPath(const QString& packagePath, TSLoaderProtocol* delegate)
{
    if (m_resources.isEmpty())
        return true;
    const QString folder = packagePath + QLatin1Char('/') + FolderName;
    Descriptor folderDescriptor{::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    bool complete = true;
    for (const Ref<TSResource>& resource : std::as_const(m_resources)) {
        const QString name = storedFileName(resource->path());
        QByteArray bytes;
        if (folderDescriptor.fd >= 0 && !name.isEmpty() && readFileAt(folderDescriptor.fd, name, &bytes)) {
            resource->setData(bytes);
            continue;
        }
        complete = false;
        qWarning().noquote() << QStringLiteral("TSResourceManager: cannot read %1/%2").arg(folder, resource->path());
        if (delegate)
            delegate->openDocumentWarning(TSLoaderProtocol::warningWithReason(
                QStringLiteral("The embedded file \"%1\" could not be read.").arg(resource->path()),
                QStringLiteral("The graphics that show it are left empty.")));
    }
    m_indexValid = false;
    return complete;
}

void TSResourceManager::cleanUpResources()
{
    QList<Ref<TSResource>> kept;
    for (const Ref<TSResource>& resource : std::as_const(m_resources))
        // One count is the list's own.
        if (resource->refCount() > 1)
            kept.append(resource);
    if (kept.size() != m_resources.size())
        setResources(kept);
}

void TSResourceManager::encodeWithCoder(KeyedArchiver& coder) const
{
    QList<const Codable*> resources;
    resources.reserve(m_resources.size());
    for (const Ref<TSResource>& resource : m_resources)
        resources.append(resource.get());
    coder.encodeObjectArray(resources, KeyResources);
}

void TSResourceManager::initWithCoder(KeyedUnarchiver& coder)
{
    QList<Ref<TSResource>> resources;
    for (Codable* object : coder.decodeObjectArray(KeyResources)) {
        if (auto* resource = dynamic_cast<TSResource*>(object))
            resources.append(Ref<TSResource>(resource));
        else if (object)
            qWarning("TSResourceManager: skipped an archived resource of another class");
    }
    setResources(resources);
}

namespace {
const bool registered = [] {
    KeyedUnarchiver::registerClass(QStringLiteral("TSResourceManager"), []() -> Codable* { return new TSResourceManager; });
    return true;
}();
} // namespace
