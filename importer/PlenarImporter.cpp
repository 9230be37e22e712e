#include "PlenarImporter.h"

#include "Exception.h"
#include "KeyedArchiver.h"
#include "PlenarContentHandler.h"
#include "PlenarMetadataImporter.h"
#include "TSDocumentMetadataProxy.h"
#include "TSXMLElement.h"
#include "TSXMLLoader.h"

#include <QDebug>
#include <QFile>
#include <QStringList>
#include <QVariant>

#include <cmath>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString ArchiveMember = QStringLiteral("archiv");
const QString ContentMember = QStringLiteral("content.xml");
const QString DocumentKey = QStringLiteral("document");
const QString SpotlightKey = QStringLiteral("spotlight");
const QString AuthorKey = QStringLiteral("author");
const QString TitleKey = QStringLiteral("title");
const QString CommentsKey = QStringLiteral("comments");
const QString KeywordsKey = QStringLiteral("keywords");

constexpr int PropertiesBit = 1;
constexpr int CellTextBit = 2;
constexpr int Everything = PropertiesBit | CellTextBit;

// Opens a member of the package. Members are plain files: a link could make the importer
// read any file of the system, and a pipe or a device might never end.
bool openMember(const QString& path, QFile& file, qint64* size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    *size = qint64(status.st_size);
    return true;
}

// A property the user typed: a text, or nothing when the value is of any other type.
QString propertyText(const QVariantMap& userData, const QString& key)
{
    const QVariant value = userData.value(key);
    return value.metaType() == QMetaType::fromType<QString>() ? value.toString() : QString();
}

// The search-index setting as a number holds it; every bit set when it is absent or no number.
int spotlightValue(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::LongLong:
        return int(value.toLongLong() & Everything);
    case QMetaType::Bool:
        return value.toBool() ? PropertiesBit : 0;
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (std::isfinite(number) && std::fabs(number) < 2147483648.0)
            return int(std::trunc(number)) & Everything;
        return Everything;
    }
    default:
        return Everything;
    }
}

} // namespace

PlenarImporter::PlenarImporter(const QString& path, const QString& contentTypeUTI, PlenarMetadataAttributes* attributes)
    : m_contentTypeUTI(contentTypeUTI)
    , m_attributes(attributes)
    , m_packagePath(path)
    , m_contentPath(path + u'/' + ContentMember)
    , m_archivePath(path + u'/' + ArchiveMember)
{
    setText(kMDItemTextContent, QString());
}

bool PlenarImporter::import()
{
    if (!_extractMetadataFromArchive())
        return false;
    if (m_spotlightSearch & CellTextBit)
        return _parseMetadataFromContent();
    return true;
}

bool PlenarImporter::_extractMetadataFromArchive()
{
    QFile file;
    qint64 size = 0;
    if (!openMember(m_archivePath, file, &size)) {
        qWarning().noquote() << QStringLiteral("Plenar importer: %1 has no readable archive").arg(m_packagePath);
        return false;
    }
    if (size > MaximumArchiveSize) {
        qWarning().noquote() << QStringLiteral("Plenar importer: the archive of %1 is larger than %2 bytes")
                                    .arg(m_packagePath)
                                    .arg(MaximumArchiveSize);
        return false;
    }
    // No further than the size checked, should the file grow meanwhile.
    const QByteArray archive = file.read(size);
    try {
        return extractMetadataFromArchiveData(archive);
    } catch (const std::exception& failure) {
        qWarning().noquote() << QStringLiteral("Plenar importer: the archive of %1 cannot be read: %2")
                                    .arg(m_packagePath, QString::fromUtf8(failure.what()));
        return false;
    }
}

bool PlenarImporter::extractMetadataFromArchiveData(const QByteArray& archive)
{
    KeyedUnarchiver unarchiver(archive);
    // The workbook is the only object built; its user data is read as plain values.
    unarchiver.setClassFilter([](const QString& name) { return name == TSDocumentMetadataProxy::ArchivedClassName; });
    unarchiver.setPlainValuesOnly(true);
    const std::unique_ptr<TSDocumentMetadataProxy> document(unarchiver.decodeObjectOfClass<TSDocumentMetadataProxy>(DocumentKey));
    if (!document)
        throw Exception(KeyedUnarchiver::ExceptionName, QStringLiteral("The archive holds no workbook"));
    const QVariantMap& userData = document->userData();
    m_spotlightSearch = userData.contains(SpotlightKey) ? spotlightValue(userData.value(SpotlightKey)) : Everything;
    if (m_spotlightSearch & PropertiesBit) {
        if (const QString author = propertyText(userData, AuthorKey); !author.isEmpty())
            setTextList(kMDItemAuthors, {author});
        if (const QString title = propertyText(userData, TitleKey); !title.isEmpty())
            setText(kMDItemTitle, title);
        if (const QString comments = propertyText(userData, CommentsKey); !comments.isEmpty())
            setText(kMDItemComment, comments);
        if (const QString keywords = propertyText(userData, KeywordsKey); !keywords.isEmpty())
            setTextList(kMDItemKeywords, keywords.split(u' ', Qt::KeepEmptyParts));
    }
    return true;
}

bool PlenarImporter::_parseMetadataFromContent()
{
    QFile file;
    qint64 size = 0;
    if (!openMember(m_contentPath, file, &size)) {
        qWarning().noquote() << QStringLiteral("Plenar importer: %1 has no readable cell content").arg(m_packagePath);
        return false;
    }
    return parseMetadataFromContentDevice(file);
}

bool PlenarImporter::parseMetadataFromContentDevice(QIODevice& content)
{
    PlenarContentHandler handler;
    TSXMLLoader loader(&handler);
    // In pieces: the content of a large sheet never sits in memory whole.
    QByteArray piece(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = content.read(piece.data(), piece.size());
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (!loader.addData(piece.constData(), got, 0.0f))
            break;
    }
    if (!loader.finish() || !handler.hasDocument()) {
        if (!loader.refusal().isEmpty())
            qWarning().noquote() << QStringLiteral("Plenar importer: the cell content of %1 is refused: %2")
                                        .arg(m_packagePath, loader.refusal().value(QStringLiteral("reason")).toString());
        return false;
    }
    const QByteArray& text = handler.texts().joined();
    if (!text.isEmpty() && m_attributes && m_attributes->appendText)
        m_attributes->appendText(m_attributes->context, kMDItemTextContent, text.constData(), std::size_t(text.size()));
    return true;
}

void PlenarImporter::setText(const char* key, const QString& text)
{
    if (!m_attributes || !m_attributes->setText)
        return;
    const QByteArray utf8 = text.toUtf8();
    m_attributes->setText(m_attributes->context, key, utf8.constData(), std::size_t(utf8.size()));
}

void PlenarImporter::setTextList(const char* key, const QStringList& texts)
{
    if (!m_attributes || !m_attributes->setTextList)
        return;
    std::vector<QByteArray> utf8;
    std::vector<const char*> pointers;
    std::vector<std::size_t> lengths;
    utf8.reserve(std::size_t(texts.size()));
    for (const QString& text : texts) {
        utf8.push_back(text.toUtf8());
        pointers.push_back(utf8.back().constData());
        lengths.push_back(std::size_t(utf8.back().size()));
    }
    m_attributes->setTextList(m_attributes->context, key, pointers.data(), lengths.data(), pointers.size());
}
