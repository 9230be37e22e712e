#include "ZIPArchive.h"

#include "ZIPEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>

#include <algorithm>

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString libzipError(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// The end-of-central-directory record alone: libzip writes no file for an empty archive.
bool writeEmptyArchive(const QString& path, QString* error)
{
    QSaveFile file(path);
    QByteArray record(22, '\0');
    record[0] = 'P';
    record[1] = 'K';
    record[2] = 5;
    record[3] = 6;
    if (!file.open(QIODevice::WriteOnly) || file.write(record) != record.size() || !file.commit()) {
        setError(error, QStringLiteral("Can't write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

} // namespace

ZIPArchive::ZIPArchive(const QString& path)
    : m_path(path)
{
}

ZIPArchive::~ZIPArchive()
{
    if (m_zip)
        zip_discard(m_zip);
}

Ref<ZIPArchive> ZIPArchive::archiveForWriting(const QString& path, QString* error)
{
    const QFileInfo info(path);
    if (path.isEmpty() || info.isDir()) {
        setError(error, QStringLiteral("Can't write an archive at \"%1\": it is not a file path.").arg(path));
        return nullptr;
    }
    if (!info.absoluteDir().exists()) {
        setError(error, QStringLiteral("Can't write an archive at \"%1\": the folder does not exist.").arg(path));
        return nullptr;
    }
    return Ref<ZIPArchive>(new ZIPArchive(path));
}

Ref<ZIPArchive> ZIPArchive::archiveForReading(const QString& path, QString* error)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        setError(error, QStringLiteral("Can't open the archive \"%1\": %2").arg(path, libzipError(code)));
        return nullptr;
    }
    Ref<ZIPArchive> result(new ZIPArchive(path));
    result->m_zip = archive;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
            continue;
        const QString name = QString::fromUtf8(stat.name);
        // Refused: such a path could escape the folder the archive is unpacked into.
        if (!ZIPEntry::isSafePath(name) || result->m_indexByPath.contains(name))
            continue;
        const qint64 size = (stat.valid & ZIP_STAT_SIZE) ? qint64(stat.size) : -1;
        const auto method = (stat.valid & ZIP_STAT_COMP_METHOD) && stat.comp_method == ZIP_CM_STORE
            ? ZIPEntry::Stored : ZIPEntry::Deflated;
        result->m_entries.push_back(makeRef<ZIPEntry>(name, size, method));
        result->m_indexByPath.insert(name, i);
    }
    return result;
}

void ZIPArchive::addEntry(const Ref<ZIPEntry>& entry)
{
    if (entry && isWritable())
        m_entries.push_back(entry);
}

Ref<ZIPEntry> ZIPArchive::entryWithPath(const QString& path) const
{
    for (const Ref<ZIPEntry>& entry : m_entries)
        if (entry->path() == path)
            return entry;
    return nullptr;
}

bool ZIPArchive::save(QString* error)
{
    if (!isWritable()) {
        setError(error, QStringLiteral("The archive \"%1\" was opened for reading.").arg(m_path));
        return false;
    }
    for (const Ref<ZIPEntry>& entry : m_entries) {
        if (!ZIPEntry::isSafePath(entry->path())) {
            setError(error, QStringLiteral("Can't write the entry \"%1\": the path is not relative.").arg(entry->path()));
            return false;
        }
    }
    if (m_entries.empty())
        return writeEmptyArchive(m_path, error);

    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(m_path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        setError(error, QStringLiteral("Can't write %1: %2").arg(m_path, libzipError(code)));
        return false;
    }
    auto fail = [&](const QString& what) {
        setError(error, QStringLiteral("Can't write %1: %2").arg(m_path, what));
        zip_discard(archive);
        return false;
    };
    for (const Ref<ZIPEntry>& entry : m_entries) {
        // The entries keep their bytes until the archive is closed, so libzip need not copy them.
        const QByteArray& data = entry->data();
        zip_source_t* source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        if (!source)
            return fail(QString::fromUtf8(zip_strerror(archive)));
        const zip_int64_t index = zip_file_add(archive, entry->path().toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return fail(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(zip_strerror(archive)), entry->path()));
        }
        const zip_int32_t method = entry->compression() == ZIPEntry::Stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        if (zip_set_file_compression(archive, zip_uint64_t(index), method, 0) != 0)
            return fail(QString::fromUtf8(zip_strerror(archive)));
    }
    if (zip_close(archive) != 0)
        return fail(QString::fromUtf8(zip_strerror(archive)));
    return true;
}

bool ZIPArchive::readEntry(const QString& path, QByteArray* data, QString* error) const
{
    QByteArray bytes;
    if (const Ref<ZIPEntry> entry = entryWithPath(path))
        // A header's claim alone does not get a large block: past 64 MiB the bytes must arrive.
        bytes.reserve(qsizetype(std::clamp<qint64>(entry->size(), 0, std::min(m_maximumEntrySize, qint64(64) * 1024 * 1024))));
    const bool read = readEntry(path, [&bytes](const char* piece, qsizetype length) {
        bytes.append(piece, length);
        return true;
    }, error);
    if (read && data)
        *data = bytes;
    return read;
}

bool ZIPArchive::readEntry(const QString& path, const std::function<bool(const char*, qsizetype)>& consume, QString* error) const
{
    if (!m_zip) {
        setError(error, QStringLiteral("The archive \"%1\" is not open for reading.").arg(m_path));
        return false;
    }
    const auto found = m_indexByPath.constFind(path);
    if (found == m_indexByPath.constEnd()) {
        setError(error, QStringLiteral("The archive has no readable entry \"%1\".").arg(path));
        return false;
    }
    const zip_uint64_t index = zip_uint64_t(found.value());
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_zip, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        setError(error, QStringLiteral("The entry \"%1\" has no size.").arg(path));
        return false;
    }
    if (stat.size > zip_uint64_t(m_maximumEntrySize)) {
        setError(error, QStringLiteral("The entry \"%1\" is larger than %2 bytes.").arg(path).arg(m_maximumEntrySize));
        return false;
    }
    zip_file_t* file = zip_fopen_index(m_zip, index, 0);
    if (!file) {
        setError(error, QStringLiteral("Can't read the entry \"%1\": %2").arg(path, QString::fromUtf8(zip_strerror(m_zip))));
        return false;
    }
    const qint64 declared = qint64(stat.size);
    qint64 read = 0;
    char buffer[65536];
    QString failure;
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0) {
            failure = QString::fromUtf8(zip_file_strerror(file));
            break;
        }
        if (n == 0)
            break;
        // The header's size is the bound: more bytes mean a damaged or hostile entry.
        if (read + n > declared) {
            failure = QStringLiteral("more data than declared");
            break;
        }
        read += n;
        if (!consume(buffer, qsizetype(n))) {
            failure = QStringLiteral("the reader stopped");
            break;
        }
    }
    if (zip_fclose(file) != 0 && failure.isEmpty())
        failure = QStringLiteral("damaged data");
    if (failure.isEmpty() && read != declared)
        failure = QStringLiteral("less data than declared");
    if (!failure.isEmpty()) {
        setError(error, QStringLiteral("Can't read the entry \"%1\": %2").arg(path, failure));
        return false;
    }
    return true;
}
