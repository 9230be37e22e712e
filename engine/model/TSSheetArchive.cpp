// The sheet's part of the workbook's keyed archive: settings, defaults, ranges, graphics and
// user data. Rows, columns and cells travel in the package's cell content instead.

#include "TSSheet.h"

#include "ArchivedAttributedString.h"
#include "Exception.h"
#include "PrintInfo.h"
#include "PropertyListData.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSDocumentArchiving.h"
#include "TSGraphicObject.h"
#include "TSLine.h"
#include "TSRange.h"
#include "TSRow.h"
#include "TSStyle.h"
#include "TSStyleManager.h"

#include <QDebug>
#include <algorithm>
#include <limits>
#include <optional>

namespace {

// These strings are the archive's format, shared by encodeWithCoder and initWithCoder. Changing
// one makes entries in existing archives unreachable, and the sheet then keeps its defaults for
// them without an error.
const QString KeyDocument = QStringLiteral("document");
const QString KeyName = QStringLiteral("name");
const QString KeyMaxColumns = QStringLiteral("maxColumns");
const QString KeyMaxRows = QStringLiteral("maxRows");
const QString KeyPrintInfoData = QStringLiteral("printInfoDictionaryData");
// Only read, as a fallback in decodePrintInfo; encodeWithCoder writes the dictionary data under
// the key above.
const QString KeyLegacyPrintInfo = QStringLiteral("printInfo");
const QString KeyPrintRange = QStringLiteral("printRange");
const QString KeyHeader = QStringLiteral("header");
const QString KeyHeaderMargin = QStringLiteral("headerMargin");
const QString KeyFooter = QStringLiteral("footer");
const QString KeyFooterMargin = QStringLiteral("footerMargin");
const QString KeyShowGrid = QStringLiteral("showGrid");
const QString KeyVisible = QStringLiteral("visible");
const QString KeyLocked = QStringLiteral("locked");
const QString KeyShowPageBreaks = QStringLiteral("showPageBreaks");
const QString KeyPrintGridLine = QStringLiteral("printGridLine");
const QString KeyRepeatColumnHeader = QStringLiteral("repeatColumnHeader");
const QString KeyRepeatRowHeader = QStringLiteral("repeatRowHeader");
const QString KeyPageNumbersContinued = QStringLiteral("pageNumbersContinued");
const QString KeyStartPageNumber = QStringLiteral("startPageNumber");
const QString KeyDefaultStyle = QStringLiteral("defaultStyle");
const QString KeyDefaultColumnWidth = QStringLiteral("defaultColumnWidth");
const QString KeyDefaultRowHeight = QStringLiteral("defaultRowHeight");
const QString KeyDefaultAutomaticRowHeight = QStringLiteral("defaultAutomaticRowHeight");
// Written only when set: whole rows or columns hidden or breaking everywhere.
const QString KeyDefaultRowHidden = QStringLiteral("defaultRowHidden");
const QString KeyDefaultRowPageBreak = QStringLiteral("defaultRowPageBreak");
const QString KeyDefaultColumnHidden = QStringLiteral("defaultColumnHidden");
const QString KeyDefaultColumnPageBreak = QStringLiteral("defaultColumnPageBreak");
const QString KeyGraphicObjects = QStringLiteral("graphicObjects");
const QString KeyUserData = QStringLiteral("userData");

// A range takes three entries: a flag under the key itself and its corners under two derived keys,
// so "printRange" goes with "printRange.from" and "printRange.to".
QString fromKey(const QString& key)
{
    return key + QStringLiteral(".from");
}

QString toKey(const QString& key)
{
    return key + QStringLiteral(".to");
}

// A position as the text "column,row".
void encodePoint(KeyedArchiver& coder, _TSPoint point, const QString& key)
{
    coder.encodeString(QStringLiteral("%1,%2").arg(point.column).arg(point.row), key);
}

// An integer, one character skipped, an integer. A part that is not a number reads as 0;
// a number beyond the int range is limited to it.
_TSPoint decodePoint(KeyedUnarchiver& coder, const QString& key)
{
    // The scan takes an optional leading sign and then digits, and stops at the first other
    // character, whatever that is. "12,-3" stops at 2, so the left part is "12" and the right part
    // starts at 3, giving column 12, row -3. Negative values pass through here; initWithCoder
    // limits them to the sheet.
    const QString text = coder.decodeString(key);
    qsizetype split = 0;
    while (split < text.size() && (text[split].isDigit() || (split == 0 && (text[0] == u'-' || text[0] == u'+'))))
        ++split;
    // Parsing in 64 bits lets a value such as 3000000000 be seen as too large and become
    // 2147483647, where a plain cast to int would give an unrelated number.
    auto number = [](QStringView digits) {
        const qlonglong value = digits.toLongLong();
        return int(std::clamp<qlonglong>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    // The min keeps the offset inside the text when nothing follows the first number: for "5" the
    // split is 1 and the size 1, so the second part is empty and the row is 0. Empty text gives
    // 0,0.
    return {number(QStringView(text).left(split)), number(QStringView(text).mid(std::min(split + 1, text.size())))};
}

void encodeRange(KeyedArchiver& coder, const TSRange* range, const QString& key)
{
    // No range means no entries at all. With a range, the flag under the bare key tells the reader
    // that the two corners are there to be read.
    if (!range)
        return;
    coder.encodeBool(true, key);
    encodePoint(coder, range->from(), fromKey(key));
    encodePoint(coder, range->to(), toKey(key));
}

// Reads a number that may be absent or of the wrong type. Both cases give nullopt, so the caller
// leaves the sheet's default alone; only the wrong type is logged.
std::optional<double> decodeNumber(KeyedUnarchiver& coder, const QString& key)
{
    if (!coder.containsValueForKey(key))
        return std::nullopt;
    const QVariant value = coder.decodePropertyList(key);
    switch (value.metaType().id()) {
    // A boolean counts as a number, true being 1.0 and false 0.0. The automatic row height relies
    // on this, as it is written as a boolean and read through this function.
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toDouble();
    default:
        qWarning("TSSheet: the archived %s is not a number", qPrintable(key));
        return std::nullopt;
    }
}

// The print settings of an archive: the dictionary data, or else the legacy print-info
// entry; null when neither can be read.
Ref<PrintInfo> decodePrintInfo(KeyedUnarchiver& coder)
{
    if (coder.containsValueForKey(KeyPrintInfoData)) {
        QString problem;
        const QVariant dictionary = PropertyListData::valueFromData(coder.decodeData(KeyPrintInfoData), &problem);
        // The type is checked first because toMap() on another type would give an empty map, and
        // unreadable settings would then pass for valid, empty ones.
        if (dictionary.metaType() == QMetaType::fromType<QVariantMap>())
            return makeRef<PrintInfo>(dictionary.toMap());
        qWarning("TSSheet: the archived print settings cannot be read (%s); the default print settings are used",
                 qPrintable(problem.isEmpty() ? QStringLiteral("not a dictionary") : problem));
        // Unreadable data ends the search here: the legacy entry is tried only when the data entry
        // is absent.
        return nullptr;
    }
    if (!coder.containsValueForKey(KeyLegacyPrintInfo))
        return nullptr;
    // A failed decode is caught here so that an unreadable legacy entry costs only the print
    // settings and not the whole sheet. Both failures, an exception and a value that is not a
    // dictionary, end at the warning below.
    try {
        const QVariant dictionary = coder.decodePropertyList(KeyLegacyPrintInfo);
        if (dictionary.metaType() == QMetaType::fromType<QVariantMap>())
            return makeRef<PrintInfo>(dictionary.toMap());
    } catch (const Exception&) {
        // An archived print-info object of the old platform: there is no reader for it.
    }
    qWarning("TSSheet: the legacy print settings cannot be read; the default print settings are used");
    return nullptr;
}

// Unwraps what encodeWithCoder wrapped for the header and footer. An entry that yields no object
// becomes empty text.
AttributedString decodeText(KeyedUnarchiver& coder, const QString& key)
{
    Ref<ArchivedAttributedString> text(coder.decodeObjectOfClass<ArchivedAttributedString>(key));
    return text ? text->string() : AttributedString();
}

} // namespace

// Entries are found by key, so their order here need not match the reading order. Optional parts
// are left out when unset, and initWithCoder has to treat a missing key as "keep what the new
// sheet has".
void TSSheet::encodeWithCoder(KeyedArchiver& coder) const
{
    // The workbook is written by its own archive; a sheet outside one writes the null object.
    coder.encodeObject(TSDocumentArchiving::isArchiving(m_document.get()) ? m_document.get() : nullptr, KeyDocument);
    coder.encodeString(m_name, KeyName);
    coder.encodeInt32(m_maxColumns, KeyMaxColumns);
    coder.encodeInt32(m_maxRows, KeyMaxRows);
    // A binary property list of the print dictionary in the place of the old platform's
    // non-keyed archive of it.
    coder.encodeData(PropertyListData::binaryData(pageSetup().dictionary()), KeyPrintInfoData);
    encodeRange(coder, m_printRange.get(), KeyPrintRange);
    // The text is wrapped in an archivable object because the coder's object entries take a
    // Codable; decodeText takes it out again.
    coder.encodeObject(makeRef<ArchivedAttributedString>(m_header).get(), KeyHeader);
    coder.encodeFloat(m_headerMargin, KeyHeaderMargin);
    coder.encodeObject(makeRef<ArchivedAttributedString>(m_footer).get(), KeyFooter);
    coder.encodeFloat(m_footerMargin, KeyFooterMargin);
    coder.encodeBool(m_showGrid, KeyShowGrid);
    coder.encodeBool(m_visible, KeyVisible);
    coder.encodeBool(m_locked, KeyLocked);
    coder.encodeBool(m_showPageBreaks, KeyShowPageBreaks);
    if (m_printGridLine)
        coder.encodeObject(m_printGridLine.get(), KeyPrintGridLine);
    encodeRange(coder, m_repeatColumnHeader.get(), KeyRepeatColumnHeader);
    encodeRange(coder, m_repeatRowHeader.get(), KeyRepeatRowHeader);
    coder.encodeBool(m_pageNumbersContinued, KeyPageNumbersContinued);
    coder.encodeInt32(m_startPageNumber, KeyStartPageNumber);
    coder.encodeObject(m_defaultStyle.get(), KeyDefaultStyle);
    // The sizes go in as property-list values, not through encodeFloat, which is why the reader
    // fetches them with decodeNumber and checks their type.
    coder.encodePropertyList(m_defColumn->realWidth(), KeyDefaultColumnWidth);
    coder.encodePropertyList(m_defRow->realHeight(), KeyDefaultRowHeight);
    coder.encodePropertyList(m_defRow->isAutomaticHeight(), KeyDefaultAutomaticRowHeight);
    for (const auto& [set, key] : {std::pair{m_defRow->isHidden(), KeyDefaultRowHidden},
                                   std::pair{m_defRow->isPageBreak(), KeyDefaultRowPageBreak},
                                   std::pair{m_defColumn->isHidden(), KeyDefaultColumnHidden},
                                   std::pair{m_defColumn->isPageBreak(), KeyDefaultColumnPageBreak}})
        if (set)
            coder.encodeBool(true, key);
    if (!m_graphicObjects.isEmpty()) {
        // The list holds plain pointers; the references in m_graphicObjects keep the graphics
        // alive during the call.
        QList<const Codable*> graphics;
        graphics.reserve(m_graphicObjects.size());
        for (const Ref<TSGraphicObject>& graphic : m_graphicObjects)
            graphics.append(graphic.get());
        coder.encodeObjectArray(graphics, KeyGraphicObjects);
    }
    if (!m_userData.isEmpty())
        coder.encodePropertyList(m_userData, KeyUserData);
}

// The order of the steps matters. The document comes first because the default style is registered
// with its style manager, the row and column limits come before any range is cut to them, and the
// print settings come before the margins derived from them.
void TSSheet::initWithCoder(KeyedUnarchiver& coder)
{
    setDocument(coder.decodeObjectOfClass<TSDocument>(KeyDocument));
    setStoredName(coder.decodeString(KeyName));
    // A crafted limit must leave a usable sheet: at least one line, and a count that fits.
    constexpr int highestLimit = std::numeric_limits<int>::max() - 1;
    // The limit is the highest index, not a count, so 0 still leaves one column. Stopping one
    // below the largest int keeps limit + 1 from overflowing.
    if (coder.containsValueForKey(KeyMaxColumns))
        setMaxColumns(std::clamp(coder.decodeInt32(KeyMaxColumns), 0, highestLimit));
    if (coder.containsValueForKey(KeyMaxRows))
        setMaxRows(std::clamp(coder.decodeInt32(KeyMaxRows), 0, highestLimit));

    // Without readable print settings the new sheet's stay.
    if (Ref<PrintInfo> printInfo = decodePrintInfo(coder))
        setPrintInfo(printInfo.get());
    // Starting values worked out from the page margins, for archives without margins of their own:
    // a top margin of 72 gives a header margin of 48, and a bottom margin of 72 a footer margin of
    // 82. They must be set before the archived margins below, which replace them.
    setHeaderMargin(pageSetup().topMargin() - 24.0f);
    setFooterMargin(pageSetup().bottomMargin() + 10.0f);
    if (coder.containsValueForKey(KeyHeader))
        setHeader(decodeText(coder, KeyHeader));
    if (coder.containsValueForKey(KeyHeaderMargin))
        setHeaderMargin(coder.decodeFloat(KeyHeaderMargin));
    if (coder.containsValueForKey(KeyFooter))
        setFooter(decodeText(coder, KeyFooter));
    if (coder.containsValueForKey(KeyFooterMargin))
        setFooterMargin(coder.decodeFloat(KeyFooterMargin));

    if (coder.containsValueForKey(KeyShowGrid))
        m_showGrid = coder.decodeBool(KeyShowGrid);
    if (coder.containsValueForKey(KeyVisible))
        m_visible = coder.decodeBool(KeyVisible);
    // Unlike the switches above, which keep their present value when the key is missing, a missing
    // key here explicitly unlocks the sheet.
    setLocked(coder.containsValueForKey(KeyLocked) && coder.decodeBool(KeyLocked));
    if (coder.containsValueForKey(KeyShowPageBreaks))
        m_showPageBreaks = coder.decodeBool(KeyShowPageBreaks);
    if (coder.containsValueForKey(KeyPrintGridLine))
        setPrintGridLine(Ref<TSLine>(coder.decodeObjectOfClass<TSLine>(KeyPrintGridLine)).get());

    // Corners are limited to the sheet as it now is.
    auto corners = [&](const QString& key) {
        const _TSPoint from = decodePoint(coder, fromKey(key));
        const _TSPoint to = decodePoint(coder, toKey(key));
        // Both ends are inclusive because the limits are indexes. With m_maxColumns at 255, column
        // 300 becomes 255 and column -1 becomes 0. The limits must already be set, and std::clamp
        // needs them not to be negative.
        auto inside = [this](_TSPoint p) {
            return _TSPoint{std::clamp(p.column, 0, m_maxColumns), std::clamp(p.row, 0, m_maxRows)};
        };
        return std::pair{inside(from), inside(to)};
    };
    // The corners are read only when the range's flag is true, so a sheet without this range keeps
    // the state it had.
    if (coder.decodeBool(KeyRepeatColumnHeader)) {
        const auto [from, to] = corners(KeyRepeatColumnHeader);
        setRepeatColumnRangeFromPoint(from, to);
    }
    if (coder.decodeBool(KeyRepeatRowHeader)) {
        const auto [from, to] = corners(KeyRepeatRowHeader);
        setRepeatRowRangeFromPoint(from, to);
    }
    if (coder.containsValueForKey(KeyPageNumbersContinued))
        m_pageNumbersContinued = coder.decodeBool(KeyPageNumbersContinued);
    if (coder.containsValueForKey(KeyStartPageNumber))
        m_startPageNumber = coder.decodeInt32(KeyStartPageNumber);

    if (coder.containsValueForKey(KeyDefaultStyle)) {
        Ref<TSStyle> style(coder.decodeObjectOfClass<TSStyle>(KeyDefaultStyle));
        if (style) {
            // With a workbook, the sheet uses the style that addStyle returns, which need not be
            // the decoded object. Without one there is no manager, and the decoded style is used
            // directly.
            TSStyleManager* manager = m_document ? m_document->styleManager() : nullptr;
            setDefaultStyle(manager ? manager->addStyle(style.get()).get() : style.get());
        }
    }
    if (const auto width = decodeNumber(coder, KeyDefaultColumnWidth))
        setDefaultColumnWidth(float(*width));
    if (const auto height = decodeNumber(coder, KeyDefaultRowHeight))
        setDefaultRowHeight(float(*height));
    // The archived boolean arrives as 1.0 or 0.0. A stored false is applied too, while a missing
    // entry leaves the default.
    if (const auto automatic = decodeNumber(coder, KeyDefaultAutomaticRowHeight))
        setDefaultAutomaticRowHeight(*automatic != 0.0);
    // These four flags are only ever switched on. Since encodeWithCoder writes them only when set,
    // an absent one needs no action.
    if (coder.decodeBool(KeyDefaultRowHidden))
        setDefaultRowHidden(true);
    if (coder.decodeBool(KeyDefaultRowPageBreak))
        setDefaultRowPageBreak(true);
    if (coder.decodeBool(KeyDefaultColumnHidden))
        setDefaultColumnHidden(true);
    if (coder.decodeBool(KeyDefaultColumnPageBreak))
        setDefaultColumnPageBreak(true);

    // Uses the same flag and corner limits as the repeated headers, so a print range reaching past
    // the sheet is cut back to its last row and column.
    if (coder.decodeBool(KeyPrintRange)) {
        const auto [from, to] = corners(KeyPrintRange);
        setPrintRangeFromPoint(from, to);
    }

    if (coder.containsValueForKey(KeyGraphicObjects)) {
        QList<Ref<TSGraphicObject>> graphics;
        for (Codable* object : coder.decodeObjectArray(KeyGraphicObjects)) {
            // An entry of another class, or a null one, fails the cast and is skipped with a
            // warning; the remaining graphics keep their archived order.
            if (auto* graphic = dynamic_cast<TSGraphicObject*>(object))
                graphics.append(Ref<TSGraphicObject>(graphic));
            else
                qWarning("TSSheet: skipped an archived graphic that is not a graphic object");
        }
        setGraphicObjects(graphics);
    }
    // A value that cannot be turned into a map gives an empty one, so the user data is then set to
    // empty.
    if (coder.containsValueForKey(KeyUserData))
        setUserData(coder.decodePropertyList(KeyUserData).toMap());
}

namespace {
// The initializer runs during static initialization and ties the archived class name to a factory,
// so the unarchiver can create a sheet before initWithCoder fills it. The constant exists only to
// make the lambda run. The name is part of the format and must stay the same for existing
// archives.
const bool sheetRegistered = [] {
    KeyedUnarchiver::registerClass(QStringLiteral("TSSheet"), []() -> Codable* { return new TSSheet; });
    return true;
}();
} // namespace
