#include "TSFileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

} // namespace

bool TSFileSystem::writeFile(const QString& path, const QByteArray& bytes, int* error)
{
    const int fd = ::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, std::size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            *error = written < 0 ? errno : ENOSPC;
            ::close(fd);
            return false;
        }
        at += written;
        left -= written;
    }
    // A full disk may only show when the data goes to it.
    if (::fdatasync(fd) != 0 && errno != EINVAL) {
        *error = errno;
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0 && errno != EINTR) {
        *error = errno;
        return false;
    }
    return true;
}

bool TSFileSystem::makeFolder(const QString& path, int* error)
{
    if (::mkdir(encoded(path).constData(), 0777) == 0)
        return true;
    *error = errno;
    return false;
}

bool TSFileSystem::exchange(const QString& first, const QString& second, int* error)
{
    if (::renameat2(AT_FDCWD, encoded(first).constData(), AT_FDCWD, encoded(second).constData(), RENAME_EXCHANGE) == 0)
        return true;
    *error = errno;
    return false;
}

bool TSFileSystem::renameNew(const QString& from, const QString& to, int* error)
{
    if (::renameat2(AT_FDCWD, encoded(from).constData(), AT_FDCWD, encoded(to).constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) {
        *error = errno;
        return false;
    }
    // Where the file system cannot refuse a name that is taken, it is looked at first.
    struct stat status {};
    if (::lstat(encoded(to).constData(), &status) == 0) {
        *error = EEXIST;
        return false;
    }
    if (::rename(encoded(from).constData(), encoded(to).constData()) == 0)
        return true;
    *error = errno;
    return false;
}

void TSFileSystem::syncFolder(const QString& path)
{
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

QString TSFileSystem::failureDetail(int error, const QString& folder)
{
    const QString name = QDir::toNativeSeparators(folder);
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("There is not enough space left on the disk of the folder \"%1\".").arg(name);
    case EACCES:
    case EPERM:
        return QStringLiteral("You have no permission to write in the folder \"%1\".").arg(name);
    case EROFS:
        return QStringLiteral("The folder \"%1\" is on a disk that can only be read.").arg(name);
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("The folder \"%1\" does not exist.").arg(name);
    case EFBIG:
        return QStringLiteral("The document is larger than the disk of the folder \"%1\" can hold in one file.").arg(name);
    case EIO:
        return QStringLiteral("The disk of the folder \"%1\" could not be written.").arg(name);
    default:
        return QStringLiteral("The folder \"%1\" could not be written: %2.").arg(name, QString::fromLocal8Bit(std::strerror(error)));
    }
}

void TSFileSystem::removeLeftoversOf(const QString& path)
{
    const QFileInfo document(QFileInfo(path).absoluteFilePath());
    const QString name = QRegularExpression::escape(document.fileName());
    // The random part of a temporary name mixes cases and digits; one of lowercase letters
    // alone ("Book.ods.backup") is more likely the user's own.
    static const QString Random = QStringLiteral("(?=[A-Za-z0-9]{6}$)(?![a-z]{6}$)[A-Za-z0-9]{6}");
    const QRegularExpression saving(QStringLiteral("^\\.%1\\.saving-[0-9a-f]{8}$").arg(name));
    const QRegularExpression temporary(QStringLiteral("^\\.?%1\\.%2$").arg(name, Random));
    const QDir folder = document.absoluteDir();
    const QFileInfoList entries = folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink())
            continue;
        const QString found = entry.fileName();
        if (saving.match(found).hasMatch()) {
            if (entry.isDir())
                QDir(entry.absoluteFilePath()).removeRecursively();
            else
                QFile::remove(entry.absoluteFilePath());
        } else if (entry.isFile() && temporary.match(found).hasMatch()) {
            QFile::remove(entry.absoluteFilePath());
        }
    }
}
