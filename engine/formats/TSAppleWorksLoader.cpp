/*
 * Turns an AppleWorks spreadsheet into a TSDocument by asking an AppleWorks application, through
 * AppleWorksHost, for what it shows in the cells. The static entry point picks the application and
 * hands over to a fresh loader, which first needs the function-name parser and time formats read
 * from a mapping document. It then opens the user's file, sizes the sheet, gathers cell properties
 * into a table keyed by cell name, and fills the sheet from that table with the AppleWorks parser
 * installed in the document. The mapping is shared by later imports in the process, while the
 * other working state belongs to one loader. Failures before the sheet is built give a null
 * document and a reason; later ones are logged or sent to the delegate as warnings.
 */
#include "TSAppleWorksLoader.h"

#include "AppleWorksHost.h"
#include "TSCell.h"
#include "TSChangeController.h"
#include "TSColumn.h"
#include "TSCustomDateFormatter.h"
#include "TSDateFormatter.h"
#include "TSDocument.h"
#include "TSExprDate.h"
#include "TSExprError.h"
#include "TSExprString.h"
#include "TSFunctionRegistry.h"
#include "TSICUSupport.h"
#include "TSLoaderProtocol.h"
#include "TSLocale.h"
#include "TSNumberFormatter.h"
#include "TSParser.h"
#include "TSPercentFormatter.h"
#include "TSRow.h"
#include "TSScientificFormatter.h"
#include "TSSheet.h"
#include "TSStyle.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QFont>
#include <QRegularExpression>
#include <QTimeZone>

#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <memory>

namespace {

// The variable exists to run this lambda during static initialisation, so the reader is known to
// TSDocument without an explicit call. The loader name is the key it is registered under.
const bool readerRegistered = [] {
    TSDocument::setDelegatingReader(QStringLiteral("TSAppleWorksLoader"),
                                    [](const QString& path, TSLoaderProtocol* delegate, QVariantMap* error) {
                                        return TSAppleWorksLoader::documentWithPath(path, delegate, error);
                                    });
    return true;
}();

// Not owned: whoever installs a host must keep it alive while imports use it. Null selects the
// system host.
AppleWorksHost* installedHost = nullptr;

// Made once per process, on the first import whose mapping step succeeds.
struct SharedMapping {
    // Doubles as the sign that the mapping was read: parser() tries again for as long as this is
    // null.
    Ref<TSParser> parser;
    // Keyed by format code such as "12hr", with the maps built by timeFormatEntry as values. It is
    // set together with the parser.
    QVariantMap timeFormats;
};
SharedMapping& shared()
{
    static SharedMapping mapping;
    return mapping;
}

// Used both as the property name asked of the host and as the key in a cell's map.
const QString FormulaProperty = QStringLiteral("formula");
const QString FormatProperty = QStringLiteral("format");
const QString WrapKey = QStringLiteral("wrap");
// This key and the three below belong to a time-format entry, written by timeFormatEntry and read
// by applyValueAndFormat. The pattern is present in each entry; the others are left out when they
// do not apply.
const QString FormatStringKey = QStringLiteral("formatString");
const QString PrefixKey = QStringLiteral("prefix");
const QString SuffixKey = QStringLiteral("suffix");
const QString MeridiemKey = QStringLiteral("meridiem");

const QStringList& properties()
{
    // The formula must stay first: readProperties creates a cell's map while reading the first
    // property and drops later properties of cells that have no map.
    static const QStringList list{FormulaProperty,          FormatProperty,           QStringLiteral("color"),
                                  QStringLiteral("size"),   QStringLiteral("style"),  QStringLiteral("fill color"),
                                  QStringLiteral("alignment"), QStringLiteral("decimal places"),
                                  QStringLiteral("commas"), QStringLiteral("parentheses")};
    return list;
}

// The time each time-format row of the mapping document shows, and its pattern.
struct TimeFormat {
    // Compared with the first column of the mapping document, and later with the format code of a
    // cell.
    const char* key;
    const char* time;
    const char* pattern;
};
// A pattern starting with h marks a 12-hour format, and timeFormatEntry looks for a morning or
// afternoon text in those alone.
constexpr TimeFormat TimeFormatTable[] = {
    {"12hr", "11:22", "h:mm"},
    {"12+s", "11:22:33", "h:mm:ss"},
    {"24hr", "22:33", "k:mm"},
    {"24+s", "22:33:44", "k:mm:ss"},
};

QString cellName(int column, int row)
{
    // The key of CellTable. Callers pass zero-based indexes, so those that count from 1 must
    // subtract first or they would address a neighbouring cell.
    return TSColumn::stringForIndex(column) + TSRow::stringForIndex(row);
}

bool isList(const QVariant& item)
{
    return item.typeId() == QMetaType::QVariantList || item.typeId() == QMetaType::QStringList;
}

QString textOf(const QVariant& item)
{
    // Lists are turned away before the conversion test because Qt also counts a string list as
    // convertible to a string. Callers read the empty result as "no text".
    return isList(item) || !item.canConvert<QString>() ? QString() : item.toString();
}

QStringList textsOf(const QVariantList& items)
{
    // Nested lists and empty items are dropped, so the result can be shorter than the input and
    // positions may shift. A colour that loses a component this way is later refused by
    // colorComponents.
    QStringList texts;
    for (const QVariant& item : items)
        if (const QString text = textOf(item); !text.isEmpty())
            texts.append(text);
    return texts;
}

bool hasAlphanumeric(const QString& text)
{
    // Used with hasLetter to decide whether a text is worth parsing as a number: "12.5" qualifies,
    // "--" has no digit or letter, and "n/a" has letters.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

bool hasLetter(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

// AppleWorks separates arguments with commas where the decimal separator is a point; the
// parser wants semicolons. Commas inside quoted texts are text and stay.
QString withSemicolons(const QString& formula)
{
    // For example =IF(A1,"x,y",2) becomes =IF(A1;"x,y";2). A doubled quote inside a text flips the
    // flag twice and so leaves it unchanged.
    QString out = formula;
    bool quoted = false;
    for (QChar& c : out) {
        if (c == u'"')
            quoted = !quoted;
        else if (c == u',' && !quoted)
            c = u';';
    }
    return out;
}

// The morning and afternoon texts of the user's locale.
QStringList meridiemTexts()
{
    // The result has two entries with the morning first, whichever path is taken, so that an index
    // into it can stand for the half of the day in takeMeridiem.
    UErrorCode status = U_ZERO_ERROR;
    const icu::DateFormatSymbols symbols(resolvedLocale(QString()), status);
    if (U_FAILURE(status))
        return {QStringLiteral("AM"), QStringLiteral("PM")};
    int32_t count = 0;
    const icu::UnicodeString* texts = symbols.getAmPmStrings(count);
    QStringList result;
    for (int32_t i = 0; i < count && i < 2; ++i)
        result.append(toQString(texts[i]));
    if (result.size() < 2)
        return {QStringLiteral("AM"), QStringLiteral("PM")};
    return result;
}

// Removes the first morning or afternoon text from `text`; 0 for the morning, 1 for the
// afternoon, -1 when neither is there.
int takeMeridiem(QString& text, const QStringList& meridiem)
{
    for (int i = 0; i < meridiem.size(); ++i) {
        const qsizetype at = text.indexOf(meridiem[i], 0, Qt::CaseInsensitive);
        // An empty designator would be found at position 0 of whatever text is given, so it must
        // not count as a match.
        if (at >= 0 && !meridiem[i].isEmpty()) {
            text.remove(at, meridiem[i].size());
            return i;
        }
    }
    return -1;
}

QString quoted(const QString& text)
{
    // Makes a literal for a date pattern, where letters outside quotes are fields: o'clock becomes
    // 'o''clock'. Empty text gives nothing at all, because two quotes in a row would stand for an
    // apostrophe.
    return text.isEmpty() ? QString() : u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// One entry of the time-format table from the text AppleWorks shows for the mapping
// document's time. A morning designator the locale writes is the pattern letter, not
// literal text, so that afternoon times show theirs.
QVariantMap timeFormatEntry(const TimeFormat& format, const QString& shown, const QStringList& meridiem)
{
    // With the 12hr row shown as "11:22 AM" and the texts AM and PM, the prefix is empty and the
    // suffix is " AM". Splitting leaves " " before the designator and nothing after it, so the
    // pattern becomes h:mm' 'a, the meridiem flag is set and the stored suffix is a single blank.
    QVariantMap entry;
    const QString time = QString::fromLatin1(format.time);
    const QString pattern = QString::fromLatin1(format.pattern);
    const qsizetype at = shown.indexOf(time);
    // The sample time is not in the shown text, so nothing can be learned about its surroundings
    // and the plain pattern is used.
    if (at < 0) {
        entry.insert(FormatStringKey, pattern);
        return entry;
    }
    QString prefix = shown.left(at);
    QString suffix = shown.mid(at + time.size());
    QString formatString;
    const bool twelveHours = pattern.startsWith(u'h');
    int inPrefix = -1;
    int inSuffix = -1;
    QString prefixBefore, prefixAfter, suffixBefore, suffixAfter;
    // Cuts a part around the first designator found in it, ignoring case. When there is none it
    // returns -1 and leaves both outputs empty.
    auto split = [&](const QString& part, QString* before, QString* after) {
        for (const QString& designator : meridiem) {
            const qsizetype d = designator.isEmpty() ? -1 : part.indexOf(designator, 0, Qt::CaseInsensitive);
            if (d >= 0) {
                *before = part.left(d);
                *after = part.mid(d + designator.size());
                return int(d);
            }
        }
        return -1;
    };
    if (twelveHours) {
        // The suffix is searched only when the prefix has no designator, so the pattern gets at
        // most one letter a.
        inPrefix = split(prefix, &prefixBefore, &prefixAfter);
        if (inPrefix < 0)
            inSuffix = split(suffix, &suffixBefore, &suffixAfter);
    }
    if (inPrefix >= 0)
        formatString = quoted(prefixBefore) + u'a' + quoted(prefixAfter) + pattern + quoted(suffix);
    else if (inSuffix >= 0)
        formatString = quoted(prefix) + pattern + quoted(suffixBefore) + u'a' + quoted(suffixAfter);
    else
        formatString = quoted(prefix) + pattern + quoted(suffix);
    entry.insert(FormatStringKey, formatString);
    if (inPrefix >= 0 || inSuffix >= 0)
        entry.insert(MeridiemKey, true);
    // What a value's text carries around the time, less the designator.
    if (inPrefix >= 0)
        prefix = prefixBefore + prefixAfter;
    // The designator is left out because applyValueAndFormat takes it from the text before
    // removing prefix and suffix. A stored " AM" would not match what remains of "3:05 PM".
    if (inSuffix >= 0)
        suffix = suffixBefore + suffixAfter;
    if (!prefix.isEmpty())
        entry.insert(PrefixKey, prefix);
    if (!suffix.isEmpty())
        entry.insert(SuffixKey, suffix);
    return entry;
}

// The ISO-like text form of a date, which parseDate reads back.
QString isoText(const QDateTime& date)
{
    // An invalid date gives an empty text, which parseDate answers with an invalid date again.
    // Fractions of a second are lost.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// A long or full date in the user's locale, as the system's date reader takes it.
QDateTime systemDate(const QString& text, icu::DateFormat::EStyle style)
{
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(style, resolvedLocale(QString())));
    if (!format)
        return {};
    // Without this the text would be read as midnight in the local time zone, and the later
    // conversion to UTC could move it to the neighbouring day.
    format->setTimeZone(*icu::TimeZone::getGMT());
    format->setLenient(true);
    UErrorCode status = U_ZERO_ERROR;
    const UDate date = format->parse(toUnicode(text), status);
    if (U_FAILURE(status))
        return {};
    // ICU counts dates in milliseconds since 1970, the same origin Qt uses here, so no shift is
    // needed.
    return QDateTime::fromMSecsSinceEpoch(qint64(date), Qt::UTC);
}

} // namespace

TSAppleWorksLoader::TSAppleWorksLoader() = default;
TSAppleWorksLoader::~TSAppleWorksLoader() = default;

const QString& TSAppleWorksLoader::noAppleWorksReason()
{
    static const QString text = QStringLiteral("You need AppleWorks 6 to open it with Plenar!");
    return text;
}

const QString& TSAppleWorksLoader::noMappingReason()
{
    static const QString text = QStringLiteral("The file for the function name mapping could not be opened!");
    return text;
}

const QString& TSAppleWorksLoader::notOpenedReason()
{
    static const QString text = QStringLiteral("It could not be opened with AppleWorks for import!");
    return text;
}

void TSAppleWorksLoader::setHost(AppleWorksHost* host)
{
    // The pointer is kept as it is, without taking ownership. Passing null goes back to the system
    // host.
    installedHost = host;
}

AppleWorksHost& TSAppleWorksLoader::host()
{
    return installedHost ? *installedHost : AppleWorksHost::system();
}

QString TSAppleWorksLoader::findAppleWorks(AppleWorksHost& host, const QString& path)
{
    // A fixed name is tried first. The application the system would open the file with is a second
    // choice, accepted only if its name starts with "AppleWorks" and the host has it. An empty
    // result means there is none.
    const QString preferred = QStringLiteral("AppleWorks 6");
    if (host.hasApplication(preferred))
        return preferred;
    const QString fallback = host.defaultApplicationForFile(path);
    if (fallback.isEmpty())
        return {};
    qInfo("default application:%s", qPrintable(fallback));
    if (fallback.startsWith(QLatin1String("AppleWorks")) && host.hasApplication(fallback))
        return fallback;
    return {};
}

Ref<TSDocument> TSAppleWorksLoader::documentWithPath(const QString& path, TSLoaderProtocol* delegate, QVariantMap* error)
{
    const QString application = findAppleWorks(host(), path);
    if (application.isEmpty()) {
        if (error)
            *error = {{TSLoaderProtocol::Reason, noAppleWorksReason()}};
        return nullptr;
    }
    // A loader serves one import, so column counts, currency texts and the delegate cannot leak
    // into the next one. Only the shared mapping outlives it.
    TSAppleWorksLoader loader;
    return loader.documentWithPath(path, application, delegate, error);
}

QString TSAppleWorksLoader::mappingDocumentPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Resources/AppleWorks/Mapping.cwk");
}

QVariantMap TSAppleWorksLoader::timeFormats()
{
    // Empty until an import has read the mapping document, and again after forgetMapping.
    return shared().timeFormats;
}

void TSAppleWorksLoader::forgetMapping()
{
    // The next import opens the mapping document again, because the parser is null once more.
    shared() = SharedMapping();
}

TSParser* TSAppleWorksLoader::parser()
{
    SharedMapping& mapping = shared();
    // If the document cannot be opened or its grid cannot be read, nothing is stored: the caller
    // gets null and a later import makes a new attempt. An opened mapping document is closed in
    // both outcomes.
    if (!mapping.parser) {
        AppleWorksHost& apple = host();
        const QString path = mappingDocumentPath();
        if (const std::optional<QString> document = apple.open(m_application, path)) {
            if (const AppleWorksHost::Answer grid = apple.formulaGrid(m_application, *document)) {
                auto parser = makeRef<TSParser>(TSLocale::appleWorksLocale());
                const TSFunctionTable& engine = parser->functions();
                TSFunctionTable table;
                QVariantMap formats;
                const QStringList meridiem = meridiemTexts();
                for (qsizetype row = 0; row < grid->size(); ++row) {
                    const QVariant& line = grid->at(row);
                    const QVariantList items = line.toList();
                    if (!isList(line) || items.size() < 2)
                        continue;
                    const QString a = textOf(items[0]);
                    const QString b = textOf(items[1]);
                    // The first ten rows are reserved for time formats. They skip the function
                    // code below even when their key matches no table entry.
                    if (row < 10) {
                        for (const TimeFormat& format : TimeFormatTable)
                            if (a == QLatin1String(format.key))
                                formats.insert(a, timeFormatEntry(format, b, meridiem));
                        continue;
                    }
                    // The first column names a function of the engine and the second holds an
                    // AppleWorks formula using it. With "round" and "=Round(1)" the bracket is at
                    // 6, the five characters from 1 give "Round", and ROUND is entered for the
                    // engine's function. Rows without a formula, bracket or known engine name are
                    // passed over.
                    const qsizetype open = b.indexOf(u'(');
                    if (!b.startsWith(u'=') || a.isEmpty() || open < 0)
                        continue;
                    if (const TSFunctionClass* function = engine.value(a.toUpper()))
                        // The parser looks names up in upper case.
                        table.insert(b.mid(1, open - 1).trimmed().toUpper(), function);
                }
                // The AppleWorks names are collected in a table of their own and installed after
                // the loop, so that lookups by engine name work up to the last row.
                parser->setFunctions(table);
                mapping.parser = parser;
                mapping.timeFormats = formats;
            }
            apple.close(m_application, *document);
        }
    }
    // Needed on each call, even with a cached mapping, because the prefix and suffix are members
    // of the loader and a new loader has not worked them out yet.
    findCurrencyPlacement();
    return mapping.parser.get();
}

void TSAppleWorksLoader::findCurrencyPlacement()
{
    m_currencyPrefix.clear();
    m_currencySuffix.clear();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createCurrencyInstance(resolvedLocale(QString()), status));
    if (U_FAILURE(status) || !format)
        return;
    icu::UnicodeString out;
    format->format(123.0, out);
    const QString formatted = toQString(out);
    const QString separator = TSLocale::defaultLocale().value(NSDecimalSeparator).toString();
    // Formats 123 as money and takes what surrounds the number: "$123.00" gives the prefix "$",
    // and "123,00 €" gives the suffix " €". A currency written without two decimals does not
    // contain the sample, and both texts stay empty.
    const QString sample = QStringLiteral("123") + separator + QStringLiteral("00");
    const qsizetype at = formatted.indexOf(sample);
    if (at < 0)
        return;
    if (at > 0)
        m_currencyPrefix = formatted.left(at);
    if (at + sample.size() < formatted.size())
        m_currencySuffix = formatted.mid(at + sample.size());
}

QDateTime TSAppleWorksLoader::parseDate(const QString& text)
{
    // Scans as far as the parts match; the parts not read count 0.
    int parts[6] = {0, 0, 0, 0, 0, 0};
    // The separator expected before each part; the first has none. "2004-03-05T10:20" fills 2004,
    // 3, 5, 10 and 20 and leaves the seconds at 0. Text after the last part read is ignored.
    static const QChar separators[6] = {u'\0', u'-', u'-', u'T', u':', u':'};
    qsizetype at = 0;
    auto skipBlanks = [&] {
        while (at < text.size() && text[at].isSpace())
            ++at;
    };
    for (int i = 0; i < 6; ++i) {
        if (i > 0) {
            skipBlanks();
            if (at >= text.size() || text[at] != separators[i])
                break;
            ++at;
        }
        skipBlanks();
        const qsizetype start = at;
        if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
            ++at;
        while (at < text.size() && text[at].isDigit())
            ++at;
        bool ok = false;
        const int value = text.mid(start, at - start).toInt(&ok);
        if (!ok) {
            at = start;
            break;
        }
        parts[i] = value;
    }
    // Year, month and day are required, while a missing time means midnight. A negative number
    // passes the scan and is refused here.
    if (parts[0] <= 0 || parts[1] <= 0 || parts[2] <= 0)
        return {};
    const QDate date(parts[0], parts[1], parts[2]);
    const QTime time(parts[3], parts[4], parts[5]);
    // Refuses dates that match the form but do not exist, such as 30 February or hour 25.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

void TSAppleWorksLoader::setProgress(float progress)
{
    if (m_delegate)
        m_delegate->setProgress(progress);
}

void TSAppleWorksLoader::warn(const QString& message, const QString& argument, TSSheet* sheet, int column, int row)
{
    // Callers need not check for a delegate; without one the message is dropped. Column and row
    // are the zero-based position of the cell being filled.
    if (m_delegate)
        m_delegate->openDocumentWarningSheet(TSLoaderProtocol::warningWithMessage(message, {argument}), nullptr,
                                             sheet->columnAtIndex(column), sheet->rowAtIndex(row));
}

Ref<TSDocument> TSAppleWorksLoader::documentWithPath(const QString& path, const QString& application,
                                                     TSLoaderProtocol* delegate, QVariantMap* error)
{
    auto failWith = [&](const QString& reason) -> Ref<TSDocument> {
        if (error)
            *error = {{TSLoaderProtocol::Reason, reason}};
        return nullptr;
    };
    m_delegate = delegate;
    // Decides in applyValueAndFormat whether commas in formulas separate arguments or belong to
    // numbers.
    m_decimalComma = TSLocale::defaultLocale().value(NSDecimalSeparator).toString() == u",";
    // Must be set before parser() is called, which opens the mapping document with this
    // application.
    m_application = application;
    TSParser* appleParser = parser();
    if (!appleParser)
        return failWith(noMappingReason());
    AppleWorksHost& apple = host();
    const std::optional<QString> opened = apple.open(m_application, path);
    if (!opened)
        return failWith(notOpenedReason());
    const QString& document = *opened;

    auto workbook = makeRef<TSDocument>();
    m_document = workbook.get();
    // Holds the document's own parser while the AppleWorks one takes its place. Cells are parsed
    // through the document, so the exchange has to surround the whole filling loop.
    Ref<TSParser> ownParser(workbook->parser());
    workbook->setParser(appleParser);
    auto sheetRef = makeRef<TSSheet>();
    workbook->addSheet(sheetRef.get());
    TSSheet* sheet = sheetRef.get();

    // The number of widths is the column count that the property queries and the filling loop run
    // to. The sheet is given the highest index, one less than the count. A failed query does not
    // stop the import.
    if (const AppleWorksHost::Answer widths = apple.widths(m_application, document)) {
        m_maxColumns = int(widths->size());
        sheet->setMaxColumns(m_maxColumns - 1);
        for (int i = 0; i < m_maxColumns; ++i)
            sheet->setColumnWidth(widths->at(i).toFloat(), i);
    } else {
        qWarning("Can't query the column width and count!");
    }
    setProgress(0.05f);
    if (const AppleWorksHost::Answer heights = apple.heights(m_application, document)) {
        m_maxRows = int(heights->size());
        sheet->setMaxRows(m_maxRows - 1);
        for (int i = 0; i < m_maxRows; ++i) {
            sheet->setRowHeight(heights->at(i).toFloat(), i);
            // The height comes from AppleWorks, so automatic sizing is turned off for the row.
            sheet->setAutomaticRowHeight(false, i);
        }
    } else {
        qWarning("Can't query the row height and count!");
    }
    setProgress(0.1f);

    CellTable cells;
    // Has to run before readWrap, which adds to cells found in the table and creates none.
    readProperties(document, cells);
    readWrap(document, cells);
    // Must be known before the first cell is filled, since date and time texts are parsed relative
    // to it.
    m_dateOffset = workbook->dateOffset();

    for (int row = 0; row < m_maxRows; ++row) {
        setProgress(0.5f + 0.4f * float(row) / float(m_maxRows));
        for (int column = 0; column < m_maxColumns; ++column) {
            const auto found = cells.constFind(cellName(column, row));
            if (found == cells.constEnd() || found->isEmpty())
                continue;
            applyCell(sheet, column, row, *found);
        }
    }
    // From here on the document understands its usual function names again, not those of
    // AppleWorks.
    workbook->setParser(ownParser.get());

    // Cells were calculated one by one as they were filled, row by row, so a formula may have been
    // worked out before cells further down existed. This pass gathers the filled cells and fires
    // their changes together, once the sheet is complete.
    auto controller = makeRef<TSChangeController>();
    controller->setCheckCircular(false);
    for (int row = 0; row <= sheet->maxRows() && row < int(sheet->rows().size()); ++row) {
        if (!sheet->rowAtIndex(row))
            continue;
        for (int column = 0; column <= sheet->maxColumns(); ++column)
            if (TSCell* cell = sheet->cellAtColumnIndex(column, row); cell && (cell->hasContent() || !cell->isEmpty()))
                cell->collectObserver(controller.get());
    }
    controller->fireChanges();
    setProgress(0.95f);
    // The pointer does not own the document, which now passes to the caller.
    m_document = nullptr;
    return workbook;
}

void TSAppleWorksLoader::readProperties(const QString& document, CellTable& cells)
{
    // The host is asked for one property of one column at a time, with columns counted from 1. The
    // answer holds one item per row. If the formula query fails for a column, its cells get no
    // maps and the column is not filled, even if other properties could be read.
    AppleWorksHost& apple = host();
    const QStringList& names = properties();
    const int count = int(names.size());
    for (int k = 0; k < count; ++k) {
        const QString& property = names[k];
        for (int c = 1; c <= m_maxColumns; ++c) {
            const AppleWorksHost::Answer items = apple.columnProperty(m_application, document, c, property);
            if (!items) {
                qWarning("Can't query the property:%s for column %d!", qPrintable(property), c);
                continue;
            }
            const int n = int(items->size());
            for (int r = 1; r <= n; ++r) {
                setProgress(0.1f + 0.35f * (float(k) + (float(c) + float(r) / float(n)) / float(m_maxColumns)) / float(count));
                const QString name = cellName(c - 1, r - 1);
                if (k == 0)
                    cells.insert(name, QVariantMap());
                const auto cell = cells.find(name);
                if (cell == cells.end())
                    continue;
                const QVariant& item = items->at(r - 1);
                if (isList(item)) {
                    const QVariantList list = item.toList();
                    // Style arrives one level deeper than the other lists: its first element is
                    // itself the list of style names. Colours are flat lists of three components.
                    const QStringList texts = property == QLatin1String("style")
                                                  ? (list.isEmpty() ? QStringList() : textsOf(list.first().toList()))
                                                  : textsOf(list);
                    cell->insert(property, texts);
                } else if (const QString text = textOf(item); !text.isEmpty()) {
                    // An empty text is not stored, so a cell without properties keeps an empty map
                    // and is skipped when the sheet is filled.
                    cell->insert(property, text);
                }
            }
        }
    }
}

void TSAppleWorksLoader::readWrap(const QString& document, CellTable& cells)
{
    const AppleWorksHost::Answer grid = host().wrapGrid(m_application, document);
    if (!grid) {
        qWarning("Can't query the property:wrap!");
        return;
    }
    const int n = int(grid->size());
    // The first row and first column of this grid are not cells, so both counters start at 2 and
    // subtract 2: the second item of the second row belongs to column 0, row 0.
    for (int i = 2; i <= n; ++i) {
        setProgress(0.45f + 0.05f * float(i) / float(n));
        const QVariantList row = grid->at(i - 1).toList();
        for (int j = 2; j <= int(row.size()); ++j) {
            const QString text = textOf(row[j - 1]);
            const auto cell = cells.find(cellName(j - 2, i - 2));
            if (!text.isEmpty() && cell != cells.end())
                cell->insert(WrapKey, text);
        }
    }
}

namespace {

// The three components 0 to 65535 of a colour entry; false unless there are three.
bool colorComponents(const QVariant& entry, double components[3])
{
    // A missing colour is an empty list and is refused here. The components may be partly written
    // when the result is false, so callers test it before reading them.
    const QStringList texts = entry.toStringList();
    if (texts.size() != 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        components[i] = texts[i].toDouble(&ok);
        if (!ok)
            return false;
    }
    return true;
}

QColor colorOf(const double components[3])
{
    // Scales 0 to 65535 onto Qt's 0 to 1, with full opacity.
    return QColor::fromRgbF(float(components[0] / 65535.0), float(components[1] / 65535.0),
                            float(components[2] / 65535.0), 1.0f);
}

} // namespace

void TSAppleWorksLoader::applyCell(TSSheet* sheet, int column, int row, const QVariantMap& cell)
{
    auto restyle = [&](const Ref<TSStyle>& style) {
        if (style)
            sheet->setStyle(style.get(), column, row, false);
    };
    // Asked again before each change, so that size, style, alignment and colours add up. A style
    // fetched once at the start would undo the earlier steps.
    auto effective = [&] { return sheet->styleAtColumnIndex(column, row); };

    if (const auto size = cell.constFind(QStringLiteral("size")); size != cell.constEnd()) {
        const int points = size->toString().toInt();
        QFont font = effective()->font();
        // Unreadable text converts to 0 and keeps the present size. An equal size is skipped to
        // avoid a needless new style.
        if (points > 0 && points != font.pointSize()) {
            font.setPointSize(points);
            restyle(effective()->convertStyleToFont(font));
        }
    }
    if (const auto styles = cell.constFind(QStringLiteral("style")); styles != cell.constEnd()) {
        QFont font = effective()->font();
        bool changed = false;
        for (const QString& name : styles->toStringList()) {
            // Names other than these two are ignored, and if neither occurs the style is left
            // alone.
            if (name == QLatin1String("bold")) {
                font.setBold(true);
                changed = true;
            } else if (name == QLatin1String("ital")) {
                font.setItalic(true);
                changed = true;
            }
        }
        if (changed)
            restyle(effective()->convertStyleToFont(font));
    }
    if (const auto alignment = cell.constFind(QStringLiteral("alignment")); alignment != cell.constEnd()) {
        const QString code = alignment->toString();
        // An unknown code gives -1 and keeps the alignment the cell already has.
        const int value = code == QLatin1String("left") ? int(TSStyle::Left)
                          : code == QLatin1String("cent") ? int(TSStyle::Center)
                          : code == QLatin1String("rght") ? int(TSStyle::Right)
                                                          : -1;
        if (value >= 0)
            restyle(effective()->convertStyleToHorizontalAlignment(value));
    }
    // With a format code, value and format are worked out together, because the code tells how to
    // read the text. Without one the text goes to the sheet as it is.
    if (cell.contains(FormatProperty))
        applyValueAndFormat(sheet, column, row, cell);
    else if (const auto formula = cell.constFind(FormulaProperty); formula != cell.constEnd())
        sheet->setCellContent(formula->toString(), column, row);
    if (cell.value(WrapKey).toString() == QLatin1String("true"))
        sheet->setCellAutomaticLineBreak(true, column, row);
    double rgb[3];
    // Black text and, below, white fill are taken as the defaults and add no style. Colours of 0,
    // 0, 1 or more are applied.
    if (colorComponents(cell.value(QStringLiteral("color")), rgb) && (rgb[0] != 0 || rgb[1] != 0 || rgb[2] != 0))
        restyle(effective()->convertStyleToFontColor(colorOf(rgb)));
    if (colorComponents(cell.value(QStringLiteral("fill color")), rgb)
        && (rgb[0] != 65535 || rgb[1] != 65535 || rgb[2] != 65535))
        restyle(effective()->convertStyleToBackgroundColor(colorOf(rgb)));
}

void TSAppleWorksLoader::applyValueAndFormat(TSSheet* sheet, int column, int row, const QVariantMap& cell)
{
    TSParser* parser = m_document->parser();
    // The formula property also carries the shown text of cells without a formula. This text
    // passes through up to three stages: as a formula, by the format code, and finally as plain
    // text.
    const QString text = cell.value(FormulaProperty).toString();
    Ref<TSExpression> value;
    if (text.startsWith(u'=')) {
        const QString formula = !m_decimalComma && text.contains(u',') ? withSemicolons(text) : text;
        // A formula the parser refuses leaves the value null, and the text is then treated like
        // other text. One with an unknown function is kept, and a warning names the first such
        // function.
        value = parser->parseExpression(formula, sheet);
        if (value) {
            // The first function the mapping does not know, anywhere in the formula.
            const QList<Ref<TSExpression>> unknown =
                value->expressionsKindOfClass(expressionKindOfClass<TSExprFuncNotAvailable>);
            if (!unknown.isEmpty())
                warn(QStringLiteral("Unsupported function (%@)."),
                     static_cast<TSExprFuncNotAvailable*>(unknown.first().get())->name(), sheet, column, row);
        }
    }
    // Recorded now because the branches below overwrite the value. It keeps them from replacing a
    // parsed formula.
    const bool formula = bool(value);
    const int decimals = cell.value(QStringLiteral("decimal places")).toString().toInt();
    const bool commas = cell.value(QStringLiteral("commas")).toString() == QLatin1String("true");
    const int negative = cell.value(QStringLiteral("parentheses")).toString() == QLatin1String("true")
                             ? TSNumberFormatter::NegativeNoMinus | TSNumberFormatter::NegativeParentheses
                             : 0;
    const QString code = cell.value(FormatProperty).toString();
    const bool attempt = !formula && !text.isEmpty();
    Ref<TSFormatter> formatter;
    bool numberFormat = false;
    bool timeFormat = false;
    // Also notes that the format is numeric. The four numeric branches do not read the text
    // themselves but leave that to the shared step after the style is set.
    auto configure = [&](TSNumberFormatter* number) {
        number->setDecimals(decimals);
        number->setThousandsSeparator(commas);
        number->setNegativeFormat(negative);
        numberFormat = true;
        return number;
    };
    auto fromDate = [&](const QDateTime& date) -> Ref<TSExpression> {
        // The detour through text cuts the date to whole seconds and turns a failed reading into
        // null, which triggers the caller's warning.
        const QDateTime read = parseDate(isoText(date));
        if (!read.isValid())
            return nullptr;
        return TSExprDate::dateWithCalendarDate(read);
    };
    if (code == QLatin1String("$$$$")) {
        auto currency = TSNumberFormatter::formatter();
        configure(currency.get());
        currency->setZeroFormat(0);
        // Both were found by findCurrencyPlacement for the user's locale, and may be empty.
        currency->setPrefix(m_currencyPrefix);
        currency->setSuffix(m_currencySuffix);
        formatter = currency;
    } else if (code == QLatin1String("%%%%")) {
        auto percent = TSPercentFormatter::formatter();
        configure(percent.get());
        formatter = percent;
    } else if (code == QLatin1String("1e+1")) {
        auto scientific = TSScientificFormatter::formatter();
        configure(scientific.get());
        formatter = scientific;
    } else if (code == QLatin1String("fixd")) {
        auto fixed = TSNumberFormatter::formatter();
        configure(fixed.get());
        formatter = fixed;
    } else if (code == QLatin1String("dNum")) {
        formatter = TSDateFormatter::formatterWithDateStyle(1, 0);
        if (attempt && hasAlphanumeric(text) && !hasLetter(text)) {
            value = parser->parseDate(text, m_dateOffset);
            if (!value)
                warn(QStringLiteral("Can't parse number (%@)."), text, sheet, column, row);
        }
    } else if (code == QLatin1String("dShA") || code == QLatin1String("dSht") || code == QLatin1String("dLnA")
               || code == QLatin1String("dLng")) {
        // The style used to read the text and the one used to show it are chosen together: full
        // with 4, long with 3.
        const bool full = code.startsWith(QLatin1String("dLn"));
        formatter = TSDateFormatter::formatterWithDateStyle(full ? 4 : 3, 0);
        if (attempt) {
            value = fromDate(systemDate(text, full ? icu::DateFormat::kFull : icu::DateFormat::kLong));
            if (!value)
                warn(QStringLiteral("Can't parse date (%@)."), text, sheet, column, row);
        }
    } else if (shared().timeFormats.contains(code)) {
        const QVariantMap entry = shared().timeFormats.value(code).toMap();
        formatter = TSCustomDateFormatter::formatterWithFormatString(entry.value(FormatStringKey).toString());
        timeFormat = true;
        if (attempt) {
            // With the suffix " " and the meridiem flag, "3:05 PM" loses PM, then the blank, and
            // "3:05" is parsed. The designator must go first, as the stored prefix and suffix do
            // not contain it.
            QString time = text;
            int meridiem = -1;
            if (entry.value(MeridiemKey).toBool())
                meridiem = takeMeridiem(time, meridiemTexts());
            if (const QString prefix = entry.value(PrefixKey).toString(); !prefix.isEmpty())
                time.remove(prefix);
            if (const QString suffix = entry.value(SuffixKey).toString(); !suffix.isEmpty())
                time.remove(suffix);
            value = parser->parseDate(time.trimmed(), m_dateOffset);
            // A 12-hour time names its half of the day.
            if (value && meridiem >= 0) {
                const QDateTime read = value->dateValue();
                const int hour = read.time().hour();
                // "3:05" with PM moves on 12 hours to 15:05, and "12:10" with AM moves back to
                // 0:10. 12:10 PM and 3:05 AM are right already and need no shift.
                const int shift = meridiem == 1 && hour < 12 ? 12 : meridiem == 0 && hour == 12 ? -12 : 0;
                if (shift)
                    value = TSExprTime::dateWithCalendarDate(read.addSecs(qint64(shift) * 3600));
            }
            if (!value)
                warn(QStringLiteral("Can't parse time (%@)."), text, sheet, column, row);
        }
    } else if (attempt) {
        value = parser->parseExpression(text, sheet);
    }

    // Set even when the text could not be read, so the cell keeps its format. It builds on the
    // style applyCell has already changed, keeping font and alignment.
    if (formatter)
        sheet->setStyle(sheet->styleAtColumnIndex(column, row)->convertStyleToFormat(formatter.get()).get(), column, row,
                        false);
    // A second attempt for texts that gave no value: numeric formats are read here for the first
    // time, and time formats are tried again with the full text, nothing removed.
    if (!value && !text.isEmpty()) {
        if (numberFormat && hasAlphanumeric(text) && !hasLetter(text)) {
            value = parser->parseNumber(text);
            if (!value)
                warn(QStringLiteral("Can't parse number (%@)."), text, sheet, column, row);
        } else if (timeFormat) {
            value = parser->parseDate(text, m_dateOffset);
            if (!value)
                warn(QStringLiteral("Can't parse date (%@)."), text, sheet, column, row);
        }
    }
    // The last resort keeps the text as a string, so a failed reading costs the cell its type but
    // not its content.
    if (!value && !text.isEmpty())
        value = TSExprString::stringWithString(text);
    // Reached for an empty text. No cell is created for it here, though its format has been
    // applied.
    if (!value)
        return;
    TSCell* target = sheet->createCellAtColumnIndex(column, row);
    if (!target)
        return;
    target->setExpression(value.get(), true);
    // Calculated without a change controller; documentWithPath fires the changes for the whole
    // sheet after the last cell.
    target->recalculate(nullptr);
}
