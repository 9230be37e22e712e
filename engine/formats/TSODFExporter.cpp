#include "TSODFExporter.h"

#include "ODCellStyle.h"
#include "ODCurrencyStyle.h"
#include "ODDateStyle.h"
#include "ODMasterPageStyle.h"
#include "ODNumberStyle.h"
#include "ODPageLayoutStyle.h"
#include "ODPercentageStyle.h"
#include "ODScientificStyle.h"
#include "ODSpreadsheetContent.h"
#include "ODSpreadsheetDocument.h"
#include "ODTable.h"
#include "ODTableCell.h"
#include "ODTableColumn.h"
#include "ODRowStyle.h"
#include "ODTableRow.h"
#include "ODTableRowSource.h"
#include "ODTableStyle.h"
#include "ODTextStyle.h"
#include "ODTimeStyle.h"
#include "PrintInfo.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSFileSystem.h"
#include "TSCurrencyFormatter.h"
#include "TSCustomDateFormatter.h"
#include "TSDateFormatter.h"
#include "TSDateSerial.h"
#include "TSDocument.h"
#include "TSFunction.h"
#include "TSLocale.h"
#include "TSPositionFunctions.h"
#include "TSExprBoolean.h"
#include "TSExprDate.h"
#include "TSExprComparison.h"
#include "TSExprList.h"
#include "TSExprNumber.h"
#include "TSExprOperation.h"
#include "TSExprRangeReference.h"
#include "TSExprReference.h"
#include "TSExprString.h"
#include "TSExprWrapper.h"
#include "TSExprError.h"
#include "TSExprNone.h"
#include "TSExprQuote.h"
#include "TSLoaderProtocol.h"
#include "TSTextFunctions.h"
#include "TSLine.h"
#include "TSMergedCell.h"
#include "TSOpenFormula.h"
#include "TSNumberFormatter.h"
#include "TSPercentFormatter.h"
#include "TSRow.h"
#include "TSScientificFormatter.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "TSTextFormatter.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// The workbook writes itself as OpenDocument through this exporter.
const bool exporterRegistered = [] {
    TSDocument::setDelegatingExporter(QStringLiteral("TSODFExporter"),
                                      [](TSDocument* document, const QString& path, TSLoaderProtocol* delegate,
                                         QVariantMap* error) { return TSODFExporter::exportDocument(document, path, delegate, error); });
    return true;
}();

// How a cell's number is typed in the file, decided by its formatter.
enum class NumberKind { Plain, Currency, Percent, Date, Time };

// Style names are XML names: anything else is written as "_hex_", the way other
// spreadsheets encode them; the readable name goes into the display name.
QString styleNameForName(const QString& name)
{
    QString encoded;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const bool start = c.isLetter();
        const bool inner = start || c.isDigit() || c == u'.' || c == u'-';
        if (i == 0 ? start : inner)
            encoded += c;
        else
            encoded += QStringLiteral("_%1_").arg(c.unicode(), 0, 16);
    }
    return encoded.isEmpty() ? QStringLiteral("Default") : encoded;
}

void applyNumberSettings(ODNumberStyle* style, const TSNumberFormatter* formatter, bool grouping)
{
    style->setDecimalPlaces(formatter->decimals());
    style->setMinIntegerDigits(formatter->zeroFormat() == TSNumberFormatter::ZeroEmpty ? 0 : 1);
    if (grouping)
        style->setGrouping(formatter->isThousandsSeparator());
    const int negative = formatter->negativeFormat();
    if (negative & TSNumberFormatter::NegativeRed)
        style->setNegativeInRed(true, !(negative & TSNumberFormatter::NegativeNoMinus));
}

// The data style of a formatter, or null for the general format.
Ref<ODDataStyle> dataStyleForFormatter(const TSFormatter* format, NumberKind* kind)
{
    *kind = NumberKind::Plain;
    if (!format)
        return nullptr;
    Ref<ODDateStyle> date;
    if (const auto* dates = dynamic_cast<const TSDateFormatter*>(format)) {
        date = ODDateStyle::styleWithFormatString(dates->formatString());
        date->setFormatSource(1);
    } else if (const auto* custom = dynamic_cast<const TSCustomDateFormatter*>(format)) {
        date = ODDateStyle::styleWithFormatString(custom->formatString());
    }
    if (date) {
        *kind = dynamic_cast<ODTimeStyle*>(date.get()) ? NumberKind::Time : NumberKind::Date;
        return date;
    }
    if (dynamic_cast<const TSTextFormatter*>(format))
        return makeRef<ODTextStyle>();
    const auto* number = dynamic_cast<const TSNumberFormatter*>(format);
    if (!number)
        return nullptr;
    if (const auto* currency = dynamic_cast<const TSCurrencyFormatter*>(format)) {
        auto style = makeRef<ODCurrencyStyle>();
        applyNumberSettings(style.get(), number, true);
        // The symbol the cell shows: a style without one would show the bare number.
        style->setCurrencySymbol(currency->formatterCurrencySymbol());
        *kind = NumberKind::Currency;
        return style;
    }
    if (dynamic_cast<const TSPercentFormatter*>(format)) {
        auto style = makeRef<ODPercentageStyle>();
        applyNumberSettings(style.get(), number, true);
        *kind = NumberKind::Percent;
        return style;
    }
    if (dynamic_cast<const TSScientificFormatter*>(format)) {
        auto style = makeRef<ODScientificStyle>();
        applyNumberSettings(style.get(), number, false);
        return style;
    }
    auto style = makeRef<ODNumberStyle>();
    applyNumberSettings(style.get(), number, true);
    if (!number->prefix().isNull())
        style->setPrefixText(number->prefix());
    if (!number->suffix().isNull())
        style->setSuffixText(number->suffix());
    return style;
}

void applyLocale(ODDataStyle* style, const QString& localeIdentifier)
{
    const qsizetype separator = localeIdentifier.indexOf(u'_');
    if (separator < 0)
        return;
    const QString language = localeIdentifier.left(separator);
    const QString country = localeIdentifier.mid(separator + 1).section(u'_', 0, 0);
    if (language.size() >= 2 && country.size() >= 2) {
        style->setLanguage(language);
        style->setCountry(country);
    }
}

void applyCellStyle(ODCellStyle* out, const TSStyle* style)
{
    if (!style) {
        // No style at all, which a sheet never leaves: what a cell with all-zero settings gives.
        out->setTextAlign(0);
        out->setVerticalAlign(1);
        out->setPaddingLeft(1.0f);
        out->setPaddingRight(1.0f);
        out->setPaddingTop(0.3f);
        out->setPaddingBottom(0.4f);
        return;
    }
    if (style->isAutomaticLineBreak())
        out->setWrapOption(true);
    static constexpr int textAlign[] = {0, 1, 4, 5};
    int horizontal = style->horizontalAlignment();
    // The text format shows a number at the left, where other spreadsheets would put it at
    // the right by its value.
    if (horizontal == TSStyle::General && dynamic_cast<const TSTextFormatter*>(style->format()))
        horizontal = TSStyle::Left;
    if (horizontal >= 0 && horizontal < 4)
        out->setTextAlign(textAlign[horizontal]);
    const int vertical = style->verticalAlignment();
    if (vertical >= 0 && vertical < 3)
        out->setVerticalAlign(vertical + 1);
    out->setPaddingLeft(style->leftInset() + 1.0f);
    out->setPaddingRight(style->rightInset() + 1.0f);
    out->setPaddingTop(style->topInset() + 0.3f);
    out->setPaddingBottom(style->bottomInset() + 0.4f);
    const QFont& font = style->font();
    out->setFont(&font);
    if (font.bold())
        out->setFontWeight(1);
    if (font.italic())
        out->setFontStyle(1);
    if (style->hasBackground())
        out->setBackgroundColor(style->backgroundColor());
    if (style->fontColor().isValid())
        out->setColor(style->fontColor());
    if (!style->hasLines())
        return;
    using Setter = void (ODCellStyle::*)(float, bool, const QColor&);
    const std::pair<const TSLine*, Setter> borders[] = {
        {style->topLine(), &ODCellStyle::setBorderTop},
        {style->bottomLine(), &ODCellStyle::setBorderBottom},
        {style->leftLine(), &ODCellStyle::setBorderLeft},
        {style->rightLine(), &ODCellStyle::setBorderRight},
    };
    for (const auto& [line, setter] : borders) {
        if (!line)
            continue;
        bool isDouble = false;
        const float width = TSODFExporter::widthFromLineType(line->lineType(), &isDouble);
        (out->*setter)(width, isDouble, line->color());
    }
}

bool isFormula(const TSExpression* expression)
{
    return !dynamic_cast<const TSExprNumber*>(expression) && !dynamic_cast<const TSExprPercent*>(expression)
        && !dynamic_cast<const TSExprDate*>(expression) && !dynamic_cast<const TSExprString*>(expression)
        && !dynamic_cast<const TSExprBoolean*>(expression);
}

} // namespace

// --- Cell and data styles, one pair per model style

struct TSODFExporter::Formats {
    struct Format {
        Ref<ODCellStyle> style;
        NumberKind kind = NumberKind::Plain;
    };

    const Format& formatFor(const TSStyle* style)
    {
        auto found = byStyle.find(style);
        if (found != byStyle.end())
            return found->second;
        Format format;
        format.style = ODCellStyle::defaultStyle();
        applyCellStyle(format.style.get(), style);
        const TSFormatter* formatter = style ? style->format() : nullptr;
        if (Ref<ODDataStyle> data = dataStyleForFormatter(formatter, &format.kind)) {
            format.style->setDataStyle(data);
            applyLocale(data.get(), formatter->localeIdentifier());
        }
        return byStyle.emplace(style, std::move(format)).first->second;
    }

    // The master page name of a sheet: its name as an XML name, unique in the package.
    QString pageNameFor(const QString& sheetName)
    {
        const QString base = styleNameForName(sheetName);
        QString name = base;
        for (int n = 2; pageNames.contains(name); ++n)
            name = base + QString::number(n);
        pageNames.insert(name);
        return name;
    }

    // Styles are interned, so a pointer stands for its settings; a copy that is not
    // interned merely costs a second entry, which the writer merges.
    std::unordered_map<const TSStyle*, Format> byStyle;
    QSet<QString> pageNames;
};

// --- One sheet

// The rows of one sheet, made one at a time while the package is written. Cells are read
// where they stand: a cell kept as its parts is written from them without being made.
class TSODFExporter::SheetWriter : public ODTableRowSource {
public:
    SheetWriter(TSODFExporter& exporter, TSSheet* sheet, ODTable* table)
        : m_exporter(exporter)
        , m_sheet(sheet)
        , m_table(table)
        , m_dateOffset(sheet->document() ? sheet->document()->dateOffset() : TSDocument::DefaultDateOffset)
    {
    }

    // Writes what the table holds itself; the rows are made later, when they are asked for.
    void write()
    {
        writePageStyle();
        writeColumns();
    }

    std::vector<Ref<ODStyle>> stylesInOrder() override
    {
        std::vector<Ref<ODStyle>> order;
        std::unordered_set<const ODStyle*> offered;
        std::unordered_set<std::uint64_t> rowKeys;
        const auto offer = [&](ODCellStyle* style) {
            if (style && offered.insert(style).second)
                order.emplace_back(style);
        };
        const QList<Ref<TSRow>>& rows = m_sheet->rows();
        std::vector<std::pair<int, Slot>> cells;
        for (const Ref<ODTableColumn>& column : m_table->columns())
            offer(column->defaultCellStyle());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            TSRow* row = rows[i] ? rows[i].get() : m_sheet->defaultRow();
            const RowLook look = rowLook(row);
            std::uint32_t bits = 0;
            std::memcpy(&bits, &look.height, sizeof bits);
            const std::uint64_t key = (std::uint64_t(bits) << 2) | (look.optimal ? 1 : 0) | (look.pageBreak ? 2 : 0);
            if (rowKeys.insert(key).second) {
                Ref<ODRowStyle> style = ODRowStyle::defaultStyle();
                style->setHeight(look.height);
                style->setUseOptimalRowHeight(look.optimal);
                style->setBreakBefore(look.pageBreak);
                order.push_back(style);
            }
            // What the row's empty positions are written with.
            if (row && row->style())
                offer(gapStyle(row->style()));
            if (!rows[i] || !row->hasCells())
                continue;
            for (const auto& [slot, cell] : slotsOf(row, cells))
                offer(cellFormat(cell.style(), row, slot).style.get());
        }
        if (rows.isEmpty())
            order.push_back(ODRowStyle::defaultStyle());
        return order;
    }

    Ref<ODTableRow> nextRow() override
    {
        const QList<Ref<TSRow>>& rows = m_sheet->rows();
        while (m_next < rows.size()) {
            // A run of rows without cells after an equal one costs a count, not a row each: a
            // sheet whose formulas reach far down holds many.
            if (m_previous.row && isBlank(m_previous)) {
                const int before = m_previous.repeated;
                while (m_next < rows.size() && blankAs(m_previous, m_next)) {
                    ++m_next;
                    ++m_previous.repeated;
                }
                if (m_previous.repeated != before) {
                    m_previous.row->setRowsRepeated(m_previous.repeated);
                    continue;
                }
            }
            RowState state = rowState(m_next++);
            // Equal neighbours are written once, with a repeat count.
            if (m_previous.row && state.sameAs(m_previous)) {
                m_previous.row->setRowsRepeated(++m_previous.repeated);
                continue;
            }
            RowState done = std::exchange(m_previous, std::move(state));
            if (done.row)
                return done.row;
        }
        if (m_previous.row)
            return std::exchange(m_previous, RowState()).row;
        // A table has at least one row.
        if (rows.isEmpty() && !m_wroteEmptyRow) {
            m_wroteEmptyRow = true;
            RowState state;
            state.row = makeRef<ODTableRow>();
            addValueless(state, nullptr, false, std::max(m_columnCount, 1));
            return state.row;
        }
        return nullptr;
    }

private:
    using Format = TSODFExporter::Formats::Format;

    // A cell of a row as it stands: made, or kept as its parts.
    struct Slot {
        TSCell* cell = nullptr;
        const TSRowCells::Parts* parts = nullptr;
        TSStyle* style() const { return parts ? parts->style() : cell->style(); }
    };

    // A valueless run of one style in the row being built: its element and repeat count.
    struct Run {
        ODCellStyle* style = nullptr;
        bool covered = false;
        int count = 0;
        bool operator==(const Run& other) const
        {
            return style == other.style && covered == other.covered && count == other.count;
        }
    };

    // The row being built and what makes it equal to its neighbour.
    struct RowState {
        Ref<ODTableRow> row;
        float height = 0;
        bool optimal = false;
        bool hidden = false;
        bool pageBreak = false;
        bool hasValues = false;
        ODCellStyle* defaultCellStyle = nullptr;
        std::vector<Run> runs;
        ODTableCell* lastCell = nullptr;
        int repeated = 1;

        bool sameAs(const RowState& other) const
        {
            return !hasValues && !other.hasValues && height == other.height && optimal == other.optimal
                && hidden == other.hidden && pageBreak == other.pageBreak && defaultCellStyle == other.defaultCellStyle
                && runs == other.runs;
        }
    };

    struct RowLook {
        float height = 0;
        bool optimal = false;
        bool hidden = false;
        bool pageBreak = false;
    };

    static RowLook rowLook(const TSRow* row)
    {
        RowLook look;
        look.height = row ? row->height() : 0;
        // A hidden row keeps its zero height only when readers do not fit it.
        look.optimal = row && row->isAutomaticHeight() && !row->isHidden();
        look.hidden = row && row->isHidden();
        look.pageBreak = row && row->isPageBreak();
        return look;
    }

    void writePageStyle()
    {
        ODMasterPageStyle* masterPage = m_table->style()->masterPageStyle();
        if (!masterPage)
            return;
        const QString& name = m_sheet->name();
        const QString styleName = m_exporter.m_formats->pageNameFor(name);
        masterPage->setStyleName(styleName);
        if (styleName != name)
            masterPage->setAttribute(name, QStringLiteral("style:display-name"));
        m_table->style()->setMasterPageStyle(Ref<ODMasterPageStyle>(masterPage));
        const PrintInfo* printInfo = m_sheet->printInfo();
        ODPageLayoutStyle* layout = masterPage->pageLayoutStyle();
        if (!printInfo || !layout)
            return;
        // Sizes as the page setup holds them: the paper is already turned for landscape.
        const QSizeF paper = printInfo->paperSize();
        layout->setPageWidth(float(paper.width()));
        layout->setPageHeight(float(paper.height()));
        layout->setPrintOrientation(unsigned(printInfo->orientation()) + 1);
        layout->setMarginTop(printInfo->topMargin());
        layout->setMarginBottom(printInfo->bottomMargin());
        layout->setMarginLeft(printInfo->leftMargin());
        layout->setMarginRight(printInfo->rightMargin());
    }

    void writeColumns()
    {
        const QList<Ref<TSColumn>>& columns = m_sheet->columns();
        m_columnCount = int(columns.size());
        m_slotOfColumn.reserve(columns.size());
        ODTableColumn* last = nullptr;
        float lastWidth = 0;
        bool lastHidden = false;
        bool lastBreak = false;
        ODCellStyle* lastCellStyle = nullptr;
        int repeated = 0;
        for (int j = 0; j < m_columnCount; ++j) {
            const TSColumn* column = columns[j] ? columns[j].get() : m_sheet->defaultColumn();
            if (columns[j])
                m_slotOfColumn.insert(columns[j]->hashId(), j);
            const float width = column ? column->width() : TSColumn::DefaultWidth;
            const bool hidden = column && column->isHidden();
            const bool pageBreak = column && column->isPageBreak();
            ODCellStyle* cellStyle = gapStyle(positionStyle(nullptr, j));
            if (last && width == lastWidth && hidden == lastHidden && pageBreak == lastBreak && cellStyle == lastCellStyle) {
                last->setColumnsRepeated(++repeated);
                continue;
            }
            last = m_table->addColumn();
            last->setWidth(width);
            last->setCollapsed(hidden);
            last->setBreakBefore(pageBreak);
            if (cellStyle)
                last->setDefaultCellStyle(Ref<ODCellStyle>(cellStyle));
            lastCellStyle = cellStyle;
            lastWidth = width;
            lastHidden = hidden;
            lastBreak = pageBreak;
            repeated = 1;
        }
        // A table has at least one column.
        if (!last) {
            const TSColumn* column = m_sheet->defaultColumn();
            m_table->addColumn()->setWidth(column ? column->width() : TSColumn::DefaultWidth);
        }
    }

    // What a position without a cell, or a cell without a style of its own, shows: its row's
    // style, else its column's, else the sheet's.
    const TSStyle* positionStyle(const TSRow* row, int slot) const
    {
        if (row && row->style())
            return row->style();
        const QList<Ref<TSColumn>>& columns = m_sheet->columns();
        if (slot < columns.size() && columns[slot] && columns[slot]->style())
            return columns[slot]->style();
        return m_sheet->defaultStyle();
    }

    const Format& cellFormat(const TSStyle* style, const TSRow* row, int slot)
    {
        return m_exporter.m_formats->formatFor(style ? style : positionStyle(row, slot));
    }

    // The style a row's or column's element names for its cells that name none: null where
    // they show the sheet's (readers take the file's default there).
    ODCellStyle* gapStyle(const TSStyle* shown)
    {
        return shown == m_sheet->defaultStyle() ? nullptr : m_exporter.m_formats->formatFor(shown).style.get();
    }

    // Positions without a cell, from..to-1: never written with a style the user did not set.
    // They name none and show their column's, or in a styled row name the row's, which they
    // show before their column's.
    void addGap(RowState& state, int from, int to) { addValueless(state, state.defaultCellStyle, false, to - from); }

    RowState rowState(qsizetype i)
    {
        const QList<Ref<TSRow>>& rows = m_sheet->rows();
        TSRow* row = rows[i] ? rows[i].get() : m_sheet->defaultRow();
        const RowLook look = rowLook(row);
        RowState state;
        state.row = makeRef<ODTableRow>();
        state.height = look.height;
        state.optimal = look.optimal;
        state.hidden = look.hidden;
        state.pageBreak = look.pageBreak;
        state.row->setHeight(state.height);
        state.row->setUseOptimalRowHeight(state.optimal);
        state.row->setBreakBefore(state.pageBreak);
        state.row->setCollapsed(state.hidden);
        // A styled row says so itself, for readers that keep the style of a whole row.
        if (row && row->style()) {
            state.defaultCellStyle = gapStyle(row->style());
            state.row->setDefaultCellStyle(Ref<ODCellStyle>(state.defaultCellStyle));
        }
        if (rows[i] && row->hasCells())
            writeCells(state, row);
        else
            addGap(state, 0, std::max(m_columnCount, 1));
        return state;
    }

    // Whether a row is written as a row without cells or style is.
    bool isBlank(const RowState& state) const
    {
        return !state.hasValues && !state.defaultCellStyle && state.runs.size() == 1
            && state.runs.front() == Run{nullptr, false, std::max(m_columnCount, 1)};
    }

    // Whether row i has no cells nor style and would be written as the blank state is.
    bool blankAs(const RowState& state, qsizetype i) const
    {
        const Ref<TSRow>& made = m_sheet->rows()[i];
        if (made && (made->hasCells() || made->style()))
            return false;
        const TSRow* row = made ? made.get() : m_sheet->defaultRow();
        if (row && row->style())
            return false;
        const RowLook look = rowLook(row);
        return look.height == state.height && look.optimal == state.optimal && look.hidden == state.hidden
            && look.pageBreak == state.pageBreak;
    }

    void addValueless(RowState& state, ODCellStyle* style, bool covered, int count)
    {
        if (count <= 0)
            return;
        if (!state.runs.empty() && state.lastCell) {
            Run& last = state.runs.back();
            if (last.style == style && last.covered == covered) {
                last.count += count;
                state.lastCell->setColumnsRepeated(last.count);
                return;
            }
        }
        ODTableCell* cell = covered ? state.row->addCoveredCell() : state.row->addCell();
        if (style)
            cell->setStyle(Ref<ODCellStyle>(style));
        else
            cell->clearStyle();
        if (count > 1)
            cell->setColumnsRepeated(count);
        state.runs.push_back({style, covered, count});
        state.lastCell = cell;
    }

    ODTableCell* addValued(RowState& state, ODCellStyle* style)
    {
        ODTableCell* cell = state.row->addCell();
        cell->setStyle(Ref<ODCellStyle>(style));
        state.hasValues = true;
        state.lastCell = nullptr;
        return cell;
    }

    // The row's cells by column slot, left to right; the positions between them hold no cell.
    const std::vector<std::pair<int, Slot>>& slotsOf(const TSRow* row, std::vector<std::pair<int, Slot>>& cells) const
    {
        cells.clear();
        cells.reserve(std::size_t(row->cellCount()));
        for (auto it = row->cells().constBegin(); it != row->cells().constEnd(); ++it) {
            const int slot = m_slotOfColumn.value(it.key(), -1);
            if (slot >= 0)
                cells.emplace_back(slot, Slot{it.entry().cell(), it.entry().parts()});
        }
        std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return cells;
    }

    void writeCells(RowState& state, TSRow* row)
    {
        int next = 0;
        for (const auto& [slot, cell] : slotsOf(row, m_cells)) {
            addGap(state, next, slot);
            if (cell.parts)
                writeParts(state, *cell.parts, row, slot);
            else
                writeCell(state, row, slot, cell.cell);
            next = slot + 1;
        }
        addGap(state, next, m_columnCount);
    }

    // What writeCell writes for the plain number or text the cell made of the parts holds.
    void writeParts(RowState& state, const TSRowCells::Parts& parts, const TSRow* row, int slot)
    {
        const Format& format = cellFormat(parts.style(), row, slot);
        ODTableCell* out = addValued(state, format.style.get());
        if (parts.isText()) {
            out->setString(parts.text());
            return;
        }
        if (format.kind == NumberKind::Currency)
            out->setCurrency(parts.number());
        else
            out->setDouble(parts.number());
        out->setText(parts.shownText(m_sheet.get()));
    }

    void writeCell(RowState& state, TSRow* row, int slot, TSCell* cell)
    {
        const Format& format = cellFormat(cell->style(), row, slot);
        ODCellStyle* style = format.style.get();
        if (cell->isMergedCell()) {
            auto* merged = static_cast<TSMergedCell*>(cell);
            if (merged->fromColumn() != m_sheet->columns()[slot].get() || merged->fromRow() != row) {
                addValueless(state, style, true, 1);
                return;
            }
            ODTableCell* anchor = addValued(state, style);
            anchor->setColumnsSpanned(merged->numberOfColumns());
            anchor->setRowsSpanned(merged->numberOfRows());
            writeValue(anchor, cell, format.kind);
            return;
        }
        const Ref<TSExpression> content = cell->contentNode();
        const TSExpression* expression = content.get();
        if (!expression || (cell->isEmpty() && !isFormula(expression))) {
            addValueless(state, style, false, 1);
            return;
        }
        writeValue(addValued(state, style), cell, format.kind);
    }

    void writeValue(ODTableCell* out, TSCell* cell, NumberKind kind)
    {
        const Ref<TSExpression> content = cell->contentNode();
        const TSExpression* expression = content.get();
        if (!expression)
            return;
        if (!isFormula(expression)) {
            if (cell->isEmpty())
                return;
            writeConstant(out, cell, expression, kind);
            return;
        }
        // The formula with its current result, so that readers that show cached values
        // show what the workbook shows.
        QString formula;
        const bool written = TSODFExporter::formulaText(expression, m_sheet.get(), &formula);
        const TSCellValue& value = cell->object();
        if (written || value.kind() == TSCellValue::Kind::Error) {
            // An error value has no other form than the formula of its literal.
            out->setFormula(written ? formula : QStringLiteral("of:=") + TSOpenFormula::errorLiteral(value.errorValue()));
        }
        if (!written)
            m_exporter.warnCell(QStringLiteral("The formula of %@ has no OpenDocument form: its value is written."),
                                m_sheet.get(), cell);
        switch (value.kind()) {
        case TSCellValue::Kind::Empty:
            return;
        case TSCellValue::Kind::Number:
            writeNumber(out, value.numberValue(), kind);
            break;
        case TSCellValue::Kind::Date:
            writeMoment(out, doubleValueWithDateOffset(value.dateValue(), m_dateOffset), cell->isTime(), kind);
            break;
        case TSCellValue::Kind::Boolean:
            out->setBoolean(value.booleanValue());
            break;
        case TSCellValue::Kind::String:
            out->setString(value.stringValue());
            return;
        case TSCellValue::Kind::Error:
            // Typed as text, marked as an error, with the text other spreadsheets show for it.
            out->setError(TSOpenFormula::errorText(value.errorValue()));
            return;
        }
        out->setText(cell->stringValue());
    }

    void writeConstant(ODTableCell* out, TSCell* cell, const TSExpression* expression, NumberKind kind)
    {
        if (dynamic_cast<const TSExprNumber*>(expression)) {
            if (kind == NumberKind::Currency)
                out->setCurrency(expression->doubleValue());
            else
                out->setDouble(expression->doubleValue());
        } else if (dynamic_cast<const TSExprPercent*>(expression)) {
            out->setPercentage(expression->doubleValue());
        } else if (dynamic_cast<const TSExprDate*>(expression)) {
            writeMoment(out, expression->doubleValue(), expression->isTime(), kind);
        } else if (const auto* string = dynamic_cast<const TSExprString*>(expression)) {
            out->setString(string->stringValueWithLocaleIdentifier(QString()));
            return;
        } else if (dynamic_cast<const TSExprBoolean*>(expression)) {
            out->setBoolean(expression->booleanValue());
        }
        out->setText(cell->stringValue());
    }

    void writeNumber(ODTableCell* out, double value, NumberKind kind)
    {
        switch (kind) {
        case NumberKind::Currency:
            out->setCurrency(value);
            break;
        case NumberKind::Percent:
            out->setPercentage(value);
            break;
        case NumberKind::Date:
        case NumberKind::Time:
            writeMoment(out, value, false, kind);
            break;
        case NumberKind::Plain:
            out->setDouble(value);
            break;
        }
    }

    // A time literal, and a moment of the first day shown as a time, is a duration; any
    // other moment keeps its date, whatever its format shows.
    void writeMoment(ODTableCell* out, double serial, bool isTime, NumberKind kind)
    {
        const bool firstDay = serial >= 0 && serial < 1;
        if (isTime || (kind == NumberKind::Time && firstDay)) {
            out->setDuration(serial * 86400.0);
            return;
        }
        const QDateTime date = dateWithDouble(serial, m_dateOffset);
        if (date.isValid())
            out->setDate(date);
        else
            out->setDouble(serial);
    }

    TSODFExporter& m_exporter;
    Ref<TSSheet> m_sheet;
    ODTable* m_table;
    double m_dateOffset;
    int m_columnCount = 0;
    QHash<std::int64_t, int> m_slotOfColumn;

    std::vector<std::pair<int, Slot>> m_cells;
    // The next sheet row to build, and the last one built, held back until the next differs.
    qsizetype m_next = 0;
    RowState m_previous;
    bool m_wroteEmptyRow = false;
};

// --- The exporter

TSODFExporter::TSODFExporter(TSDocument* document, TSLoaderProtocol* delegate)
    : m_delegate(delegate)
    , m_document(document)
{
}

TSODFExporter::~TSODFExporter() = default;

bool TSODFExporter::exportDocument(TSDocument* document, const QString& path, TSLoaderProtocol* delegate,
                                   QVariantMap* error)
{
    auto exporter = makeRef<TSODFExporter>(document, delegate);
    return exporter->exportToPath(path, error);
}

Ref<ODSpreadsheetDocument> TSODFExporter::spreadsheetDocument()
{
    auto spreadsheet = makeRef<ODSpreadsheetDocument>();
    if (!m_document)
        return spreadsheet;
    // The formats live as long as the exporter: the tables' rows are made from them while
    // the package is written.
    m_formats = std::make_unique<Formats>();
    // Serial numbers count from the workbook's own first day (1904-01-01 for one of Plenar's
    // or of a Mac Excel), so that formulas reading them as dates give the same dates.
    const QDateTime nullDate = dateWithDouble(0.0, m_document->dateOffset());
    if (nullDate.isValid())
        spreadsheet->content()->setNullDate(nullDate.toUTC().date());
    for (const Ref<TSSheet>& sheet : m_document->sheets()) {
        ODTable* table = spreadsheet->addTable();
        table->setName(sheet->name());
        auto writer = std::make_unique<SheetWriter>(*this, sheet.get(), table);
        writer->write();
        table->setRowSource(std::move(writer));
    }
    return spreadsheet;
}

bool TSODFExporter::exportToPath(const QString& path, QVariantMap* error)
{
    m_warnings.clear();
    Ref<ODSpreadsheetDocument> spreadsheet = spreadsheetDocument();
    QString reason;
    if (spreadsheet->saveDocumentToPath(path, &reason)) {
        TSFileSystem::removeLeftoversOf(path);
        return true;
    }
    if (error)
        *error = {{QStringLiteral("reason"), reason}};
    return false;
}

void TSODFExporter::warnCell(const QString& message, TSSheet* sheet, const TSCell* cell)
{
    const QString location = TSLoaderProtocol::locationForWarning(sheet, cell->column(), cell->row());
    QString text = message;
    text.replace(QLatin1String("%@"), location);
    m_warnings.append(text);
    if (m_delegate)
        m_delegate->openDocumentWarningSheet(TSLoaderProtocol::warningWithMessage(message, {location}), sheet,
                                             cell->column(), cell->row());
}

float TSODFExporter::widthFromLineType(int lineType, bool* isDouble)
{
    switch (lineType) {
    case TSLine::Thick:
        return 2.5f;
    case TSLine::Double:
        if (isDouble)
            *isDouble = true;
        return 1.1f;
    case TSLine::Medium:
        return 0.5f;
    default:
        return 0.05f;
    }
}

// --- Formula text

namespace {

QString cornerText(const TSColumn* column, bool fixedColumn, const TSRow* row, bool fixedRow)
{
    return (fixedColumn ? QStringLiteral("$") : QString()) + TSColumn::stringForIndex(column->index())
        + (fixedRow ? QStringLiteral("$") : QString()) + TSRow::stringForIndex(row->index());
}

// A reference into a deleted row, column or sheet, as other spreadsheets write one.
const QString BrokenReference = QStringLiteral("[#REF!]");

bool isBroken(const TSColumn* column, const TSRow* row)
{
    return !column || column->index() < 0 || !row || row->index() < 0;
}

// The sheet a reference names, absolute: the engine's references keep their sheet wherever
// the formula goes, as "$" says. A reference into another sheet names it in any case.
QString sheetText(const TSExprReferenceBase* reference, const TSSheet* formulaSheet)
{
    const TSSheet* sheet = reference->sheet();
    if (!reference->isSheetReference() && (!formulaSheet || !sheet || sheet == formulaSheet))
        return QString();
    return u'$' + TSODFExporter::quotedSheetName(sheet->name());
}

// A constant truth value in a formula: the literal or a call of TRUE or FALSE.
std::optional<bool> constantTruth(const TSExpression* expression)
{
    if (const auto* boolean = dynamic_cast<const TSExprBoolean*>(expression))
        return boolean->booleanValue();
    if (const auto* function = dynamic_cast<const TSFunction*>(expression)) {
        if (function->count() != 0)
            return std::nullopt;
        if (function->functionIntName() == QLatin1String("TRUE"))
            return true;
        if (function->functionIntName() == QLatin1String("FALSE"))
            return false;
    }
    return std::nullopt;
}

QString quotedText(const QString& text)
{
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString numberText(double value)
{
    return QString::number(value, 'g', 17);
}

} // namespace

// Turns an expression tree into OpenDocument formula text; `complete` turns false at a node
// that the format has no form for.
class TSODFExporter::FormulaText {
public:
    // References into another sheet than `sheet` name theirs (null: those that named it).
    explicit FormulaText(const TSSheet* sheet)
        : m_sheet(sheet)
    {
    }

    QString text(const TSExpression* expression)
    {
        if (!expression)
            return QString();
        if (const auto* reference = dynamic_cast<const TSExprReference*>(expression)) {
            if (isBroken(reference->column(), reference->row()) || (reference->isSheetReference() && !reference->sheet()))
                return BrokenReference;
            return u'[' + sheetText(reference, m_sheet) + u'.'
                + cornerText(reference->column(), reference->isFixedColumn(), reference->row(), reference->isFixedRow())
                + u']';
        }
        if (const auto* range = dynamic_cast<const TSExprRangeReference*>(expression)) {
            if (isBroken(range->fromColumn(), range->fromRow()) || isBroken(range->toColumn(), range->toRow())
                || (range->isSheetReference() && !range->sheet()))
                return BrokenReference;
            return u'[' + sheetText(range, m_sheet) + u'.'
                + cornerText(range->fromColumn(), range->isFromFixedColumn(), range->fromRow(), range->isFromFixedRow())
                + QStringLiteral(":.")
                + cornerText(range->toColumn(), range->isToFixedColumn(), range->toRow(), range->isToFixedRow()) + u']';
        }
        if (const auto* operation = dynamic_cast<const TSExprOperation*>(expression)) {
            // Readers know only "<>" for not equal.
            const QString symbol = dynamic_cast<const TSExprNotEqual*>(operation)
                ? QStringLiteral("<>")
                : operation->operantWithLocale(TSLocale::openDocumentLocale());
            return text(operation->leftExpression()) + symbol + text(operation->rightExpression());
        }
        if (const auto* wrapper = dynamic_cast<const TSExprWrapper*>(expression)) {
            const QString wrap = wrapper->wrapString();
            const QString operand = text(wrapper->expression());
            if (wrap.size() == 2)
                return wrap[0] + operand + wrap[1];
            if (wrap.size() == 1)
                return wrap + operand;
            return operand;
        }
        if (const auto* list = dynamic_cast<const TSExprList*>(expression))
            return arguments(list->expressions());
        if (const auto* function = dynamic_cast<const TSFunction*>(expression))
            return call(function);
        // A function the engine lacks, or a call it refused, is written as called, in this
        // format's names and syntax.
        if (const auto* call = dynamic_cast<const TSExprCallError*>(expression)) {
            const TSExprList* parameter = call->parameter();
            return TSOpenFormula::functionName(call->name()) + u'('
                + (parameter ? arguments(parameter->expressions()) : QString()) + u')';
        }
        if (const auto* error = dynamic_cast<const TSExprError*>(expression))
            return TSOpenFormula::errorLiteral(error);
        // Truth values are calls in this syntax; a bare word would be read as a number, and the
        // engine may print a translated word.
        if (const auto* boolean = dynamic_cast<const TSExprBoolean*>(expression))
            return boolean->booleanValue() ? QStringLiteral("TRUE()") : QStringLiteral("FALSE()");
        if (const auto* date = dynamic_cast<const TSExprDate*>(expression))
            return moment(date);
        if (dynamic_cast<const TSExprNumber*>(expression) || dynamic_cast<const TSExprString*>(expression)
            || dynamic_cast<const TSExprNone*>(expression))
            return expression->descriptionWithLocale(TSLocale::openDocumentLocale());
        complete = false;
        return expression->descriptionWithLocale(TSLocale::openDocumentLocale());
    }

    bool complete = true;

private:
    const TSSheet* m_sheet;

    template <typename List>
    QString arguments(const List& items)
    {
        QStringList texts;
        texts.reserve(qsizetype(items.size()));
        for (const auto& item : items)
            texts.append(text(item.get()));
        return texts.join(u';');
    }

    QString call(const TSFunction* function)
    {
        const QString name = function->functionIntName();
        const TSExprList* parameter = function->parameter();
        if (!parameter || parameter->count() == 0)
            return name + QStringLiteral("()");
        const auto held = parameter->expressions();
        QList<const TSExpression*> items;
        for (const Ref<TSExpression>& item : held)
            items.append(item.get());
        QStringList texts;
        if (dynamic_cast<const TSFuncText*>(function) && items.size() >= 2)
            return QStringLiteral("TEXT(") + textArguments(items) + u')';
        for (const TSExpression* item : items)
            texts.append(text(item));
        return name + u'(' + texts.join(u';') + u')';
    }

    // The format of this syntax's TEXT has the codes of Excel, which the engine reads when the
    // third argument is true; a pattern of the engine's own letters is turned into them.
    QString textArguments(const QList<const TSExpression*>& items)
    {
        const std::optional<bool> excelCodes = items.size() > 2 ? constantTruth(items[2]) : std::optional<bool>(false);
        QString format;
        const auto* quote = dynamic_cast<const TSExprQuote*>(items[1]);
        if (excelCodes == false && quote)
            format = quotedText(TSOpenFormula::formatCodes(quote->stringValueWithLocaleIdentifier(QString())));
        else
            format = text(items[1]);
        return text(items[0]) + u';' + format;
    }

    // A date or time typed into a formula, as the calls that make it.
    QString moment(const TSExprDate* date)
    {
        if (date->isTime()) {
            const double seconds = std::round(date->doubleValue() * 86400.0 * 1000.0) / 1000.0;
            const double whole = std::floor(seconds);
            const long long total = (long long)whole;
            return QStringLiteral("TIME(%1;%2;%3)")
                .arg(total / 3600)
                .arg(total / 60 % 60)
                .arg(numberText(double(total % 60) + (seconds - whole)));
        }
        const QDateTime value = date->date().toUTC();
        QString text = QStringLiteral("DATE(%1;%2;%3)").arg(value.date().year()).arg(value.date().month()).arg(value.date().day());
        const QTime time = value.time();
        if (time != QTime(0, 0))
            text += QStringLiteral("+TIME(%1;%2;%3)")
                        .arg(time.hour())
                        .arg(time.minute())
                        .arg(numberText(time.second() + time.msec() / 1000.0));
        return text;
    }
};

QString TSODFExporter::quotedSheetName(const QString& name)
{
    bool plain = !name.isEmpty() && !name.front().isDigit();
    for (const QChar c : name)
        plain = plain && (c.isLetterOrNumber() || c == u'_');
    if (plain)
        return name;
    QString quoted = name;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

QString TSODFExporter::formulaForExpression(const TSExpression* expression) const
{
    return QStringLiteral("of:=") + parseExpression(expression);
}

QString TSODFExporter::parseExpression(const TSExpression* expression) const
{
    return FormulaText(nullptr).text(expression);
}

bool TSODFExporter::formulaText(const TSExpression* expression, const TSSheet* sheet, QString* formula)
{
    FormulaText writer(sheet);
    *formula = QStringLiteral("of:=") + writer.text(expression);
    return writer.complete;
}
