#include "ODLoader.h"

#include "ODContentReader.h"

#include "Exception.h"
#include "TSCell.h"
#include "TSCellBudget.h"
#include "TSChangeController.h"
#include "TSColumn.h"
#include "TSCurrencyFormatter.h"
#include "TSDateFormatter.h"
#include "TSDateSerial.h"
#include "TSDimension.h"
#include "TSDocument.h"
#include "TSExprDate.h"
#include "TSExprError.h"
#include "TSExprList.h"
#include "TSExprNumber.h"
#include "TSExprOperation.h"
#include "TSExprString.h"
#include "TSExprWrapper.h"
#include "TSFontSubstitution.h"
#include "TSFunction.h"
#include "TSLoaderProtocol.h"
#include "TSLocale.h"
#include "TSOpenFormula.h"
#include "TSTextFunctions.h"
#include "TSExprBoolean.h"
#include "TSParser.h"
#include "PrintInfo.h"
#include "TSPercentFormatter.h"
#include "TSRow.h"
#include "TSSharedLiterals.h"
#include "TSSheet.h"
#include "TSStandardFormatter.h"
#include "TSStyle.h"
#include "TSStyleManager.h"
#include "TSXMLElement.h"
#include "TSXMLLoader.h"
#include "ZIPArchive.h"
#include "ZIPEntry.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Packages open through the workbook's reader dispatch by extension "ods" and the
// OpenDocument type.
const bool readerRegistered = [] {
    TSDocument::setReader(QStringLiteral("ODLoader"), [](const QString& path, QVariantMap* error) {
        return ODLoader::documentWithPath(path, nullptr, error);
    });
    return true;
}();

// Runs at or beyond these stand for the rest of the sheet when they hold nothing.
constexpr int RestOfColumns = 255;
constexpr int RestOfRows = 65535;
constexpr qint64 MaximumMergedPositions = qint64(1) << 22;
// Styled empty positions a table may store as cells before its rows take styles instead.
constexpr qint64 ManyStyledPositions = qint64(1) << 16;

// Thrown when the load passes its cell budget; ends the walk.
struct BudgetExceeded {};


} // namespace

// One table element being read.
struct ODLoader::Table {
    Ref<TSSheet> sheet;
    int column = 0;
    int row = 0;
    // What each column's default cell style name stands for.
    std::vector<NamedStyle> columnNamedStyles;
    bool rowLimitReported = false;
    bool columnLimitReported = false;
    // What an empty position of each column shows: the column's default cell style, which
    // the column itself keeps (null for the sheet's default).
    std::vector<TSStyle*> columnShown;
    // The row being read: where its default style came from its cells, those cells that name
    // no style of their own keep the sheet's default style as cells of their own.
    bool defaultForContent = false;
    bool defaultForEmpty = false;
    // The styled empty positions stored so far: past ManyStyledPositions, rows take styles.
    qint64 styledStores = 0;
};

// The decisions of planRow for one row element.
struct ODLoader::RowPlan {
    // The row's default style (interned), or null.
    TSStyle* rowStyle = nullptr;
    // It came from a styled run to the end of the row, or from the row's empty cells.
    bool fromCells = false;
    // It came from the row's empty cells: an empty cell that names no style keeps the
    // sheet's default as well.
    bool chosen = false;
    // For each cell element of the row.
    std::vector<char> skip;
};

// A formula waiting for every sheet to be there, kept compactly: a sheet of formulas holds all
// of them at once, and what the reader keeps until then is part of its peak and, once freed
// among the cells, of what the open workbook keeps. Its text lies in m_formulaCharacters; the
// cells of a repeated run share one.
struct ODLoader::PendingFormula {
    qint32 sheet; // in m_formulaSheets
    qint32 column;
    qint32 row;
    qint32 length;
    qsizetype start;
};

ODLoader::ODLoader()
    : m_formulaParser(makeRef<TSParser>(TSLocale::openDocumentLocale()))
    , m_cellBudget(TSCellBudget::budget())
{
}

ODLoader::~ODLoader() = default;

namespace {
// An OpenDocument package names its kind in its first member, "mimetype", stored uncompressed
// right after the member's local header.
constexpr qint64 MimetypeHeadSize = 128;
} // namespace

Ref<TSDocument> ODLoader::documentWithPath(const QString& path, TSLoaderProtocol* delegate, QVariantMap* error)
{
    const auto fail = [error](const QVariantMap& reason) -> Ref<TSDocument> {
        if (error)
            *error = reason;
        return nullptr;
    };
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(TSLoaderProtocol::errorWithReason(QStringLiteral("The file \"%1\" could not be read.").arg(name),
                                                      file.errorString()));
    // What the file begins with tells a damaged package from a file of another kind.
    const QByteArray head = file.read(MimetypeHeadSize);
    file.close();
    QString zipError;
    Ref<ZIPArchive> archive = ZIPArchive::archiveForReading(path, &zipError);
    if (!archive) {
        if (head.contains("application/vnd.oasis.opendocument."))
            return fail(TSLoaderProtocol::errorWithReason(
                QStringLiteral("The OpenDocument file \"%1\" is damaged.").arg(name),
                QStringLiteral("Its end is missing or garbled: it may have been cut short while it was saved, "
                               "copied or downloaded. Open a backup copy, or copy it again from where it came.")));
        if (head.startsWith("PK"))
            return fail(TSLoaderProtocol::errorWithReason(
                QStringLiteral("The file \"%1\" is damaged.").arg(name),
                QStringLiteral("It is a package whose table of contents could not be read, so it is not an "
                               "OpenDocument spreadsheet Plenar can open. Open a backup copy of it instead.")));
        return fail(TSLoaderProtocol::errorWithReason(
            QStringLiteral("The file \"%1\" is not an OpenDocument spreadsheet.").arg(name),
            QStringLiteral("Its contents are of another kind. Choose the program that made it to open it.")));
    }
    if (!archive->entryWithPath(QStringLiteral("content.xml")))
        return fail(TSLoaderProtocol::errorWithReason(
            QStringLiteral("The file \"%1\" is not an OpenDocument spreadsheet.").arg(name),
            QStringLiteral("The package has no \"content.xml\".")));
    auto loader = makeRef<ODLoader>();
    loader->setDelegate(delegate);
    Ref<TSDocument> document = loader->loadWithArchive(archive.get());
    if (!document)
        return fail(loader->error());
    return document;
}

void ODLoader::setProgress(float progress)
{
    if (m_delegate)
        m_delegate->setProgress(progress);
}

Ref<TSDocument> ODLoader::loadWithArchive(ZIPArchive* archive)
{
    QByteArray styles;
    const bool hasStyles = archive->entryWithPath(QStringLiteral("styles.xml"))
        && archive->readEntry(QStringLiteral("styles.xml"), &styles);
    setProgress(0.05f);
    const Ref<ZIPEntry> entry = archive->entryWithPath(QStringLiteral("content.xml"));
    if (!entry) {
        m_error = TSLoaderProtocol::errorWithReason(QStringLiteral("The file is not an OpenDocument spreadsheet."),
                                                    QStringLiteral("The package has no \"content.xml\"."));
        return nullptr;
    }
    // An encrypted member reads as noise: the file is not damaged, it is locked.
    if (isEncrypted(archive, QStringLiteral("content.xml"))) {
        m_error = TSLoaderProtocol::errorWithReason(QStringLiteral("The OpenDocument file is encrypted."),
                                                    QStringLiteral("Documents protected by a password cannot be opened."));
        return nullptr;
    }
    if (entry->size() > archive->maximumEntrySize()) {
        m_error = TSLoaderProtocol::errorWithReason(
            QStringLiteral("The OpenDocument file is too large to be opened."),
            QStringLiteral("Its \"content.xml\" holds %1 MB; at most %2 MB can be read.")
                .arg(entry->size() >> 20)
                .arg(archive->maximumEntrySize() >> 20));
        return nullptr;
    }
    // The content is parsed as it is inflated: the file's bytes never sit in memory whole.
    const double size = double(std::max<qint64>(entry->size(), 1));
    return load(hasStyles ? styles : QByteArray(), [this, archive, size](const ODContentSink& sink) {
        qint64 read = 0;
        return archive->readEntry(QStringLiteral("content.xml"), [&](const char* piece, qsizetype length) {
            read += length;
            return sink(piece, length, float(std::min(1.0, double(read) / size)));
        }, &m_readError);
    });
}

bool ODLoader::isEncrypted(ZIPArchive* archive, const QString& member)
{
    QByteArray bytes;
    if (!archive->entryWithPath(QStringLiteral("META-INF/manifest.xml"))
        || !archive->readEntry(QStringLiteral("META-INF/manifest.xml"), &bytes))
        return false;
    const Ref<TSXMLDocument> manifest = TSXMLLoader::parseData(bytes);
    const TSXMLElement* root = manifest ? manifest->rootElement() : nullptr;
    if (!root)
        return false;
    for (const TSXMLElement* entry : root->elementsWithName(QStringLiteral("manifest:file-entry"))) {
        QString path = entry->valueForAttribute(QStringLiteral("manifest:full-path"));
        if (path.startsWith(u'/'))
            path.remove(0, 1);
        if (path == member && entry->elementWithName(QStringLiteral("manifest:encryption-data")))
            return true;
    }
    return false;
}

Ref<TSDocument> ODLoader::loadWithData(const QByteArray& content, const QByteArray& styles)
{
    return load(styles, [content](const ODContentSink& sink) {
        constexpr qsizetype Slice = 256 * 1024;
        for (qsizetype offset = 0; offset < content.size(); offset += Slice) {
            const qsizetype length = std::min(Slice, content.size() - offset);
            if (!sink(content.constData() + offset, length, float(double(offset + length) / double(content.size()))))
                return false;
        }
        return true;
    });
}

Ref<TSDocument> ODLoader::load(const QByteArray& styles, const ODContentSource& readContent)
{
    // The content is read meanwhile.
    ODContentReader reader(readContent);
    m_stylesRefusal.clear();
    if (!styles.isEmpty()) {
        TSXMLLoader parser;
        parser.addData(styles);
        m_stylesDocument = parser.finish();
        m_stylesRefusal = parser.refusal();
        m_stylesRoot = m_stylesDocument ? m_stylesDocument->rootElement() : nullptr;
    }
    setProgress(0.15f);
    m_reportedProgress = 0.2f;

    // The whole fill is one change: formulas are evaluated once, after every cell is in.
    m_controller = makeRef<TSChangeController>();
    m_controller->beginWithObject(nullptr);
    // Constants are evaluated as they go in; nothing reads them yet, so there is nothing to
    // collect or check for them.
    m_constantController = makeRef<TSChangeController>();
    m_constantController->beginWithObject(nullptr);
    m_constantController->setCheckCircular(false);
    Ref<TSChangeController> controller = m_controller;
    bool succeeded = false;
    m_error.clear();
    m_readError.clear();
    m_cellsStored = 0;
    {
        TSChangeController::OpenTransaction transaction(controller.get());
        try {
            std::vector<ODContentEvent> events;
            while (reader.next(events))
                for (const ODContentEvent& event : events)
                    handle(event);
            succeeded = reader.succeeded() && m_stylesRefusal.isEmpty();
            if (!m_stylesRefusal.isEmpty())
                m_error = m_stylesRefusal;
            else if (!reader.refusal().isEmpty())
                m_error = reader.refusal();
            else if (!succeeded)
                m_error = TSLoaderProtocol::errorWithReason(
                    QStringLiteral("The OpenDocument file is damaged."),
                    m_readError.isEmpty() ? QStringLiteral("Its \"content.xml\" is cut short or not well-formed.")
                                          : m_readError);
        } catch (const BudgetExceeded&) {
            reader.stop();
            TSCellBudget budget(m_cellBudget);
            m_error = budget.exceededError();
        } catch (...) {
            // A tree cut short must not pass for the whole file.
            reader.stop();
            TSXMLLoader::reportFailure(std::current_exception());
            m_error = TSLoaderProtocol::errorWithReason(QStringLiteral("The OpenDocument file could not be read."));
        }
        if (succeeded && m_document) {
            finishTable();
            storeFormulas();
            for (const auto& [sheet, locked] : m_protection)
                sheet->setLocked(locked);
        }
    }
    Ref<TSDocument> document = m_document;
    m_document = nullptr;
    m_controller = nullptr;
    m_constantController = nullptr;
    // The style elements belong to the content's styles, which go now.
    m_styles.clear();
    m_rowStyle = {};
    m_contentStyles = nullptr;
    if (!succeeded) {
        // A broken file gives no workbook, never the part read before the fault.
        if (document)
            document->close();
        return nullptr;
    }
    if (!document) {
        m_error = TSLoaderProtocol::errorWithReason(QStringLiteral("The document is not a spreadsheet."),
                                                    QStringLiteral("Its content has no \"office:spreadsheet\"."));
        return nullptr;
    }
    controller->fireChanges();
    document->finishLoading();
    setProgress(1.0f);
    return document;
}

TSStyle* ODLoader::cellStyle(const QString& name) const
{
    return m_cellStyles.value(name).get();
}

TSFormatter* ODLoader::formatter(const QString& name) const
{
    return m_formatters.value(name).get();
}

// --- The walk

void ODLoader::handle(const ODContentEvent& event)
{
    switch (event.kind) {
    case ODContentEvent::SpreadsheetBegun:
        if (!m_document) {
            m_contentStyles = event.element;
            beginSpreadsheet(event.element.get());
        }
        break;
    case ODContentEvent::TableBegun:
        if (m_document) {
            finishTable();
            createTable(event.element.get());
        }
        break;
    case ODContentEvent::Column:
        if (m_table)
            parseColumn(event.element.get());
        break;
    case ODContentEvent::Row:
        if (m_table) {
            parseRow(event.row);
            const float p = 0.2f + 0.79f * event.progress;
            if (p - m_reportedProgress >= 0.01f) {
                m_reportedProgress = p;
                setProgress(p);
            }
        }
        break;
    case ODContentEvent::HeaderRowsEnded:
        // Header rows repeat on every printed page.
        if (m_table && m_table->row > 0) {
            const int lastColumn = std::max(0, int(m_table->sheet->columns().size()) - 1);
            m_table->sheet->setRepeatRowRangeFromPoint(_TSPoint{0, 0}, _TSPoint{lastColumn, m_table->row - 1});
        }
        break;
    case ODContentEvent::TableEnded:
        finishTable();
        break;
    case ODContentEvent::NullDate:
        setNullDate(event.element->valueForAttribute(QStringLiteral("table:date-value")));
        break;
    }
}

void ODLoader::setNullDate(const QString& text)
{
    // Before the first table, so that every serial number counts from it.
    const QDateTime date = parseDate(text);
    if (!m_document || !date.isValid() || m_table)
        return;
    QVariantMap settings = m_document->settings();
    settings.insert(QStringLiteral("dateOffset"),
                    -doubleValueWithDateOffset(QDateTime(date.date(), QTime(0, 0), Qt::UTC), 0.0) * 86400.0);
    m_document->setSettings(settings);
}

void ODLoader::beginSpreadsheet(TSXMLElement* automaticStyles)
{
    m_document = makeRef<TSDocument>();
    QVariantMap settings = m_document->settings();
    settings.insert(QStringLiteral("dateOffset"), 3187468800.0);
    m_document->setSettings(settings);

    TSStyleManager* manager = m_document->styleManager();
    Ref<TSStyle> style(manager->defaultStyle());
    // The format's default face is Arial, or what stands in for it here.
    QFont font(TSFontSubstitution::familyFor(QStringLiteral("Arial")).family);
    font.setPointSizeF(10.0);
    style = style->convertStyleToFont(font);
    style = style->convertStyleToTopInset(1.0f)->convertStyleToBottomInset(0.0f);
    m_document->setDefaultStyle(style.get());
    m_cellStyles.insert(QStringLiteral("Default"), Ref<TSStyle>(manager->defaultStyle()));

    parseStyles(automaticStyles);
}

void ODLoader::createTable(TSXMLElement* element)
{
    m_table = std::make_unique<Table>();
    auto sheet = makeRef<TSSheet>(element->valueForAttribute(QStringLiteral("table:name")));
    m_document->addSheet(sheet.get());
    sheet->setDefaultColumnWidth(64.34f);
    sheet->setDefaultRowHeight(12.84f);
    m_table->sheet = sheet;
    m_protection.emplace_back(sheet, boolFromString(element->valueForAttribute(QStringLiteral("table:protected")), false));
    const PageSetup setup = readPageSetup(element);
    m_pageSetups.insert(sheet.get(), setup);
    applyPageSetup(sheet.get(), setup);
}

// The page defaults of an OpenDocument sheet, then what the file gives. The header and
// footer margins are not in the file.
void ODLoader::applyPageSetup(TSSheet* sheet, const PageSetup& setup)
{
    sheet->setHeaderMargin(56.69f);
    sheet->setFooterMargin(63.78f);
    PrintInfo* printInfo = sheet->printInfo();
    if (!printInfo) {
        sheet->setPrintInfo(makeRef<PrintInfo>().get());
        printInfo = sheet->printInfo();
    }
    printInfo->setLeftMargin(56.69f);
    printInfo->setRightMargin(56.69f);
    printInfo->setTopMargin(77.95f);
    printInfo->setBottomMargin(77.95f);
    if (setup.orientation >= 0)
        printInfo->setOrientation(PrintInfo::Orientation(setup.orientation));
    if (setup.paperSize.isValid())
        printInfo->setPaperSize(setup.paperSize);
    if (setup.topMargin >= 0)
        printInfo->setTopMargin(setup.topMargin);
    if (setup.bottomMargin >= 0)
        printInfo->setBottomMargin(setup.bottomMargin);
    if (setup.leftMargin >= 0)
        printInfo->setLeftMargin(setup.leftMargin);
    if (setup.rightMargin >= 0)
        printInfo->setRightMargin(setup.rightMargin);
}

ODLoader::PageSetup ODLoader::readPageSetup(const TSXMLElement* element) const
{
    PageSetup setup;
    const TSXMLElement* style = m_styles.value(element->valueForAttribute(QStringLiteral("table:style-name")));
    const TSXMLElement* master = style ? m_masterPageStyles.value(style->valueForAttribute(QStringLiteral("style:master-page-name"))) : nullptr;
    const TSXMLElement* layout = master ? m_pageLayoutStyles.value(master->valueForAttribute(QStringLiteral("style:page-layout-name"))) : nullptr;
    const TSXMLElement* properties = layout ? layout->elementWithName(QStringLiteral("style:page-layout-properties")) : nullptr;
    if (!properties)
        return setup;
    const QString orientation = properties->valueForAttribute(QStringLiteral("style:print-orientation"));
    if (orientation == QLatin1String("portrait"))
        setup.orientation = 0;
    else if (orientation == QLatin1String("landscape"))
        setup.orientation = 1;
    const QString width = properties->valueForAttribute(QStringLiteral("fo:page-width"));
    const QString height = properties->valueForAttribute(QStringLiteral("fo:page-height"));
    if (!width.isNull() && !height.isNull())
        setup.paperSize = QSizeF(floatFromString(width), floatFromString(height));
    const std::pair<const char*, float*> margins[] = {
        {"fo:margin-top", &setup.topMargin},
        {"fo:margin-bottom", &setup.bottomMargin},
        {"fo:margin-left", &setup.leftMargin},
        {"fo:margin-right", &setup.rightMargin},
    };
    for (const auto& [name, margin] : margins) {
        const QString text = properties->valueForAttribute(QString::fromLatin1(name));
        if (!text.isNull())
            *margin = floatFromString(text);
    }
    return setup;
}

const ODLoader::PageSetup* ODLoader::pageSetup(const TSSheet* sheet) const
{
    const auto found = m_pageSetups.constFind(sheet);
    return found == m_pageSetups.cend() ? nullptr : &*found;
}

void ODLoader::finishTable()
{
    m_table.reset();
}

bool ODLoader::growSheetToColumn(int column)
{
    if (column >= m_maximumColumns) {
        warnLimit(false);
        return false;
    }
    TSSheet* sheet = m_table->sheet.get();
    if (column >= sheet->maxColumns()) {
        int limit = sheet->maxColumns();
        while (column >= limit)
            limit += 26;
        sheet->setMaxColumns(std::min(limit, m_maximumColumns - 1));
    }
    return true;
}

bool ODLoader::growSheetToRow(int row)
{
    if (row >= m_maximumRows) {
        warnLimit(true);
        return false;
    }
    TSSheet* sheet = m_table->sheet.get();
    if (row > sheet->maxRows()) {
        int limit = sheet->maxRows();
        while (row > limit)
            limit += 256;
        sheet->setMaxRows(std::min(limit, m_maximumRows - 1));
    }
    return true;
}

void ODLoader::warnLimit(bool rows)
{
    bool& reported = rows ? m_table->rowLimitReported : m_table->columnLimitReported;
    if (reported)
        return;
    reported = true;
    const QVariantMap warning = rows
        ? TSLoaderProtocol::warningWithMessage(QStringLiteral("Rows beyond row %@ were not read."), {m_maximumRows})
        : TSLoaderProtocol::warningWithMessage(QStringLiteral("Columns beyond column %@ were not read."), {m_maximumColumns});
    if (m_delegate)
        m_delegate->openDocumentWarningSheet(warning, m_table->sheet.get(), nullptr, nullptr);
}

void ODLoader::spendCell()
{
    if (++m_cellsStored > m_cellBudget)
        throw BudgetExceeded{};
}

void ODLoader::parseColumn(TSXMLElement* element)
{
    Table& table = *m_table;
    TSSheet* sheet = table.sheet.get();
    float width = -1.0f;
    bool pageBreak = false;
    if (TSXMLElement* style = m_styles.value(element->valueForAttribute(QStringLiteral("table:style-name"))))
        if (TSXMLElement* properties = style->elementWithName(QStringLiteral("style:table-column-properties"))) {
            const QString text = properties->valueForAttribute(QStringLiteral("style:column-width"));
            if (!text.isNull())
                width = floatFromString(text);
            pageBreak = properties->valueForAttribute(QStringLiteral("fo:break-before")) == QLatin1String("page");
        }
    QString defaultStyle = element->valueForAttribute(QStringLiteral("table:default-cell-style-name"));
    if (defaultStyle.isEmpty())
        defaultStyle = QStringLiteral("Default");
    const int extra = std::max(0, intFromString(element->valueForAttribute(QStringLiteral("table:number-columns-repeated")), 1) - 1);
    const QString visibility = element->valueForAttribute(QStringLiteral("table:visibility"));
    const bool collapsed = visibility == QLatin1String("collapse") || visibility == QLatin1String("filter");
    if (qint64(table.column) + extra >= RestOfColumns) {
        if (width >= 0.0f)
            sheet->setDefaultColumnWidth(width);
        return;
    }
    for (int i = 0; i <= extra; ++i) {
        if (!growSheetToColumn(table.column))
            return;
        table.columnNamedStyles.push_back(namedStyle(defaultStyle));
        const NamedStyle& added = table.columnNamedStyles.back();
        // The column keeps its cells' default style, so that an empty cell that shows it
        // needs no cell object; rows that name another style say so themselves.
        const bool styled = added.style && added.style != m_cellStyles.value(QStringLiteral("Default")).get();
        TSStyle* shown = styled ? internedStyle(added.style) : nullptr;
        table.columnShown.push_back(shown);
        if (shown)
            sheet->setDefaultStyleAtColumnIndex(shown, table.column);
        if (width >= 0.0f)
            sheet->setColumnWidth(width, table.column);
        if (collapsed)
            sheet->setColumnHidden(true, table.column);
        if (pageBreak)
            sheet->setColumnPageBreak(true, table.column);
        ++table.column;
    }
}

void ODLoader::parseRow(const ODRowRecord& record)
{
    Table& table = *m_table;
    TSSheet* sheet = table.sheet.get();
    bool automatic = true;
    float height = 0.0f;
    bool pageBreak = false;
    if (TSXMLElement* style = m_styles.value(record.styleName)) {
        // Rows mostly share one style: its height is read once.
        if (style != m_rowStyle.element) {
            m_rowStyle = {style, true, 0.0f, false};
            if (TSXMLElement* properties = style->elementWithName(QStringLiteral("style:table-row-properties"))) {
                m_rowStyle.automatic = boolFromString(properties->valueForAttribute(QStringLiteral("style:use-optimal-row-height")), true);
                m_rowStyle.height = floatFromString(properties->valueForAttribute(QStringLiteral("style:row-height")));
                m_rowStyle.pageBreak = properties->valueForAttribute(QStringLiteral("fo:break-before")) == QLatin1String("page");
            }
        }
        automatic = m_rowStyle.automatic;
        height = m_rowStyle.height;
        pageBreak = m_rowStyle.pageBreak;
    }
    TSStyle* rowStyle = nullptr;
    const QString& rowStyleName = record.defaultCellStyleName;
    if (!rowStyleName.isEmpty() && rowStyleName != QLatin1String("Default"))
        rowStyle = m_cellStyles.value(rowStyleName).get();
    const int extra = record.extra;
    const std::vector<ODCellRun>& cells = record.cells;
    const bool hasContent = record.hasContent;

    // An empty run to the end of the sheet sets the defaults of the rest; rows with content
    // are always read, however far down they are.
    if (!hasContent && qint64(table.row) + extra >= RestOfRows) {
        for (std::size_t i = 0; i < table.columnNamedStyles.size(); ++i)
            sheet->setDefaultStyleAtColumnIndex(table.columnNamedStyles[i].style, int(i));
        if (!(automatic && height <= 0.0f)) {
            sheet->defaultRow()->setAutomaticHeight(automatic);
            if (height > 0.0f)
                sheet->setDefaultRowHeight(height);
        }
        table.row = int(std::min<qint64>(qint64(table.row) + extra + 1, m_maximumRows));
        return;
    }
    // The cells every copy of the row is sure to store count before the first copy is made, so
    // that repeats into the billions are refused at once.
    qint64 stored = 0;
    qint64 column = 0;
    for (const ODCellRun& cell : cells) {
        const qint64 end = std::min<qint64>(column + cell.repeat, m_maximumColumns);
        if (!cell.covered && cell.hasContent())
            stored += std::max<qint64>(end - column, 0);
        column = end;
    }
    const qint64 copies = std::clamp<qint64>(qint64(m_maximumRows) - table.row, 0, qint64(extra) + 1);
    if (stored > 0 && m_cellsStored + stored * copies > m_cellBudget)
        throw BudgetExceeded{};
    // The rows of the element are alike: what their cells need is worked out once, so that
    // a styled row repeated many times costs its row, not a cell object per styled position.
    const RowPlan plan = planRow(record, rowStyle);
    for (int i = 0; i <= extra; ++i) {
        if (!growSheetToRow(table.row))
            return;
        const int row = table.row;
        if (!(automatic && height <= 0.0f)) {
            sheet->setAutomaticRowHeight(automatic, row);
            if (height > 0.0f)
                sheet->setRowHeight(height, row);
        }
        if (plan.rowStyle)
            sheet->setDefaultStyleAtRowIndex(plan.rowStyle, row);
        if (record.collapsed)
            sheet->setRowHidden(true, row);
        if (pageBreak)
            sheet->setRowPageBreak(true, row);
        table.defaultForContent = plan.fromCells;
        table.defaultForEmpty = plan.chosen;
        table.column = 0;
        for (std::size_t c = 0; c < cells.size(); ++c)
            parseCell(cells[c], row, plan.skip[c]);
        // A finished row keeps no room for cells it will not get.
        if (TSRow* done = sheet->rowAtIndex(row))
            done->compactCells();
        ++table.row;
    }
    table.defaultForContent = false;
    table.defaultForEmpty = false;
}

ODLoader::RowPlan ODLoader::planRow(const ODRowRecord& record, TSStyle* rowStyle)
{
    const Table& table = *m_table;
    TSStyle* sheetDefault = table.sheet->defaultStyleAtColumnIndex(-1, -1);
    const auto columnShown = [&](qint64 column) {
        TSStyle* shown = std::size_t(column) < table.columnShown.size() ? table.columnShown[std::size_t(column)] : nullptr;
        return shown ? shown : sheetDefault;
    };
    const auto columnUnlocked = [&](qint64 column) {
        return std::size_t(column) < table.columnNamedStyles.size() && table.columnNamedStyles[std::size_t(column)].unlocked;
    };
    // The empty runs, where a style is all a position may need.
    struct EmptyRun {
        std::size_t index;
        qint64 first;
        qint64 end;
        // The style the cells name, as they show it; null where they name none.
        TSStyle* target;
    };
    std::vector<EmptyRun> empty;
    RowPlan plan;
    plan.skip.assign(record.cells.size(), 0);
    TSStyle* restOfRow = nullptr;
    qint64 column = 0;
    for (std::size_t i = 0; i < record.cells.size(); ++i) {
        const ODCellRun& cell = record.cells[i];
        const qint64 end = std::min<qint64>(column + cell.repeat, m_maximumColumns);
        if (cell.covered) {
            column = end;
            continue;
        }
        const NamedStyle named = cell.styleName.isNull() ? NamedStyle{} : namedStyle(cell.styleName);
        if (!cell.hasContent() && column + cell.repeat - 1 >= RestOfColumns) {
            // A styled run to the end of the row gives the row its style, as parseCell sets it.
            if (named.style)
                restOfRow = named.style;
            continue;
        }
        if (!cell.hasContent() && !named.unlocked && cell.columnsSpanned <= 1 && cell.rowsSpanned <= 1)
            empty.push_back({i, column, end, named.style ? targetStyle(named.style, cell.kind) : nullptr});
        column = end;
    }

    // The row's style: the one the file gives it, else, where its rows would store many
    // styled positions, the style of its empty cells that leaves the fewest. Past its last
    // styled cells a row's positions then show that style, as they show a styled run's that
    // reaches the end of the row: a few columns up to the sheet's edge, against a cell object
    // for every styled position of every row.
    TSStyle* given = restOfRow ? restOfRow : rowStyle;
    // A row style equal to the sheet's default is none: the row keeps no style then.
    const auto asRowStyle = [&](TSStyle* style) -> TSStyle* {
        return style && style != sheetDefault && !style->isEqual(sheetDefault) ? style : nullptr;
    };
    plan.rowStyle = asRowStyle(given ? internedStyle(given) : nullptr);
    plan.fromCells = plan.rowStyle && restOfRow;
    // What a position of an empty run wants to show, or null where anything will do: a cell
    // that names no style takes the row's style the file gives, else its column's.
    const auto wanted = [&](const EmptyRun& run, qint64 position, TSStyle* row, bool chosen) -> TSStyle* {
        if (run.target)
            return run.target;
        const bool styledColumn = std::size_t(position) < table.columnShown.size() && table.columnShown[std::size_t(position)];
        return row && !chosen && !styledColumn ? nullptr : columnShown(position);
    };
    const auto stores = [&](TSStyle* row, bool chosen) {
        qint64 count = 0;
        for (const EmptyRun& run : empty)
            for (qint64 position = run.first; position < run.end; ++position) {
                TSStyle* want = wanted(run, position, row, chosen);
                count += want && want != (row ? row : columnShown(position)) ? 1 : 0;
            }
        return count;
    };
    const qint64 rows = qint64(record.extra) + 1;
    qint64 best = stores(plan.rowStyle, false);
    if (!plan.rowStyle && best > 0 && table.styledStores + best * rows > ManyStyledPositions) {
        for (const EmptyRun& run : empty) {
            if (!asRowStyle(run.target) || run.target == plan.rowStyle || best == 0)
                continue;
            const qint64 count = stores(run.target, true);
            if (count < best) {
                best = count;
                plan.rowStyle = run.target;
                plan.fromCells = plan.chosen = true;
            }
        }
    }
    m_table->styledStores += best * rows;
    for (const EmptyRun& run : empty) {
        bool skip = true;
        for (qint64 position = run.first; skip && position < run.end; ++position) {
            TSStyle* want = wanted(run, position, plan.rowStyle, plan.chosen);
            skip = !columnUnlocked(position) && (!want || want == (plan.rowStyle ? plan.rowStyle : columnShown(position)));
        }
        plan.skip[run.index] = skip ? 1 : 0;
    }
    return plan;
}

Ref<TSExpression> ODLoader::valueExpression(const ODCellRun& cell) const
{
    using Kind = ODCellRun::ValueKind;
    switch (cell.kind) {
    case Kind::Float:
    case Kind::Currency:
        return cell.number ? Ref<TSExpression>(TSExprNumber::numberWithDouble(*cell.number)) : nullptr;
    case Kind::Percentage:
        return cell.number ? Ref<TSExpression>(TSExprPercent::wrapperForExpression(TSExprNumber::numberWithDouble(*cell.number * 100.0).get()))
                           : nullptr;
    case Kind::Date:
    case Kind::DateTime: {
        const QDateTime date = parseDate(cell.value);
        return date.isValid() ? Ref<TSExpression>(TSExprDate::dateWithCalendarDate(date)) : nullptr;
    }
    case Kind::Time: {
        const QDateTime time = parseTime(cell.value);
        return time.isValid() ? Ref<TSExpression>(TSExprTime::dateWithCalendarDate(time)) : nullptr;
    }
    case Kind::Boolean:
        // A truth value stays one, whatever its paragraph shows.
        if (cell.value == QLatin1String("true"))
            return Ref<TSExpression>(TSExprBoolean::booleanTrue());
        if (cell.value == QLatin1String("false"))
            return Ref<TSExpression>(TSExprBoolean::booleanFalse());
        return nullptr;
    case Kind::Other:
        break;
    }
    return nullptr;
}

TSStyle* ODLoader::adjustedStyle(TSStyle* style, ODCellRun::ValueKind valueKind)
{
    if (!style->format() || !style->format()->isStandardKind())
        return style;
    using Kind = ODCellRun::ValueKind;
    int kind;
    if (valueKind == Kind::Currency)
        kind = 1;
    else if (valueKind == Kind::Percentage)
        kind = 2;
    else if (valueKind == Kind::DateTime)
        kind = 3;
    else if (valueKind == Kind::Date)
        kind = 4;
    else if (valueKind == Kind::Time)
        kind = 5;
    else
        return style;
    const QPair<const TSStyle*, int> key{style, kind};
    if (const auto found = m_adjustedStyles.constFind(key); found != m_adjustedStyles.cend())
        return found->get();
    Ref<TSFormatter> format;
    switch (kind) {
    case 1:
        format = TSCurrencyFormatter::formatterWithNegativeFormat(1);
        break;
    case 2:
        format = TSPercentFormatter::formatter();
        break;
    case 3:
        format = TSDateFormatter::formatterWithDateStyle(1, 1);
        break;
    case 4:
        format = TSDateFormatter::formatter();
        break;
    default:
        format = TSDateFormatter::formatterWithDateStyle(0, 2);
        break;
    }
    Ref<TSStyle> adjusted = style->convertStyleToFormat(format.get());
    m_adjustedStyles.insert(key, adjusted);
    return adjusted.get();
}

ODLoader::NamedStyle ODLoader::namedStyle(const QString& name)
{
    // Cells of one style share one text of its name, as the XML reader hands it out.
    if (name.constData() != m_lastStyleName.constData() || name.size() != m_lastStyleName.size()) {
        m_lastStyleName = name;
        m_lastNamedStyle = {m_cellStyles.value(name).get(), m_unlocked.contains(name)};
    }
    return m_lastNamedStyle;
}

TSStyle* ODLoader::targetStyle(TSStyle* style, ODCellRun::ValueKind kind)
{
    // Columns of cells share their style for each kind of value.
    LastTarget& last = m_lastTargets[std::size_t(kind)];
    if (style != last.style)
        last = {style, internedStyle(adjustedStyle(style, kind))};
    return last.target;
}

TSStyle* ODLoader::internedStyle(TSStyle* style)
{
    auto found = m_internedStyles.find(style);
    if (found == m_internedStyles.end())
        found = m_internedStyles.insert(style, m_document->styleManager()->addStyle(style));
    return found->get();
}

void ODLoader::parseCell(const ODCellRun& cell, int row, bool skip)
{
    Table& table = *m_table;
    TSSheet* sheet = table.sheet.get();
    // Skips a run that stores nothing, however long: only the counter moves.
    const auto skipRun = [&] {
        const qint64 end = qint64(table.column) + cell.repeat;
        if (end > m_maximumColumns)
            warnLimit(false);
        table.column = int(std::min<qint64>(end, m_maximumColumns));
    };
    if (cell.covered) {
        skipRun();
        return;
    }
    const int extra = cell.repeat - 1;
    const NamedStyle named = cell.styleName.isNull() ? NamedStyle{} : namedStyle(cell.styleName);
    TSStyle* style = named.style;
    const bool unlocked = named.unlocked;
    if (!cell.hasContent() && qint64(table.column) + extra >= RestOfColumns) {
        if (style)
            sheet->setDefaultStyleAtRowIndex(style, row);
        return;
    }
    if (skip) {
        // The sheet still reaches as far as the empty cells.
        growSheetToColumn(int(std::min<qint64>(qint64(table.column) + extra, m_maximumColumns)));
        skipRun();
        return;
    }

    QString formula;
    if (!cell.formula.isNull()) {
        formula = parseFormula(cell.formula);
        // A sheet reaches as far as its formulas do: a range past its cells stays the range.
        for (const ReferenceCorner& corner : referenceCorners(cell.formula)) {
            if (corner.sheet.isEmpty()) {
                fitSheet(sheet, corner.column, corner.row);
            } else {
                auto& extent = m_referencedExtents[corner.sheet.toLower()];
                extent = {std::max(extent.first, corner.column), std::max(extent.second, corner.row)};
            }
        }
    }
    // Each cell of a run gets its own expression.
    const auto makeContent = [&]() -> Ref<TSExpression> {
        if (cell.hasValue) {
            Ref<TSExpression> value = valueExpression(cell);
            return value ? value : Ref<TSExpression>(TSExprString::stringWithString(cell.value));
        }
        if (!cell.text.isNull())
            return TSExprString::stringWithString(cell.text);
        return nullptr;
    };

    // A plain number or text with nothing else goes into its row as the parts the row would
    // keep of its cell, without a cell object being made (TSRowCells).
    using Kind = ODCellRun::ValueKind;
    const bool plainNumber = (cell.kind == Kind::Float || cell.kind == Kind::Currency) && cell.hasValue && cell.number;
    const bool plainText = !cell.hasValue && !cell.text.isNull();
    const bool plain = formula.isNull() && cell.comment.isNull() && cell.columnsSpanned <= 1 && cell.rowsSpanned <= 1
        && (plainNumber || plainText);

    // The cell style of the run, as the cells show it.
    TSStyle* cellStyle = style;
    bool cellUnlocked = unlocked;
    for (int i = 0; i <= extra; ++i) {
        const int column = table.column;
        if (!growSheetToColumn(column))
            return;
        if (!style) {
            const bool inColumns = std::size_t(column) < table.columnNamedStyles.size();
            cellStyle = inColumns ? table.columnNamedStyles[std::size_t(column)].style : nullptr;
            cellUnlocked = inColumns && table.columnNamedStyles[std::size_t(column)].unlocked;
            // A row style its cells gave is not for the cells that name none.
            if (!cellStyle && (cell.hasContent() ? table.defaultForContent : table.defaultForEmpty))
                cellStyle = sheet->defaultStyleAtColumnIndex(-1, -1);
        }
        // Whatever a position stores counts against the budget before it is stored.
        bool spent = false;
        if (plain && !cellUnlocked) {
            spendCell();
            spent = true;
            // The style a new cell there would take, and then the one the file gives it.
            TSStyle* kept = cellStyle ? targetStyle(cellStyle, cell.kind) : sheet->defaultStyleAtColumnIndex(column, row);
            if (plainNumber ? sheet->keepPlainNumberAtColumnIndex(column, row, kept, *cell.number)
                            : sheet->keepPlainTextAtColumnIndex(column, row, kept, cell.text)) {
                ++table.column;
                continue;
            }
        }
        // A constant goes straight into its cell within the load's transaction: no formula
        // reads it yet (they come last), so it needs no recalculation of its own.
        Ref<TSExpression> content = formula.isNull() ? makeContent() : nullptr;
        if (!spent && (content || !formula.isNull() || cellUnlocked || !cell.comment.isNull()))
            spendCell();
        TSCell* created = nullptr;
        if (content) {
            try {
                sheet->checkIndexes(column, row, "setCellExpression: atColumnIndex: atRowIndex:");
                created = sheet->createCellAtColumnIndex(column, row);
            } catch (const Exception& e) {
                qWarning().noquote() << QStringLiteral("exception:%1").arg(e.reason());
            }
        }
        // The style goes first, so that the value is shown in it once. A damaged cell (a block
        // overlapping another) costs that cell, not the file.
        try {
            // Most cells show the style they would inherit anyway: those need no cell style.
            if (cellStyle) {
                TSStyle* target = targetStyle(cellStyle, cell.kind);
                // Both are interned: the same style is the same object.
                if (created) {
                    if (created->style() != target)
                        created->setStyle(target);
                } else if (sheet->styleAtColumnIndex(column, row) != target) {
                    if (formula.isNull() && !cellUnlocked && cell.comment.isNull())
                        spendCell();
                    sheet->setStyle(target, column, row, false);
                }
            }
        } catch (const Exception& e) {
            qWarning().noquote() << QStringLiteral("exception:%1").arg(e.reason());
        }
        if (!formula.isNull()) {
            keepFormula(table.sheet.get(), column, row, formula);
        } else if (created) {
            try {
                created->setExpressionWithController(content.get(), m_constantController.get());
                content = nullptr;
                created->compactContent();
            } catch (const Exception& e) {
                qWarning().noquote() << QStringLiteral("exception:%1").arg(e.reason());
            }
        }
        try {
            if (cellUnlocked)
                sheet->setCellLocked(false, column, row);
            if (!cell.comment.isNull())
                sheet->setCellComment(cell.comment, column, row);
            if (cell.columnsSpanned > 1 || cell.rowsSpanned > 1) {
                const qint64 lastColumn = qint64(column) + cell.columnsSpanned - 1;
                const qint64 lastRow = qint64(row) + cell.rowsSpanned - 1;
                if (lastColumn >= m_maximumColumns)
                    warnLimit(false);
                if (lastRow >= m_maximumRows)
                    warnLimit(true);
                const int toColumn = int(std::min<qint64>(lastColumn, m_maximumColumns - 1));
                const int toRow = int(std::min<qint64>(lastRow, m_maximumRows - 1));
                // A block takes every position it covers: one larger than any sheet needs is a
                // damaged file, not a request for billions of positions.
                if (qint64(toColumn - column + 1) * (toRow - row + 1) > MaximumMergedPositions) {
                    qWarning().noquote() << QStringLiteral("Merged block too large at %1,%2").arg(column).arg(row);
                } else {
                    growSheetToColumn(toColumn);
                    growSheetToRow(toRow);
                    sheet->mergeCellsFrom({column, row}, {toColumn, toRow}, {column, row});
                }
            }
        } catch (const Exception& e) {
            qWarning().noquote() << QStringLiteral("exception:%1").arg(e.reason());
        }
        ++table.column;
    }
}

void ODLoader::fitSheet(TSSheet* sheet, int column, int row) const
{
    if (!sheet)
        return;
    column = std::min(column, m_maximumColumns - 1);
    row = std::min(row, m_maximumRows - 1);
    if (column > sheet->maxColumns())
        sheet->setMaxColumns(column);
    if (row > sheet->maxRows())
        sheet->setMaxRows(row);
}

void ODLoader::keepFormula(TSSheet* sheet, int column, int row, const QString& text)
{
    if (m_formulaSheets.empty() || m_formulaSheets.back().get() != sheet)
        m_formulaSheets.emplace_back(sheet);
    const auto index = qint32(m_formulaSheets.size() - 1);
    // The cells of a repeated run, across or down, hold the same text: it is kept once.
    if (!m_formulas.empty()) {
        const PendingFormula& last = m_formulas.back();
        if (last.length == text.size() && QStringView(m_formulaCharacters).mid(last.start, last.length) == text) {
            m_formulas.push_back({index, column, row, last.length, last.start});
            return;
        }
    }
    m_formulas.push_back({index, column, row, qint32(text.size()), m_formulaCharacters.size()});
    m_formulaCharacters += text;
}

void ODLoader::storeFormulas()
{
    for (auto it = m_referencedExtents.cbegin(); it != m_referencedExtents.cend(); ++it)
        fitSheet(m_document->sheetWithName(it.key()), it->first, it->second);
    m_referencedExtents.clear();
    // A column of =A1+1, =A2+1 ... keeps one formula for the whole run.
    const TSDocument::SharingFormulas sharing(m_document.get());
    std::unique_ptr<TSSharedLiterals> literals;
    for (const PendingFormula& pending : m_formulas) {
        TSSheet* sheet = m_formulaSheets[std::size_t(pending.sheet)].get();
        // The number literals of one sheet's formulas are shared between them.
        if (!literals || literals->sheet() != sheet) {
            literals.reset();
            literals = std::make_unique<TSSharedLiterals>(sheet);
        }
        const QString text = m_formulaCharacters.mid(pending.start, pending.length);
        // A formula of one error literal is that error (an error constant as other
        // spreadsheets write one).
        TSExprError* error = TSExprError::expressionWithErrorString(text.mid(1));
        Ref<TSExpression> expression = error ? Ref<TSExpression>(error) : m_formulaParser->parseExpression(text, sheet);
        if (!expression)
            expression = TSExprString::stringWithString(text);
        adaptExpression(expression.get());
        try {
            sheet->setCellExpression(expression.get(), pending.column, pending.row, false);
        } catch (const Exception& e) {
            qWarning().noquote() << QStringLiteral("exception:%1").arg(e.reason());
        }
        checkExpression(expression.get(), sheet, pending.column, pending.row);
    }
    std::vector<PendingFormula>().swap(m_formulas);
    std::vector<Ref<TSSheet>>().swap(m_formulaSheets);
    m_formulaCharacters = QString();
}

void ODLoader::checkExpression(TSExpression* expression, TSSheet* sheet, int column, int row)
{
    if (!expression)
        return;
    const auto warn = [&](const QString& message, const QString& function) {
        if (m_delegate)
            m_delegate->openDocumentWarningSheet(TSLoaderProtocol::warningWithMessage(message, {function}), sheet,
                                                 sheet->columnAtIndex(column), sheet->rowAtIndex(row));
    };
    if (auto* missing = dynamic_cast<TSExprFuncNotAvailable*>(expression)) {
        warn(QStringLiteral("Unsupported function (%@)."), missing->name());
    } else if (auto* wrong = dynamic_cast<TSExprWrongNumberOfArguments*>(expression)) {
        warn(QStringLiteral("Wrong number of arguments (%@)."), wrong->name());
    } else if (auto* operation = dynamic_cast<TSExprOperation*>(expression)) {
        checkExpression(operation->leftExpression(), sheet, column, row);
        checkExpression(operation->rightExpression(), sheet, column, row);
    } else if (auto* wrapper = dynamic_cast<TSExprWrapper*>(expression)) {
        checkExpression(wrapper->expression(), sheet, column, row);
    } else if (auto* list = dynamic_cast<TSExprList*>(expression)) {
        for (const Ref<TSExpression>& item : list->expressions())
            checkExpression(item.get(), sheet, column, row);
    } else if (auto* function = dynamic_cast<TSFunction*>(expression)) {
        checkExpression(function->parameter(), sheet, column, row);
    }
}

// --- Conversions

namespace {

// Where the quoted text that opens at `start` ends (after its closing quote); the quote
// doubled stands for itself inside.
qsizetype quotedEnd(const QString& text, qsizetype start)
{
    const QChar quote = text[start];
    for (qsizetype i = start + 1; i < text.size(); ++i) {
        if (text[i] != quote)
            continue;
        if (i + 1 < text.size() && text[i + 1] == quote)
            ++i;
        else
            return i + 1;
    }
    return text.size();
}

} // namespace

QString ODLoader::parseFormula(const QString& formula)
{
    const qsizetype start = formula.indexOf(u'=');
    if (start < 0)
        return QString(QLatin1String(""));
    QString out;
    out.reserve(formula.size() - start);
    bool inReference = false;
    bool sheetNamed = false;
    for (qsizetype i = start; i < formula.size(); ++i) {
        const QChar c = formula[i];
        if ((c == u'"' && !inReference) || (c == u'\'' && inReference)) {
            // A text, or a quoted sheet name, stands as written, brackets and dots included.
            const qsizetype end = quotedEnd(formula, i);
            out += QStringView(formula).mid(i, end - i);
            i = end - 1;
        } else if (c == u'#') {
            // An error literal in the engine's spelling ("#N/A" is "#N/A!").
            qsizetype end = i + 1;
            while (end < formula.size() && (formula[end].isLetterOrNumber() || formula[end] == u'/'))
                ++end;
            if (end < formula.size() && (formula[end] == u'!' || formula[end] == u'?'))
                ++end;
            const QString engine = TSOpenFormula::engineErrorText(formula.mid(i, end - i));
            if (engine.isNull()) {
                out += c;
            } else {
                out += engine;
                i = end - 1;
            }
        } else if (c == u'[') {
            inReference = true;
            sheetNamed = false;
            if (i + 1 < formula.size() && formula[i + 1] == u'.') {
                ++i;
            } else {
                sheetNamed = true;
                // The engine's references name sheets without an absolute mark.
                if (i + 1 < formula.size() && formula[i + 1] == u'$')
                    ++i;
            }
        } else if (c == u']') {
            inReference = false;
        } else if (inReference && c == u':') {
            out += c;
            // The second corner may name the sheet again ([Sheet.G11:Sheet.G251]); our ranges
            // name it once, before the first corner.
            const qsizetype close = formula.indexOf(u']', i + 1);
            const qsizetype dot = close < 0 ? -1 : formula.lastIndexOf(u'.', close);
            if (dot > i)
                i = dot;
            sheetNamed = false;
        } else if (inReference && c == u'.') {
            if (sheetNamed) {
                out += u'!';
                sheetNamed = false;
            }
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<ODLoader::ReferenceCorner> ODLoader::referenceCorners(const QString& formula)
{
    std::vector<ReferenceCorner> corners;
    const qsizetype n = formula.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (formula[i] == u'"') {
            i = quotedEnd(formula, i) - 1;
            continue;
        }
        if (formula[i] != u'[')
            continue;
        // One corner after another up to the closing bracket: [$Sheet.$A$1:.B2]; a corner
        // that names no sheet is on the sheet of the one before it.
        QString bracketSheet;
        for (++i; i < n && formula[i] != u']';) {
            ReferenceCorner corner;
            corner.sheet = bracketSheet;
            if (formula[i] == u'$')
                ++i;
            if (i < n && formula[i] == u'\'') {
                const qsizetype end = quotedEnd(formula, i);
                corner.sheet = formula.mid(i + 1, end - i - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
                i = end;
            } else {
                const qsizetype dot = formula.indexOf(u'.', i);
                const qsizetype close = formula.indexOf(u']', i);
                if (dot > i && (close < 0 || dot < close)) {
                    corner.sheet = formula.mid(i, dot - i);
                    i = dot;
                }
            }
            if (i < n && formula[i] == u'.')
                ++i;
            if (i < n && formula[i] == u'$')
                ++i;
            int column = 0;
            qsizetype letters = 0;
            for (; i < n && formula[i].unicode() < 128 && formula[i].isLetter(); ++i, ++letters)
                column = std::min(column * 26 + (formula[i].toUpper().unicode() - 'A' + 1), 1'000'000);
            if (i < n && formula[i] == u'$')
                ++i;
            int row = 0;
            qsizetype digits = 0;
            for (; i < n && formula[i].isDigit() && formula[i].unicode() < 128; ++i, ++digits)
                row = std::min(row * 10 + (formula[i].unicode() - '0'), 100'000'000);
            bracketSheet = corner.sheet;
            if (letters > 0 && digits > 0)
                corners.push_back({corner.sheet, column - 1, row - 1});
            while (i < n && formula[i] != u':' && formula[i] != u']')
                ++i;
            if (i < n && formula[i] == u':')
                ++i;
        }
    }
    return corners;
}

void ODLoader::adaptExpression(TSExpression* expression)
{
    if (auto* operation = dynamic_cast<TSExprOperation*>(expression)) {
        adaptExpression(operation->leftExpression());
        adaptExpression(operation->rightExpression());
    } else if (auto* wrapper = dynamic_cast<TSExprWrapper*>(expression)) {
        adaptExpression(wrapper->expression());
    } else if (auto* list = dynamic_cast<TSExprList*>(expression)) {
        for (const Ref<TSExpression>& item : list->expressions())
            adaptExpression(item.get());
    } else if (auto* function = dynamic_cast<TSFunction*>(expression)) {
        TSExprList* parameter = function->parameter();
        adaptExpression(parameter);
        // This format's TEXT reads Excel's format codes, which the engine's reads when told so.
        if (dynamic_cast<TSFuncText*>(function) && parameter && parameter->count() == 2)
            parameter->addExpression(TSExprBoolean::booleanTrue());
    } else if (auto* call = dynamic_cast<TSExprCallError*>(expression)) {
        call->setName(TSOpenFormula::engineFunctionName(call->name()));
        adaptExpression(call->parameter());
    }
}

namespace {

// Reads an unsigned integer at i; false when no digit is there.
bool scanInt(const QString& text, qsizetype& i, int& value)
{
    const qsizetype begin = i;
    qint64 number = 0;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
        number = std::min<qint64>(number * 10 + (text[i].unicode() - '0'), 1'000'000'000);
        ++i;
    }
    value = int(number);
    return i > begin;
}

bool scanChar(const QString& text, qsizetype& i, QChar c)
{
    if (i < text.size() && text[i] == c) {
        ++i;
        return true;
    }
    return false;
}

} // namespace

QDateTime ODLoader::parseDate(const QString& text)
{
    qsizetype i = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    scanInt(text, i, year);
    if (scanChar(text, i, u'-') && scanInt(text, i, month) && scanChar(text, i, u'-'))
        scanInt(text, i, day);
    if (year < 1 || month < 1 || day < 1)
        return {};
    double fraction = 0.0;
    if (scanChar(text, i, u'T') && scanInt(text, i, hour) && scanChar(text, i, u':') && scanInt(text, i, minute)
        && scanChar(text, i, u':') && scanInt(text, i, second) && (scanChar(text, i, u'.') || scanChar(text, i, u','))) {
        // Any number of decimals, kept to the millisecond.
        double scale = 0.1;
        for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i, scale /= 10)
            fraction += (text[i].unicode() - '0') * scale;
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC).addMSecs(std::llround(fraction * 1000.0));
}

QDateTime ODLoader::parseTime(const QString& text)
{
    qsizetype i = 0;
    scanChar(text, i, u'-');
    if (!scanChar(text, i, u'P'))
        return {};
    bool inTime = false;
    double seconds = 0.0;
    while (i < text.size()) {
        if (scanChar(text, i, u'T')) {
            inTime = true;
            continue;
        }
        const qsizetype begin = i;
        while (i < text.size() && ((text[i].isDigit() && text[i].unicode() < 128) || text[i] == u'.'))
            ++i;
        bool ok = false;
        const double number = QStringView(text).mid(begin, i - begin).toDouble(&ok);
        if (!ok || i >= text.size() || number > 1e9)
            return {};
        const QChar unit = text[i++];
        if (unit == u'D' && !inTime)
            seconds += number * 86400.0;
        else if (unit == u'H' && inTime)
            seconds += number * 3600.0;
        else if (unit == u'M' && inTime)
            seconds += number * 60.0;
        else if (unit == u'S' && inTime)
            seconds += number;
        else if (!inTime && (unit == u'Y' || unit == u'M' || unit == u'W'))
            continue; // calendar lengths have no fixed duration; left out
        else
            return {};
    }
    const QDateTime dayZero(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return dayZero.addMSecs(qint64(std::llround(seconds * 1000.0)));
}

float ODLoader::floatFromString(const QString& text)
{
    return TSDimension(text).valueInPoint();
}

int ODLoader::intFromString(const QString& text, int defaultValue)
{
    if (text.isEmpty())
        return defaultValue;
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    int value = 0;
    scanInt(text, i, value);
    return negative ? -value : value;
}

bool ODLoader::boolFromString(const QString& text, bool defaultValue)
{
    if (text.isNull())
        return defaultValue;
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return defaultValue;
}

bool ODLoader::boolFromString(const QString& text, const QString& trueValue, bool defaultValue)
{
    if (text.isNull())
        return defaultValue;
    return text == trueValue;
}
