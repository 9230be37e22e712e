#include "TSXLSExporter.h"

#include "PrintInfo.h"
#include "TSCell.h"
#include "TSColor.h"
#include "TSColumn.h"
#include "TSDateSerial.h"
#include "TSDocument.h"
#include "TSExprBoolean.h"
#include "TSExprDate.h"
#include "TSExprError.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSExprWrapper.h"
#include "TSFormatter.h"
#include "TSLine.h"
#include "TSLoaderProtocol.h"
#include "TSMergedCell.h"
#include "TSRange.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "TSStandardFormatter.h"
#include "TSStyle.h"
#include "TSStyleManager.h"
#include "TSXLSColor.h"
#include "TSXLSFormat.h"
#include "TSXLSGlobalsRecords.h"
#include "TSXLSLoader.h"
#include "TSXLSPaperSizes.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSaveFile>
#include <QSet>

#include <dlfcn.h>

#include <algorithm>
#include <set>
#include <cmath>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// The workbook writes itself as Excel through this exporter.
const bool exporterRegistered = [] {
    TSDocument::setExporter(QStringLiteral("TSXLSExporter"),
                            [](TSDocument* document, const QString& path, QVariantMap* error) {
                                return TSXLSExporter::exportDocument(document, path, nullptr, error);
                            });
    return true;
}();

constexpr int MaxColumn = 255;
constexpr int MaxRow = 65535;
const QString AdditionsFile = QStringLiteral("Tessarel/WriteExcelAdditions.pm");

QString& configuredPerlLibraryPath()
{
    static QString path;
    return path;
}

QString& configuredPerlPath()
{
    static QString path = QStringLiteral("/usr/bin/perl");
    return path;
}

QString engineLibraryFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&configuredPerlPath), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

QString hexOfUtf16(const QString& text)
{
    QString hex;
    hex.reserve(text.size() * 4);
    static const char digits[] = "0123456789abcdef";
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        hex += QLatin1Char(digits[(unit >> 12) & 0xF]);
        hex += QLatin1Char(digits[(unit >> 8) & 0xF]);
        hex += QLatin1Char(digits[(unit >> 4) & 0xF]);
        hex += QLatin1Char(digits[unit & 0xF]);
    }
    return hex;
}

bool sameColor(const QColor& a, const QColor& b)
{
    return a.isValid() && b.isValid() && a.rgba() == b.rgba();
}

} // namespace

// --- The program text

class TSXLSExporter::ProgramWriter {
public:
    explicit ProgramWriter(TSXLSExporter& exporter)
        : m_exporter(exporter)
        , m_document(exporter.m_document.get())
    {
        const double offset = m_document->dateOffset();
        m_is1904 = offset == TSXLSDateModeRecord::Offset1904;
        m_excelDateOffset = m_is1904 ? TSXLSDateModeRecord::Offset1904 : TSXLSDateModeRecord::Offset1900;
    }

    QString write()
    {
        m_text += QStringLiteral("use strict;\nuse Encode;\nuse Spreadsheet::WriteExcel;\n"
                                 "use Tessarel::WriteExcelAdditions;\nbinmode(STDOUT);\n\n");
        m_text += QStringLiteral("my $workbook = Spreadsheet::WriteExcel->new(\\*STDOUT);\n");
        if (m_is1904)
            m_text += QStringLiteral("$workbook->set_1904();\n");
        m_text += QStringLiteral("$workbook->set_codepage(0x04b0);\n");
        if (TSStyleManager* manager = m_document->styleManager())
            m_styles = manager->styles();
        for (int i = 0; i < m_styles.size(); ++i)
            m_styleIndex.emplace(m_styles[i], i);
        writePalette();
        for (int i = 0; i < m_styles.size(); ++i)
            writeFormat(m_styles[i], formatVariable(i));
        const QList<Ref<TSSheet>>& sheets = m_document->sheets();
        for (int j = 0; j < sheets.size(); ++j)
            writeWorksheet(sheets[j].get(), j);
        for (int j = 0; j < sheets.size(); ++j)
            writeContents(sheets[j].get(), j);
        m_text += QStringLiteral("$workbook->close();\n\n");
        return std::move(m_text);
    }

private:
    static QString formatVariable(int position) { return QStringLiteral("$format") + QString::number(position + 1); }
    static QString worksheetVariable(int sheetIndex) { return QStringLiteral("$worksheet") + QString::number(sheetIndex + 1); }

    // --- Palette: colours outside the default map take the free slots 8 to 63.
    void writePalette()
    {
        QList<QColor>& map = m_exporter.m_colorMap;
        std::vector<bool> taken(56, false);
        QList<QColor> extra;
        auto consider = [&](const QColor& color) {
            if (!color.isValid())
                return;
            const int index = m_exporter.indexForColor(color);
            if (index < 0 || index >= 64) {
                if (std::none_of(extra.cbegin(), extra.cend(), [&](const QColor& c) { return sameColor(c, color); }))
                    extra.append(color);
            } else if (index >= 8) {
                taken[std::size_t(index - 8)] = true;
            } else if (!taken[std::size_t(index)]) {
                // The module writes the indexes 0 to 7 as 8 to 15: that palette entry must
                // hold the very colour.
                taken[std::size_t(index)] = true;
                map[index + 8] = color;
            }
        };
        for (const TSStyle* style : m_styles) {
            consider(style->fontColor());
            consider(style->backgroundColor());
            if (style->hasLines())
                for (const TSLine* line : {style->topLine(), style->bottomLine(), style->leftLine(), style->rightLine()})
                    if (line && line->lineType() != 0)
                        consider(line->color());
        }
        std::size_t slot = 0;
        for (const QColor& color : extra) {
            while (slot < taken.size() && taken[slot])
                ++slot;
            if (slot >= taken.size())
                break;
            taken[slot] = true;
            map[int(slot) + 8] = color;
        }
        for (int index = 8; index < 64; ++index) {
            const QColor rgb = map[index].toRgb();
            m_text += QStringLiteral("$workbook->set_custom_color(%1,%2,%3,%4);\n")
                          .arg(index)
                          .arg(int(rgb.redF() * 255.0))
                          .arg(int(rgb.greenF() * 255.0))
                          .arg(int(rgb.blueF() * 255.0));
        }
    }

    // A name as the workbook can carry it; a warning, once per name, when it changed.
    QString carried(const QString& name, const QString& kind)
    {
        const QString result = carriedName(name);
        if (result != name && m_reportedNames.insert(kind + u'\n' + name).second)
            m_exporter.warn(QStringLiteral("The %1 name \"%2\" holds characters an Excel workbook cannot carry.").arg(kind, result),
                            QStringLiteral("They were replaced."));
        return result;
    }

    // --- Formats
    void writeFormat(const TSStyle* style, const QString& name)
    {
        QString& t = m_text;
        t += QStringLiteral("my %1 = $workbook->add_format();\n").arg(name);
        const QFont& font = style->font();
        QString family = carried(font.family(), QStringLiteral("font"));
        if (family == QLatin1String("Helvetica"))
            family = QStringLiteral("Helv");
        t += QStringLiteral("%1->set_font(%2);\n").arg(name, perlString(family));
        const double size = font.pointSizeF() > 0 ? font.pointSizeF() : double(font.pixelSize());
        t += QStringLiteral("%1->set_size(%2);\n").arg(name).arg(int(size));
        if (font.bold())
            t += QStringLiteral("%1->set_bold();\n").arg(name);
        const int fontColor = m_exporter.indexForColor(style->fontColor());
        if (fontColor > 0)
            t += QStringLiteral("%1->set_color(%2);\n").arg(name).arg(fontColor);
        if (style->hasBackground()) {
            const int background = m_exporter.indexForColor(style->backgroundColor());
            if (background >= 0)
                t += QStringLiteral("%1->set_bg_color(%2);\n").arg(name).arg(background);
        }
        static const char* const horizontal[] = {"left", "right", "center", "justify"};
        const int h = style->horizontalAlignment();
        if (h >= 0 && h < 4)
            t += QStringLiteral("%1->set_align('%2');\n").arg(name, QLatin1String(horizontal[h]));
        static const char* const vertical[] = {"top", "vcenter", "bottom"};
        const int v = style->verticalAlignment();
        if (v >= 0 && v < 3)
            t += QStringLiteral("%1->set_align('%2');\n").arg(name, QLatin1String(vertical[v]));
        if (style->isAutomaticLineBreak())
            t += QStringLiteral("%1->set_text_wrap();\n").arg(name);
        writeNumberFormat(style->format(), name);
        if (style->hasLines()) {
            const std::pair<const TSLine*, const char*> sides[] = {
                {style->topLine(), "top"}, {style->bottomLine(), "bottom"},
                {style->leftLine(), "left"}, {style->rightLine(), "right"}};
            for (const auto& [line, side] : sides) {
                const int border = mapPlenarLineStyle(line);
                if (border == 0)
                    continue;
                t += QStringLiteral("%1->set_%2(%3);\n").arg(name, QLatin1String(side)).arg(border);
                const int color = m_exporter.indexForColor(line->color());
                if (color >= 0)
                    t += QStringLiteral("%1->set_%2_color(%3);\n").arg(name, QLatin1String(side)).arg(color);
            }
        }
    }

    // A built-in index is written from the integer alone, any format code as UTF-16 bytes:
    // a format's text never becomes program text.
    void writeNumberFormat(const TSFormatter* formatter, const QString& name)
    {
        NumberFormat format;
        if (!formatter || typeid(*formatter) == typeid(TSStandardFormatter))
            format.builtInIndex = 0;
        else
            format = m_exporter.excelFormatForFormatter(formatter);
        if (format.isBuiltIn()) {
            if (format.builtInIndex > 0xFF)
                return;
            m_text += QStringLiteral("%1->set_num_format(%2);\n").arg(name, QString::asprintf("0x%02x", format.builtInIndex));
            return;
        }
        m_text += QStringLiteral("%1->set_num_format_enc(1);\n").arg(name);
        m_text += QStringLiteral("%1->set_num_format(%2);\n").arg(name, perlUnicodeString(format.code));
    }

    // The format variable of a style; a style the manager does not list gets one of its own
    // on first use, numbered after the listed ones.
    QString formatNameFor(const TSStyle* style)
    {
        if (!style)
            return QStringLiteral("undef");
        const auto found = m_styleIndex.find(style);
        if (found != m_styleIndex.end())
            return formatVariable(found->second);
        const int position = int(m_styleIndex.size());
        m_styleIndex.emplace(style, position);
        writeFormat(style, formatVariable(position));
        return formatVariable(position);
    }

    // A copy of a format with one more setting, defined once.
    QString derivedFormat(const QString& base, QChar letter, const char* setting)
    {
        QString source = base;
        if (source == QLatin1String("undef")) {
            source = QStringLiteral("$format0");
            if (m_derived.insert(source).second)
                m_text += QStringLiteral("my $format0 = $workbook->add_format();\n");
        }
        const QString name = source + letter;
        if (m_derived.insert(name).second) {
            m_text += QStringLiteral("my %1 = $workbook->add_format();\n%1->copy(%2);\n").arg(name, source);
            if (setting)
                m_text += QStringLiteral("%1->%2;\n").arg(name, QLatin1String(setting));
        }
        return name;
    }

    // --- Sheets, page setup and the sheet indexes of 3-D references
    void writeWorksheet(TSSheet* sheet, int j)
    {
        QString& t = m_text;
        const QString worksheet = worksheetVariable(j);
        const QString n = QString::number(j + 1);
        t += QStringLiteral("my $sheetname%1 = decode_utf8(%2);\n")
                 .arg(n, perlString(excelSheetName(carried(sheet->name(), QStringLiteral("sheet")))));
        t += QStringLiteral("my %1 = $workbook->add_worksheet($sheetname%2);\n").arg(worksheet, n);
        if (const PrintInfo* printInfo = sheet->printInfo()) {
            const int paper = m_exporter.paperSizeIndexForSize(printInfo->paperSize());
            if (paper > 0)
                t += QStringLiteral("%1->set_paper(%2);\n").arg(worksheet).arg(paper);
            if (printInfo->orientation() == PrintInfo::Portrait)
                t += QStringLiteral("%1->set_portrait();\n").arg(worksheet);
            else
                t += QStringLiteral("%1->set_landscape();\n").arg(worksheet);
            const float scale = printInfo->scaleFactor();
            if (scale != 1.0f)
                t += QStringLiteral("%1->set_print_scale(%2);\n").arg(worksheet, QString::number(double(scale) * 100.0, 'f', 6));
            t += QStringLiteral("%1->set_margin_top(%2);\n").arg(worksheet, inches(printInfo->topMargin()));
            t += QStringLiteral("%1->set_margin_bottom(%2);\n").arg(worksheet, inches(printInfo->bottomMargin()));
            t += QStringLiteral("%1->set_margin_left(%2);\n").arg(worksheet, inches(printInfo->leftMargin()));
            t += QStringLiteral("%1->set_margin_right(%2);\n").arg(worksheet, inches(printInfo->rightMargin()));
        }
        if (sheet->headerMargin() > 0)
            t += QStringLiteral("%1->set_header('',%2);\n").arg(worksheet, inches(sheet->headerMargin()));
        if (sheet->footerMargin() > 0)
            t += QStringLiteral("%1->set_footer('',%2);\n").arg(worksheet, inches(sheet->footerMargin()));
        if (const TSRowRange* repeat = sheet->repeatRowHeader()) {
            const int from = repeat->fromRowIndex();
            const int to = repeat->toRowIndex();
            if (from >= 0 && to >= from && to <= MaxRow)
                t += QStringLiteral("%1->repeat_rows(%2,%3);\n").arg(worksheet).arg(from).arg(to);
        }
        if (!sheet->isShowGrid())
            t += QStringLiteral("%1->hide_gridlines(2);\n").arg(worksheet);
        const QString key = QStringLiteral("%1:%1").arg(j);
        t += QStringLiteral("$workbook->{_parser}->{_ext_refs}->{%1} = %2;\n").arg(perlString(key)).arg(j);
        t += QStringLiteral("$workbook->{_parser}->{_ext_ref_count}++;\n");
    }

    static QString inches(double points) { return QString::number(points / 72.0, 'f', 6); }

    // --- Columns, rows and cells
    void writeContents(TSSheet* sheet, int j)
    {
        const QString worksheet = worksheetVariable(j);
        const QList<Ref<TSColumn>>& columns = sheet->columns();
        const QList<Ref<TSRow>>& rows = sheet->rows();
        QHash<std::int64_t, int> slotOfColumn;
        slotOfColumn.reserve(columns.size());
        QStringList breaks;
        for (int c = 0; c < columns.size(); ++c) {
            if (columns[c])
                slotOfColumn.insert(columns[c]->hashId(), c);
            if (c > MaxColumn)
                continue;
            const TSColumn* column = columns[c] ? columns[c].get() : sheet->defaultColumn();
            if (!column)
                continue;
            const double width = double(float(((double(column->realWidth()) * 42.5 * 7 * 0.00390625) - 5) / 7));
            m_text += QStringLiteral("%1->set_column(%2,%2,%3,%4,%5);\n")
                          .arg(worksheet)
                          .arg(c)
                          .arg(QString::number(width, 'f', 6), formatNameFor(column->style()),
                               column->isHidden() ? QStringLiteral("1") : QStringLiteral("0"));
            if (column->isPageBreak())
                breaks.append(QString::number(c));
        }
        if (!breaks.isEmpty())
            m_text += QStringLiteral("%1->set_v_pagebreaks(%2);\n").arg(worksheet, breaks.join(u','));
        breaks.clear();
        for (int r = 0; r < rows.size() && r <= MaxRow; ++r) {
            const TSRow* row = rows[r] ? rows[r].get() : sheet->defaultRow();
            if (!row)
                continue;
            m_text += QStringLiteral("%1->set_row(%2,%3,%4,%5);\n")
                          .arg(worksheet)
                          .arg(r)
                          .arg(QString::number(double(row->realHeight()), 'f', 6), formatNameFor(row->style()),
                               row->isHidden() ? QStringLiteral("1") : QStringLiteral("0"));
            if (row->isPageBreak())
                breaks.append(QString::number(r));
        }
        if (!breaks.isEmpty())
            m_text += QStringLiteral("%1->set_h_pagebreaks(%2);\n").arg(worksheet, breaks.join(u','));

        int leftOut = 0;
        QString firstLeftOut;
        std::vector<std::pair<int, TSCell*>> cells;
        for (int r = 0; r < rows.size(); ++r) {
            TSRow* row = rows[r].get();
            if (!row || !row->hasCells())
                continue;
            cells.clear();
            for (auto it = row->cells().constBegin(); it != row->cells().constEnd(); ++it) {
                const int c = slotOfColumn.value(it.key(), -1);
                if (c >= 0 && it.value())
                    cells.emplace_back(c, it.value().get());
            }
            std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& [c, cell] : cells) {
                if (c > MaxColumn || r > MaxRow) {
                    if (leftOut++ == 0)
                        firstLeftOut = TSColumn::stringForIndex(c) + QString::number(r + 1);
                    continue;
                }
                writeCell(sheet, worksheet, columns[c].get(), row, c, r, cell);
            }
        }
        if (leftOut > 0) {
            m_exporter.warn(QStringLiteral("The sheet '%1' has %2 cells beyond column IV or row 65536, which an Excel "
                                           "workbook cannot hold; the first is %3.")
                                .arg(sheet->name())
                                .arg(leftOut)
                                .arg(firstLeftOut),
                            QStringLiteral("They are left out of the exported file."));
        }
    }

    void writeCell(TSSheet* sheet, const QString& worksheet, TSColumn* column, TSRow* row, int c, int r, TSCell* cell)
    {
        QString format = formatNameFor(cell->style());
        const TSMergedCell* merged = cell->isMergedCell() ? static_cast<const TSMergedCell*>(cell) : nullptr;
        bool anchor = true;
        if (merged) {
            format = derivedFormat(format, u'm', nullptr);
            anchor = merged->fromColumn() == column && merged->fromRow() == row;
        }
        if (!cell->isLocked())
            format = derivedFormat(format, u'l', "set_locked(0)");
        const Ref<TSExpression> content = anchor ? cell->contentNode() : nullptr;
        const TSExpression* expression = content.get();
        const QString position = QStringLiteral("%1,%2").arg(r).arg(c);

        if (!expression) {
            if (cell->style() != sheet->defaultStyleAtColumnIndex(c, r))
                m_text += QStringLiteral("%1->write_blank(%2,%3);\n").arg(worksheet, position, format);
        } else if (const auto* string = dynamic_cast<const TSExprString*>(expression)) {
            if (string->isQuoted())
                format = derivedFormat(format, u'q', "set_quoted()");
            m_text += QStringLiteral("%1->write_unicode(%2,%3,%4);\n")
                          .arg(worksheet, position, perlUnicodeString(string->stringValueWithLocaleIdentifier(QString())), format);
        } else if (isConstant(expression)) {
            writeConstant(worksheet, position, format, expression);
        } else {
            writeFormula(sheet, worksheet, position, format, cell, column, row);
        }

        if (merged && merged->toColumn() == column && merged->toRow() == row) {
            const _TSPointRange block = merged->pointRange();
            if (block.to.column <= MaxColumn && block.to.row <= MaxRow && block.from.column >= 0 && block.from.row >= 0)
                m_text += QStringLiteral("%1->merge_cells(%2,%3,%4,%5);\n")
                              .arg(worksheet)
                              .arg(block.from.row)
                              .arg(block.from.column)
                              .arg(block.to.row)
                              .arg(block.to.column);
        }
    }

    // Values written as they are; a percentage of a plain number is its number.
    static bool isConstant(const TSExpression* expression)
    {
        if (dynamic_cast<const TSExprNumber*>(expression) || dynamic_cast<const TSExprDate*>(expression)
            || dynamic_cast<const TSExprBoolean*>(expression))
            return true;
        if (const auto* percent = dynamic_cast<const TSExprPercent*>(expression))
            return dynamic_cast<const TSExprNumber*>(percent->expression()) != nullptr;
        return dynamic_cast<const TSExprError*>(expression) && !dynamic_cast<const TSExprFuncNotAvailable*>(expression);
    }

    void writeConstant(const QString& worksheet, const QString& position, const QString& format,
                       const TSExpression* expression)
    {
        if (const auto* error = dynamic_cast<const TSExprError*>(expression)) {
            writeError(worksheet, position, format, excelErrorCodeForError(error));
        } else if (const auto* boolean = dynamic_cast<const TSExprBoolean*>(expression)) {
            writeBoolean(worksheet, position, format, boolean->booleanValue());
        } else if (dynamic_cast<const TSExprDate*>(expression)) {
            writeNumber(worksheet, position, format, serialOf(expression->dateValue(), expression->isTime(), expression->doubleValue()));
        } else {
            writeNumber(worksheet, position, format, expression->doubleValue());
        }
    }

    void writeNumber(const QString& worksheet, const QString& position, const QString& format, double value)
    {
        if (!std::isfinite(value)) {
            writeError(worksheet, position, format, 0x24);
            return;
        }
        m_text += QStringLiteral("%1->write_number(%2,%3,%4);\n").arg(worksheet, position, perlNumber(value), format);
    }

    void writeBoolean(const QString& worksheet, const QString& position, const QString& format, bool value)
    {
        m_text += QStringLiteral("%1->write_boolean(%2,%3,%4);\n")
                      .arg(worksheet, position, value ? QStringLiteral("1") : QStringLiteral("0"), format);
    }

    void writeError(const QString& worksheet, const QString& position, const QString& format, int code)
    {
        m_text += QStringLiteral("%1->write_error(%2,%3,%4);\n").arg(worksheet, position).arg(code).arg(format);
    }

    // The serial day number in the file's date system. A time of day keeps its fraction.
    double serialOf(const QDateTime& date, bool isTime, double serial) const
    {
        if (isTime)
            return serial;
        const double value = doubleValueWithDateOffset(date, m_excelDateOffset);
        return std::isnan(value) ? serial : value;
    }

    void writeFormula(TSSheet* sheet, const QString& worksheet, const QString& position, const QString& format,
                      const TSCell* cell, TSColumn* column, TSRow* row)
    {
        QByteArray tokens;
        QString reason;
        const bool encoded = m_exporter.tokensForFormula(cell->expression(), &tokens, &reason);
        const TSCellValue& value = cell->object();
        if (!encoded) {
            m_exporter.warnCell(QStringLiteral("The formula in %@ has no Excel form (%1); its current value is written instead.")
                                    .arg(reason),
                                sheet, column, row);
            writeValue(worksheet, position, format, cell);
            return;
        }
        QString result;
        QString kind;
        switch (value.kind()) {
        case TSCellValue::Kind::Error:
            result = QString::number(excelErrorCodeForError(value.errorValue()));
            kind = QStringLiteral("'error'");
            break;
        case TSCellValue::Kind::String:
            result = perlUnicodeString(value.stringValue());
            kind = QStringLiteral("'string'");
            break;
        case TSCellValue::Kind::Boolean:
            result = value.booleanValue() ? QStringLiteral("1") : QStringLiteral("0");
            kind = QStringLiteral("'boolean'");
            break;
        case TSCellValue::Kind::Date:
            result = perlNumber(serialOf(value.dateValue(), cell->isTime(), cell->doubleValue()));
            break;
        case TSCellValue::Kind::Number:
        case TSCellValue::Kind::Empty: {
            const double number = value.kind() == TSCellValue::Kind::Number ? value.numberValue() : 0.0;
            if (std::isfinite(number)) {
                result = perlNumber(number);
            } else {
                result = QStringLiteral("36");
                kind = QStringLiteral("'error'");
            }
            break;
        }
        }
        m_text += QStringLiteral("%1->write_formula_token(%2,%3,%4,%5").arg(worksheet, position, perlTokenString(tokens), format, result);
        if (!kind.isEmpty())
            m_text += u',' + kind;
        m_text += QStringLiteral(");\n");
    }

    // A cell's current value as a constant, for formulas without token form.
    void writeValue(const QString& worksheet, const QString& position, const QString& format, const TSCell* cell)
    {
        const TSCellValue& value = cell->object();
        switch (value.kind()) {
        case TSCellValue::Kind::Empty:
            m_text += QStringLiteral("%1->write_blank(%2,%3);\n").arg(worksheet, position, format);
            return;
        case TSCellValue::Kind::Number:
            writeNumber(worksheet, position, format, value.numberValue());
            return;
        case TSCellValue::Kind::Date:
            writeNumber(worksheet, position, format, serialOf(value.dateValue(), cell->isTime(), cell->doubleValue()));
            return;
        case TSCellValue::Kind::Boolean:
            writeBoolean(worksheet, position, format, value.booleanValue());
            return;
        case TSCellValue::Kind::String:
            m_text += QStringLiteral("%1->write_unicode(%2,%3,%4);\n")
                          .arg(worksheet, position, perlUnicodeString(value.stringValue()), format);
            return;
        case TSCellValue::Kind::Error:
            writeError(worksheet, position, format, excelErrorCodeForError(value.errorValue()));
            return;
        }
    }

    TSXLSExporter& m_exporter;
    TSDocument* m_document;
    bool m_is1904 = true;
    double m_excelDateOffset = TSXLSDateModeRecord::Offset1904;
    QList<TSStyle*> m_styles;
    std::unordered_map<const TSStyle*, int> m_styleIndex;
    std::set<QString> m_derived;
    std::set<QString> m_reportedNames;
    QString m_text;
};

// --- The exporter

TSXLSExporter::TSXLSExporter(TSDocument* document, TSLoaderProtocol* delegate)
    : m_delegate(delegate)
    , m_document(document)
    , m_colorMap(TSXLSColor::defaultColorMap())
    , m_paperSizes(TSXLSPaperSizes::paperSizes())
{
    for (const TSXLSFormat::BuiltIn& format : TSXLSFormat::builtInFormats())
        m_builtInFormats.append({format.index, TSXLSLoader::builtInFormatterAtIndex(format.index)});
}

TSXLSExporter::~TSXLSExporter() = default;

bool TSXLSExporter::exportDocument(TSDocument* document, const QString& path, TSLoaderProtocol* delegate,
                                   QVariantMap* error)
{
    auto exporter = makeRef<TSXLSExporter>(document, delegate);
    return exporter->exportToPath(path, error);
}

bool TSXLSExporter::exportToPath(const QString& path, QVariantMap* error)
{
    const QByteArray data = createExcelDocument();
    if (data.isEmpty()) {
        if (error)
            *error = m_exportError;
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = {{TSLoaderProtocol::Reason, QStringLiteral("The file %1 cannot be written.").arg(path)}};
        return false;
    }
    return true;
}

QString TSXLSExporter::perlProgram()
{
    m_colorMap = TSXLSColor::defaultColorMap();
    if (!m_document)
        return QString();
    return ProgramWriter(*this).write();
}

QByteArray TSXLSExporter::createExcelDocument()
{
    m_exportError.clear();
    auto fail = [this](const QString& reason) {
        m_exportError = {{QStringLiteral("domain"), TSTessarelErrorDomain},
                         {QStringLiteral("code"), 1},
                         {TSLoaderProtocol::Reason, reason}};
        return QByteArray();
    };
    if (!m_document)
        return QByteArray();
    const QString library = perlLibraryPath();
    if (library.isEmpty())
        return fail(QStringLiteral("The Perl support files of the Excel export are missing (%1).").arg(AdditionsFile));
    const QByteArray program = perlProgram().toUtf8();

    QProcess perl;
    // Only the program on standard input runs: no options or modules from the environment.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"PERL5OPT", "PERL5LIB", "PERLLIB", "PERL5DB", "PERL_UNICODE"})
        environment.remove(QString::fromLatin1(name));
    perl.setProcessEnvironment(environment);
    perl.start(perlPath(), {QStringLiteral("-I") + library, QStringLiteral("-")});
    if (!perl.waitForStarted(-1))
        return fail(QStringLiteral("Perl cannot be started (%1): %2").arg(perlPath(), perl.errorString()));
    perl.write(program);
    perl.closeWriteChannel();
    QByteArray output;
    QByteArray errors;
    while (!perl.waitForFinished(100)) {
        output += perl.readAllStandardOutput();
        errors += perl.readAllStandardError();
        if (perl.state() == QProcess::NotRunning)
            break;
    }
    output += perl.readAllStandardOutput();
    errors += perl.readAllStandardError();
    if (perl.exitStatus() != QProcess::NormalExit || perl.exitCode() != 0) {
        // The module quotes sheet names in their UTF-16 bytes.
        QString message = QString::fromUtf8(errors).remove(QChar(0)).trimmed();
        // The program's own line numbers mean nothing to the user.
        const qsizetype at = message.indexOf(QLatin1String(" at - line "));
        if (at >= 0)
            message.truncate(at);
        if (message.isEmpty())
            message = QStringLiteral("Perl ended with status %1.").arg(perl.exitCode());
        return fail(message);
    }
    return output;
}

void TSXLSExporter::warn(const QString& reason, const QString& solution)
{
    m_warnings.append(reason + u' ' + solution);
    qWarning().noquote() << "Excel export:" << reason << solution;
    if (m_delegate)
        m_delegate->openDocumentWarning(TSLoaderProtocol::warningWithReason(reason, solution));
}

void TSXLSExporter::warnCell(const QString& message, TSSheet* sheet, TSColumn* column, TSRow* row)
{
    const QString location = TSLoaderProtocol::locationForWarning(sheet, column, row);
    QString text = message;
    text.replace(QLatin1String("%@"), location);
    m_warnings.append(text);
    qWarning().noquote() << "Excel export:" << text;
    if (m_delegate)
        m_delegate->openDocumentWarningSheet(TSLoaderProtocol::warningWithMessage(message, {location}), sheet, column, row);
}

void TSXLSExporter::setPerlLibraryPath(const QString& path)
{
    configuredPerlLibraryPath() = path;
}

QString TSXLSExporter::perlLibraryPath()
{
    QStringList candidates;
    if (!configuredPerlLibraryPath().isEmpty())
        candidates.append(configuredPerlLibraryPath());
    const QString libraryFolder = engineLibraryFolder();
    if (!libraryFolder.isEmpty())
        candidates.append(libraryFolder + QStringLiteral("/perl"));
    if (QCoreApplication::instance()) {
        const QString program = QCoreApplication::applicationDirPath();
        candidates.append(program + QStringLiteral("/../share/plenar/perl"));
        candidates.append(program + QStringLiteral("/perl"));
    }
    for (const QString& folder : candidates)
        if (QFileInfo::exists(folder + u'/' + AdditionsFile))
            return QDir(folder).absolutePath();
    return QString();
}

void TSXLSExporter::setPerlPath(const QString& path)
{
    configuredPerlPath() = path;
}

QString TSXLSExporter::perlPath()
{
    return configuredPerlPath();
}

// --- Literals

QString TSXLSExporter::perlString(const QString& text)
{
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + escaped + u'\'';
}

QString TSXLSExporter::perlUnicodeString(const QString& text)
{
    return QStringLiteral("pack(\"H*\",\"") + hexOfUtf16(text) + QStringLiteral("\")");
}

QString TSXLSExporter::perlTokenString(const QByteArray& tokens)
{
    return QStringLiteral("pack(\"H*\",\"") + QString::fromLatin1(tokens.toHex()) + QStringLiteral("\")");
}

QString TSXLSExporter::perlNumber(double value)
{
    if (value == 0.0)
        return QStringLiteral("0");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString TSXLSExporter::carriedName(const QString& name)
{
    QString carried = name;
    for (qsizetype i = 0; i < carried.size(); ++i) {
        const QChar c = carried[i];
        if (c.isHighSurrogate() && i + 1 < carried.size() && carried[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            carried[i] = QChar::ReplacementCharacter;
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            carried[i] = u' ';
    }
    return carried;
}

QString TSXLSExporter::excelSheetName(const QString& name)
{
    QString cleaned;
    cleaned.reserve(name.size());
    for (const QChar c : name)
        if (!QStringLiteral(":\\/?*[]").contains(c))
            cleaned += c;
    if (cleaned.size() >= 32)
        cleaned.truncate(31);
    return cleaned;
}

// --- Tables

int TSXLSExporter::indexForColor(const QColor& color) const
{
    for (int i = 0; i < m_colorMap.size(); ++i)
        if (sameColor(m_colorMap[i], color))
            return i;
    return -1;
}

int TSXLSExporter::paperSizeIndexForSize(const QSizeF& size) const
{
    const int width = int(float(size.width()));
    const int height = int(float(size.height()));
    if (width <= 0 || height <= 0)
        return -1;
    for (const bool turned : {false, true}) {
        for (int i = 0; i < m_paperSizes.size(); ++i) {
            const int w = int(float(m_paperSizes[i].width()));
            const int h = int(float(m_paperSizes[i].height()));
            if (turned ? (w == height && h == width) : (w == width && h == height))
                return i;
        }
    }
    return -1;
}

int TSXLSExporter::mapPlenarLineStyle(const TSLine* line)
{
    static constexpr int Styles[] = {0, 7, 11, 9, 4, 3, 1, 12, 13, 10, 8, 2, 5, 6};
    if (!line)
        return 0;
    const unsigned priority = line->priority();
    return priority < std::size(Styles) ? Styles[priority] : 0;
}

int TSXLSExporter::excelErrorCodeForError(const TSExprError* error)
{
    if (dynamic_cast<const TSExprNullError*>(error))
        return 0x00;
    if (dynamic_cast<const TSExprDivisionNull*>(error))
        return 0x07;
    if (dynamic_cast<const TSExprWrongDataType*>(error))
        return 0x0F;
    if (dynamic_cast<const TSExprBrokenReference*>(error))
        return 0x17;
    // A call of an unknown function shows "#NAME?" as well.
    if (dynamic_cast<const TSExprWrongName*>(error) || dynamic_cast<const TSExprFuncNotAvailable*>(error))
        return 0x1D;
    if (dynamic_cast<const TSExprValueRange*>(error))
        return 0x24;
    return 0x2A;
}
