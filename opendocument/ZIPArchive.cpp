#include "ZIPArchive.h"

#include "ZIPEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <sys/stat.h>
#include <cerrno>
#include <cstdio>

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <cstring>
#include <ctime>
#include <exception>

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

// A hidden name beside the archive for it while it is written: libzip writes beside the path
// it is given, under a visible name, which a save cut short would leave behind.
QString hiddenSibling(const QString& path)
{
    const QFileInfo info(path);
    for (;;) {
        const QString candidate = info.absolutePath() + QStringLiteral("/.%1.saving-%2")
                                                            .arg(info.fileName())
                                                            .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

// zlib's default level: the best level takes four times as long for a few per cent.
constexpr zip_uint32_t DeflateLevel = 6;

// A produced entry's bytes as they deflate, made before libzip writes the archive. Handed
// over with their sizes and checksum, they are copied as they are: an entry whose size
// libzip knows gets the plain headers (a Zip64 field only past 4 GiB), and only the
// compressed bytes are ever held.
struct ProducedSource {
    QByteArray bytes;
    zip_uint64_t size = 0;
    zip_uint32_t crc = 0;
    bool deflated = false;
    qsizetype offset = 0;
    std::time_t mtime = std::time(nullptr);
    zip_error_t error;

    ProducedSource() { zip_error_init(&error); }
    ~ProducedSource() { zip_error_fini(&error); }

    // False when the producer threw or zlib failed. The bytes deflate on a thread of their
    // own while the producer makes the next ones.
    bool produce(const ZIPEntry::Producer& producer, bool deflate)
    {
        deflated = deflate;
        Deflater deflater(this);
        if (deflate && !deflater.start())
            return false;
        bool ok = true;
        try {
            QByteArray batch;
            for (bool more = true; more && ok;) {
                more = producer(&batch);
                if (batch.size() < BatchSize && more)
                    continue;
                ok = deflate ? deflater.push(std::exchange(batch, QByteArray())) : take(batch);
                batch.resize(0);
            }
        } catch (const std::exception&) {
            ok = false;
        }
        return deflate ? deflater.finish() && ok : ok;
    }

private:
    static constexpr qsizetype BatchSize = qsizetype(1) << 18;

    bool take(const QByteArray& piece)
    {
        crc = zip_uint32_t(crc32_z(crc, reinterpret_cast<const Bytef*>(piece.constData()), std::size_t(piece.size())));
        size += zip_uint64_t(piece.size());
        bytes.append(piece);
        return true;
    }

    // Deflates the batches pushed into the source's bytes, in order, on its own thread; at
    // most a few batches wait.
    class Deflater {
    public:
        explicit Deflater(ProducedSource* source) : m_source(source) {}
        ~Deflater() { finish(); }

        bool start()
        {
            if (deflateInit2(&m_stream, DeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
                return false;
            m_started = true;
            m_thread = std::thread([this] { run(); });
            return true;
        }
        bool push(QByteArray batch)
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_queue.size() < 4 || m_failed; });
            if (m_failed)
                return false;
            m_queue.push_back(std::move(batch));
            m_changed.notify_all();
            return true;
        }
        // Deflates what is left and ends the stream; false when zlib failed.
        bool finish()
        {
            if (!m_started)
                return false;
            {
                std::lock_guard lock(m_mutex);
                m_ending = true;
            }
            m_changed.notify_all();
            if (m_thread.joinable())
                m_thread.join();
            if (m_started) {
                m_source->bytes.resize(qsizetype(m_stream.total_out));
                deflateEnd(&m_stream);
                m_started = false;
            }
            return !m_failed;
        }

    private:
        void run()
        {
            for (;;) {
                QByteArray batch;
                bool last = false;
                {
                    std::unique_lock lock(m_mutex);
                    m_changed.wait(lock, [this] { return !m_queue.empty() || m_ending; });
                    if (!m_queue.empty()) {
                        batch = std::move(m_queue.front());
                        m_queue.pop_front();
                    }
                    last = m_queue.empty() && m_ending;
                    m_changed.notify_all();
                }
                m_source->crc = zip_uint32_t(
                    crc32_z(m_source->crc, reinterpret_cast<const Bytef*>(batch.constData()), std::size_t(batch.size())));
                m_source->size += zip_uint64_t(batch.size());
                if (!compress(batch, last ? Z_FINISH : Z_NO_FLUSH)) {
                    std::lock_guard lock(m_mutex);
                    m_failed = true;
                    m_changed.notify_all();
                    return;
                }
                if (last)
                    return;
            }
        }

        bool compress(const QByteArray& input, int flush)
        {
            QByteArray& out = m_source->bytes;
            m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
            m_stream.avail_in = uInt(input.size());
            int result = Z_OK;
            do {
                if (out.size() - qsizetype(m_stream.total_out) < 65536)
                    out.resize(out.size() + std::max<qsizetype>(65536, out.size() / 2));
                m_stream.next_out = reinterpret_cast<Bytef*>(out.data()) + m_stream.total_out;
                m_stream.avail_out = uInt(std::min<qsizetype>(out.size() - qsizetype(m_stream.total_out), qsizetype(1) << 30));
                result = ::deflate(&m_stream, flush);
            } while (result == Z_OK && (m_stream.avail_in > 0 || m_stream.avail_out == 0 || flush == Z_FINISH));
            return result == Z_OK || result == Z_STREAM_END || result == Z_BUF_ERROR;
        }

        ProducedSource* m_source;
        z_stream m_stream{};
        bool m_started = false;
        std::thread m_thread;
        std::mutex m_mutex;
        std::condition_variable m_changed;
        std::deque<QByteArray> m_queue;
        bool m_ending = false;
        bool m_failed = false;
    };

public:
    static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        auto* self = static_cast<ProducedSource*>(state);
        switch (command) {
        case ZIP_SOURCE_OPEN:
            self->offset = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            const zip_uint64_t n = std::min<zip_uint64_t>(length, zip_uint64_t(self->bytes.size() - self->offset));
            std::memcpy(data, self->bytes.constData() + self->offset, n);
            self->offset += qsizetype(n);
            return zip_int64_t(n);
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* stat = static_cast<zip_stat_t*>(data);
            zip_stat_init(stat);
            stat->size = self->size;
            stat->comp_size = zip_uint64_t(self->bytes.size());
            stat->comp_method = self->deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE;
            stat->crc = self->crc;
            stat->mtime = self->mtime;
            stat->encryption_method = ZIP_EM_NONE;
            stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_MTIME
                | ZIP_STAT_ENCRYPTION_METHOD;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->error, data, length);
        case ZIP_SOURCE_FREE:
            delete self;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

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

    // A link is written through: the file it names is replaced.
    const QFileInfo target(m_path);
    const QString path = target.isSymLink() && !target.canonicalFilePath().isEmpty() ? target.canonicalFilePath()
                                                                                    : target.absoluteFilePath();
    const QString hidden = hiddenSibling(path);
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(hidden).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!archive) {
        setError(error, QStringLiteral("Can't write %1: %2").arg(m_path, libzipError(code)));
        return false;
    }
    auto fail = [&](const QString& what) {
        setError(error, QStringLiteral("Can't write %1: %2").arg(m_path, what));
        if (archive)
            zip_discard(archive);
        archive = nullptr;
        QFile::remove(hidden);
        return false;
    };
    for (const Ref<ZIPEntry>& entry : m_entries) {
        zip_source_t* source = nullptr;
        if (entry->producer()) {
            auto* produced = new ProducedSource;
            if (!produced->produce(entry->producer(), entry->compression() == ZIPEntry::Deflated)) {
                delete produced;
                return fail(QStringLiteral("the member %1 could not be made").arg(entry->path()));
            }
            source = zip_source_function(archive, &ProducedSource::callback, produced);
            if (!source)
                delete produced;
        } else {
            // The entries keep their bytes until the archive is closed, so libzip need not copy them.
            const QByteArray& data = entry->data();
            source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        }
        if (!source)
            return fail(QString::fromUtf8(zip_strerror(archive)));
        const zip_int64_t index = zip_file_add(archive, entry->path().toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return fail(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(zip_strerror(archive)), entry->path()));
        }
        // Produced bytes come compressed as they are to be written.
        const zip_int32_t method = entry->compression() == ZIPEntry::Stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        if (!entry->producer()
            && zip_set_file_compression(archive, zip_uint64_t(index), method, method == ZIP_CM_DEFLATE ? DeflateLevel : 0) != 0)
            return fail(QString::fromUtf8(zip_strerror(archive)));
    }
    if (zip_close(archive) != 0)
        return fail(QString::fromUtf8(zip_strerror(archive)));
    archive = nullptr;
    // The file that was there keeps its permissions.
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0)
        ::chmod(QFile::encodeName(hidden).constData(), status.st_mode & 07777);
    if (std::rename(QFile::encodeName(hidden).constData(), QFile::encodeName(path).constData()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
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
