#include "TSLoader.h"

#include "Exception.h"
#include "KeyedArchiver.h"
#include "ODLoader.h"
#include "TSBoolean.h"
#include "TSCell.h"
#include "TSCellBudget.h"
#include "TSChangeController.h"
#include "TSColumn.h"
#include "TSDimension.h"
#include "TSDocument.h"
#include "TSExprBoolean.h"
#include "TSExprError.h"
#include "TSExprNumber.h"
#include "TSExprRangeReference.h"
#include "TSExprReference.h"
#include "TSExprString.h"
#include "TSFormulaGroup.h"
#include "TSFormulaGroups.h"
#include "TSGraphicObject.h"
#include "TSLoaderProtocol.h"
#include "TSLocale.h"
#include "TSMergedCell.h"
#include "TSParser.h"
#include "TSResourceManager.h"
#include "TSSaver.h"
#include "TSRow.h"
#include "TSSharedLiterals.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "TSStyleManager.h"
#include "TSXMLElement.h"
#include "TSXMLLoader.h"
#include "UserDefaults.h"
#include "PlenarLog.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <exception>
#include <optional>

struct TSLoader::Content {
    int column = 0;
    int repeat = 1;
    QString text; // null: no content
    QString type;
    QString resultType;
    QString result;
    bool hasType = false;
};

// The cells of a row that wait for the content pass, kept compactly: a sheet of formulas holds
// every one of them at once, and what the reader keeps until then is most of its peak beside
// the cells. They lie one after another in one block of bytes, read back in their order: for
// each its column and repeat, then for its text, type, result type and result a code (none,
// a known kind, or the length and width of a text) and the text's characters, a byte each
// where they are Latin-1. Numbers take 7 bits a byte.
struct TSLoader::RowContent {
    TSSheet* sheet = nullptr;
    int row = 0;
    int repeat = 1;

    bool isEmpty() const { return m_size == 0; }
    // Adds a cell to the bytes of a row being read; take() keeps them, in a block of their size.
    static void keep(QByteArray& bytes, const Content& content);
    void take(const QByteArray& bytes);
    void release();
    // Calls `use` with the content of each cell, in their order.
    template <typename Use>
    void forEachContent(Use&& use) const;

private:
    static void putNumber(QByteArray& bytes, quint64 number);
    static void putText(QByteArray& bytes, const QString& text, bool kind);
    static quint64 number(const char*& at);
    static QString text(const char*& at);

    std::unique_ptr<char[]> m_bytes;
    qint32 m_size = 0;
};

namespace {

const bool readerRegistered = [] {
    TSDocument::setDelegatingReader(QStringLiteral("TSLoader"),
                          [](const QString& path, TSLoaderProtocol* delegate, QVariantMap* error) {
                              return TSLoader::documentWithPath(path, delegate, error);
                          });
    return true;
}();

const QString ArchiveMember = QStringLiteral("archiv");
const QString LegacyDocumentMember = QStringLiteral("document");
const QString LegacyStylesMember = QStringLiteral("styles");
const QString ContentMember = QStringLiteral("content.xml");
const QString ResourcesMember = QStringLiteral("Resources");

const QString SheetName = QStringLiteral("Sheet");
const QString ColumnName = QStringLiteral("Column");
const QString RowName = QStringLiteral("Row");
const QString CellName = QStringLiteral("Cell");
const QString DocumentName = QStringLiteral("Document");

const QString NameKey = QStringLiteral("Name");
const QString IndexKey = QStringLiteral("Index");
const QString RepeatKey = QStringLiteral("Repeat");
const QString WidthKey = QStringLiteral("Width");
const QString HeightKey = QStringLiteral("Height");
const QString HiddenKey = QStringLiteral("Hidden");
const QString PageBreakKey = QStringLiteral("PageBreak");
const QString DefaultStyleKey = QStringLiteral("DefaultStyle");
const QString StyleKey = QStringLiteral("Style");
const QString AutomaticHeightKey = QStringLiteral("AutomaticHeight");
const QString CommentKey = QStringLiteral("Comment");
const QString LockedKey = QStringLiteral("Locked");
const QString TypeKey = QStringLiteral("Type");
const QString ResultTypeKey = QStringLiteral("ResultType");
const QString ResultKey = QStringLiteral("Result");

// Thrown when the load passes its cell budget.
struct BudgetExceeded {};
// Thrown when the content fills one sheet twice.
struct SheetListedTwice {
    QString name;
};

// The integer value of an attribute as the platform reads one: leading blanks, a sign,
// digits; anything else ends it. 0 when there is none.
int intValue(const QString& text)
{
    return ODLoader::intFromString(text, 0);
}

// A length in points; one written with a unit ("22.58mm") is read in that unit.
float lengthValue(const QString& text)
{
    const float value = TSDimension(text).valueInPoint();
    return std::isfinite(value) ? value : 0.0f;
}

bool flagValue(const QString& text)
{
    return !text.isNull() && (intValue(text) & 0xFF) != 0;
}

float roundHundredths(float value)
{
    const float x = value * 100.0f;
    const float floor = std::floor(x);
    return (x - floor >= 0.5f ? std::ceil(x) : floor) / 100.0f;
}

QString decoded(const QString& text)
{
    return TSXMLText::decodedText(text);
}

// The few kinds a cell's type attributes name, held once: every cell of a large sheet
// keeps them until the content pass.
const QString (&knownKinds())[7]
{
    static const QString kinds[] = {
        QStringLiteral("string"), QStringLiteral("number"), QStringLiteral("scientific"), QStringLiteral("date"),
        QStringLiteral("time"),   QStringLiteral("boolean"), QStringLiteral("error"),
    };
    return kinds;
}

QString shared(const QString& kind)
{
    for (const QString& known : knownKinds())
        if (kind == known)
            return known;
    return kind;
}

// The path of a member, empty when the package has none; false for a member that is no
// plain file.
bool memberPath(const QString& folder, const QString& name, QString* path, bool* present)
{
    const QFileInfo info(folder + u'/' + name);
    *present = info.exists() || info.isSymLink();
    if (!*present)
        return true;
    // Members are plain files: a link could make the reader take any file of the system.
    if (info.isSymLink() || !info.isFile())
        return false;
    *path = info.filePath();
    return true;
}

// A member is read whole only up to the limit: a larger one sets `oversized` to its size.
bool readMember(const QString& folder, const QString& name, QByteArray* data, bool* present, qint64* oversized)
{
    QString path;
    if (!memberPath(folder, name, &path, present))
        return false;
    if (!*present)
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > TSLoader::MaximumMemberSize) {
        *oversized = file.size();
        return true;
    }
    // Room for what the file holds now and one byte more, which tells a file that grew since;
    // asking for the limit at once would reserve it for every small member.
    constexpr qint64 Piece = qint64(1) << 20;
    *data = file.read(file.size() + 1);
    while (data->size() <= TSLoader::MaximumMemberSize && !file.atEnd()) {
        const QByteArray more = file.read(std::min(Piece, TSLoader::MaximumMemberSize + 1 - data->size()));
        if (more.isEmpty())
            break;
        data->append(more);
    }
    if (data->size() > TSLoader::MaximumMemberSize) {
        *oversized = data->size();
        data->clear();
    }
    return true;
}

// The first embedded file larger than the limit, with its size; none when there is none.
QString oversizedResource(const QString& folder, qint64* size)
{
    QDirIterator it(folder + u'/' + ResourcesMember, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().size() > TSLoader::MaximumMemberSize) {
            *size = it.fileInfo().size();
            return QDir(folder).relativeFilePath(it.filePath());
        }
    }
    return {};
}

// The content member is read in pieces: a large sheet's text need not sit in memory whole
// beside the cells made from it.
Ref<TSXMLDocument> parseMemberFile(const QString& path, TSXMLLoader& loader)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const qint64 size = std::max<qint64>(file.size(), 1);
    QByteArray piece(1 << 20, Qt::Uninitialized);
    qint64 read = 0;
    for (;;) {
        const qint64 got = file.read(piece.data(), piece.size());
        if (got < 0)
            return nullptr;
        if (got == 0)
            break;
        read += got;
        if (!loader.addData(piece.constData(), got, float(double(read) / double(size))))
            break;
    }
    return loader.finish();
}

// Whether "Resources" holds only plain files and folders.
bool resourcesArePlain(const QString& folder)
{
    const QFileInfo resources(folder + u'/' + ResourcesMember);
    if (resources.isSymLink())
        return false;
    if (!resources.exists())
        return true;
    QDirIterator it(resources.filePath(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().isSymLink())
            return false;
    }
    return true;
}

// A sheet and its workbook hold each other, so the workbooks and sheets an archive reader
// built are closed when it ends, all of them unless one workbook was kept: then the rest.
class DecodedWorkbooks {
public:
    explicit DecodedWorkbooks(const KeyedUnarchiver& reader) : m_reader(reader) {}
    ~DecodedWorkbooks()
    {
        for (Codable* object : m_reader.decodedObjects())
            if (auto* document = dynamic_cast<TSDocument*>(object); document && document != m_kept)
                document->close();
        for (Codable* object : m_reader.decodedObjects()) {
            auto* sheet = dynamic_cast<TSSheet*>(object);
            if (sheet && (!m_kept || sheet->document() != m_kept)) {
                sheet->close();
                sheet->setDocument(nullptr);
            }
        }
    }
    DecodedWorkbooks(const DecodedWorkbooks&) = delete;
    DecodedWorkbooks& operator=(const DecodedWorkbooks&) = delete;

    // Keeps `document` when the archive built no other workbook and no sheet outside it; an
    // archive of one workbook never does.
    bool keepAlone(TSDocument* document)
    {
        const QList<Codable*> objects = m_reader.decodedObjects();
        QSet<const TSSheet*> sheets;
        sheets.reserve(document->count());
        for (const Ref<TSSheet>& sheet : document->sheets())
            sheets.insert(sheet.get());
        for (Codable* object : objects) {
            if (auto* other = dynamic_cast<TSDocument*>(object); other && other != document)
                return false;
            if (auto* sheet = dynamic_cast<TSSheet*>(object);
                sheet && (sheet->document() != document || !sheets.contains(sheet)))
                return false;
        }
        m_kept = document;
        return true;
    }

private:
    const KeyedUnarchiver& m_reader;
    TSDocument* m_kept = nullptr;
};

} // namespace

// Hands the loader each column and row of "content.xml" as soon as the reader has it, and
// takes it out of the tree.
class TSLoaderContentHandler : public TSXMLStreamHandler {
public:
    explicit TSLoaderContentHandler(TSLoader& loader) : m_loader(loader) {}

    void elementStarted(TSXMLElement* element, const std::vector<TSXMLElement*>& open) override
    {
        if (open.empty()) {
            m_inDocument = element->name() == DocumentName;
            return;
        }
        if (m_inDocument && open.size() == 1 && element->name() == SheetName)
            guarded([&] { m_loader.beginSheet(element); });
    }

    bool keepsText(const TSXMLElement* element, const std::vector<TSXMLElement*>& open) override
    {
        // Only cells hold text that the loader reads.
        return open.size() >= 3 && element->name() == CellName;
    }

    bool elementEnded(TSXMLElement* element, const std::vector<TSXMLElement*>& open, float progress) override
    {
        if (!m_inDocument)
            return open.size() == 1;
        if (open.size() == 2) {
            if (element->name() == ColumnName)
                guarded([&] { m_loader.parseColumn(element); });
            else if (element->name() == RowName)
                guarded([&] { m_loader.parseRow(element); });
            m_loader.setProgress(0.1f + 0.1f * progress);
            return true;
        }
        if (open.size() == 1) {
            m_loader.m_sheet = nullptr;
            return true;
        }
        return false;
    }

    std::exception_ptr failure() const { return m_failure; }

private:
    // A failure of the model is the load's, not the XML's: it is kept apart and raised again.
    template <typename Step>
    void guarded(Step&& step)
    {
        try {
            step();
        } catch (...) {
            m_failure = std::current_exception();
            throw;
        }
    }

    TSLoader& m_loader;
    bool m_inDocument = false;
    std::exception_ptr m_failure;
};

TSLoader::TSLoader()
    : m_formulaParser(makeRef<TSParser>(TSLocale::internalLocale()))
    , m_maximumCells(TSCellBudget::budget())
{
}

TSLoader::~TSLoader() = default;

const QString& TSLoader::damagedReason()
{
    static const QString text = QStringLiteral("It is heavily damaged!");
    return text;
}

const QString& TSLoader::newerVersionReason()
{
    static const QString text = QStringLiteral("It is created with a newer version of Plenar!");
    return text;
}

const QString& TSLoader::parseErrorReason()
{
    static const QString text = QStringLiteral("Error parsing document!");
    return text;
}

QVariantMap TSLoader::oversizedError(const QString& member, qint64 size)
{
    return TSLoaderProtocol::errorWithReason(
        QStringLiteral("The document holds a part too large to be opened."),
        QStringLiteral("Its part \"%1\" has %2 bytes; parts of more than %3 bytes are not read.")
            .arg(member)
            .arg(size)
            .arg(MaximumMemberSize));
}

const QString& TSLoader::damagedPackageDetail()
{
    static const QString text = QStringLiteral(
        "Parts of the document are missing or do not fit together. Open a backup copy of it instead.");
    return text;
}

const QString& TSLoader::damagedContentDetail()
{
    static const QString text = QStringLiteral(
        "Its contents are cut short or garbled, so the document is damaged. Open a backup copy of it instead.");
    return text;
}

void TSLoader::setProgress(float progress)
{
    // Steps smaller than a thousandth show nothing and would cost a repaint each.
    if (!m_delegate || (progress < m_lastProgress + 0.001f && progress != 0.0f && progress < 0.99f))
        return;
    m_lastProgress = progress;
    m_delegate->setProgress(progress);
}

Ref<TSDocument> TSLoader::documentWithPath(const QString& path, TSLoaderProtocol* delegate, QVariantMap* error)
{
    bool recovered = false;
    if (!QFileInfo(path).isDir()) {
        recovered = TSSaver::recoverInterruptedSave(path);
        if (!recovered || !QFileInfo(path).isDir())
            return nullptr;
    }
    TSLoader loader;
    loader.setDelegate(delegate);
    loader.setPath(path);
    Ref<TSDocument> document = loader.loadDocumentError(error);
    if (document && recovered && delegate)
        delegate->openDocumentWarningSheet(
            TSLoaderProtocol::warningWithMessage(QStringLiteral(
                "A save of this document did not finish: the document is as it was saved before.")),
            nullptr, nullptr, nullptr);
    return document;
}

Ref<TSDocument> TSLoader::loadDocumentError(QVariantMap* error)
{
    auto failWithError = [&](const QVariantMap& failure) -> Ref<TSDocument> {
        if (error)
            *error = failure;
        return nullptr;
    };
    auto failWith = [&](const QString& reason) {
        return failWithError(TSLoaderProtocol::errorWithReason(reason, damagedPackageDetail()));
    };
    QByteArray archive;
    QByteArray legacyDocument;
    QByteArray legacyStyles;
    QString contentPath;
    bool hasArchive = false;
    bool hasLegacyDocument = false;
    bool hasLegacyStyles = false;
    bool hasContent = false;
    qint64 oversized = -1;
    QString oversizedName;
    const auto read = [&](const QString& name, QByteArray* data, bool* present) {
        const bool readable = readMember(m_path, name, data, present, &oversized);
        if (oversized >= 0 && oversizedName.isEmpty())
            oversizedName = name;
        return readable && oversized < 0;
    };
    if (!read(LegacyDocumentMember, &legacyDocument, &hasLegacyDocument)
        || !read(ArchiveMember, &archive, &hasArchive) || !read(LegacyStylesMember, &legacyStyles, &hasLegacyStyles)
        || !memberPath(m_path, ContentMember, &contentPath, &hasContent) || !resourcesArePlain(m_path)) {
        if (!oversizedName.isEmpty())
            return failWithError(oversizedError(oversizedName, oversized));
        return failWith(damagedReason());
    }
    if (const QString resource = oversizedResource(m_path, &oversized); !resource.isEmpty())
        return failWithError(oversizedError(resource, oversized));
    m_contentPath = contentPath;
    return load(hasArchive ? &archive : nullptr, hasLegacyDocument ? &legacyDocument : nullptr,
                hasLegacyStyles ? &legacyStyles : nullptr, nullptr, error);
}

Ref<TSDocument> TSLoader::loadWithData(const QByteArray& archive, const QByteArray& content, QVariantMap* error)
{
    return load(archive.isNull() ? nullptr : &archive, nullptr, nullptr, content.isNull() ? nullptr : &content, error);
}

Ref<TSDocument> TSLoader::load(const QByteArray* archive, const QByteArray* legacyDocument,
                               const QByteArray* legacyStyles, const QByteArray* content, QVariantMap* error)
{
    auto failWithError = [&](const QVariantMap& failure) -> Ref<TSDocument> {
        if (error)
            *error = failure;
        if (m_document)
            m_document->close();
        m_document = nullptr;
        return nullptr;
    };
    auto failWith = [&](const QString& reason, const QString& detail = {}) {
        return failWithError(TSLoaderProtocol::errorWithReason(
            reason, detail.isEmpty() && reason == damagedReason() ? damagedPackageDetail() : detail));
    };
    setProgress(0.0f);
    m_updateTransient = UserDefaults::standard().boolForKey(QStringLiteral("UpdateTransientWhenLoaded"));
    try {
        if (legacyDocument) {
            KeyedUnarchiver unarchiver(*legacyDocument);
            DecodedWorkbooks built(unarchiver);
            Ref<TSDocument> document{unarchiver.decodeObjectOfClass<TSDocument>(QStringLiteral("root"))};
            if (!document || !built.keepAlone(document.get()))
                return failWith(damagedReason());
            m_document = document;
            m_version = 60;
        } else {
            if (!archive)
                return failWith(damagedReason());
            KeyedUnarchiver unarchiver(*archive);
            DecodedWorkbooks built(unarchiver);
            m_version = unarchiver.containsValueForKey(QStringLiteral("version"))
                            ? unarchiver.decodeInt32(QStringLiteral("version"))
                            : 0;
            if (m_version == 0)
                m_version = 60;
            if (m_version > NewestVersion)
                return failWith(newerVersionReason());
            Ref<TSDocument> document{unarchiver.decodeObjectOfClass<TSDocument>(QStringLiteral("document"))};
            if (!document || !built.keepAlone(document.get()))
                return failWith(damagedReason());
            m_document = document;
            if (m_version <= 10399)
                m_document->styleManager()->convertInsets();
            // The files of the pictures, before any graphic asks for them.
            if (!m_path.isEmpty())
                m_document->resourceManager()->loadResourcesAtPath(m_path, m_delegate);
        }
        setProgress(0.05f);

        if (legacyStyles) {
            KeyedUnarchiver unarchiver(*legacyStyles);
            const DecodedWorkbooks built(unarchiver);
            QList<TSStyle*> styles;
            for (Codable* object : unarchiver.decodeObjectArray(QStringLiteral("root"))) {
                auto* style = dynamic_cast<TSStyle*>(object);
                if (!style)
                    return failWith(damagedReason());
                styles.append(style);
            }
            setStyles(styles);
            m_version = 50;
        }
        setProgress(0.1f);
        if (m_version == 50 && m_document->styleManager())
            m_version = 60;

        if (!content && m_contentPath.isEmpty())
            return failWith(damagedReason());
        TSLoaderContentHandler handler(*this);
        TSXMLLoader parser(&handler);
        Ref<TSXMLDocument> tree;
        if (content) {
            parser.addData(*content);
            tree = parser.finish();
        } else {
            tree = parseMemberFile(m_contentPath, parser);
        }
        if (handler.failure())
            std::rethrow_exception(handler.failure());
        if (!parser.refusal().isEmpty())
            return failWithError(parser.refusal());
        if (!tree)
            return failWith(parseErrorReason(), damagedContentDetail());
        setProgress(0.2f);

        parseContent();
        setProgress(0.99f);

        if (!m_legacyStyles)
            m_document->styleManager()->cleanUpStyles();
        m_document->resourceManager()->cleanUpResources();
        // Charts bind their ranges only now that every cell they show is there.
        for (const Ref<TSSheet>& sheet : m_document->sheets()) {
            const QList<Ref<TSGraphicObject>> graphics = sheet->graphicObjects();
            for (const Ref<TSGraphicObject>& graphic : graphics)
                graphic->awakeFromLoad();
        }
    } catch (const SheetListedTwice& twice) {
        return failWith(damagedReason(), QStringLiteral("Its cell data lists the sheet \"%1\" twice.").arg(twice.name));
    } catch (const BudgetExceeded&) {
        return failWithError(TSCellBudget(m_maximumCells).exceededError());
    } catch (const std::exception& exception) {
        qCWarning(plenarLog, "Error during load (%s):%s", qPrintable(m_path), exception.what());
        return failWith(damagedReason());
    }
    Ref<TSDocument> document = std::move(m_document);
    return document;
}

void TSLoader::setStyles(const QList<TSStyle*>& styles)
{
    m_legacyStyles = true;
    m_styleArray.clear();
    for (TSStyle* style : styles)
        m_styleArray.push_back(m_document->styleManager()->addStyle(style));
}

TSStyle* TSLoader::styleWithID(int identifier) const
{
    if (m_legacyStyles && identifier >= 0 && identifier < int(m_styleArray.size()))
        return m_styleArray[std::size_t(identifier)].get();
    return m_document->styleManager()->styleWithID(identifier);
}

void TSLoader::countCells(qint64 cells)
{
    m_cells += cells;
    if (m_maximumCells >= 0 && m_cells > m_maximumCells)
        throw BudgetExceeded{};
}

void TSLoader::checkIndex(int index) const
{
    if (m_maximumIndex >= 0 && index > m_maximumIndex)
        throw Exception(Exception::RangeError, QStringLiteral("An index beyond what the loader may make"));
}

// --- Structure pass

void TSLoader::beginSheet(const TSXMLElement* element)
{
    // The sheets by name, looked up once each: a workbook may have thousands.
    if (m_sheetsByName.isEmpty())
        for (const Ref<TSSheet>& sheet : m_document->sheets())
            m_sheetsByName.insert(sheet->name().toCaseFolded(), sheet.get());
    const QString name = decoded(element->valueForAttribute(NameKey));
    m_sheet = name.isEmpty() ? nullptr : m_sheetsByName.value(name.toCaseFolded());
    m_columnIndex = 0;
    m_rowIndex = 0;
    if (!m_sheet)
        return;
    if (m_sheetsRead.contains(m_sheet))
        throw SheetListedTwice{m_sheet->name()};
    m_sheetsRead.insert(m_sheet);
    if (m_version <= 179) {
        m_sheet->setMaxColumns(255);
        m_sheet->setMaxRows(1024);
    }
    if (m_version <= 10399) {
        if (TSStyle* style = m_sheet->styleAtColumnIndex(-1, -1))
            m_sheet->setDefaultRowHeight(style->defaultHeight());
        m_sheet->setPageNumbersContinued(false);
    }
}

void TSLoader::parseColumn(const TSXMLElement* element)
{
    if (!m_sheet)
        return;
    const QString styleText = element->valueForAttribute(DefaultStyleKey);
    TSStyle* style = styleText.isNull() ? nullptr : styleWithID(intValue(styleText));
    // An attribute that is there is applied, 0 too: it may differ from the default line's.
    const QString hiddenText = element->valueForAttribute(HiddenKey);
    const QString pageBreakText = element->valueForAttribute(PageBreakKey);
    const bool hidden = flagValue(hiddenText);
    const bool pageBreak = flagValue(pageBreakText);
    const QString widthText = element->valueForAttribute(WidthKey);
    const float width = widthText.isNull() ? -1.0f : lengthValue(widthText);
    const QString name = decoded(element->valueForAttribute(NameKey));
    if (const QString index = element->valueForAttribute(IndexKey); !index.isNull())
        m_columnIndex = intValue(index);
    const QString repeatText = element->valueForAttribute(RepeatKey);
    int repeat = repeatText.isNull() ? 1 : intValue(repeatText);
    // Repeating past the last column could only fail.
    repeat = std::min<qint64>(repeat, std::max<qint64>(qint64(m_sheet->maxColumns()) - m_columnIndex + 1, 1));
    // Counted before any is made: a sheet as wide as its archive allows would otherwise make
    // columns by the million before the budget refused them.
    countCells(std::max(repeat, 0));
    for (int i = 0; i < repeat; ++i) {
        checkIndex(m_columnIndex);
        if (style)
            m_sheet->setDefaultStyleAtColumnIndex(style, m_columnIndex);
        if (width >= 0.0f)
            m_sheet->setColumnWidth(width, m_columnIndex);
        if (!hiddenText.isNull())
            m_sheet->setColumnHidden(hidden, m_columnIndex);
        if (!pageBreakText.isNull())
            m_sheet->setColumnPageBreak(pageBreak, m_columnIndex);
        if (!name.isEmpty())
            m_sheet->createColumnAtIndex(m_columnIndex)->setName(name);
        ++m_columnIndex;
    }
}

void TSLoader::parseRow(const TSXMLElement* element)
{
    if (!m_sheet)
        return;
    const QString styleText = element->valueForAttribute(DefaultStyleKey);
    TSStyle* style = styleText.isNull() ? nullptr : styleWithID(intValue(styleText));
    const QString automaticText = element->valueForAttribute(AutomaticHeightKey);
    const bool automatic = automaticText.isNull() || intValue(automaticText) == 1;
    // An attribute that is there is applied, 0 too: it may differ from the default line's.
    const QString hiddenText = element->valueForAttribute(HiddenKey);
    const QString pageBreakText = element->valueForAttribute(PageBreakKey);
    const bool hidden = flagValue(hiddenText);
    const bool pageBreak = flagValue(pageBreakText);
    const QString heightText = element->valueForAttribute(HeightKey);
    const float height = heightText.isNull() ? -1.0f : roundHundredths(lengthValue(heightText));
    const QString name = decoded(element->valueForAttribute(NameKey));
    if (const QString index = element->valueForAttribute(IndexKey); !index.isNull())
        m_rowIndex = intValue(index);
    const QString repeatText = element->valueForAttribute(RepeatKey);
    int repeat = repeatText.isNull() ? 1 : intValue(repeatText);
    repeat = std::min<qint64>(repeat, std::max<qint64>(qint64(m_sheet->maxRows()) - m_rowIndex + 1, 1));
    if (repeat <= 0)
        return;

    const QList<TSXMLElement*> cellElements = element->elementsWithName(CellName);
    // Every repetition makes the row and its cells again: what they ask for counts before any
    // is made, so that repeats into the billions cost nothing before they are refused.
    qint64 perRow = 1;
    qint64 column = 0;
    for (const TSXMLElement* cell : cellElements) {
        if (const QString index = cell->valueForAttribute(IndexKey); !index.isNull())
            column = intValue(index);
        const QString repeatCell = cell->valueForAttribute(RepeatKey);
        const qint64 cells = std::clamp<qint64>(repeatCell.isNull() ? 1 : intValue(repeatCell), 0,
                                                std::max<qint64>(qint64(m_sheet->maxColumns()) - column + 1, 1));
        perRow += cells;
        column += cells;
    }
    countCells(perRow * repeat);
    RowContent content;
    content.sheet = m_sheet;
    content.row = m_rowIndex;
    content.repeat = repeat;
    // Constants read nothing else, so they are written as soon as their row is laid out;
    // formulas wait for the content pass, when every sheet they may read is there.
    std::vector<Content> constants;
    QByteArray waiting;
    const bool defaultAutomatic = m_sheet->defaultRow()->isAutomaticHeight();
    for (int i = 0; i < repeat; ++i) {
        checkIndex(m_rowIndex);
        TSRow* row = nullptr;
        auto rowObject = [&] {
            if (!row)
                row = m_sheet->createRowAtIndex(m_rowIndex);
            return row;
        };
        if (height >= 0.0f)
            m_sheet->setRowHeight(height, m_rowIndex);
        if (automatic != defaultAutomatic)
            rowObject()->setAutomaticHeight(automatic);
        if (!hiddenText.isNull())
            m_sheet->setRowHidden(hidden, m_rowIndex);
        if (!pageBreakText.isNull())
            m_sheet->setRowPageBreak(pageBreak, m_rowIndex);
        if (style)
            m_sheet->setDefaultStyleAtRowIndex(style, m_rowIndex);
        if (!name.isEmpty())
            rowObject()->setName(name);
        m_columnIndex = 0;
        for (const TSXMLElement* cell : cellElements) {
            if (i == 0) {
                // The content pass reads the cells once more, from what is kept here.
                Content kept;
                if (const QString index = cell->valueForAttribute(IndexKey); !index.isNull())
                    m_columnIndex = intValue(index);
                kept.column = m_columnIndex;
                const QString repeatCell = cell->valueForAttribute(RepeatKey);
                kept.repeat = repeatCell.isNull() ? 1 : intValue(repeatCell);
                kept.text = cell->character();
                kept.type = shared(cell->valueForAttribute(TypeKey));
                if (!kept.text.isNull())
                    kept.text = decoded(kept.text);
                else if (kept.type == u"string")
                    kept.text = QStringLiteral(""); // the empty text, written as a cell without content
                kept.hasType = !kept.type.isNull();
                kept.resultType = shared(cell->valueForAttribute(ResultTypeKey));
                kept.result = decoded(cell->valueForAttribute(ResultKey));
                if (isConstant(kept))
                    constants.push_back(std::move(kept));
                else
                    RowContent::keep(waiting, kept);
            }
            parseCell(cell, i);
        }
        if (i == 0 && !waiting.isEmpty())
            content.take(std::exchange(waiting, {}));
        if (!constants.empty()) {
            const int column = m_columnIndex;
            for (const Content& kept : constants)
                parseCellContent(kept, m_sheet, m_rowIndex);
            m_columnIndex = column;
            if (TSRow* written = m_sheet->rowAtIndex(m_rowIndex))
                written->compactCells();
        }
        ++m_rowIndex;
    }
    if (!content.isEmpty())
        m_rows.push_back(std::move(content));
}

bool TSLoader::isConstant(const Content& cell) const
{
    // Older files stored results the reader evaluates again, within the content pass.
    if (m_version <= 80 || cell.text.isNull())
        return false;
    const QString& type = cell.type;
    return type == u"string" || type == u"number" || type == u"scientific" || type == u"date" || type == u"time"
        || type == u"boolean";
}

void TSLoader::parseCell(const TSXMLElement* element, int)
{
    if (const QString index = element->valueForAttribute(IndexKey); !index.isNull())
        m_columnIndex = intValue(index);
    const QString widthText = element->valueForAttribute(WidthKey);
    const QString heightText = element->valueForAttribute(HeightKey);
    const QString comment = element->valueForAttribute(CommentKey);
    const QString locked = element->valueForAttribute(LockedKey);
    const QString styleText = element->valueForAttribute(StyleKey);
    TSStyle* style = styleText.isNull() ? nullptr : styleWithID(intValue(styleText));
    const QString repeatText = element->valueForAttribute(RepeatKey);
    int repeat = repeatText.isNull() ? 1 : intValue(repeatText);
    // Counted with the row.
    repeat = std::min<qint64>(repeat, std::max<qint64>(qint64(m_sheet->maxColumns()) - m_columnIndex + 1, 1));
    for (int i = 0; i < repeat; ++i) {
        checkIndex(m_columnIndex);
        TSCell* cell = m_sheet->createCellAtColumnIndex(m_columnIndex, m_rowIndex);
        if (!cell)
            throw Exception(Exception::InvalidArgument, QStringLiteral("No cell at a negative position"));
        if (style)
            cell->setStyle(style);
        if (!widthText.isNull() || !heightText.isNull()) {
            int w = widthText.isNull() ? 0 : intValue(widthText);
            int h = heightText.isNull() ? 0 : intValue(heightText);
            if (qint64(m_columnIndex) + w - 1 > m_sheet->maxColumns())
                w = m_sheet->maxColumns() - m_columnIndex + 1;
            if (qint64(m_rowIndex) + h - 1 > m_sheet->maxRows())
                h = m_sheet->maxRows() - m_rowIndex + 1;
            // A block needs a size in both directions: one that ends before it begins is none.
            if ((w > 1 || h > 1) && w >= 1 && h >= 1) {
                const _TSPoint from{m_columnIndex, m_rowIndex};
                const _TSPoint to{m_columnIndex + w - 1, m_rowIndex + h - 1};
                // The block stands in every position it covers.
                countCells(qint64(w) * h);
                checkIndex(to.column);
                checkIndex(to.row);
                m_sheet->mergeCellsFrom(from, to, from);
                m_mergedBlocks[m_sheet].push_back({from.column, from.row, to.column, to.row});
                cell = m_sheet->cellAtColumnIndex(m_columnIndex, m_rowIndex);
            }
        }
        if (!comment.isNull())
            cell->setComment(decoded(comment));
        if (!locked.isNull())
            cell->setLocked(locked == u"1");
        ++m_columnIndex;
    }
}

namespace {

// Signed numbers as unsigned ones of about their size.
quint64 zigzag(qint32 value)
{
    return quint32(quint32(value) << 1) ^ quint32(value >> 31);
}

qint32 unzigzag(quint64 value)
{
    const auto bits = quint32(value);
    return qint32((bits >> 1) ^ (0u - (bits & 1u)));
}

} // namespace

void TSLoader::RowContent::putNumber(QByteArray& bytes, quint64 number)
{
    while (number >= 0x80) {
        bytes.append(char((number & 0x7f) | 0x80));
        number >>= 7;
    }
    bytes.append(char(number));
}

quint64 TSLoader::RowContent::number(const char*& at)
{
    quint64 number = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = quint8(*at++);
        number |= quint64(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return number;
    }
}

// The code of a text: 0 for a null one, 1 + i for the known kind i, else 8 + (length << 1 | wide).
void TSLoader::RowContent::putText(QByteArray& bytes, const QString& text, bool kind)
{
    if (text.isNull()) {
        putNumber(bytes, 0);
        return;
    }
    if (kind) {
        const auto& kinds = knownKinds();
        for (quint64 i = 0; i < std::size(kinds); ++i)
            if (text == kinds[i]) {
                putNumber(bytes, 1 + i);
                return;
            }
    }
    const bool latin = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
    putNumber(bytes, 8 + (quint64(text.size()) << 1 | (latin ? 0 : 1)));
    if (latin)
        bytes.append(text.toLatin1());
    else
        bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

QString TSLoader::RowContent::text(const char*& at)
{
    const quint64 code = number(at);
    if (code == 0)
        return QString();
    if (code < 8)
        return knownKinds()[code - 1];
    const auto length = qsizetype((code - 8) >> 1);
    // An empty text stays an empty text, not a null one.
    if (length == 0)
        return QStringLiteral("");
    if (!(code & 1)) {
        const QString text = QString::fromLatin1(at, length);
        at += length;
        return text;
    }
    // Copied as bytes: the block keeps no alignment for them.
    QString text(length, Qt::Uninitialized);
    std::memcpy(text.data(), at, std::size_t(length) * 2);
    at += length * 2;
    return text;
}

void TSLoader::RowContent::keep(QByteArray& bytes, const Content& content)
{
    putNumber(bytes, zigzag(content.column));
    putNumber(bytes, zigzag(content.repeat));
    putText(bytes, content.text, false);
    putText(bytes, content.type, true);
    putText(bytes, content.resultType, true);
    putText(bytes, content.result, false);
}

void TSLoader::RowContent::take(const QByteArray& bytes)
{
    m_size = qint32(bytes.size());
    m_bytes = std::make_unique_for_overwrite<char[]>(std::size_t(m_size));
    std::memcpy(m_bytes.get(), bytes.constData(), std::size_t(m_size));
}

void TSLoader::RowContent::release()
{
    m_bytes.reset();
    m_size = 0;
}

template <typename Use>
void TSLoader::RowContent::forEachContent(Use&& use) const
{
    const char* at = m_bytes.get();
    const char* end = at + m_size;
    while (at < end) {
        Content content;
        content.column = unzigzag(number(at));
        content.repeat = unzigzag(number(at));
        content.text = text(at);
        content.type = text(at);
        content.resultType = text(at);
        content.result = text(at);
        content.hasType = !content.type.isNull();
        use(content);
    }
}

// --- Content pass

void TSLoader::parseContent()
{
    m_document->setLoading(true);
    // A column of =A1+1, =A2+1 ... read here keeps one formula for the whole run.
    std::optional<TSDocument::SharingFormulas> sharing(std::in_place, m_document);
    const int sheets = std::max(m_document->count(), 1);
    const float share = 0.79f / float(sheets);
    QHash<const TSSheet*, int> indexes;
    indexes.reserve(m_document->count());
    for (int i = 0; i < m_document->count(); ++i)
        indexes.insert(m_document->sheetAtIndex(i), i);
    // Rows of one sheet are kept together; progress runs per sheet.
    std::size_t k = 0;
    while (k < m_rows.size()) {
        TSSheet* sheet = m_rows[k].sheet;
        std::size_t end = k;
        while (end < m_rows.size() && m_rows[end].sheet == sheet)
            ++end;
        const int si = indexes.value(sheet, 0);
        const std::size_t m = end - k;
        m_sheet = sheet;
        for (std::size_t j = k; j < end; ++j) {
            RowContent& row = m_rows[j];
            for (int i = 0; i < row.repeat; ++i) {
                m_rowIndex = row.row + i;
                row.forEachContent([&](const Content& cell) { parseCellContent(cell, sheet, m_rowIndex); });
                if (TSRow* written = sheet->rowAtIndex(m_rowIndex))
                    written->compactCells();
            }
            // What the row held is not needed any more.
            row.release();
            const std::size_t done = j - k + 1;
            if (done * 1000 / m != (done - 1) * 1000 / m)
                setProgress(float(si) * share + 0.2f + (share / float(m)) * float(done));
        }
        k = end;
    }
    std::vector<RowContent>().swap(m_rows);
    sharing.reset();
    m_document->finishLoading();
    m_document->setLoading(false);

    if (!m_calculatedCells.empty()) {
        // One transaction evaluates every listed cell and what depends on them once each, in
        // dependency order: the values a recalculation in list order would end with, without
        // evaluating the dependants twice.
        auto controller = makeRef<TSChangeController>();
        controller->reserve(m_calculatedCells.size());
        for (const Ref<TSCell>& cell : m_calculatedCells)
            controller->addChangedCell(cell.get());
        for (const Ref<TSCell>& cell : m_calculatedCells)
            cell->collectObserver(controller.get());
        controller->fireChanges();
        m_calculatedCells.clear();
    }
}

void TSLoader::addCalculatedCell(TSCell* cell)
{
    if (cell)
        m_calculatedCells.emplace_back(cell);
}

void TSLoader::parseCellContent(const Content& cell, TSSheet* sheet, int row)
{
    const int repeat = std::min<qint64>(cell.repeat, std::max<qint64>(qint64(sheet->maxColumns()) - cell.column + 1, 1));
    for (int i = 0; i < repeat; ++i) {
        const int column = cell.column + i;
        m_columnIndex = column;
        Ref<TSExpression> expression;
        TSCellValue value;
        contentExpression(cell, &expression, &value);
        if (!expression)
            continue;
        try {
            TSCell* target = sheet->createCellAtColumnIndex(column, row);
            if (!target)
                continue;
            const bool loading = m_version > 80;
            target->setExpression(expression.get(), loading);
            if (loading)
                target->setObject(value, true);
            // A shared formula is asked as the cell's own tree would be.
            const TSExpression* held = expression->isFormulaGroup()
                                           ? static_cast<const TSFormulaGroup*>(expression.get())->formula()
                                           : expression.get();
            if (held->needUpdate() || (m_updateTransient && held->isTransient() && !sheet->isLocked())
                || (m_version <= 10101 && !held->isResult()) || value.kind() == TSCellValue::Kind::Error)
                addCalculatedCell(target);
            expression = nullptr;
            target->compactContent();
        } catch (const std::exception& exception) {
            qWarning("Error parseing Cell (%s) Content (%s): %s",
                     qPrintable(QStringLiteral("%1!%2%3").arg(sheet->name(), TSColumn::stringForIndex(column),
                                                              TSRow::stringForIndex(row))),
                     qPrintable(cell.text), exception.what());
        }
    }
}

void TSLoader::contentExpression(const Content& cell, Ref<TSExpression>* result, TSCellValue* savedValue)
{
    Ref<TSExpression> expression;
    TSCellValue value;
    const QString& text = cell.text;
    if (text.isNull())
        return;
    const QString& type = cell.type;
    if (type == u"string") {
        Ref<TSExprString> string = TSExprString::stringWithString(
            text.startsWith(u'\'') && m_version > 179 ? text.mid(1) : text);
        string->setQuoted(text.startsWith(u'\''));
        expression = string;
        value = TSCellValue::string(string->string());
    } else if (type == u"number" || type == u"scientific") {
        expression = m_formulaParser->parseNumber(text);
        // A plain number too small or too precise for plain digits is written with a power
        // of ten: it stays a plain number, shown as its format shows it.
        if (type == u"number" && dynamic_cast<TSExprScientific*>(expression.get()))
            expression = TSExprNumber::numberWithDouble(expression->doubleValue());
        if (expression)
            value = TSCellValue::number(expression->doubleValue());
    } else if (type == u"date" || type == u"time") {
        expression = m_formulaParser->parseDate(text, m_document->dateOffset());
        if (expression)
            value = TSCellValue::date(expression->dateValue());
    } else if (type == u"boolean") {
        expression = text == u"TRUE" ? TSExprBoolean::booleanTrue() : TSExprBoolean::booleanFalse();
        value = TSCellValue::boolean(expression->booleanValue());
    } else if (m_version <= 69 && (m_version != 60 || text.startsWith(u'='))) {
        expression = parseFormula(text);
    } else {
        const QString& resultType = cell.resultType;
        const QString& result = cell.result;
        if (m_version >= 10100 && m_version <= 10104 && resultType == u"boolean")
            expression = TSExprBoolean::booleanWithString(text, TSLocale::internalLocale());
        // A literal error value, as against a formula that begins with one (#N/A!-A1) or
        // with a broken reference (#REF!+A1), which stays a formula; the text names it.
        const bool errorValue = !cell.hasType && resultType == u"error" && text.startsWith(u'#');
        if (!expression && errorValue) {
            if (TSExprError* error = TSExprError::expressionWithErrorString(text)) {
                expression = error;
                value = TSCellValue::error(TSExprError::expressionWithName(result));
            }
        }
        if (!expression) {
            // The formula of the cells above when the text is that formula here, else the text read.
            expression = continuedFormula(text);
            if (!expression)
                expression = parseFormula(u'=' + text);
            if (errorValue && dynamic_cast<TSExprString*>(expression.get())) {
                TSExprError* error = TSExprError::expressionWithName(result);
                expression = error;
                value = TSCellValue::error(error);
            } else if (dynamic_cast<TSExprString*>(expression.get())) {
                expression = TSExprString::stringWithString(u'=' + text);
                value = TSCellValue::string(u'=' + text);
            } else if (resultType == u"string") {
                value = TSCellValue::string(result);
            } else if (resultType == u"number") {
                if (Ref<TSExpression> number = m_formulaParser->parseNumber(result))
                    value = TSCellValue::number(number->doubleValue());
            } else if (resultType == u"date" || resultType == u"time") {
                if (Ref<TSExpression> date = m_formulaParser->parseDate(result, m_document->dateOffset()))
                    value = TSCellValue::date(date->dateValue());
            } else if (resultType == u"boolean") {
                value = TSCellValue::boolean(result == u"1");
            } else if (resultType == u"error") {
                value = TSCellValue::error(TSExprError::expressionWithName(result));
            }
        }
    }
    if (!expression)
        expression = TSExprString::stringWithString(text);
    *result = expression;
    *savedValue = value;
}

Ref<TSExpression> TSLoader::continuedFormula(const QString& text) const
{
    // What parseFormula would repair is not shared.
    if (!m_sheet || !m_document->sharesFormulas() || (m_version <= 10499 && !m_mergedBlocks.isEmpty()))
        return nullptr;
    const TSFormulaGroups* groups = m_sheet->formulaGroups();
    return groups ? groups->continuing(m_columnIndex, m_rowIndex, text, TSLocale::internalLocale()) : nullptr;
}

Ref<TSExpression> TSLoader::parseFormula(const QString& text)
{
    if (!m_literals || m_literals->sheet() != m_sheet)
        m_literals = std::make_unique<TSSharedLiterals>(m_sheet);
    Ref<TSExpression> expression = m_formulaParser->parseExpression(text, m_sheet);
    if (!expression || m_version > 10499 || !expression->containsReference())
        return expression;
    // Old files could refer to covered cells of merged blocks; a sheet without blocks has
    // nothing to repair.
    if (m_mergedBlocks.isEmpty())
        return expression;
    repairMergedReferences(expression);
    return expression;
}

void TSLoader::repairMergedReferences(Ref<TSExpression>& expression)
{
    TSColumn* column = m_sheet->columnAtIndex(m_columnIndex);
    TSRow* row = m_sheet->rowAtIndex(m_rowIndex);
    for (const Ref<TSExpression>& node : expression->expressionsKindOfClass(expressionKindOfClass<TSExprReference>)) {
        auto* reference = static_cast<TSExprReference*>(node.get());
        TSCell* target = reference->boundCell();
        if (!target || !target->isMergedCell())
            continue;
        auto* merged = static_cast<TSMergedCell*>(target);
        const int c = reference->column() ? reference->column()->index() : -1;
        const int r = reference->row() ? reference->row()->index() : -1;
        if (c == merged->fromColumn()->index() && r == merged->fromRow()->index())
            continue;
        const QString description = reference->descriptionWithLocale(TSLocale::internalLocale());
        if (m_delegate)
            m_delegate->openDocumentWarningSheet(
            TSLoaderProtocol::warningWithMessage(
                QStringLiteral("Reference to merged cell (%@) fixed. Please check whether the result is as expected!"),
                {description}),
            m_sheet, column, row);
        auto replacement = makeRef<TSExprReference>(reference->sheet(), merged->fromColumn()->index(),
                                                    reference->isFixedColumn(), merged->fromRow()->index(),
                                                    reference->isFixedRow());
        if (node.get() == expression.get())
            expression = replacement;
        else
            expression = expression->replaceExpression(reference, replacement.get());
    }
    for (const Ref<TSExpression>& node :
         expression->expressionsKindOfClass(expressionKindOfClass<TSExprRangeReference>)) {
        auto* range = static_cast<TSExprRangeReference*>(node.get());
        TSSheet* sheet = range->sheet() ? range->sheet() : m_sheet;
        const auto blocks = m_mergedBlocks.constFind(sheet);
        if (blocks == m_mergedBlocks.constEnd())
            continue;
        const int fromColumn = range->fromColumn() ? range->fromColumn()->index() : 0;
        const int toColumn = range->toColumn() ? range->toColumn()->index() : sheet->maxColumns();
        const int fromRow = range->fromRow() ? range->fromRow()->index() : 0;
        const int toRow = range->toRow() ? range->toRow()->index() : sheet->maxRows();
        // The covered positions of every block inside the range, in the order a walk of the
        // range row by row would meet them.
        std::vector<std::pair<int, int>> covered;
        for (const auto& block : *blocks) {
            for (int r = std::max(block[1], fromRow); r <= std::min(block[3], toRow); ++r)
                for (int c = std::max(block[0], fromColumn); c <= std::min(block[2], toColumn); ++c)
                    if (c != block[0] || r != block[1])
                        covered.emplace_back(r, c);
        }
        std::sort(covered.begin(), covered.end());
        covered.erase(std::unique(covered.begin(), covered.end()), covered.end());
        for (std::size_t i = 0; m_delegate && i < covered.size(); ++i) {
            m_delegate->openDocumentWarningSheet(
                TSLoaderProtocol::warningWithMessage(QStringLiteral(
                    "Range reference with merged cell found. Please check whether the result is as expected!")),
                m_sheet, column, row);
        }
        if (!covered.empty())
            addCalculatedCell(m_sheet->cellAtColumnIndex(m_columnIndex, m_rowIndex));
    }
}
