/*
 * Writes a document as a package folder holding resources, the cells as compact XML, an archive
 * and, unless autosaving, a JPEG preview. saveDocument has saveToPath build everything under a
 * fresh name beside the target, and replace then gives it the target's name, so a failure while
 * building leaves the previous version alone. The XML is streamed: writeSheet appends to one
 * string, flushText passes it to m_device, and m_written remembers whether the writes succeeded.
 * Failures end in m_error, which saveDocument hands to the caller. recoverInterruptedSave puts a
 * package back that replace had moved aside.
 */
#include "TSSaver.h"

#include "Exception.h"
#include "KeyedArchiver.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSExprBoolean.h"
#include "TSExprDate.h"
#include "TSExprError.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSFileSystem.h"
#include "TSLoaderProtocol.h"
#include "TSLocale.h"
#include "TSMergedCell.h"
#include "TSPackageThumbnail.h"
#include "TSResourceManager.h"
#include "TSRow.h"
#include "TSSafeFile.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "TSStyleManager.h"
#include "TSXMLElement.h"
#include "PlenarLog.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <charconv>
#include <vector>

namespace {

// Initialising this constant registers the writer before it is needed, so TSDocument can save
// without naming this class. The value itself only gives the lambda something to initialise.
const bool writerRegistered = [] {
    TSDocument::setWriter([](TSDocument* document, const QString& path, bool autosave, TSLoaderProtocol* delegate,
                             QVariantMap* error) { return TSSaver::saveDocument(document, path, autosave, delegate, error); });
    return true;
}();

const QString ArchiveMember = QStringLiteral("archiv");
const QString ContentMember = QStringLiteral("content.xml");
const QString ResourcesMember = QStringLiteral("Resources");
const QString QuickLookMember = QStringLiteral("QuickLook");
const QString PackageExtension = QStringLiteral(".plenar");

// The shortest text that reads back as the same single-precision value.
QString floatText(float value)
{
    // Without a precision, to_chars picks the shortest form that round-trips and ignores the
    // locale: 0.1f gives "0.1", not "0.100000001". 32 characters hold the longest float, so the
    // error code is not looked at.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// Characters of "content.xml" gathered before they are turned into UTF-8.
constexpr qsizetype FlushLength = qsizetype(1) << 16;

// Gives out one element of the compact text.
class ElementWriter {
public:
    explicit ElementWriter(QString& out) : m_out(out) {}
    // Nothing tracks the nesting. The caller must follow open with its attributes, then either
    // closeEmpty, or endStart, the content and close with the same name.
    void open(QLatin1String name)
    {
        m_out += u'<';
        m_out += name;
    }
    void attribute(QLatin1String name, QStringView value)
    {
        m_out += u' ';
        m_out += name;
        m_out += QLatin1String("=\"");
        // The flag is true for a value between quotes; appendLongText passes false for element
        // content.
        TSXMLText::appendEscaped(m_out, value, true);
        m_out += u'"';
    }
    void attribute(QLatin1String name, qint64 value) { attribute(name, QString::number(value)); }
    void attribute(QLatin1String name, QLatin1String value) { attribute(name, QString(value)); }
    void endStart() { m_out += u'>'; }
    void closeEmpty() { m_out += QLatin1String("/>"); }
    void close(QLatin1String name)
    {
        m_out += QLatin1String("</");
        m_out += name;
        m_out += u'>';
    }

private:
    // A reference to the caller's string, which writeSheet also appends to directly and empties
    // between rows when it flushes.
    QString& m_out;
};

// Pieces of at most TextPieceLength units that never part a surrogate pair.
void appendLongText(QString& out, const QString& text)
{
    if (text.size() <= TSSaver::TextPieceLength) {
        TSXMLText::appendEscaped(out, text, false);
        return;
    }
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype length = std::min<qsizetype>(TSSaver::TextPieceLength, text.size() - at);
        // When the cut would fall inside a pair, the piece ends one unit earlier and the high
        // surrogate opens the next piece. The test for length > 1 keeps the loop moving forward.
        if (at + length < text.size() && length > 1 && text[at + length - 1].isHighSurrogate()
            && text[at + length].isLowSurrogate())
            --length;
        TSXMLText::appendEscaped(out, QStringView(text).mid(at, length), false);
        // The empty element follows each piece, the last one included, so a text of two and a half
        // pieces gets three of them.
        out += QLatin1String("<Text/>");
        at += length;
    }
}

QString resultText(TSExpression* value, TSSheet* sheet)
{
    value->setSheet(sheet);
    return value->descriptionWithLocale(TSLocale::internalLocale());
}

bool removePackage(const QString& path)
{
    // A link is removed as a link. Removing it recursively would empty the folder it points at.
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir())
        return QFile::remove(path);
    return QDir(path).removeRecursively();
}

// A name beside the target that nothing has.
QString freshSibling(const QString& target, const QString& kind)
{
    // For "Budget.plenar" and the kind "saving" the result looks like
    // ".Budget.plenar.saving-0a1b2c3d". The leading dot hides it, and interruptedSaveOf searches
    // for the same form with the kind "replaced", so the two patterns must change together.
    const QFileInfo info(target);
    for (;;) {
        const QString candidate = info.absolutePath() + QStringLiteral("/.%1.%2-%3")
                                                            .arg(info.fileName(), kind)
                                                            .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
        // exists() follows links and is false for a dangling one, so links are asked for
        // separately.
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

bool copyMember(const QString& from, const QString& to)
{
    const QFileInfo info(from);
    // A link would bring in whatever it points at.
    if (info.isSymLink())
        return false;
    if (!info.isDir())
        return QFile::copy(from, to);
    if (!QDir().mkdir(to))
        return false;
    bool copied = true;
    const QDir folder(from);
    // The copy stands before `&& copied`, so the remaining entries are still copied after one has
    // failed, while the result stays false.
    for (const QString& name : folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        copied = copyMember(folder.filePath(name), to + u'/' + name) && copied;
    return copied;
}

// Ends a cell element opened with its attributes: its content as text, or the short form.
void closeCell(ElementWriter& xml, QString& out, const QString& content)
{
    if (content.isEmpty()) {
        xml.closeEmpty();
        return;
    }
    xml.endStart();
    appendLongText(out, content);
    xml.close(QLatin1String("Cell"));
}

// A cell a row keeps as its parts, as the cell made of them is written: a plain number or
// text, locked, without comment. `index` is its column where it does not follow the cell
// before, else -1; `style` its identifier, -1 for none.
void writeKeptCell(ElementWriter& xml, QString& out, const TSRowCells::Parts& parts, int style, int index)
{
    QString content;
    if (parts.isText()) {
        content = parts.text();
        // A text of its own that begins with an apostrophe keeps it: the reader takes one
        // leading apostrophe for the quoted mark.
        if (content.startsWith(u'\''))
            content.prepend(u'\'');
    } else {
        content = TSExprNumber::descriptionWithLocale(TSLocale::internalLocale(), parts.number());
    }
    // Index, Style and Type come in the same order as in writeSheet, so a cell reads the same
    // whichever way it was written.
    xml.open(QLatin1String("Cell"));
    if (index >= 0)
        xml.attribute(QLatin1String("Index"), index);
    if (style >= 0)
        xml.attribute(QLatin1String("Style"), style);
    xml.attribute(QLatin1String("Type"), parts.isText() ? QLatin1String("string") : QLatin1String("number"));
    closeCell(xml, out, content);
}

} // namespace

TSSaver::TSSaver(TSDocument* document, bool autosave, TSLoaderProtocol* delegate)
    : m_document(document), m_autosave(autosave), m_delegate(delegate)
{
}

TSSaver::~TSSaver() = default;

const QString& TSSaver::contentHeader()
{
    static const QString header = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    return header;
}

const QString& TSSaver::savingFailedReason()
{
    static const QString reason = QStringLiteral("The document could not be saved.");
    return reason;
}

void TSSaver::setProgress(float progress)
{
    // Progress only rises: a value not above the last one is dropped, and without a delegate
    // nothing is recorded.
    if (m_delegate && progress > m_lastProgress) {
        m_lastProgress = progress;
        m_delegate->setProgress(progress);
    }
}

bool TSSaver::fail(const QString& detail)
{
    // Returns false so that a caller can record the reason and leave in one statement.
    m_error = TSLoaderProtocol::errorWithReason(savingFailedReason(), detail);
    qWarning("TSSaver: %s", qPrintable(detail));
    return false;
}

bool TSSaver::fail(int error)
{
    // The message is worded for the target's folder, not for the temporary package inside it,
    // whose name would mean nothing to the user.
    return fail(TSFileSystem::failureDetail(error, m_folder));
}

int TSSaver::addStyle(const TSStyle* style) const
{
    // Without a style the answer is -1, and callers leave the attribute out for any negative
    // identifier.
    if (!style)
        return -1;
    return m_document->styleManager()->styleID(style);
}

QString TSSaver::previousVersionPath(const QString& documentPath)
{
    if (!documentPath.endsWith(PackageExtension))
        return {};
    const QFileInfo info(documentPath);
    // For "Budget.plenar" this is "Budget~.plenar" in the same folder. It is preferred when it is
    // a folder with something in it; otherwise the document's own package is used, and a path that
    // is no folder gives a null string.
    const QString sibling = info.absolutePath() + QStringLiteral("/%1~.plenar").arg(info.completeBaseName());
    if (QFileInfo(sibling).isDir() && !QDir(sibling).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        return sibling;
    return info.isDir() ? info.absoluteFilePath() : QString();
}

namespace {

std::function<void(TSSaver::Step)>& stepObserver()
{
    // Being local to the function, the observer is constructed on first use, whatever the order in
    // which other statics are initialised.
    static std::function<void(TSSaver::Step)> observer;
    return observer;
}

} // namespace

// One observer serves all savers in the process, and an empty function turns the reports off. It
// runs inside the save, so the next step waits until it returns.
void TSSaver::setStepObserver(std::function<void(Step)> observer)
{
    stepObserver() = std::move(observer);
}

void TSSaver::stepDone(Step step)
{
    if (stepObserver())
        stepObserver()(step);
}

bool TSSaver::saveDocument(TSDocument* document, const QString& path, bool autosave, TSLoaderProtocol* delegate,
                           QVariantMap* error)
{
    TSSaver saver(document, autosave, delegate);
    const QString target = QFileInfo(path).absoluteFilePath();
    saver.m_folder = QFileInfo(target).absolutePath();
    // The package is built in the target's own folder because a rename or swap works only within
    // one file system.
    const QString fresh = freshSibling(target, QStringLiteral("saving"));
    bool saved = false;
    // An exception while writing becomes an ordinary failure, so the unfinished package is still
    // removed below and the caller gets a reason.
    try {
        saved = saver.saveToPath(fresh);
    } catch (const std::exception& exception) {
        saved = saver.fail(QStringLiteral("Writing the package failed: %1").arg(QString::fromUtf8(exception.what())));
    }
    if (saved)
        saved = saver.replace(fresh, target);
    // `error` is filled only on failure and may be null. The existence check matters because the
    // failure may have come before the folder was made.
    if (!saved) {
        if (QFileInfo::exists(fresh))
            removePackage(fresh);
        if (error)
            *error = saver.error();
        return false;
    }
    TSFileSystem::removeLeftoversOf(target);
    return true;
}

bool TSSaver::replace(const QString& fresh, const QString& target)
{
    // The new package is synced before it takes the name. In the other order a power cut could
    // leave the document's path naming contents that never reached the disk.
    TSFileSystem::syncFolder(fresh);
    int error = 0;
    // A dangling link does not exist for exists() but still occupies the name, so it counts as a
    // target and goes on to the swap.
    if (!QFileInfo::exists(target) && !QFileInfo(target).isSymLink()) {
        if (!TSFileSystem::renameNew(fresh, target, &error))
            return fail(error);
        TSFileSystem::syncFolder(m_folder);
        stepDone(Step::Replaced);
        return true;
    }
    // The new package and the old swap names in one step: the document's path always names a
    // whole package, the old one until the swap and the new one after it.
    if (TSFileSystem::exchange(fresh, target, &error)) {
        TSFileSystem::syncFolder(m_folder);
        stepDone(Step::Replaced);
        // After the swap `fresh` names the old version, so this removes the previous package, not
        // the new one. The save has already succeeded, so a failure here is only logged.
        if (!removePackage(fresh))
            qWarning("TSSaver: the previous version at %s could not be removed", qPrintable(fresh));
        return true;
    }
    // These three codes say that the swap itself is not supported. With any other error the old
    // package is still in place, and the save stops without trying the two renames.
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
        return fail(error);
    // A file system that cannot swap: the old package moves aside first, so that it comes
    // back when the new one cannot take its name, and a save cut short between the two
    // steps is mended when the document is next opened (recoverInterruptedSave).
    const QString aside = freshSibling(target, QStringLiteral("replaced"));
    // From here until the new package takes the name, nothing exists at the target's path;
    // interruptedSaveOf recognises exactly this state.
    if (!QDir().rename(target, aside))
        return fail(QStringLiteral("The previous version could not be replaced."));
    stepDone(Step::MovedAside);
    // If the new package cannot take the name, the old one is renamed back. Should that fail too,
    // it stays under the aside name, where recoverInterruptedSave can find it.
    if (!TSFileSystem::renameNew(fresh, target, &error)) {
        if (!QDir().rename(aside, target))
            qWarning("TSSaver: the previous version stays at %s", qPrintable(aside));
        return fail(error);
    }
    TSFileSystem::syncFolder(m_folder);
    stepDone(Step::Replaced);
    if (!removePackage(aside))
        qWarning("TSSaver: the previous version at %s could not be removed", qPrintable(aside));
    return true;
}

QString TSSaver::interruptedSaveOf(const QString& path)
{
    const QFileInfo info(QFileInfo(path).absoluteFilePath());
    // Anything at the path, even a dangling link, means there is nothing to recover, so an
    // existing document is never replaced by an older one.
    if (info.exists() || info.isSymLink())
        return {};
    // The newest when there are several.
    const QFileInfoList aside = QDir(info.absolutePath())
                                    .entryInfoList({QStringLiteral(".%1.replaced-*").arg(info.fileName())},
                                                   QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Time);
    // QDir::Dirs also lists links to folders, which replace never creates as such here; they are
    // passed over and the next newest is tried.
    for (const QFileInfo& candidate : aside)
        if (!candidate.isSymLink())
            return candidate.absoluteFilePath();
    return {};
}

bool TSSaver::recoverInterruptedSave(const QString& path)
{
    const QString aside = interruptedSaveOf(path);
    // False both when nothing lies aside and when the rename fails; the caller cannot tell the two
    // apart.
    if (aside.isEmpty() || !QDir().rename(aside, QFileInfo(path).absoluteFilePath()))
        return false;
    qCWarning(plenarLog, "TSSaver: %s was put back from %s", qPrintable(path), qPrintable(aside));
    return true;
}

bool TSSaver::saveToPath(const QString& path)
{
    // saveDocument has set the folder already. A direct call falls back to the parent of the given
    // path, so that error messages still name a folder.
    if (m_folder.isEmpty())
        m_folder = QFileInfo(QFileInfo(path).absoluteFilePath()).absolutePath();
    const QString current = m_document->documentPath();
    // Permissions and foreign members are carried over only when the user saves a document that
    // already has a package path; an autosave takes neither.
    const bool previous = !m_autosave && current.endsWith(PackageExtension);
    int error = 0;
    if (!TSFileSystem::makeFolder(path, &error))
        return fail(error);
    stepDone(Step::FolderMade);
    if (previous) {
        const QFileInfo currentInfo(QFileInfo(current).canonicalFilePath());
        // The owner's bits are added whatever the old package had, since the members still have to
        // be written inside: a folder of mode 0555 gives 0755.
        if (currentInfo.exists())
            QFile::setPermissions(path, currentInfo.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                            | QFileDevice::ExeOwner);
        copyForeignMembers(path);
    }

    if (!m_document->resourceManager()->saveResourcesAtPath(path, &error))
        return fail(error);
    stepDone(Step::ResourcesWritten);

    // The cells go to the file as they are written: no copy of the member is held.
    TSSafeFile contentFile(path + u'/' + ContentMember);
    // The chain stops at the first step that fails. If commit was not reached, the destructor of
    // contentFile removes its temporary file.
    if (!contentFile.open(QIODevice::WriteOnly) || !writeContent(&contentFile) || !contentFile.commit())
        return fail(contentFile.systemError());
    stepDone(Step::ContentWritten);

    // Unlike the cells, the archive is built whole in memory. finishEncoding must come last, once
    // both the version and the document are encoded.
    KeyedArchiver archiver;
    archiver.encodeInt32(Version, QStringLiteral("version"));
    archiver.encodeObject(m_document, QStringLiteral("document"));
    const QByteArray archive = archiver.finishEncoding();
    if (!TSFileSystem::writeFile(path + u'/' + ArchiveMember, archive, &error))
        return fail(error);
    stepDone(Step::ArchiveWritten);
    setProgress(0.9f);
    setProgress(0.95f);

    // An autosave is complete without a preview, so it skips drawing the page.
    if (m_autosave)
        return true;
    // Nothing is returned, so a preview that cannot be made does not fail the save.
    writeThumbnail(path);
    stepDone(Step::PreviewWritten);
    return true;
}

void TSSaver::copyForeignMembers(const QString& packagePath)
{
    const QString previous = previousVersionPath(m_document->documentPath());
    if (previous.isEmpty())
        return;
    const QDir folder(previous);
    // These names are written afresh by the save and must not come from the old package. That
    // includes the old preview, which is not kept even when no new one can be drawn.
    const QStringList known{ArchiveMember, ContentMember, ResourcesMember, QuickLookMember};
    for (const QString& name : folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (known.contains(name))
            continue;
        // A member that cannot be copied, such as a link, which copyMember refuses, costs a
        // warning and not the save.
        if (!copyMember(folder.filePath(name), packagePath + u'/' + name) && m_delegate)
            m_delegate->openDocumentWarning(TSLoaderProtocol::warningWithReason(
                QStringLiteral("The member %1 of the previous version could not be kept.").arg(name),
                QStringLiteral("The document was saved without it.")));
    }
}

void TSSaver::writeThumbnail(const QString& packagePath)
{
    const QString folder = packagePath + u'/' + QuickLookMember;
    // Each early return leaves the package without a picture but otherwise whole; the empty folder
    // may stay behind.
    if (!QDir().mkdir(folder))
        return;
    const QImage image = TSPackageThumbnail::thumbnail(m_document);
    if (image.isNull())
        return;
    QSaveFile file(folder + QStringLiteral("/Thumbnail.jpg"));
    if (!file.open(QIODevice::WriteOnly))
        return;
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(85);
    // Without commit, QSaveFile discards what was written, so a failed encoding leaves no partial
    // picture.
    if (writer.write(image))
        file.commit();
}

// Produces the same XML as a save does, but gathers it in m_content instead of a file, replacing
// what an earlier call left there.
bool TSSaver::createContent()
{
    m_content.clear();
    QBuffer buffer(&m_content);
    buffer.open(QIODevice::WriteOnly);
    return writeContent(&buffer);
}

bool TSSaver::writeContent(QIODevice* device)
{
    // m_device and m_written serve flushText for this one call. The device must stay open until
    // the end, and its commit is left to the caller.
    m_device = device;
    m_written = true;
    QString text = contentHeader();
    const int count = m_document->count();
    text += QLatin1String("<Document");
    if (count == 0) {
        text += QLatin1String("/>");
    } else {
        text += u'>';
        for (int i = 0; i < count; ++i)
            writeSheet(text, m_document->sheetAtIndex(i), i, count);
        text += QLatin1String("</Document>");
    }
    // Sends what is left since the last flush. For a small document this is the only write, so its
    // result has to be in m_written before it is returned.
    flushText(text);
    m_device = nullptr;
    return m_written;
}

void TSSaver::flushText(QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // The caller goes on appending to the same string. Flushes fall between finished rows or at
    // the end, so the conversion to UTF-8 never cuts a surrogate pair.
    text.resize(0);
    // Once a write has come up short, the && keeps the device from being called again, and
    // m_written stays false to the end.
    m_written = m_written && m_device->write(bytes) == bytes.size();
}

TSStyle* TSSaver::inheritedStyle(TSSheet* sheet, const TSRow* row, const TSColumn* column)
{
    // The row's style wins over the column's, and the sheet's default comes last. Cells leave
    // their style out when it equals this one, so changing the order would change what such cells
    // mean in the file.
    return row->style() ? row->style() : column->style() ? column->style() : sheet->defaultStyle();
}

void TSSaver::writeSheet(QString& out, TSSheet* sheet, int index, int count)
{
    ElementWriter xml(out);
    xml.open(QLatin1String("Sheet"));
    xml.attribute(QLatin1String("Name"), sheet->name());
    TSStyle* sheetStyle = sheet->styleAtColumnIndex(-1, -1);
    if (const int id = addStyle(sheetStyle); id >= 0)
        xml.attribute(QLatin1String("DefaultStyle"), id);

    const QList<Ref<TSColumn>>& columns = sheet->columns();
    // The maximum is used as a highest index, hence the added 1: a maximum of 255 with 300 slots
    // in the list gives 256. Adding in qsizetype keeps the sum from overflowing an int.
    const int columnSlots = int(std::min<qsizetype>(qsizetype(sheet->maxColumns()) + 1, columns.size()));
    const QList<Ref<TSRow>>& rows = sheet->rows();
    const int rowSlots = int(std::min<qsizetype>(qsizetype(sheet->maxRows()) + 1, rows.size()));
    const float defaultWidth = sheet->defaultColumn()->realWidth();
    const float defaultHeight = sheet->defaultRow()->realHeight();
    // A flag is written where it differs from the default line's, as 1 or 0.
    const TSColumn* defaultColumn = sheet->defaultColumn();
    const TSRow* defaultRow = sheet->defaultRow();
    bool open = false;
    // The sheet's start tag stays unfinished until the first column or row is written, so a sheet
    // with neither can end in the short form.
    auto openSheet = [&] {
        if (!open)
            xml.endStart();
        open = true;
    };

    // Index is written only after a gap. If the slots 0, 1 and 4 are written, only 4 carries one;
    // the rows below follow the same rule.
    bool previousWritten = true; // the slot before the first counts as written
    for (int c = 0; c < columnSlots; ++c) {
        TSColumn* column = columns[c].get();
        if (!column) {
            previousWritten = false;
            continue;
        }
        const int style = addStyle(column->style());
        const bool widthDiffers = column->realWidth() != defaultWidth;
        const bool hiddenDiffers = column->isHidden() != defaultColumn->isHidden();
        const bool breakDiffers = column->isPageBreak() != defaultColumn->isPageBreak();
        // A column that says nothing beyond the default is left out and opens a gap. The widths
        // can be compared exactly because floatText loses nothing.
        if (column->name().isEmpty() && !widthDiffers && !hiddenDiffers && !breakDiffers && style < 0) {
            previousWritten = false;
            continue;
        }
        openSheet();
        xml.open(QLatin1String("Column"));
        if (!previousWritten)
            xml.attribute(QLatin1String("Index"), c);
        if (!column->name().isEmpty())
            xml.attribute(QLatin1String("Name"), column->name());
        if (widthDiffers)
            xml.attribute(QLatin1String("Width"), floatText(column->realWidth()));
        if (hiddenDiffers)
            xml.attribute(QLatin1String("Hidden"), column->isHidden() ? 1 : 0);
        if (breakDiffers)
            xml.attribute(QLatin1String("PageBreak"), column->isPageBreak() ? 1 : 0);
        if (style >= 0)
            xml.attribute(QLatin1String("DefaultStyle"), style);
        xml.closeEmpty();
        previousWritten = true;
    }

    // Cells are keyed by their column's id: one look-up table per sheet.
    QHash<std::int64_t, int> columnOfId;
    columnOfId.reserve(columnSlots);
    for (int c = 0; c < columnSlots; ++c)
        if (columns[c])
            columnOfId.insert(columns[c]->hashId(), c);

    // The sheets share the first 0.85 equally. With two sheets each gets 0.425, so halfway through
    // the second the value is 0.425 + 0.2125 = 0.6375. count is at least 1 here, as writeContent
    // calls this only from its loop over the sheets.
    const float step = 0.85f / float(count);
    std::vector<CellSlot> cells;
    int reported = -1;
    previousWritten = true;
    for (int r = 0; r < rowSlots; ++r) {
        // Progress in at most a thousand steps per sheet.
        const int permille = int(qint64(r + 1) * 1000 / rowSlots);
        // With 5000 rows the value changes at every fifth row. The product is taken in qint64
        // because a few million rows times 1000 would overflow an int.
        if (permille != reported) {
            reported = permille;
            setProgress(step * float(index) + (step / float(rowSlots)) * float(r + 1));
        }
        TSRow* row = rows[r].get();
        if (!row) {
            previousWritten = false;
            continue;
        }
        const int rowStyle = addStyle(row->style());
        const bool heightDiffers = row->realHeight() != defaultHeight;
        const bool hiddenDiffers = row->isHidden() != defaultRow->isHidden();
        const bool breakDiffers = row->isPageBreak() != defaultRow->isPageBreak();
        // A row that has cells is written even when all else matches the default, though its cells
        // may yet turn out to need no writing.
        if (row->name().isEmpty() && row->isAutomaticHeight() && !hiddenDiffers && !breakDiffers && !heightDiffers
            && rowStyle < 0 && !row->hasCells()) {
            previousWritten = false;
            continue;
        }
        openSheet();
        xml.open(QLatin1String("Row"));
        if (!previousWritten)
            xml.attribute(QLatin1String("Index"), r);
        if (!row->name().isEmpty())
            xml.attribute(QLatin1String("Name"), row->name());
        // Only the exception is written: a row without this attribute has an automatic height.
        if (!row->isAutomaticHeight())
            xml.attribute(QLatin1String("AutomaticHeight"), 0);
        if (hiddenDiffers)
            xml.attribute(QLatin1String("Hidden"), row->isHidden() ? 1 : 0);
        if (breakDiffers)
            xml.attribute(QLatin1String("PageBreak"), row->isPageBreak() ? 1 : 0);
        if (heightDiffers)
            xml.attribute(QLatin1String("Height"), floatText(row->realHeight()));
        if (rowStyle >= 0)
            xml.attribute(QLatin1String("DefaultStyle"), rowStyle);
        previousWritten = true;

        // The row's own cells in column order, instead of asking every column slot; a cell
        // kept as its parts is written from them, not made.
        cells.clear();
        for (auto it = row->cells().constBegin(); it != row->cells().constEnd(); ++it) {
            const auto found = columnOfId.constFind(it.key());
            // A cell whose column id is not among the slots counted above has no place in the file
            // and is left out.
            if (found != columnOfId.constEnd())
                cells.push_back({*found, it.entry().cell(), it.entry().parts()});
        }
        // The Index rule below compares each cell with the one before it, so it needs ascending
        // columns.
        std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.column < b.column; });

        bool rowOpen = false;
        // Starting at -1 lets a cell in column 0 go without Index. Cells in columns 0, 1 and 5
        // give an Index only for the third.
        int previousCell = -1;
        for (const auto& [c, cell, parts] : cells) {
            // Handled before anything touches `cell`, because such an entry is described by its
            // parts alone.
            if (parts) {
                if (!rowOpen) {
                    xml.endStart();
                    rowOpen = true;
                }
                const TSStyle* inherited = inheritedStyle(sheet, row, columns[c].get());
                const int style = parts->style() && parts->style() != inherited ? addStyle(parts->style()) : -1;
                writeKeptCell(xml, out, *parts, style, c != previousCell + 1 ? c : -1);
                previousCell = c;
                continue;
            }
            TSMergedCell* merged = cell->isMergedCell() ? static_cast<TSMergedCell*>(cell) : nullptr;
            // A merged cell is written once, at its top left corner. Skipped slots do not move
            // previousCell: after a merge over columns 0 and 1, a cell in column 2 gets Index 2,
            // since previousCell is still 0.
            if (merged && (merged->fromColumn()->index() != c || merged->fromRow()->index() != r))
                continue;
            // An inherited style counts as none, so a cell that has nothing but the inherited
            // style can be dropped by the test below.
            const int style = cell->style() && cell->style() != inheritedStyle(sheet, row, columns[c].get()) ? addStyle(cell->style()) : -1;
            // A formula whose value is empty is written all the same: only a cell without
            // content or value may be left out.
            if (style < 0 && !merged && cell->isEmpty() && !cell->hasContent() && cell->comment().isEmpty()
                && cell->isLocked() && !cell->hasObserver())
                continue;

            // The reference keeps the expression alive while the plain pointer below is in use.
            const Ref<TSExpression> node = cell->contentNode();
            TSExpression* expression = node.get();
            QLatin1String type;
            QLatin1String resultType;
            QString result;
            QString content;
            if (expression) {
                if (auto* string = dynamic_cast<TSExprString*>(expression)) {
                    type = QLatin1String("string");
                    content = string->descriptionWithLocale(TSLocale::internalLocale());
                    // A text of its own that begins with an apostrophe keeps it: the reader
                    // takes one leading apostrophe for the quoted mark.
                    if (!string->isQuoted() && string->string().startsWith(u'\''))
                        content.prepend(u'\'');
                } else {
                    // Scientific is asked before number and time before date, so that where one
                    // derives from the other the narrower type wins.
                    if (dynamic_cast<TSExprScientific*>(expression))
                        type = QLatin1String("scientific");
                    else if (dynamic_cast<TSExprNumber*>(expression))
                        type = QLatin1String("number");
                    else if (dynamic_cast<TSExprTime*>(expression))
                        type = QLatin1String("time");
                    else if (dynamic_cast<TSExprDate*>(expression))
                        type = QLatin1String("date");
                    else if (dynamic_cast<TSExprBoolean*>(expression))
                        type = QLatin1String("boolean");
                    content = expression->descriptionWithLocale(TSLocale::internalLocale());
                }
                // No type means the content is not a plain literal, as with a formula. Its current
                // value is then stored beside it; a literal needs no result, being its own value.
                // When none of the cases fits, no result is written.
                if (type.isEmpty()) {
                    if (cell->isError()) {
                        resultType = QLatin1String("error");
                        // A cell can be in error without holding an error object; the shared one
                        // then supplies the name.
                        TSExprError* error = cell->error() ? cell->error() : TSExprError::sharedInstance();
                        result = error->exceptionName();
                    } else if (cell->isString()) {
                        resultType = QLatin1String("string");
                        result = cell->object().stringValue();
                    } else if (cell->isBoolean()) {
                        resultType = QLatin1String("boolean");
                        result = cell->booleanValue() ? QStringLiteral("1") : QStringLiteral("0");
                    } else if (cell->isTime()) {
                        resultType = QLatin1String("time");
                        result = resultText(TSExprTime::dateWithCalendarDate(cell->dateValue()).get(), sheet);
                    } else if (cell->isDate()) {
                        resultType = QLatin1String("date");
                        result = resultText(TSExprDate::dateWithCalendarDate(cell->dateValue()).get(), sheet);
                    } else if (cell->isNumber()) {
                        resultType = QLatin1String("number");
                        result = TSExprNumber::descriptionWithLocale(TSLocale::internalLocale(), cell->doubleValue());
                    }
                }
            }

            // The row's start tag is finished only now, when a cell is sure to be written, because
            // the cells before it may all have been skipped.
            if (!rowOpen) {
                xml.endStart();
                rowOpen = true;
            }
            xml.open(QLatin1String("Cell"));
            // For a merged cell these count columns and rows, unlike the Width of a Column and the
            // Height of a Row, which are measures.
            if (merged) {
                xml.attribute(QLatin1String("Width"), merged->numberOfColumns());
                xml.attribute(QLatin1String("Height"), merged->numberOfRows());
            }
            if (c != previousCell + 1)
                xml.attribute(QLatin1String("Index"), c);
            if (style >= 0)
                xml.attribute(QLatin1String("Style"), style);
            if (!type.isEmpty())
                xml.attribute(QLatin1String("Type"), type);
            // The test is on the type, not on the text, so a formula that yields an empty string
            // still gets an empty Result.
            if (!resultType.isEmpty()) {
                xml.attribute(QLatin1String("ResultType"), resultType);
                xml.attribute(QLatin1String("Result"), result);
            }
            if (!cell->comment().isEmpty())
                xml.attribute(QLatin1String("Comment"), cell->comment());
            if (!cell->isLocked())
                xml.attribute(QLatin1String("Locked"), 0);
            closeCell(xml, out, content);
            previousCell = c;
        }
        if (rowOpen)
            xml.close(QLatin1String("Row"));
        else
            xml.closeEmpty();
        // The text of a large sheet goes out in UTF-8 as it grows, so it is never whole.
        if (out.size() >= FlushLength)
            flushText(out);
    }
    // `open` decides the form, not the string, because the sheet's start tag may already have been
    // flushed to the device.
    if (open)
        xml.close(QLatin1String("Sheet"));
    else
        xml.closeEmpty();
}
