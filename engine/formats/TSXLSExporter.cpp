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
#include "TSSafeFile.h"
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
#include <QRegularExpression>
#include <QSet>

#include <dlfcn.h>

#include <algorithm>
#include <set>
#include <cmath>
#include <functional>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// The workbook writes itself as Excel through this exporter.
const bool exporterRegistered = [] {
    TSDocument::setDelegatingExporter(QStringLiteral("TSXLSExporter"),
                                      [](TSDocument* document, const QString& path, TSLoaderProtocol* delegate,
                                         QVariantMap* error) {
                                          return TSXLSExporter::exportDocument(document, path, delegate, error);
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

// The UTF-16 units of the text as hex digits, big-endian, appended. A surrogate without its
// partner is no character: strict readers refuse a workbook that holds one, so it goes out as
// U+FFFD.
void appendHexOfUtf16(QByteArray& out, const QString& text)
{
    static const char digits[] = "0123456789abcdef";
    const qsizetype start = out.size();
    out.resize(start + text.size() * 4);
    char* hex = out.data() + start;
    const auto append = [&hex](char16_t unit) {
        *hex++ = digits[(unit >> 12) & 0xF];
        *hex++ = digits[(unit >> 8) & 0xF];
        *hex++ = digits[(unit >> 4) & 0xF];
        *hex++ = digits[unit & 0xF];
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            append(unit);
            append(text[++i].unicode());
        } else {
            append(QChar::isSurrogate(unit) ? char16_t(QChar::ReplacementCharacter) : unit);
        }
    }
}

QString hexOfUtf16(const QString& text)
{
    QByteArray hex;
    appendHexOfUtf16(hex, text);
    return QString::fromLatin1(hex);
}

bool sameColor(const QColor& a, const QColor& b)
{
    return a.isValid() && b.isValid() && a.rgba() == b.rgba();
}

} // namespace

// --- The program text

// The program sets up the workbook and its sheets; everything the sheets hold follows it as
// records (Tessarel::WriteExcelAdditions::write_records), one a line of fields apart by tabs,
// so that perl compiles a few dozen lines whatever the workbook's size. The text goes to its
// sink piece by piece as it is made.
class TSXLSExporter::ProgramWriter {
public:
    // False from the sink (perl has gone) ends the writing.
    using Sink = std::function<bool(const QByteArray&)>;

    ProgramWriter(TSXLSExporter& exporter, Sink sink)
        : m_exporter(exporter)
        , m_document(exporter.m_document.get())
        , m_sink(std::move(sink))
    {
        const double offset = m_document->dateOffset();
        m_is1904 = offset == TSXLSDateModeRecord::Offset1904;
        m_excelDateOffset = m_is1904 ? TSXLSDateModeRecord::Offset1904 : TSXLSDateModeRecord::Offset1900;
    }

    // False when the sink refused a piece.
    bool write()
    {
        code(QStringLiteral("use strict;\nuse Encode;\nuse Spreadsheet::WriteExcel;\n"
                            "use Tessarel::WriteExcelAdditions;\nbinmode(STDOUT);\n\n"));
        code(QStringLiteral("my $workbook = Spreadsheet::WriteExcel->new(\\*STDOUT);\n"));
        if (m_is1904)
            code(QStringLiteral("$workbook->set_1904();\n"));
        code(QStringLiteral("$workbook->set_codepage(0x04b0);\n"));
        if (TSStyleManager* manager = m_document->styleManager())
            m_styles = manager->styles();
        for (int i = 0; i < m_styles.size(); ++i)
            m_styleIndex.emplace(m_styles[i], i);
        writePalette();
        const QList<Ref<TSSheet>>& sheets = m_document->sheets();
        nameSheets(sheets);
        QStringList worksheets;
        for (int j = 0; j < sheets.size(); ++j) {
            writeWorksheet(sheets[j].get(), j);
            worksheets << worksheetVariable(j);
        }
        code(QStringLiteral("my @worksheets = (%1);\n").arg(worksheets.join(u',')));
        code(QStringLiteral("Tessarel::WriteExcelAdditions::write_records($workbook, \\@worksheets, \\*DATA);\n"));
        code(QStringLiteral("$workbook->close();\n__END__\n"));
        for (int i = 0; i < m_styles.size(); ++i)
            writeFormat(m_styles[i], formatKey(i));
        for (int j = 0; j < sheets.size() && m_ok; ++j)
            writeContents(sheets[j].get(), j);
        flush();
        return m_ok;
    }

private:
    // Where a cell stands, for its warnings.
    struct CellPlace {
        TSSheet* sheet;
        TSColumn* column;
        TSRow* row;
    };
    static constexpr qsizetype MaxCellText = 32767;
    // The text result of a formula goes in one STRING record.
    static constexpr qsizetype MaxFormulaText = 4108;

    static QByteArray formatKey(int position) { return QByteArray::number(position + 1); }
    static QString worksheetVariable(int sheetIndex) { return QStringLiteral("$worksheet") + QString::number(sheetIndex + 1); }

    // --- The text: program lines, and records built field by field.
    void code(const QString& text)
    {
        m_out += text.toUtf8();
        flushIfFull();
    }
    void field(const QByteArray& value)
    {
        m_out += '\t';
        m_out += value;
    }
    void field(qint64 value) { field(QByteArray::number(value)); }
    void field(const QString& value) { field(value.toUtf8()); }
    void endRecord()
    {
        m_out += '\n';
        flushIfFull();
    }
    // A record about a sheet's cell: its kind, sheet, row, column and format.
    void cellRecord(char kind, int sheet, int row, int column, const QByteArray& format)
    {
        m_out += kind;
        field(sheet);
        field(row);
        field(column);
        field(format);
    }
    void flushIfFull()
    {
        if (m_out.size() >= (1 << 16))
            flush();
    }
    void flush()
    {
        if (m_ok && !m_out.isEmpty())
            m_ok = m_sink(m_out);
        m_out.resize(0);
    }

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
            code(QStringLiteral("$workbook->set_custom_color(%1,%2,%3,%4);\n")
                     .arg(index)
                     .arg(int(rgb.redF() * 255.0))
                     .arg(int(rgb.greenF() * 255.0))
                     .arg(int(rgb.blueF() * 255.0)));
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

    // --- Formats, as records: a new format, then its settings.
    void setting(const QByteArray& format, const char* name)
    {
        m_out += 'S';
        field(format);
        field(QByteArray(name));
        endRecord();
    }
    void setting(const QByteArray& format, const char* name, const QByteArray& value)
    {
        m_out += 'S';
        field(format);
        field(QByteArray(name));
        field(value);
        endRecord();
    }
    void setting(const QByteArray& format, const char* name, qint64 value) { setting(format, name, QByteArray::number(value)); }
    void newFormat(const QByteArray& format)
    {
        m_out += 'F';
        field(format);
        endRecord();
    }

    void writeFormat(const TSStyle* style, const QByteArray& name)
    {
        newFormat(name);
        const QFont& font = style->font();
        QString family = carried(font.family(), QStringLiteral("font"));
        if (family == QLatin1String("Helvetica"))
            family = QStringLiteral("Helv");
        // The family as the bytes the program's own text would hold.
        setting(name, "set_font", family.toUtf8().toHex());
        const double size = font.pointSizeF() > 0 ? font.pointSizeF() : double(font.pixelSize());
        setting(name, "set_size", qint64(int(size)));
        if (font.bold())
            setting(name, "set_bold");
        const int fontColor = m_exporter.indexForColor(style->fontColor());
        if (fontColor > 0)
            setting(name, "set_color", fontColor);
        if (style->hasBackground()) {
            const int background = m_exporter.indexForColor(style->backgroundColor());
            if (background >= 0)
                setting(name, "set_bg_color", background);
        }
        static const char* const horizontal[] = {"left", "right", "center", "justify"};
        const int h = style->horizontalAlignment();
        if (h >= 0 && h < 4)
            setting(name, "set_align", QByteArray(horizontal[h]));
        static const char* const vertical[] = {"top", "vcenter", "bottom"};
        const int v = style->verticalAlignment();
        if (v >= 0 && v < 3)
            setting(name, "set_align", QByteArray(vertical[v]));
        if (style->isAutomaticLineBreak())
            setting(name, "set_text_wrap");
        writeNumberFormat(style->format(), name);
        if (style->hasLines()) {
            const std::pair<const TSLine*, const char*> sides[] = {
                {style->topLine(), "top"}, {style->bottomLine(), "bottom"},
                {style->leftLine(), "left"}, {style->rightLine(), "right"}};
            for (const auto& [line, side] : sides) {
                const int border = mapPlenarLineStyle(line);
                if (border == 0)
                    continue;
                setting(name, QByteArray("set_" + QByteArray(side)).constData(), border);
                const int color = m_exporter.indexForColor(line->color());
                if (color >= 0)
                    setting(name, QByteArray("set_" + QByteArray(side) + "_color").constData(), color);
            }
        }
    }

    // A built-in index is written as the integer alone, any format code as its UTF-16 units.
    void writeNumberFormat(const TSFormatter* formatter, const QByteArray& name)
    {
        NumberFormat format;
        if (!formatter || typeid(*formatter) == typeid(TSStandardFormatter))
            format.builtInIndex = 0;
        else
            format = m_exporter.excelFormatForFormatter(formatter);
        if (format.isBuiltIn()) {
            if (format.builtInIndex > 0xFF)
                return;
            setting(name, "set_num_format", format.builtInIndex);
            return;
        }
        setting(name, "set_num_format_enc", 1);
        setting(name, "set_num_format_text", hexOfUtf16(format.code).toLatin1());
    }

    // The format key of a style; a style the manager does not list gets one of its own on
    // first use, numbered after the listed ones. Empty for none.
    QByteArray formatNameFor(const TSStyle* style)
    {
        if (!style)
            return QByteArray();
        const auto found = m_styleIndex.find(style);
        if (found != m_styleIndex.end())
            return formatKey(found->second);
        const int position = int(m_styleIndex.size());
        m_styleIndex.emplace(style, position);
        writeFormat(style, formatKey(position));
        return formatKey(position);
    }

    // A copy of a format with one more setting, defined once.
    QByteArray derivedFormat(const QByteArray& base, char letter, const char* settingName, qint64 value = -1)
    {
        QByteArray source = base;
        if (source.isEmpty()) {
            source = "0";
            if (m_derived.insert(source).second)
                newFormat(source);
        }
        const QByteArray name = source + letter;
        if (m_derived.insert(name).second) {
            newFormat(name);
            m_out += 'C';
            field(name);
            field(source);
            endRecord();
            if (settingName && value >= 0)
                setting(name, settingName, value);
            else if (settingName)
                setting(name, settingName);
        }
        return name;
    }

    // --- Sheets, page setup and the sheet indexes of 3-D references
    void writeWorksheet(TSSheet* sheet, int j)
    {
        QString t;
        const QString worksheet = worksheetVariable(j);
        const QString n = QString::number(j + 1);
        t += QStringLiteral("my $sheetname%1 = decode_utf8(%2);\n").arg(n, perlString(m_sheetNames[j]));
        // As UTF-16 bytes: the module takes the name "0" for none and would call it Sheet1.
        t += QStringLiteral("my %1 = $workbook->add_worksheet(encode('UTF-16BE', $sheetname%2), 1);\n").arg(worksheet, n);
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
        code(t);
    }

    static QString inches(double points) { return QString::number(points / 72.0, 'f', 6); }

    // The sheets' names as the workbook can hold them: without the characters Excel refuses,
    // at most 31 characters, and told apart without regard to case (formulas refer to the
    // sheets by position, so a changed name keeps them). Each change is a warning.
    void nameSheets(const QList<Ref<TSSheet>>& sheets)
    {
        m_sheetNames.clear();
        QSet<QString> taken;
        for (const Ref<TSSheet>& sheet : sheets) {
            const QString wanted = carried(sheet->name(), QStringLiteral("sheet"));
            QString cleaned = wanted;
            cleaned.remove(QRegularExpression(QStringLiteral("[:\\\\/?*\\[\\]]")));
            QString name = excelSheetName(cleaned.isEmpty() ? QStringLiteral("Sheet") : cleaned);
            const QString cut = name;
            for (int n = 2; taken.contains(name.toCaseFolded()); ++n) {
                const QString suffix = QStringLiteral("~%1").arg(n);
                name = excelSheetName(cut.left(cutAt(cut, 31 - suffix.size())) + suffix);
            }
            taken.insert(name.toCaseFolded());
            m_sheetNames.append(name);
            if (name == wanted)
                continue;
            QStringList why;
            if (cleaned != wanted)
                why << QStringLiteral("holds characters an Excel sheet name cannot hold (:\\/?*[])");
            if (cleaned.isEmpty())
                why << QStringLiteral("is empty without them");
            if (cleaned.size() > 31)
                why << QStringLiteral("is longer than the 31 characters of an Excel sheet name");
            if (name != cut)
                why << QStringLiteral("is, as written, the name of another sheet");
            m_exporter.warn(QStringLiteral("The sheet name \"%1\" %2.").arg(sheet->name(), why.join(QStringLiteral(" and "))),
                            QStringLiteral("The sheet is written as \"%1\".").arg(name), sheet.get());
        }
    }

    // --- Columns, rows and cells
    void writeContents(TSSheet* sheet, int j)
    {
        const QList<Ref<TSColumn>>& columns = sheet->columns();
        const QList<Ref<TSRow>>& rows = sheet->rows();
        QHash<std::int64_t, int> slotOfColumn;
        slotOfColumn.reserve(columns.size());
        QByteArray breaks;
        for (int c = 0; c < columns.size(); ++c) {
            if (columns[c])
                slotOfColumn.insert(columns[c]->hashId(), c);
            if (c > MaxColumn)
                continue;
            const TSColumn* column = columns[c] ? columns[c].get() : sheet->defaultColumn();
            if (!column)
                continue;
            const double width = double(float(((double(column->realWidth()) * 42.5 * 7 * 0.00390625) - 5) / 7));
            const QByteArray format = formatNameFor(column->style());
            m_out += 'c';
            field(j);
            field(c);
            field(c);
            field(QByteArray::number(width, 'f', 6));
            field(format);
            field(column->isHidden() ? 1 : 0);
            endRecord();
            if (column->isPageBreak())
                breaks += '\t' + QByteArray::number(c);
        }
        writeBreaks('v', j, breaks);
        breaks.clear();
        // A slot without a row of its own takes the sheet's default up to the last row with
        // cells: a formula over a whole column makes slots to row 65536, not 65536 records.
        int lastRowWithCells = -1;
        for (int r = std::min(int(rows.size()) - 1, MaxRow); r >= 0 && lastRowWithCells < 0; --r)
            if (rows[r] && rows[r]->hasCells())
                lastRowWithCells = r;
        for (int r = 0; r < rows.size() && r <= MaxRow; ++r) {
            if (!rows[r] && r > lastRowWithCells)
                continue;
            const TSRow* row = rows[r] ? rows[r].get() : sheet->defaultRow();
            if (!row)
                continue;
            const QByteArray format = formatNameFor(row->style());
            m_out += 'r';
            field(j);
            field(r);
            field(QByteArray::number(double(row->realHeight()), 'f', 6));
            field(format);
            field(row->isHidden() ? 1 : 0);
            endRecord();
            if (row->isPageBreak())
                breaks += '\t' + QByteArray::number(r);
        }
        writeBreaks('h', j, breaks);

        int leftOut = 0;
        QString firstLeftOut;
        // The row's cells as they stand: a cell kept as its parts is written from them.
        struct Slot {
            int column;
            TSCell* cell;
            const TSRowCells::Parts* parts;
        };
        std::vector<Slot> cells;
        for (int r = 0; r < rows.size() && m_ok; ++r) {
            TSRow* row = rows[r].get();
            if (!row || !row->hasCells())
                continue;
            cells.clear();
            for (auto it = row->cells().constBegin(); it != row->cells().constEnd(); ++it) {
                const int c = slotOfColumn.value(it.key(), -1);
                if (c >= 0 && (it.entry().parts() || it.entry().cell()))
                    cells.push_back({c, it.entry().cell(), it.entry().parts()});
            }
            std::sort(cells.begin(), cells.end(), [](const Slot& a, const Slot& b) { return a.column < b.column; });
            for (const Slot& slot : cells) {
                const int c = slot.column;
                if (c > MaxColumn || r > MaxRow) {
                    if (leftOut++ == 0)
                        firstLeftOut = TSColumn::stringForIndex(c) + QString::number(r + 1);
                    continue;
                }
                if (slot.parts)
                    writeParts(j, c, r, *slot.parts, {sheet, columns[c].get(), row});
                else
                    writeCell(sheet, j, columns[c].get(), row, c, r, slot.cell);
            }
        }
        if (leftOut > 0) {
            m_exporter.warn(QStringLiteral("The sheet '%1' has %2 cells beyond column IV or row 65536, which an Excel "
                                           "workbook cannot hold; the first is %3.")
                                .arg(sheet->name())
                                .arg(leftOut)
                                .arg(firstLeftOut),
                            QStringLiteral("They are left out of the exported file."), sheet);
        }
    }

    // The page breaks before columns ("v") or rows ("h"), each field after a tab.
    void writeBreaks(char kind, int sheet, const QByteArray& breaks)
    {
        if (breaks.isEmpty())
            return;
        m_out += kind;
        field(sheet);
        m_out += breaks;
        endRecord();
    }

    // What writeCell writes for the plain number or text, locked, that the cell made of the
    // parts holds.
    void writeParts(int sheet, int c, int r, const TSRowCells::Parts& parts, const CellPlace& place)
    {
        const QByteArray format = formatNameFor(parts.style());
        if (parts.isText())
            writeText(sheet, r, c, format, parts.text(), place);
        else
            writeNumber(sheet, r, c, format, parts.number());
    }

    void writeCell(TSSheet* sheet, int j, TSColumn* column, TSRow* row, int c, int r, TSCell* cell)
    {
        QByteArray format = formatNameFor(cell->style());
        const TSMergedCell* merged = cell->isMergedCell() ? static_cast<const TSMergedCell*>(cell) : nullptr;
        bool anchor = true;
        if (merged) {
            format = derivedFormat(format, 'm', nullptr);
            anchor = merged->fromColumn() == column && merged->fromRow() == row;
        }
        if (!cell->isLocked())
            format = derivedFormat(format, 'l', "set_locked", 0);
        const Ref<TSExpression> content = anchor ? cell->contentNode() : nullptr;
        const TSExpression* expression = content.get();

        if (!expression) {
            if (cell->style() != sheet->defaultStyleAtColumnIndex(c, r)) {
                cellRecord('b', j, r, c, format);
                endRecord();
            }
        } else if (const auto* string = dynamic_cast<const TSExprString*>(expression)) {
            if (string->isQuoted())
                format = derivedFormat(format, 'q', "set_quoted");
            writeText(j, r, c, format, string->stringValueWithLocaleIdentifier(QString()), {sheet, column, row});
        } else if (isConstant(expression)) {
            writeConstant(j, r, c, format, expression);
        } else {
            writeFormula(sheet, j, r, c, format, cell, column, row);
        }

        if (merged && merged->toColumn() == column && merged->toRow() == row) {
            const _TSPointRange block = merged->pointRange();
            if (block.to.column <= MaxColumn && block.to.row <= MaxRow && block.from.column >= 0 && block.from.row >= 0) {
                m_out += 'm';
                field(j);
                field(block.from.row);
                field(block.from.column);
                field(block.to.row);
                field(block.to.column);
                endRecord();
            }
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

    void writeConstant(int sheet, int r, int c, const QByteArray& format, const TSExpression* expression)
    {
        if (const auto* error = dynamic_cast<const TSExprError*>(expression)) {
            writeError(sheet, r, c, format, excelErrorCodeForError(error));
        } else if (const auto* boolean = dynamic_cast<const TSExprBoolean*>(expression)) {
            writeBoolean(sheet, r, c, format, boolean->booleanValue());
        } else if (dynamic_cast<const TSExprDate*>(expression)) {
            writeNumber(sheet, r, c, format, serialOf(expression->dateValue(), expression->isTime(), expression->doubleValue()));
        } else {
            writeNumber(sheet, r, c, format, expression->doubleValue());
        }
    }

    void writeNumber(int sheet, int r, int c, const QByteArray& format, double value)
    {
        if (!std::isfinite(value)) {
            writeError(sheet, r, c, format, 0x24);
            return;
        }
        cellRecord('n', sheet, r, c, format);
        field(perlNumber(value).toLatin1());
        endRecord();
    }

    // An Excel cell holds at most 32,767 characters: the rest is left out, with a warning.
    void writeText(int sheet, int r, int c, const QByteArray& format, const QString& text, const CellPlace& place)
    {
        cellRecord('u', sheet, r, c, format);
        m_out += '\t';
        if (text.size() > MaxCellText) {
            const qsizetype kept = cutAt(text, MaxCellText);
            m_exporter.warnCell(QStringLiteral("The text in %@ has %1 characters, more than the 32,767 an Excel cell holds; "
                                               "its first %2 are written.")
                                    .arg(text.size())
                                    .arg(kept),
                                place.sheet, place.column, place.row);
            appendHexOfUtf16(m_out, text.left(kept));
        } else {
            appendHexOfUtf16(m_out, text);
        }
        endRecord();
    }

    // The length of the text's first `limit` UTF-16 units, one less where that would part a
    // surrogate pair.
    static qsizetype cutAt(const QString& text, qsizetype limit)
    {
        if (text.size() <= limit)
            return text.size();
        return text[limit - 1].isHighSurrogate() ? limit - 1 : limit;
    }

    void writeBoolean(int sheet, int r, int c, const QByteArray& format, bool value)
    {
        cellRecord('t', sheet, r, c, format);
        field(value ? 1 : 0);
        endRecord();
    }

    void writeError(int sheet, int r, int c, const QByteArray& format, int code)
    {
        cellRecord('e', sheet, r, c, format);
        field(code);
        endRecord();
    }

    // The serial day number in the file's date system. A time of day keeps its fraction.
    double serialOf(const QDateTime& date, bool isTime, double serial) const
    {
        if (isTime)
            return serial;
        const double value = doubleValueWithDateOffset(date, m_excelDateOffset);
        return std::isnan(value) ? serial : value;
    }

    void writeFormula(TSSheet* sheet, int j, int r, int c, const QByteArray& format, const TSCell* cell, TSColumn* column,
                      TSRow* row)
    {
        QByteArray tokens;
        QString reason;
        // Read where it stands: a formula a group shares is not made the cell's own.
        const Ref<TSExpression> formula = cell->contentNode();
        const bool encoded = m_exporter.tokensForFormula(formula.get(), &tokens, &reason);
        const TSCellValue& value = cell->object();
        if (!encoded) {
            m_exporter.warnCell(QStringLiteral("The formula in %@ has no Excel form (%1); its current value is written instead.")
                                    .arg(reason),
                                sheet, column, row);
            writeValue(j, r, c, format, cell, {sheet, column, row});
            return;
        }
        // Add-in functions new to the workbook are declared before the formula that calls them.
        const QStringList& addIns = m_exporter.addInFunctionNames();
        for (; m_declaredAddIns < addIns.size(); ++m_declaredAddIns) {
            m_out += 'x';
            m_out += '\t';
            appendHexOfUtf16(m_out, addIns[m_declaredAddIns]);
            endRecord();
        }
        QByteArray result;
        QByteArray kind;
        switch (value.kind()) {
        case TSCellValue::Kind::Error:
            result = QByteArray::number(excelErrorCodeForError(value.errorValue()));
            kind = "error";
            break;
        case TSCellValue::Kind::String: {
            const QString& text = value.stringValue();
            const qsizetype kept = cutAt(text, MaxFormulaText);
            if (kept < text.size())
                m_exporter.warnCell(QStringLiteral("The formula in %@ shows a text of %1 characters; the file holds its "
                                                   "first %2 as the current result, until Excel calculates the formula.")
                                        .arg(text.size())
                                        .arg(kept),
                                    sheet, column, row);
            appendHexOfUtf16(result, text.left(kept));
            kind = "string";
            break;
        }
        case TSCellValue::Kind::Boolean:
            result = value.booleanValue() ? "1" : "0";
            kind = "boolean";
            break;
        case TSCellValue::Kind::Date:
            result = perlNumber(serialOf(value.dateValue(), cell->isTime(), cell->doubleValue())).toLatin1();
            break;
        case TSCellValue::Kind::Number:
        case TSCellValue::Kind::Empty: {
            const double number = value.kind() == TSCellValue::Kind::Number ? value.numberValue() : 0.0;
            if (std::isfinite(number)) {
                result = perlNumber(number).toLatin1();
            } else {
                result = "36";
                kind = "error";
            }
            break;
        }
        }
        cellRecord('f', j, r, c, format);
        field(tokens.toHex());
        field(result);
        field(kind);
        endRecord();
    }

    // A cell's current value as a constant, for formulas without token form.
    void writeValue(int sheet, int r, int c, const QByteArray& format, const TSCell* cell, const CellPlace& place)
    {
        const TSCellValue& value = cell->object();
        switch (value.kind()) {
        case TSCellValue::Kind::Empty:
            cellRecord('b', sheet, r, c, format);
            endRecord();
            return;
        case TSCellValue::Kind::Number:
            writeNumber(sheet, r, c, format, value.numberValue());
            return;
        case TSCellValue::Kind::Date:
            writeNumber(sheet, r, c, format, serialOf(value.dateValue(), cell->isTime(), cell->doubleValue()));
            return;
        case TSCellValue::Kind::Boolean:
            writeBoolean(sheet, r, c, format, value.booleanValue());
            return;
        case TSCellValue::Kind::String:
            writeText(sheet, r, c, format, value.stringValue(), place);
            return;
        case TSCellValue::Kind::Error:
            writeError(sheet, r, c, format, excelErrorCodeForError(value.errorValue()));
            return;
        }
    }

    TSXLSExporter& m_exporter;
    TSDocument* m_document;
    Sink m_sink;
    QByteArray m_out;
    bool m_ok = true;
    bool m_is1904 = true;
    double m_excelDateOffset = TSXLSDateModeRecord::Offset1904;
    QList<TSStyle*> m_styles;
    std::unordered_map<const TSStyle*, int> m_styleIndex;
    std::set<QByteArray> m_derived;
    std::set<QString> m_reportedNames;
    qsizetype m_declaredAddIns = 0;
    QStringList m_sheetNames;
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
    TSSafeFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = TSLoaderProtocol::errorWithReason(QStringLiteral("The Excel file could not be written."),
                                                       file.failureDetail());
        return false;
    }
    return true;
}

QString TSXLSExporter::perlProgram()
{
    m_colorMap = TSXLSColor::defaultColorMap();
    m_addIns = {};
    if (!m_document)
        return QString();
    QByteArray text;
    ProgramWriter(*this, [&text](const QByteArray& piece) {
        text += piece;
        return true;
    }).write();
    return QString::fromUtf8(text);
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
    QProcess perl;
    // Only the program on standard input runs: no options or modules from the environment.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"PERL5OPT", "PERL5LIB", "PERLLIB", "PERL5DB", "PERL_UNICODE"})
        environment.remove(QString::fromLatin1(name));
    perl.setProcessEnvironment(environment);
    perl.start(perlPath(), {QStringLiteral("-I") + library, QStringLiteral("-")});
    if (!perl.waitForStarted(-1))
        return fail(QStringLiteral("Perl cannot be started (%1): %2").arg(perlPath(), perl.errorString()));
    QByteArray output;
    QByteArray errors;
    const auto drain = [&] {
        output += perl.readAllStandardOutput();
        errors += perl.readAllStandardError();
    };
    // The program goes to perl as it is made: perl compiles the few lines of code before the
    // records while the rest is still being written, and no more than a little waits in the pipe.
    m_colorMap = TSXLSColor::defaultColorMap();
    m_addIns = {};
    ProgramWriter(*this, [&](const QByteArray& piece) {
        if (perl.write(piece) != piece.size())
            return false;
        while (perl.bytesToWrite() > (qint64(1) << 20)) {
            if (!perl.waitForBytesWritten(-1))
                return false;
            drain();
        }
        return true;
    }).write();
    perl.closeWriteChannel();
    while (!perl.waitForFinished(100)) {
        drain();
        if (perl.state() == QProcess::NotRunning)
            break;
    }
    drain();
    if (perl.exitStatus() != QProcess::NormalExit || perl.exitCode() != 0) {
        // The module quotes sheet names in their UTF-16 bytes.
        QString message = QString::fromUtf8(errors).remove(QChar(0)).trimmed();
        // The program's and the additions' line numbers mean nothing to the user.
        static const QRegularExpression where(QStringLiteral(" at \\S+ line \\d+"));
        const QRegularExpressionMatch found = where.match(message);
        if (found.hasMatch())
            message.truncate(found.capturedStart());
        if (message.isEmpty())
            message = QStringLiteral("Perl ended with status %1.").arg(perl.exitCode());
        return fail(message);
    }
    return output;
}

void TSXLSExporter::warn(const QString& reason, const QString& solution, TSSheet* sheet)
{
    m_warnings.append(reason + u' ' + solution);
    // With the sheet (or without, for the first), so that the document's warnings list it.
    if (m_delegate)
        m_delegate->openDocumentWarningSheet(TSLoaderProtocol::warningWithMessage(reason + u' ' + solution), sheet, nullptr,
                                             nullptr);
    else
        qWarning().noquote() << "Excel export:" << reason << solution;
}

void TSXLSExporter::warnCell(const QString& message, TSSheet* sheet, TSColumn* column, TSRow* row)
{
    const QString location = TSLoaderProtocol::locationForWarning(sheet, column, row);
    QString text = message;
    text.replace(QLatin1String("%@"), location);
    m_warnings.append(text);
    if (m_delegate)
        m_delegate->openDocumentWarningSheet(TSLoaderProtocol::warningWithMessage(message, {location}), sheet, column, row);
    else
        qWarning().noquote() << "Excel export:" << text;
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
    // A surrogate pair stays whole.
    if (cleaned.size() >= 32)
        cleaned.truncate(cleaned[30].isHighSurrogate() ? 30 : 31);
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
