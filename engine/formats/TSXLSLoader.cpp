#include "TSXLSLoader.h"

#include "Exception.h"
#include "TSXLSCompoundDocument.h"
#include "TSCSVLoader.h"
#include "TSCell.h"
#include "TSChangeController.h"
#include "TSDocument.h"
#include "TSFormatter.h"
#include "TSLoaderProtocol.h"
#include "TSSheet.h"
#include "TSStandardFormatter.h"
#include "TSStyle.h"
#include "TSXLSColor.h"
#include "TSXLSData.h"
#include "TSXLSFormat.h"
#include "TSXLSFormulaParser.h"
#include "TSXLSPaperSizes.h"
#include "TSXLSReader.h"
#include "TSXLSRecord.h"
#include "TSXLSXfRecord.h"
#include "UserDefaults.h"
#include "PlenarLog.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <memory>

// The user default that recalculates, at the end of an import, what reads volatile formulas.
inline const QString TSUpdateTransientWhenLoaded = QStringLiteral("UpdateTransientWhenLoaded");

const QString TSXLSLoader::NotExcelFileReason = QStringLiteral("This is not a valid Excel file!");
const QString TSXLSLoader::NotExcel97Reason = QStringLiteral("Plenar can only handle documents in Excel 97 format!");
const QString TSXLSLoader::ProtectedReason = QStringLiteral("The importer can not handle protected Excel documents yet!");
const QString TSXLSLoader::CannotOpenReason = QStringLiteral("The importer couldn't open this Excel document!");
const QString TSXLSLoader::UnknownErrorReason = QStringLiteral("Unknown error!");
const QString TSXLSLoader::DamagedReason = QStringLiteral("This Excel document is damaged!");
const QString TSXLSLoader::CannotReadReason = QStringLiteral("The file could not be read!");
const QString TSXLSLoader::DamagedLogMessage = QStringLiteral("Excel import: the workbook is protected or damaged and could not be read.");
const QString TSXLSLoader::DamagedAdvice = QStringLiteral(
    "Open a backup copy of it, or open it in the program that made it and save it again in Excel 97 format.");
const QString TSXLSLoader::UnreadableDetail =
    QStringLiteral("Part of it could not be read: it is damaged, or holds something Plenar cannot read. ") + DamagedAdvice;
const QString TSXLSLoader::NoSheetsReason = QStringLiteral("This Excel document holds no sheets.");

namespace {

// Files open through the workbook's reader dispatch by the extensions "xls" and "xlt".
const bool readerRegistered = [] {
    TSDocument::setReader(QStringLiteral("TSXLSLoader"), [](const QString& path, QVariantMap* error) {
        return TSXLSLoader::documentWithPath(path, nullptr, error);
    });
    return true;
}();

// Progress goes out at most this often: a workbook has millions of records.
constexpr qint64 ProgressIntervalMs = 200;

// The code pages the import decodes, with the ICU converter names they stand for.
bool isSupportedCodepage(int codepage)
{
    switch (codepage) {
    case 367:
    case 850:
    case 852:
    case 932:
    case 1200:
    case 1250:
    case 1251:
    case 1252:
    case 1253:
    case 1254:
    case 1255:
    case 10000:
        return true;
    default:
        return false;
    }
}

} // namespace

TSXLSLoader::TSXLSLoader()
    : m_formulaParser(std::make_unique<TSXLSFormulaParser>())
    , m_colorMap(TSXLSColor::defaultColorMap())
    , m_paperSizes(TSXLSPaperSizes::paperSizes())
    , m_progressClock(std::make_unique<QElapsedTimer>())
{
    for (const TSXLSFormat::BuiltIn& format : TSXLSFormat::builtInFormats())
        m_formats.insert(format.index, builtInFormatterAtIndex(format.index));
}

TSXLSLoader::~TSXLSLoader() = default;

Ref<TSDocument> TSXLSLoader::documentWithPath(const QString& path, TSLoaderProtocol* delegate, QVariantMap* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = TSLoaderProtocol::errorWithReason(CannotReadReason, file.errorString());
        return nullptr;
    }
    QByteArray bytes = file.readAll();
    file.close();
    auto loader = makeRef<TSXLSLoader>();
    return loader->documentWithData(std::move(bytes), delegate, error);
}

Ref<TSDocument> TSXLSLoader::documentWithData(QByteArray file, TSLoaderProtocol* delegate, QVariantMap* error)
{
    m_delegate = delegate;
    QString damage;
    try {
        return importFile(file, error);
    } catch (const Exception& exception) {
        // Damage that the file's structure shows is named in the detail.
        if (exception.userInfo().value(TSXLSCompoundDocument::Damaged).toBool())
            damage = exception.reason();
    } catch (const std::exception&) {
    }
    // The internal reason (a read past some record's end) tells a user nothing: an encrypted
    // workbook and a damaged one both end here.
    qCWarning(plenarLog).noquote() << DamagedLogMessage;
    if (m_document)
        m_document->close();
    m_document = nullptr;
    if (!damage.isEmpty())
        fail(error, DamagedReason, damage + u' ' + DamagedAdvice);
    else if (m_protect && m_password)
        fail(error, ProtectedReason);
    else
        fail(error, CannotOpenReason, UnreadableDetail);
    return nullptr;
}

void TSXLSLoader::fail(QVariantMap* error, const QString& reason, const QString& detail)
{
    if (error)
        *error = TSLoaderProtocol::errorWithReason(reason, detail);
}

Ref<TSDocument> TSXLSLoader::readTextFile(const QByteArray& file, QVariantMap* error)
{
    // Every byte sequence is Latin-1 text, and the CSV reader takes every text.
    auto loader = makeRef<TSCSVLoader>();
    loader->setColumnDelimiter(QStringLiteral("\t"));
    Ref<TSDocument> document = loader->documentWithString(QString::fromLatin1(file), nullptr, -1);
    if (!document && !loader->error().isEmpty() && error)
        *error = loader->error();
    else if (!document)
        fail(error, NotExcelFileReason);
    return document;
}

Ref<TSDocument> TSXLSLoader::importFile(QByteArray& file, QVariantMap* error)
{
    m_updateTransient = UserDefaults::standard().boolForKey(TSUpdateTransientWhenLoaded);
    m_fileSize = quint64(file.size());
    if (!TSXLSData::isValidCompoundDocument(file)) {
        // A workbook of Excel 2 to 4 is a bare record stream; read as text it would be garbage.
        if (TSXLSData::startsWithBiffBof(file)) {
            fail(error, NotExcel97Reason);
            return nullptr;
        }
        return readTextFile(file, error);
    }

    // The reader has its own copy of the workbook stream; the rest of the file is not read
    // again, and holding it, or the stream once the sheets are read, would add its size to
    // the peak of the whole import.
    auto reader = std::make_unique<TSXLSReader>(file);
    file = QByteArray();
    m_structureDamage = reader->damage();
    // A workbook stream cut at a loop of its chain has lost what came after: its sheets
    // would open short, or empty, without a word.
    if (!m_structureDamage.isEmpty()) {
        fail(error, DamagedReason, m_structureDamage + u' ' + DamagedAdvice);
        return nullptr;
    }
    if (reader->status() != TSXLSReader::Status::Ok) {
        fail(error, NotExcel97Reason);
        return nullptr;
    }
    // The formula pass reads only formulas and their results; the rest of the stream can
    // go before it builds them.
    reader->keepSheetRecords({TSXLSRecordCode::Formula, TSXLSRecordCode::Formula4, TSXLSRecordCode::SharedFormula,
                              TSXLSRecordCode::Array, TSXLSRecordCode::String});
    m_version = reader->version();

    m_progressBase = 0.0f;
    m_progressScale = 1.0f;
    const bool completed = reader->readGlobals(*this);
    if (!completed)
        m_error = true;
    if (!m_error) {
        buildFonts();
        buildStyles();
    }
    if (!m_error && !m_boundsheets.empty()) {
        TSDocument* workbook = document();
        // Range references scan their cells once, when every sheet is there.
        workbook->setLoading(true);
        {
            // A column of =A1+1, =A2+1 ... keeps one formula for the whole run.
            const TSDocument::SharingFormulas sharing(workbook);
            TSChangeController::OpenTransaction transaction(changeController());
            readSheets(*reader);
            reader.reset();
        }
        workbook->setLoading(false);
        workbook->finishLoading();
        finishImport();
        // The import's transaction held the cells it evaluated until now.
        workbook->compactCells();
    }
    // An empty workbook would hide that nothing of the file was read.
    if (m_error || m_boundsheets.empty()) {
        if (m_document)
            m_document->close();
        m_document = nullptr;
    }
    if (!m_document) {
        if (!m_error && m_boundsheets.empty())
            fail(error, NoSheetsReason, QStringLiteral("Its workbook lists no sheet to read. ") + DamagedAdvice);
        else
            fail(error, DamagedReason, UnreadableDetail);
        return nullptr;
    }
    return m_document;
}

void TSXLSLoader::finishImport()
{
    TSChangeController* controller = m_changeController.get();
    if (!controller)
        return;
    // A formula evaluated when it was set may have read cells whose formulas came later in
    // the file; every queued cell is evaluated again, in dependency order with the rest.
    for (const Ref<TSCell>& cell : m_calculatedCells)
        controller->addChangedCell(cell.get());
    for (const Ref<TSCell>& cell : m_calculatedCells)
        cell->collectObserver(controller);
    controller->fireChanges();
    m_calculatedCells.clear();
}

void TSXLSLoader::reportProgress(float progress)
{
    if (!m_delegate)
        return;
    const qint64 now = m_progressClock->isValid() ? m_progressClock->elapsed() : 0;
    if (m_lastProgress >= 0 && now - m_lastProgress < ProgressIntervalMs)
        return;
    if (!m_progressClock->isValid())
        m_progressClock->start();
    m_lastProgress = now;
    m_delegate->setProgress(progress);
}

// --- Lookups

TSDocument* TSXLSLoader::document()
{
    if (!m_document) {
        m_document = makeRef<TSDocument>();
        // A workbook without DATEMODE record counts its dates in the 1900 system, as Excel does.
        QVariantMap settings = m_document->settings();
        settings.insert(QStringLiteral("dateOffset"), TSXLSDateModeRecord::Offset1900);
        m_document->setSettings(settings);
        if (!m_hasDateMode)
            m_dateOffset = TSXLSDateModeRecord::Offset1900;
    }
    return m_document.get();
}

TSChangeController* TSXLSLoader::changeController()
{
    if (!m_changeController) {
        m_changeController = makeRef<TSChangeController>();
        m_changeController->beginWithObject(nullptr);
        m_changeController->setCheckCircular(false);
    }
    return m_changeController.get();
}

void TSXLSLoader::addCalculatedCell(TSCell* cell)
{
    m_calculatedCells.emplace_back(cell);
}

QString TSXLSLoader::sharedStringAtIndex(quint32 index) const
{
    return index < quint32(m_sharedStrings.size()) ? m_sharedStrings[qsizetype(index)] : QStringLiteral("");
}

const TSXLSXfRecord* TSXLSLoader::extendedFormatAtIndex(int index) const
{
    return index >= 0 && size_t(index) < m_extendedFormats.size() ? m_extendedFormats[size_t(index)].get() : nullptr;
}

TSStyle* TSXLSLoader::styleOfExtendedFormat(int index) const
{
    return index >= 0 && size_t(index) < m_xfStyles.size() ? m_xfStyles[size_t(index)].get() : nullptr;
}

QColor TSXLSLoader::colorAtIndex(int index) const
{
    if (index == 0x7FFF)
        return Qt::black;
    if (index >= 0 && index < m_colorMap.size())
        return m_colorMap[index];
    return QColor();
}

std::optional<QFont> TSXLSLoader::fontAtIndex(int index) const
{
    const int position = index < 5 ? index : index - 1;
    if (index < 0 || position >= m_fonts.size())
        return std::nullopt;
    return m_fonts[position];
}

QColor TSXLSLoader::fontColorAtIndex(int index) const
{
    const int position = index < 5 ? index : index - 1;
    if (index < 0 || position >= m_fontColors.size())
        return Qt::black;
    return m_fontColors[position];
}

TSFormatter* TSXLSLoader::formatAtIndex(int index) const
{
    const auto found = m_formats.constFind(index);
    if (found != m_formats.constEnd() && *found)
        return found->get();
    return TSStandardFormatter::formatter();
}

// --- Workbook globals

void TSXLSLoader::handleRecord(const TSXLSRecord& record)
{
    if (m_fileSize)
        reportProgress(m_progressBase + m_progressScale * float(double(record.offset()) / double(m_fileSize)));
}

void TSXLSLoader::handleBoundsheet(const TSXLSBoundsheetRecord& record)
{
    auto sheet = makeRef<TSSheet>(QString());
    sheet->setStoredName(record.sheetName());
    sheet->setVisible(record.visibility() == 0);
    m_boundsheets.push_back({record, sheet, std::nullopt});
    document()->addSheet(sheet.get());
}

void TSXLSLoader::handleCodepage(const TSXLSCodepageRecord& record)
{
    const int codepage = record.codepageIdentifier();
    if (isSupportedCodepage(codepage)) {
        m_codepage = codepage;
        return;
    }
    if (m_delegate)
        m_delegate->openDocumentWarning(TSLoaderProtocol::warningWithReason(
            QStringLiteral("The code page %1 for text encoding is not supported.")
                .arg(QString::number(codepage, 16).toUpper().rightJustified(4, u'0')),
            QStringLiteral("Using installation-specific encoding instead.")));
}

void TSXLSLoader::handleDateMode(const TSXLSDateModeRecord& record)
{
    m_hasDateMode = true;
    m_dateOffset = record.dateOffset();
    TSDocument* workbook = document();
    QVariantMap settings = workbook->settings();
    settings.insert(QStringLiteral("dateOffset"), m_dateOffset);
    workbook->setSettings(settings);
}

void TSXLSLoader::handleFont(const TSXLSFontRecord& record)
{
    m_fontRecords.push_back(record);
}

void TSXLSLoader::handleFormat(const TSXLSFormatRecord& record)
{
    const int index = record.formatIndex();
    // The built-in currency and accounting formats follow the user's currency.
    if ((index >= 5 && index <= 8) || (index >= 41 && index <= 44))
        return;
    const QString code = record.stringWithVersion(m_version, m_codepage);
    Ref<TSFormatter> formatter;
    if (code.toUpper() == QLatin1String("GENERAL"))
        formatter = TSStandardFormatter::formatter();
    else
        formatter = formatterForString(code, document()->locale());
    m_formats.insert(index, formatter);
}

void TSXLSLoader::handlePalette(const TSXLSPaletteRecord& record)
{
    QList<QColor> map = m_colorMap;
    const int count = record.numberOfColors();
    for (int i = 0; i < count; ++i) {
        const int index = TSXLSColor::FirstPaletteIndex + i;
        if (index >= map.size())
            throw Exception(Exception::RangeError,
                            QStringLiteral("The palette holds %1 colours, more than the colour map.").arg(count));
        map[index] = record.colorAtIndex(i);
    }
    m_colorMap = map;
}

bool TSXLSLoader::handleXf(const TSXLSXfRecord& record)
{
    std::unique_ptr<TSXLSXfRecord> kept = TSXLSXfRecord::recordWithRecord(record, m_version);
    if (kept->layout() == TSXLSXfRecord::Layout::Unexpected) {
        m_error = true;
        return false;
    }
    m_extendedFormats.push_back(std::move(kept));
    return true;
}

void TSXLSLoader::handleSharedStrings(const QStringList& strings)
{
    m_sharedStrings += strings;
}

void TSXLSLoader::handleSupbook(const TSXLSSupbookRecord& record)
{
    m_formulaParser->addSupbook(record);
}

void TSXLSLoader::handleExternName(const TSXLSExternNameRecord& record)
{
    m_formulaParser->addExternName(record);
}

void TSXLSLoader::handleExternSheet(const TSXLSExternSheetRecord& record)
{
    m_formulaParser->setExternSheet(record);
}

void TSXLSLoader::handleName(const TSXLSNameRecord& record)
{
    m_formulaParser->addName(record);
}

void TSXLSLoader::handleProtect(bool isProtected)
{
    if (isProtected)
        m_protect = true;
}

void TSXLSLoader::handlePassword()
{
    m_password = true;
}
