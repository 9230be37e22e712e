/*
 * Collects written bytes in a hidden temporary file in the target's folder and renames it over the
 * target in commit(). The order is open, write, commit; the destructor cancels whatever was not
 * committed. The first error is kept in m_error, blocks later writes and makes commit() drop the
 * temporary file instead of renaming it.
 */
#include "TSSafeFile.h"

#include "TSFileSystem.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TSSafeFile::TSSafeFile(const QString& path)
{
    // A link is written through, as an editor would: the file it names is replaced.
    const QFileInfo info(path);
    m_path = info.isSymLink() && !info.canonicalFilePath().isEmpty() ? info.canonicalFilePath() : info.absoluteFilePath();
}

TSSafeFile::~TSSafeFile()
{
    cancelWriting();
}

void TSSafeFile::fail(int error)
{
    // Later errors are mostly consequences of the first, so they do not replace it.
    if (m_error == 0)
        m_error = error;
}

bool TSSafeFile::open(OpenMode mode)
{
    if (isOpen() || (mode & ReadOnly) || !(mode & WriteOnly))
        return false;
    const QFileInfo info(m_path);
    // mkostemp fills in the six X in place, so the real name is read back from this buffer
    // afterwards.
    QByteArray name = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()) + ".XXXXXX";
    m_fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (m_fd < 0) {
        fail(errno);
        return false;
    }
    m_temporary = QFile::decodeName(name);
    struct stat status {};
    // mkostemp creates the file as 0600. An existing target passes on its own bits; otherwise a
    // umask of 022 gives 0644. The mask can only be read by setting it, so it is put back at once.
    const mode_t kept = ::stat(QFile::encodeName(m_path).constData(), &status) == 0 ? status.st_mode & 07777 : 0666 & ~[] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return mask;
    }();
    ::fchmod(m_fd, kept);
    return QIODevice::open(mode | Unbuffered);
}

qint64 TSSafeFile::readData(char*, qint64)
{
    return -1;
}

qint64 TSSafeFile::writeData(const char* data, qint64 length)
{
    if (m_fd < 0 || m_error != 0)
        return -1;
    qint64 done = 0;
    while (done < length) {
        const ssize_t written = ::write(m_fd, data + done, std::size_t(length - done));
        if (written < 0 && errno == EINTR)
            continue;
        // A write that takes nothing is reported as a full disk, as it leaves no errno of its own.
        if (written <= 0) {
            fail(written < 0 ? errno : ENOSPC);
            return -1;
        }
        done += written;
    }
    return done;
}

bool TSSafeFile::commit()
{
    if (m_fd < 0)
        return false;
    // EINVAL means the file system cannot sync this kind of file, which is no loss of data.
    if (m_error == 0 && ::fdatasync(m_fd) != 0 && errno != EINVAL)
        fail(errno);
    if (::close(m_fd) != 0 && errno != EINTR)
        fail(errno);
    m_fd = -1;
    QIODevice::close();
    if (m_error == 0 && ::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_path).constData()) != 0)
        fail(errno);
    if (m_error != 0) {
        ::unlink(QFile::encodeName(m_temporary).constData());
        m_temporary.clear();
        return false;
    }
    m_temporary.clear();
    TSFileSystem::removeLeftoversOf(m_path);
    return true;
}

void TSSafeFile::cancelWriting()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(QFile::encodeName(m_temporary).constData());
        m_temporary.clear();
    }
    if (isOpen())
        QIODevice::close();
}

QString TSSafeFile::failureDetail() const
{
    return TSFileSystem::failureDetail(m_error, QFileInfo(m_path).absolutePath());
}
