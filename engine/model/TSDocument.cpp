/*
 * Holds a workbook as an ordered list of sheets and finds the code that reads, writes or exports
 * it. Adding, removing or moving a sheet builds a changed copy of the list, swaps it in through
 * one observed setter, and then tells sheets whose index may have changed. Loaders queue ranges
 * and callbacks here, and these run once the cells are in place. Readers, exporters and the native
 * writer sit in process-wide registries that must be filled before a document is opened or saved.
 * The undo manager is borrowed, and edits made without one go through unrecorded.
 */
#include "TSDocument.h"

#include "TSCellWalk.h"
#include "TSPasteboardData.h"
#include "TSSelection.h"

#include "TSParser.h"

#include "Exception.h"
#include "NotificationCenter.h"
#include "PrintInfo.h"
#include "TSColumn.h"
#include "TSExpression.h"
#include "TSExprRangeReference.h"
#include "TSLocale.h"
#include "TSNotifications.h"
#include "TSRow.h"
#include "TSGraphicObject.h"
#include "TSRange.h"
#include "TSResourceManager.h"
#include "TSSheet.h"
#include "TSSheetNames.h"
#include "TSSpellChecker.h"
#include "TSStyle.h"
#include "TSStyleManager.h"
#include "UndoManager.h"

#include <QFileInfo>
#include <QTimeZone>
#include <QHash>
#include <QRegularExpression>
#include <limits>

TSDocument::TSDocument()
    : m_settings(createSettings())
    , m_locale(TSLocale::defaultLocale())
    , m_styleManager(makeRef<TSStyleManager>())
    , m_resourceManager(makeRef<TSResourceManager>())
{
}

// The undo manager is left alone here: the last reference may go from inside one of its
// own actions while it clears its stacks.
TSDocument::~TSDocument()
{
    // close() sets the tag back to -1, so a workbook closed earlier does not give its tag back a
    // second time here.
    if (hasUniqueIdentifier())
        TSSpellChecker::shared().closeSpellDocumentWithTag(m_uniqueIdentifier);
}

QVariantMap TSDocument::createSettings()
{
    return {{QStringLiteral("dateOffset"), DefaultDateOffset}};
}

// Replaces the whole map and refreshes the cached offset, which dateOffset() returns without a
// lookup. Any new way of changing m_settings has to refresh m_dateOffset too. A missing key gives
// the default, while a value that cannot be converted to a number gives 0.
void TSDocument::setSettings(const QVariantMap& settings)
{
    m_settings = settings;
    auto it = m_settings.constFind(QStringLiteral("dateOffset"));
    m_dateOffset = it == m_settings.constEnd() ? DefaultDateOffset : it->toDouble();
}

// --- Styles and spelling

void TSDocument::setStyleManager(TSStyleManager* manager)
{
    m_styleManager = manager;
}

void TSDocument::setResourceManager(TSResourceManager* manager)
{
    // Null stands for a fresh, empty manager, which keeps the promise that resourceManager() never
    // returns null.
    if (manager)
        m_resourceManager = manager;
    else
        m_resourceManager = makeRef<TSResourceManager>();
}

void TSDocument::setDefaultStyle(TSStyle* style)
{
    for (const Ref<TSSheet>& sheet : m_sheets)
        sheet->setDefaultStyle(style);
    // setStyleManager() accepts null, so the manager has to be tested even though the constructor
    // makes one.
    if (m_styleManager)
        m_styleManager->setDefaultStyle(style);
}

void TSDocument::replaceStyle(TSStyle* oldStyle, TSStyle* newStyle)
{
    for (const Ref<TSSheet>& sheet : m_sheets)
        sheet->replaceStyle(oldStyle, newStyle);
}

int TSDocument::uniqueIdentifier()
{
    // Any negative value means that no tag has been taken. The tag is fetched once and kept until
    // close().
    if (m_uniqueIdentifier < 0)
        m_uniqueIdentifier = TSSpellChecker::shared().uniqueSpellDocumentTag();
    return m_uniqueIdentifier;
}

QStringList TSDocument::ignoredWords() const
{
    // Asks hasUniqueIdentifier() rather than uniqueIdentifier(), so that merely reading the words
    // does not take a tag from the spell checker.
    return hasUniqueIdentifier() ? TSSpellChecker::shared().ignoredWords(m_uniqueIdentifier) : QStringList();
}

void TSDocument::setIgnoredWords(const QStringList& words)
{
    // An empty list stops here, which spares a workbook without ignored words from taking a tag.
    if (!words.isEmpty())
        TSSpellChecker::shared().setIgnoredWords(words, uniqueIdentifier());
}

// --- User data and undo

void TSDocument::registerUndo(std::function<void()> action)
{
    // Without a manager the action is dropped and the caller's change still goes ahead.
    if (m_undoManager)
        m_undoManager->registerUndo(this, std::move(action));
}

// The undo action calls this same method with the old value, so undoing registers its own reverse
// in turn. For a key that was absent, the old value is an invalid QVariant, and undoing the first
// insertion therefore removes the key again.
void TSDocument::setUserDataValue(const QVariant& value, const QString& key)
{
    const QVariant old = m_userData.value(key);
    registerUndo([this, old, key] { setUserDataValue(old, key); });
    QVariantMap changed = m_userData;
    if (value.isValid())
        changed.insert(key, value);
    else
        changed.remove(key);
    m_userData = changed;
}

bool TSDocument::setValueForKeyPath(const QVariant& value, const QString& keyPath)
{
    if (!keyPath.startsWith(QLatin1String("userData.")))
        return false;
    // The key is the text after the last dot: "userData.current sheet" changes the entry "current
    // sheet".
    setUserDataValue(value, keyPath.mid(keyPath.lastIndexOf(u'.') + 1));
    return true;
}

// The document does not own the manager, so whoever does must set null or another manager here
// before destroying it.
void TSDocument::setUndoManager(UndoManager* manager)
{
    // Setting the same manager again must not reach the clearing below, which would wipe its undo
    // history.
    if (manager == m_undoManager)
        return;
    if (m_undoManager) {
        // Registration goes off before the stacks are emptied, so that objects released by the
        // clearing cannot record new actions. It is not switched on again here.
        m_undoManager->disableUndoRegistration();
        m_undoManager->removeAllActions();
    }
    m_undoManager = manager;
}

void TSDocument::selfEnableUndoRegistration()
{
    if (m_undoManager)
        m_undoManager->enableUndoRegistration();
}

void TSDocument::selfDisableUndoRegistration()
{
    if (m_undoManager)
        m_undoManager->disableUndoRegistration();
}

// --- Loading

void TSDocument::addUpdateRangeReference(TSExpression* reference, RangeUpdate update)
{
    // A loader of many formulas hands in many ranges, each perhaps more than once.
    if (m_waitingRangeReferences.contains(reference))
        return;
    // The set and the list must change together. The set holds bare pointers for a quick repeat
    // test, and the reference in the list keeps each expression alive, so its address cannot pass
    // to another one while it waits. For a repeated expression the first callback is the one kept.
    m_waitingRangeReferences.insert(reference);
    m_updateRangeReference.append({Ref<TSExpression>(reference), std::move(update)});
}

void TSDocument::addWaitingRange(TSExprRangeReference* range)
{
    // There is no repeat test here, unlike in addUpdateRangeReference(), so a range handed in
    // twice is updated twice.
    m_waitingRanges.emplace_back(range);
}

// Runs the queued work in a fixed order: ranges, then callbacks, then compaction. Compaction
// depends on who holds a cell, so it has to follow the steps that may still take hold of cells.
// The loading flag is not touched here.
void TSDocument::finishLoading()
{
    // The exchange empties the member before the first update runs. A range queued during the loop
    // goes into the new list and cannot disturb the one being walked; it waits for the next call.
    for (const Ref<TSExprRangeReference>& range : std::exchange(m_waitingRanges, {}))
        range->updateReferencedCells();
    // The callbacks are moved out and both containers cleared before any of them runs, so a
    // callback may queue further work without invalidating this loop.
    const auto waiting = std::move(m_updateRangeReference);
    m_updateRangeReference.clear();
    m_waitingRangeReferences.clear();
    for (const auto& entry : waiting)
        if (entry.second)
            entry.second();
    compactCells();
}

void TSDocument::compactCells()
{
    for (const Ref<TSSheet>& sheet : std::as_const(m_sheets))
        sheet->compactCells();
}

// --- Reading the sheet list

TSSheet* TSDocument::sheetAtIndex(int index) const
{
    // The check also turns away NSNotFound results and negative indexes, so callers get an
    // exception instead of a read outside the list. With three sheets, index 3 reports the bounds
    // [0 .. 2].
    if (index < 0 || index >= m_sheets.size())
        throw Exception(Exception::RangeError, QStringLiteral("index %1 beyond bounds [0 .. %2]").arg(index).arg(m_sheets.size() - 1));
    return m_sheets[index].get();
}

TSSheet* TSDocument::firstSheet() const
{
    return m_sheets.isEmpty() ? nullptr : m_sheets.first().get();
}

TSSheet* TSDocument::firstVisibleSheet() const
{
    for (const Ref<TSSheet>& sheet : m_sheets)
        if (sheet->isVisible())
            return sheet.get();
    // When every sheet is hidden the last one is returned, so null comes back only for an empty
    // workbook.
    return m_sheets.isEmpty() ? nullptr : m_sheets.last().get();
}

// Compares by identity, not by name. Callers must test for NSNotFound before doing arithmetic with
// the result.
int TSDocument::indexOfSheet(const TSSheet* sheet) const
{
    for (int i = 0; i < m_sheets.size(); ++i)
        if (m_sheets[i].get() == sheet)
            return i;
    return NSNotFound;
}

TSSheet* TSDocument::sheetWithName(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    // Case is ignored, so "Data" and "data" count as the same name. validatedSheetName() relies on
    // this to keep names distinct.
    for (const Ref<TSSheet>& sheet : m_sheets)
        if (sheet->name().compare(name, Qt::CaseInsensitive) == 0)
            return sheet.get();
    return nullptr;
}

QString TSDocument::findSheetName(const QString& pattern) const
{
    if (pattern.isEmpty())
        return {};
    // Escaping comes first so that all other characters stay literal; then the escaped wildcards
    // are turned back into regular expression syntax. The pattern "Q?.20*" is escaped to
    // "Q\?\.20\*" and ends as "Q.\.20.*", where the typed dot still matches only a dot.
    QString expression = QRegularExpression::escape(pattern);
    expression.replace(QLatin1String("\\*"), QLatin1String(".*")).replace(QLatin1String("\\?"), QLatin1String("."));
    // Anchoring makes the pattern cover the whole name: "Sum" does not find "Summary", but "Sum*"
    // does.
    const QRegularExpression match(QRegularExpression::anchoredPattern(expression),
                                   QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    for (const Ref<TSSheet>& sheet : m_sheets)
        if (match.match(sheet->name()).hasMatch())
            return sheet->name();
    return {};
}

TSSheet* TSDocument::sheetForGraphicObject(const TSGraphicObject* graphic) const
{
    if (!graphic)
        return nullptr;
    for (const Ref<TSSheet>& sheet : m_sheets)
        for (const Ref<TSGraphicObject>& listed : sheet->graphicObjects())
            if (listed.get() == graphic)
                return sheet.get();
    return nullptr;
}

QList<Ref<TSSheet>> TSDocument::sheetsFrom(const TSSheet* first, const TSSheet* last) const
{
    const int a = indexOfSheet(first);
    const int b = indexOfSheet(last);
    if (a == NSNotFound || b == NSNotFound)
        throw Exception(Exception::RangeError, QStringLiteral("sheetsFrom:to: - sheet not in the workbook"));
    // The two ends may come in either order and both are included: indexes 4 and 2 give mid(2, 3),
    // the sheets 2, 3 and 4.
    return m_sheets.mid(std::min(a, b), std::abs(a - b) + 1);
}

// --- Changing the sheet list

void TSDocument::setSheets(const QList<Ref<TSSheet>>& sheets)
{
    // The list is swapped inside the change call, so observers of the sheets key are told of one
    // complete replacement. Callers prepare a copy first and never edit m_sheets in place.
    changeValueForKey(ObservationKey::sheets(), [&] { m_sheets = sheets; });
}

void TSDocument::announceIndexFrom(int index)
{
    // An index is just a place in the list, so the sheet has nothing to store; the empty change
    // exists to notify observers. It must run after setSheets(), when the new places hold.
    for (int i = std::max(index, 0); i < m_sheets.size(); ++i)
        m_sheets[i]->changeValueForKey(ObservationKey::index(), [] {});
}

void TSDocument::addSheet(TSSheet* sheet)
{
    Ref<TSSheet> keep(sheet);
    // The name is checked while the sheet is still outside the list. Once inside, it would find
    // its own name taken and be renamed.
    validateSheetName(sheet);
    QList<Ref<TSSheet>> sheets = m_sheets;
    sheets.append(keep);
    setSheets(sheets);
    sheet->setDocument(this);
    sheet->changeValueForKey(ObservationKey::index(), [] {});
    NotificationCenter::defaultCenter().post(TSNotification::SheetName, nullptr);
}

void TSDocument::insertSheet(TSSheet* sheet, int index)
{
    Ref<TSSheet> keep(sheet);
    validateSheetName(sheet);
    sheet->setDocument(this);
    QList<Ref<TSSheet>> sheets = m_sheets;
    // Indexes outside the list are clamped instead of raising: negative ones insert at the front,
    // large ones append.
    index = std::clamp(index, 0, int(sheets.size()));
    sheets.insert(index, keep);
    setSheets(sheets);
    // Every sheet from the insertion point on has moved one place, so the announcement starts
    // there.
    announceIndexFrom(index);
    NotificationCenter::defaultCenter().post(TSNotification::SheetName, nullptr);
}

void TSDocument::removeSheetAtIndex(int index)
{
    // This reference keeps the sheet alive after the list lets go of it, since
    // setDocument(nullptr) is still to be called on it. A bad index raises here, before anything
    // has changed.
    Ref<TSSheet> sheet(sheetAtIndex(index));
    // Undo runs with registration off while the sheet comes back with its rows.
    registerUndo([this] { selfEnableUndoRegistration(); });
    QList<Ref<TSSheet>> sheets = m_sheets;
    sheets.removeAt(index);
    setSheets(sheets);
    sheet->setDocument(nullptr);
    announceIndexFrom(index);
    NotificationCenter::defaultCenter().post(TSNotification::SheetName, nullptr);
    // Undo runs the newest action first, so this one, registered last, switches registration off
    // before anything recorded in between is undone. The action registered at the top runs last
    // and switches it on again.
    registerUndo([this] { selfDisableUndoRegistration(); });
}

// The target index names a gap in the list as it was before the removal.
void TSDocument::moveSheetFromIndex(int from, int to)
{
    Ref<TSSheet> sheet(sheetAtIndex(from));
    QList<Ref<TSSheet>> sheets = m_sheets;
    sheets.removeAt(from);
    // Taking the sheet out shifts later places down by one. Moving A from 0 to 3 in A B C D leaves
    // B C D, and the target becomes 2, giving B C A D. Moving towards the front needs no
    // correction.
    const int final = std::clamp(from < to ? to - 1 : to, 0, int(sheets.size()));
    sheets.insert(final, sheet);
    setSheets(sheets);
    announceIndexFrom(std::min(from, final));
}

namespace {

// The cells of a sheet with their formulas, values, comments, styles and merged blocks, as
// one clipboard block pasted at the same place. Every existing cell counts, also one that
// carries only a style or a comment.
void copyCells(TSSheet* source, TSSheet* copy)
{
    // Starts below any valid index, so a column still negative after the walk means there are no
    // cells. Cells at column 2, row 5 and at column 4, row 1 give the extent 4, 5, a corner that
    // need not hold a cell itself.
    _TSPoint extent{-1, -1};
    TSCellWalk::forEachCell(source, 0, 0, source->maxColumns(), source->maxRows(), [&](int c, int r, TSCell*) {
        extent.column = std::max(extent.column, c);
        extent.row = std::max(extent.row, r);
    });
    if (extent.column < 0)
        return;
    // Both selections use the same corners, which is what lands each cell at its original place.
    auto from = TSSelection::selectionWithRange(source, {-1, -1}, extent);
    auto to = TSSelection::selectionWithRange(copy, {-1, -1}, extent);
    Ref<TSPasteboardData> data = from->pasteboardDataWithMode(TSPasteboardData::CopyMode);
    to->pastePasteboardData(data.get(), true, true, true, true, data->mode(), false, to->from(), to->to());
}

} // namespace

// Undo registration is off while the copy is built, so the many setters below leave no separate
// undo steps. The returned pointer is not owned by the caller; the sheet list keeps the copy
// alive.
TSSheet* TSDocument::duplicateSheet(TSSheet* source, const QString& name, int index)
{
    Ref<TSSheet> keepSource(source);
    if (m_undoManager)
        m_undoManager->disableUndoRegistration();
    auto copy = makeRef<TSSheet>(name);
    copy->setMaxColumns(source->maxColumns());
    copy->setMaxRows(source->maxRows());
    // Inserting gives the copy its document and a valid name before it is filled. If the requested
    // name is empty or taken, the copy's name differs from it, so callers should read the name
    // from the result.
    insertSheet(copy.get(), index);
    auto defaultRow = makeRef<TSRow>(source->defaultRow());
    defaultRow->copyAttributesFromRow(source->defaultRow());
    copy->setDefaultRow(defaultRow.get());
    auto defaultColumn = makeRef<TSColumn>(source->defaultColumn());
    defaultColumn->copyAttributesFromColumn(source->defaultColumn());
    copy->setDefaultColumn(defaultColumn.get());
    copy->setShowGrid(source->isShowGrid());
    copy->setVisible(source->isVisible());
    copy->setShowPageBreaks(source->isShowPageBreaks());
    copy->setUserData(source->userData());
    if (const TSPrintRange* range = source->printRange())
        copy->setPrintRangeFromPoint(range->from(), range->to());
    // Places without a column object return null and are skipped, and the copy's default column,
    // set above, covers them. The rows below work the same way.
    for (int c = 0; c < source->columns().size(); ++c)
        if (TSColumn* column = source->columnAtIndex(c))
            copy->setColumnAttributes(column, c);
    for (int r = 0; r < source->rows().size(); ++r)
        if (TSRow* row = source->rowAtIndex(r))
            copy->setRowAttributes(row, r);
    copyCells(source, copy.get());
    // A new object is built from the dictionary, so later changes to one sheet's print settings do
    // not reach the other's.
    if (source->printInfo())
        copy->setPrintInfo(makeRef<PrintInfo>(source->printInfo()->dictionary()).get());
    copy->setHeaderMargin(source->headerMargin());
    copy->setHeader(source->header());
    copy->setFooterMargin(source->footerMargin());
    copy->setFooter(source->footer());
    copy->setPrintGridLine(source->printGridLine());
    if (const TSColumnRange* range = source->repeatColumnHeader())
        copy->setRepeatColumnRangeFromPoint(range->from(), range->to());
    if (const TSRowRange* range = source->repeatRowHeader())
        copy->setRepeatRowRangeFromPoint(range->from(), range->to());
    // The graphics are duplicated, not shared. sheetForGraphicObject() stops at the first sheet
    // that lists a graphic, so an object in two lists would be traced to only one of them.
    if (!source->graphicObjects().isEmpty())
        copy->setGraphicObjects(TSGraphicObject::duplicateGraphics(source->graphicObjects()));
    if (m_undoManager)
        m_undoManager->enableUndoRegistration();
    // insertSheet() has already posted this once for a sheet that was still empty; this second
    // post comes when the copy is complete.
    NotificationCenter::defaultCenter().post(TSNotification::SheetName, nullptr);
    return copy.get();
}

// --- Sheet names

QString TSDocument::validatedSheetName(const QString& name) const
{
    // A free name is returned unchanged. The name of a sheet already in the list counts as taken,
    // even when asked on behalf of that same sheet.
    if (!name.isEmpty() && !sheetWithName(name))
        return name;
    TSSheetNames names;
    for (const Ref<TSSheet>& sheet : m_sheets)
        names.add(sheet->name());
    return names.validated(name);
}

void TSDocument::validateSheetName(TSSheet* sheet) const
{
    const QString valid = validatedSheetName(sheet->name());
    // QString treats a null and an empty string as equal, so a null name needs its own test to be
    // replaced by a stored one.
    if (sheet->name().isNull() || sheet->name() != valid)
        sheet->setStoredName(valid);
}

// --- Files

namespace {

struct FileRule {
    const char* extension;
    const char* typeName;
    const char* reader;
};

// Rows are tried from the top, and a match on either extension or type name settles it. An earlier
// row can therefore win by type name over a later one that matches the extension: "a.csv" with the
// type "PLDocumentTypeMSExcel" gives TSXLSLoader.
const FileRule ReaderRules[] = {
    {"plenar", "Plenar Document", "TSLoader"},
    {"xls", "PLDocumentTypeMSExcel", "TSXLSLoader"},
    {"xlt", "PLDocumentTypeMSExcelTemplate", "TSXLSLoader"},
    {"ods", "PLDocumentTypeOpenDocument", "ODLoader"},
    {"csv", "PLDocumentTypeCSV", "TSCSVLoader"},
    {"cwk", "PLDocumentTypeAppleWorks", "TSAppleWorksLoader"},
};

QHash<QString, TSDocument::DelegatingReader>& readers()
{
    // A local static is built on first call, so registrations made during static initialisation
    // elsewhere find a ready table.
    static QHash<QString, TSDocument::DelegatingReader> table;
    return table;
}

QHash<QString, TSDocument::DelegatingExporter>& exporters()
{
    static QHash<QString, TSDocument::DelegatingExporter> table;
    return table;
}

void fillError(QVariantMap* error, const QString& reason, const QString& detail = {})
{
    // Callers may pass null when they do not want the reason. Otherwise the whole map is replaced,
    // so no detail from an earlier failure remains.
    if (!error)
        return;
    *error = {{QStringLiteral("reason"), reason}};
    if (!detail.isEmpty())
        error->insert(QStringLiteral("detail"), detail);
}

} // namespace

void TSDocument::setReader(const QString& readerName, Reader reader)
{
    // An empty function is stored as an empty entry. Wrapped in the lambda below, it would look
    // callable, pass the test in documentAtPath() and throw when called.
    if (!reader) {
        readers().insert(readerName, nullptr);
        return;
    }
    // The wrapper drops the delegate, which lets plain and delegating readers share one table and
    // one way of being called.
    readers().insert(readerName, [reader = std::move(reader)](const QString& path, TSLoaderProtocol*,
                                                              QVariantMap* error) { return reader(path, error); });
}

void TSDocument::setDelegatingReader(const QString& readerName, DelegatingReader reader)
{
    readers().insert(readerName, std::move(reader));
}

namespace {
TSDocument::Writer& writer()
{
    static TSDocument::Writer registered;
    return registered;
}
} // namespace

// The parameter hides the function of the same name, hence the leading :: in the assignment. There
// is one writer for all documents, and a later call replaces it.
void TSDocument::setWriter(Writer writer)
{
    ::writer() = std::move(writer);
}

bool TSDocument::writeToPath(const QString& path, const QString&, bool autosave, TSLoaderProtocol* delegate,
                             QVariantMap* error)
{
    if (!::writer()) {
        fillError(error, QStringLiteral("The document could not be saved."),
                  QStringLiteral("No writer of the native package is available."));
        return false;
    }
    return ::writer()(this, path, autosave, delegate, error);
}

void TSDocument::setExporter(const QString& exporterName, Exporter exporter)
{
    if (!exporter) {
        exporters().insert(exporterName, nullptr);
        return;
    }
    exporters().insert(exporterName, [exporter = std::move(exporter)](TSDocument* document, const QString& path,
                                                                      TSLoaderProtocol*, QVariantMap* error) {
        return exporter(document, path, error);
    });
}

void TSDocument::setDelegatingExporter(const QString& exporterName, DelegatingExporter exporter)
{
    exporters().insert(exporterName, std::move(exporter));
}

QString TSDocument::readerNameForPath(const QString& path, const QString& typeName)
{
    // Lower case is needed because the rules are compared exactly: "Book.XLS" becomes "xls" and
    // finds TSXLSLoader.
    const QString extension = QFileInfo(path).suffix().toLower();
    for (const FileRule& rule : ReaderRules)
        if (extension == QLatin1String(rule.extension) || typeName == QLatin1String(rule.typeName))
            return QString::fromLatin1(rule.reader);
    return {};
}

int TSDocument::continuedStartPageNumberForSheet(const TSSheet* sheet) const
{
    if (m_sheets.isEmpty() || m_sheets.first().get() == sheet)
        return 1;
    int number = m_sheets.first()->printStartPageNumber();
    // Adds up the pages of the sheets before this one. With a first start number of 1 and sheets
    // of 3 and 2 pages, the third sheet starts at 1 + 3 + 2 = 6. A sheet outside the list gets the
    // number after the last page.
    for (const Ref<TSSheet>& s : m_sheets) {
        if (s.get() == sheet)
            break;
        number += s->printPageNumbers();
    }
    return number;
}

int TSDocument::continuedPageCount() const
{
    if (m_sheets.isEmpty())
        return 0;
    int number = m_sheets.first()->printStartPageNumber();
    for (const Ref<TSSheet>& s : m_sheets)
        number += s->printPageNumbers();
    // The sum is the number of the page after the last, so one is taken off: sheets of 3 and 2
    // pages starting at 1 give 6 - 1 = 5.
    return number - 1;
}

Ref<TSDocument> TSDocument::documentAtPath(const QString& path, const QString& typeName, QVariantMap* error)
{
    return documentAtPath(path, typeName, nullptr, error);
}

Ref<TSDocument> TSDocument::documentAtPath(const QString& path, const QString& typeName, TSLoaderProtocol* delegate,
                                           QVariantMap* error)
{
    const QString readerName = readerNameForPath(path, typeName);
    if (readerName.isEmpty()) {
        fillError(error, QStringLiteral("The file format of the document is not supported!"));
        return nullptr;
    }
    const auto reader = readers().constFind(readerName);
    // Both cases have to be tested: a name never registered, and one whose entry was emptied by
    // registering a null function.
    if (reader == readers().constEnd() || !*reader) {
        fillError(error, QStringLiteral("The file format of the document is not supported!"),
                  QStringLiteral("No reader %1 is available for %2.").arg(readerName, QFileInfo(path).fileName()));
        return nullptr;
    }
    Ref<TSDocument> document = (*reader)(path, delegate, error);
    // Here the reader has failed by itself, and error keeps whatever the reader put there.
    if (!document)
        return nullptr;
    if (!document->sheets().isEmpty()) {
        // The local wall-clock time marked as GMT: placeholders format at GMT.
        const QDateTime now = QDateTime::currentDateTime();
        // Relabels the clock reading without converting it: 14:30 local time becomes 14:30 UTC,
        // whatever the zone. It is taken once, so all sheets are given the same moment.
        const QDateTime wallClock = QDateTime(now.date(), now.time(), Qt::UTC);
        for (const Ref<TSSheet>& sheet : document->sheets())
            sheet->automaticallyUpdatePlaceholder(1, wallClock);
    }
    document->setDocumentPath(path);
    return document;
}

bool TSDocument::exportToPath(const QString& path, const QString& typeName, QVariantMap* error)
{
    return exportToPath(path, typeName, nullptr, error);
}

bool TSDocument::exportToPath(const QString& path, const QString& typeName, TSLoaderProtocol* delegate, QVariantMap* error)
{
    // Only these two type names lead to an exporter. Others return false with error untouched; the
    // native format is saved through writeToPath().
    QString exporterName;
    if (typeName == TSXLSDocumentType)
        exporterName = QStringLiteral("TSXLSExporter");
    else if (typeName == TSOpenDocumentType)
        exporterName = QStringLiteral("TSODFExporter");
    else
        return false;
    const auto exporter = exporters().constFind(exporterName);
    if (exporter == exporters().constEnd() || !*exporter) {
        fillError(error, QStringLiteral("The file format of the document is not supported!"),
                  QStringLiteral("No exporter %1 is available.").arg(exporterName));
        return false;
    }
    return (*exporter)(this, path, delegate, error);
}

// --- Closing

void TSDocument::close()
{
    if (hasUniqueIdentifier()) {
        TSSpellChecker::shared().closeSpellDocumentWithTag(m_uniqueIdentifier);
        m_uniqueIdentifier = -1;
    }
    // The manager goes before the sheets are closed, so nothing they do while closing can be
    // recorded through this document.
    setUndoManager(nullptr);
    for (int i = int(m_sheets.size()) - 1; i >= 0; --i) {
        // The local reference keeps the sheet alive through both calls, whatever its close()
        // releases.
        Ref<TSSheet> sheet = m_sheets[i];
        sheet->close();
        sheet->setDocument(nullptr);
    }
}

TSParser* TSDocument::parser()
{
    // Built on first use from the locale held at that moment. After setParser(nullptr), the next
    // call builds a new one from the current locale.
    if (!m_parser)
        m_parser = makeRef<TSParser>(m_locale);
    return m_parser.get();
}

void TSDocument::setParser(TSParser* parser)
{
    m_parser = parser;
}
