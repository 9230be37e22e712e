// Copy Special: the selected block as an HTML table or a LaTeX tabular, and the pasteboard
// forms the user chooses.

#include "TSSelection.h"

#include "TSCell.h"
#include "TSColumn.h"
#include "TSEscaping.h"
#include "TSLine.h"
#include "TSMergedCell.h"
#include "TSPasteboard.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "TSStyle.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QDebug>
#include <algorithm>
#include <cmath>

namespace {

// Points to the pixels of an HTML table.
constexpr double pixelsPerPoint = 1.3571429;

// Drops the fraction toward zero, so 12.9 becomes 12. The sizes in the HTML rely on it for whole
// numbers.
int truncated(double value)
{
    return int(value);
}

// One colour component as 0..255. The small lift keeps an 8-bit component that went through
// float storage from dropping to the value below.
int component(float value)
{
    // 0.5 gives 127.5001 and so 127; 1.0 gives 255.0001 and so 255. The clamp catches components
    // outside 0 to 1.
    return std::clamp(int(std::floor(double(value) * 255.0 + 1e-4)), 0, 255);
}

// "RRGGBB" of a colour that converts to RGB; empty otherwise.
QString hexColor(const QColor& color, bool upperCase)
{
    // Callers must handle the empty result: a border falls back to black, while a background or
    // font colour is left out.
    if (!color.isValid())
        return QString();
    const QColor rgb = color.toRgb();
    const int base = 16;
    QString text;
    // Two digits with a leading zero, so a component of 10 gives "0a" and the text has six digits.
    for (float value : {rgb.redF(), rgb.greenF(), rgb.blueF()})
        text += QStringLiteral("%1").arg(component(value), 2, base, QLatin1Char('0'));
    return upperCase ? text.toUpper() : text;
}

// A family name as a quoted CSS string inside an HTML attribute: the CSS escapes keep it one
// string, the entities keep it inside the attribute, whatever the workbook holds.
QString cssFontFamily(const QString& family)
{
    QString css;
    css.reserve(family.size() + 2);
    css += QLatin1Char('"');
    // A quote or backslash gets a backslash in front. Line breaks and form feeds can't stand in a
    // CSS string, so they become hex escapes; a newline gives "\a ". The space ends the escape,
    // otherwise a following letter such as "b" would be read as one more hex digit.
    for (const QChar c : family) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            css += QLatin1Char('\\') + c;
        else if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x0C))
            css += QStringLiteral("\\%1 ").arg(c.unicode(), 0, 16);
        else
            css += c;
    }
    css += QLatin1Char('"');
    // The entities come last: the browser decodes them first when it reads the attribute, and the
    // CSS parser then sees the escapes made above.
    return TSHTMLString::stringWithEncodedHTMLEntities(css, false);
}

QString cssFont(const QFont& font)
{
    return QStringLiteral("font: %1pt %2;").arg(truncated(font.pointSizeF())).arg(cssFontFamily(font.family()));
}

// The sheet may hold no object for a row or column; the default one then gives its size and hidden
// flag. The three helpers below follow the same rule.
float rowHeight(const TSSheet* sheet, int row)
{
    const TSRow* object = sheet->rowAtIndex(row);
    return (object ? object : sheet->defaultRow())->height();
}

float columnWidth(const TSSheet* sheet, int column)
{
    const TSColumn* object = sheet->columnAtIndex(column);
    return (object ? object : sheet->defaultColumn())->width();
}

bool isRowHidden(const TSSheet* sheet, int row)
{
    const TSRow* object = sheet->rowAtIndex(row);
    return (object ? object : sheet->defaultRow())->isHidden();
}

bool isColumnHidden(const TSSheet* sheet, int column)
{
    const TSColumn* object = sheet->columnAtIndex(column);
    return (object ? object : sheet->defaultColumn())->isHidden();
}

// True for numbers and dates as well as strings: what counts is that the cell exists and is not
// empty.
bool holdsText(const TSCell* cell)
{
    return cell && !cell->isEmpty();
}

// General alignment ends in the default branch and gives "l" for numbers too, unlike the HTML
// form, which sets them right.
QChar latexAlignment(int alignment)
{
    switch (alignment) {
    case TSStyle::Right:
        return QLatin1Char('r');
    case TSStyle::Center:
        return QLatin1Char('c');
    default:
        return QLatin1Char('l');
    }
}

// The runs of consecutive columns that carry a rule under (or over) a row of the tabular.
class LaTeXRules {
public:
    // Columns are counted from 1 as \cline expects, and must be reported from left to right within
    // a row. open() and close() collect the runs; line() returns them and resets the object for
    // the next row. With four columns, open(1), close(3), open(4) and line() give
    // \cline{1-2}\cline{4-4}.
    explicit LaTeXRules(int columns) : m_columns(columns) {}

    bool isOpen() const { return m_open > 0; }
    void open(int column)
    {
        // A run that is already open keeps its first column, so calls for neighbouring columns
        // merge into one rule.
        if (!isOpen())
            m_open = column;
    }
    // The run ends before `column`.
    void close(int column)
    {
        if (!isOpen())
            return;
        m_closed += QStringLiteral("\\cline{%1-%2}").arg(m_open).arg(column - 1);
        m_open = 0;
    }
    // The rule line after a row: one full rule when a single run spans the whole width.
    QString line()
    {
        QString text;
        // No closed run and an open one from column 1 means that nothing broke the rule across the
        // row, hence \hline. Otherwise the open run is closed one past the last column, so that it
        // ends at the last one.
        if (m_closed.isEmpty() && m_open == 1) {
            text = QStringLiteral("\\hline\n");
        } else {
            close(m_columns + 1);
            if (!m_closed.isEmpty())
                text = m_closed + QLatin1Char('\n');
        }
        m_closed.clear();
        m_open = 0;
        return text;
    }

private:
    // m_open is the first column of the current run, with 0 for none; m_closed holds the \cline
    // commands of the runs already ended.
    int m_columns;
    int m_open = 0;
    QString m_closed;
};

} // namespace

// Gives a CSS border value such as "1pt solid #000000". The width comes from the line type, the
// pattern from the priority; a priority not listed here is drawn dashed. A null line gives no
// text, and a colour without an RGB form becomes black.
QString TSSelection::stringWithCSSForLine(const TSLine* line)
{
    if (!line)
        return QString();
    const int type = line->lineType();
    const char* width = type == TSLine::Thick || type == TSLine::Double ? "3pt" : type == TSLine::Medium ? "2pt" : "1pt";
    const char* style;
    switch (line->priority()) {
    case 1:
    case 6:
    case 11:
    case 12:
        style = "solid";
        break;
    case 4:
        style = "dotted";
        break;
    case 13:
        style = "double";
        break;
    default:
        style = "dashed";
        break;
    }
    QString colour = hexColor(line->color(), false);
    if (colour.isEmpty())
        colour = QStringLiteral("000000");
    return QStringLiteral("%1 %2 #%3").arg(QLatin1String(width), QLatin1String(style), colour);
}

// Writes one <tr> for each shown row of copiedRange() and one <td> for each shown place that no
// merged block or overflowing text already covers. Font settings are written on the table once and
// repeated in a cell only where they differ. Spans decide which columns the loop passes over, so
// colspan and the column counter must be changed together.
QString TSSelection::stringWithHTML() const
{
    if (!m_sheet || isEmpty())
        return QString();
    const TSSheet* sheet = m_sheet.get();
    const auto [origin, to] = copiedRange();
    const int c0 = origin.column;
    const int r0 = origin.row;
    const QFont defaultFont = sheet->defaultStyleAtColumnIndex(-1, -1)->font();

    QString html = QStringLiteral("<table border=\"0\" cellspacing=\"0\" style=\"") + cssFont(defaultFont)
                   + QStringLiteral("padding: 0 1px 1px;\">");
    for (int r = r0; r <= to.row; ++r) {
        if (isRowHidden(sheet, r))
            continue;
        // Truncated before and after scaling: a height of 15.75 points becomes 15, then 20.36,
        // then 20 pixels.
        const int height = truncated(truncated(rowHeight(sheet, r)) * pixelsPerPoint);
        html += QStringLiteral("<tr>");
        for (int c = c0; c <= to.column; ++c) {
            if (isColumnHidden(sheet, c))
                continue;
            TSCell* cell = sheet->cellAtColumnIndex(c, r);
            const TSMergedCell* merged = cell && cell->isMergedCell() ? static_cast<const TSMergedCell*>(cell) : nullptr;
            if (merged) {
                // A block is written once, at its top-left place, with its spans. A <td> for a
                // covered place would push the rest of the row to the right.
                const _TSPoint anchor = merged->pointRange().from;
                if (anchor.column != c || anchor.row != r)
                    continue;
            }
            // A place without a cell, or a cell without its own style, takes the style the sheet
            // gives for that position, so empty places still show their background and borders.
            const TSStyle* style = cell && cell->style() ? cell->style() : sheet->styleAtColumnIndex(c, r);
            const bool hasText = holdsText(cell);
            const int width = truncated(columnWidth(sheet, c));

            html += QStringLiteral("<td");
            if (merged && merged->numberOfColumns() > 1)
                html += QStringLiteral(" colspan=\"%1\"").arg(merged->numberOfColumns());
            if (merged && merged->numberOfRows() > 1)
                html += QStringLiteral(" rowspan=\"%1\"").arg(merged->numberOfRows());
            // The number of sheet columns to the right that this cell takes over for its
            // overflowing text; the column counter jumps over them after the closing tag.
            int skip = 0;
            if (hasText) {
                const int alignment = style->horizontalAlignment();
                // General alignment depends on the value: strings and dates go left, everything
                // else goes right in the branch below.
                if (alignment == TSStyle::Left || (alignment == TSStyle::General && (cell->isString() || cell->isDate()))) {
                    html += QStringLiteral(" align=\"left\"");
                    // A block already spans its own width, and a second colspan would be void.
                    if (!merged && cell->stringLayoutRect().width() > width) {
                        // Text too wide for its column runs on over the empty places to its right,
                        // up to the next cell with text or the end of the range. If text in column
                        // 2 overflows, column 3 is hidden, column 4 is empty and column 5 holds
                        // text, skip becomes 2 and span 2; the cell gets colspan=2 and the loop
                        // goes on at column 5.
                        int span = 1;
                        for (int next = c + 1; next <= to.column; ++next) {
                            if (holdsText(sheet->cellAtColumnIndex(next, r)))
                                break;
                            ++skip;
                            // A hidden column is left out of the row, so it widens no span.
                            if (!isColumnHidden(sheet, next))
                                ++span;
                        }
                        if (span > 1)
                            html += QStringLiteral(" colspan=%1").arg(span);
                    }
                } else if (alignment == TSStyle::Right || alignment == TSStyle::General) {
                    html += QStringLiteral(" align=\"right\"");
                } else if (alignment == TSStyle::Center) {
                    html += QStringLiteral(" align=\"center\"");
                }
                if (style->verticalAlignment() == TSStyle::Top)
                    html += QStringLiteral(" valign=\"top\"");
                else if (style->verticalAlignment() == TSStyle::Bottom)
                    html += QStringLiteral(" valign=\"bottom\"");
            }
            if (!style->isBackgroundSharedClearColor()) {
                const QString background = hexColor(style->backgroundColor(), true);
                if (!background.isEmpty())
                    html += QStringLiteral(" bgcolor=\"%1\"").arg(background);
            }
            // Sizes are written only along the first column and the first row, since one cell is
            // enough to size its row or column. An empty cell gets one pixel more in height. A
            // width of 64 becomes 86.86, then 86, then 85.
            if (c == c0)
                html += QStringLiteral(" height=\"%1\"").arg(hasText ? height : height + 1);
            if (r == r0)
                html += QStringLiteral(" width=\"%1\"").arg(truncated(width * pixelsPerPoint) - 1);

            QString css;
            const QFont& font = style->font();
            // Compared as whole points, as cssFont() writes them: 10.2 and 10.8 count as the same
            // size and add no font rule.
            if (truncated(font.pointSizeF()) != truncated(defaultFont.pointSizeF()) || font.family() != defaultFont.family())
                css += cssFont(font);
            if (style->hasLines()) {
                const std::pair<const char*, TSLine*> sides[] = {{"border-top: ", style->topLine()},
                                                                 {"border-bottom: ", style->bottomLine()},
                                                                 {"border-left: ", style->leftLine()},
                                                                 {"border-right: ", style->rightLine()}};
                // A side without a line is null and adds nothing, so one cell can carry from none
                // to four borders.
                for (const auto& [label, line] : sides) {
                    if (line)
                        css += QLatin1String(label) + stringWithCSSForLine(line) + QLatin1Char(';');
                }
            }
            if (!css.isEmpty())
                html += QStringLiteral(" style=\"%1\"").arg(css);
            html += QLatin1Char('>');

            if (hasText) {
                const bool bold = font.bold();
                const bool italic = font.italic();
                // Stays empty for black or an invalid colour, and then no <FONT> tag is written.
                // The tags close below in the reverse order of opening, each under the same
                // condition, to keep the nesting valid.
                QString colour;
                if (style->fontColor().isValid() && style->fontColor() != QColor(Qt::black))
                    colour = hexColor(style->fontColor(), true);
                if (bold)
                    html += QStringLiteral("<B>");
                if (italic)
                    html += QStringLiteral("<I>");
                if (!colour.isEmpty())
                    html += QStringLiteral("<FONT color=\"%1\">").arg(colour);
                html += TSHTMLString::stringWithEncodedHTMLEntities(cell->stringValue(), true);
                if (!colour.isEmpty())
                    html += QStringLiteral("</FONT>");
                if (italic)
                    html += QStringLiteral("</I>");
                if (bold)
                    html += QStringLiteral("</B>");
            }
            html += QStringLiteral("</td>");
            // Passes over the columns the colspan already covers. Without this step they would get
            // cells of their own and the row would grow too wide.
            c += skip;
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    return html;
}

// Writes a tabular whose column letters, vertical bars and top rule come from the styles of the
// first row. Rules under the rows come from the bottom lines of the cells, gathered in LaTeXRules
// while the row is written and put out after its \\.
QString TSSelection::stringWithLaTeX() const
{
    if (!m_sheet || isEmpty())
        return QString();
    const TSSheet* sheet = m_sheet.get();
    const auto [origin, to] = copiedRange();
    const int c0 = origin.column;
    const int r0 = origin.row;
    const int columns = to.column - c0 + 1;
    // Turns a sheet column into the tabular's own count from 1: with c0 = 2, column 4 becomes 3.
    const auto number = [c0](int column) { return column - c0 + 1; };

    QString latex = QStringLiteral("\\begin{tabular}{");
    LaTeXRules rules(columns);
    const TSStyle* previous = nullptr;
    for (int c = c0; c <= to.column; ++c) {
        const TSStyle* style = sheet->styleAtColumnIndex(c, r0);
        // One bar stands between two columns if either side has a line there. Testing both in one
        // condition keeps a right line and the next column's left line from giving two bars.
        if ((previous && previous->rightLine()) || style->leftLine())
            latex += QLatin1Char('|');
        latex += latexAlignment(style->horizontalAlignment());
        if (c == to.column && style->rightLine())
            latex += QLatin1Char('|');
        if (style->topLine())
            rules.open(number(c));
        else
            rules.close(number(c));
        previous = style;
    }
    // The top rule follows the column letters directly, so it stands above the first row.
    latex += QStringLiteral("}\n") + rules.line();

    for (int r = r0; r <= to.row; ++r) {
        for (int c = c0; c <= to.column; ++c) {
            const TSCell* cell = sheet->cellAtColumnIndex(c, r);
            // Two styles are kept apart: `style` is null without a cell and decides the bottom
            // rule, while `blockStyle` falls back to the sheet's style for alignment, bars and
            // font.
            const TSStyle* style = cell ? cell->style() : nullptr;
            const TSStyle* blockStyle = style ? style : sheet->styleAtColumnIndex(c, r);
            const TSMergedCell* merged = cell && cell->isMergedCell() ? static_cast<const TSMergedCell*>(cell) : nullptr;
            const _TSPointRange block = merged ? merged->pointRange() : _TSPointRange{};
            // Places right of a block's first column write neither text nor "&", as \multicolumn
            // covers them. They don't reach close() either, so a rule opened at the first column
            // runs under the whole block: for a block over columns 2-3 and no line in column 4,
            // close(4) gives \cline{2-3}.
            if (merged && block.from.column != c)
                continue;
            if (c != c0)
                latex += QStringLiteral(" & ");
            const bool bottomLine = style && style->bottomLine();
            QString text = holdsText(cell) ? cell->stringValue() : QString();
            bool wrap = false;
            if (merged) {
                // A block shows its bottom line only under its last row. In the rows above, the
                // run is closed, so that no rule cuts through the block.
                if (r == block.to.row) {
                    if (bottomLine)
                        rules.open(number(c));
                } else if (merged->numberOfRows() > 1) {
                    rules.close(number(c));
                }
                if (merged->numberOfColumns() > 1) {
                    latex += QStringLiteral("\\multicolumn{%1}{").arg(merged->numberOfColumns());
                    // \multicolumn replaces the column's own letters and bars, so the bars must be
                    // given again. A bar between columns belongs to the column on its left; only
                    // the first column has a left bar of its own.
                    if (c == c0 && blockStyle->leftLine())
                        latex += QLatin1Char('|');
                    latex += latexAlignment(blockStyle->horizontalAlignment());
                    if (blockStyle->rightLine())
                        latex += QLatin1Char('|');
                    latex += QLatin1Char('}');
                    wrap = true;
                }
                // The text stands in the block's first row. Later rows still write their
                // \multicolumn, with empty braces, to keep the column count right.
                if (r != block.from.row)
                    text.clear();
            } else if (bottomLine) {
                rules.open(number(c));
            }
            // Ends a run from the columns before when this place has no bottom line, which limits
            // a rule to the neighbouring cells that have one.
            if (!bottomLine)
                rules.close(number(c));

            // The braces hold the last argument of \multicolumn and are written even for empty
            // text, as the command needs that argument.
            if (wrap)
                latex += QLatin1Char('{');
            if (!text.isEmpty()) {
                const bool bold = blockStyle->font().bold();
                const bool italic = blockStyle->font().italic();
                if (bold)
                    latex += QStringLiteral("\\textbf{");
                if (italic)
                    latex += QStringLiteral("\\textit{");
                latex += TSLaTeXString::stringWithEscapedLaTeXCharacters(text);
                if (italic)
                    latex += QLatin1Char('}');
                if (bold)
                    latex += QLatin1Char('}');
            }
            if (wrap)
                latex += QLatin1Char('}');
        }
        latex += QStringLiteral(" \\\\\n") + rules.line();
    }
    latex += QStringLiteral("\\end{tabular}");
    return latex;
}

// Formats 1 and 2 are tabular text, with displayed values or cell content; 3 is HTML source and 4
// LaTeX source. The number matters only when the string type is requested, so the picture commands
// below can pass 0.
QString TSSelection::stringWithTextFormat(int textFormat) const
{
    switch (textFormat) {
    case 1:
        return stringWithTabularText(false);
    case 2:
        return stringWithTabularText(true);
    case 3:
        return stringWithHTML();
    case 4:
        return stringWithLaTeX();
    default:
        return QString(QLatin1String(""));
    }
}

namespace {

// Plain text as copy writes it; a LaTeX source is also offered as such.
void appendText(QList<TSPasteboard::Item>& items, const QString& text, bool latex)
{
    const QByteArray utf8 = text.toUtf8();
    items.append({TSPasteboard::UTF8StringType, utf8});
    items.append({TSPasteboard::StringType, utf8});
    if (latex)
        items.append({TSPasteboard::TeXType, utf8});
}

// The clipboard carries bytes: the table says how its characters are encoded.
QByteArray htmlDocument(const QString& table)
{
    // The encoding note stands before the table, so a reader knows it before the first non-ASCII
    // character; it has to match the toUtf8() call beside it.
    return QByteArrayLiteral("<meta charset=\"utf-8\">") + table.toUtf8();
}

} // namespace

// Makes the items in the order of `types`. The string type gives two items, or three with format
// 4, when the TeX type is added; the other types give one each. An unknown type is logged and
// passed over, and the rest are still made.
QList<TSPasteboard::Item> TSSelection::pasteboardItemsWithTypes(const QStringList& types, int textFormat)
{
    QList<TSPasteboard::Item> items;
    if (!m_sheet || isEmpty())
        return items;
    for (const QString& type : types) {
        if (type == TSPasteboard::StringType)
            appendText(items, stringWithTextFormat(textFormat), textFormat == 4);
        else if (type == TSPasteboard::HTMLType)
            items.append({type, htmlDocument(stringWithHTML())});
        else if (type == TSPasteboard::PDFType)
            items.append({type, dataWithPDF()});
        else if (type == TSPasteboard::PostScriptType)
            items.append({type, dataWithEPS()});
        else if (type == TSPasteboard::TIFFType)
            items.append({type, dataWithTIFF()});
        else
            qWarning().noquote() << QStringLiteral("TSSelection copy:textFormat:types: unsupported pasteboard type:%1").arg(type);
    }
    return items;
}

// Replaces the pasteboard with one write of all the forms. An empty selection returns first and
// leaves the old content in place.
void TSSelection::copyTypes(const QStringList& types, int textFormat)
{
    if (!m_sheet || isEmpty())
        return;
    TSPasteboard::generalPasteboard()->writeItems(pasteboardItemsWithTypes(types, textFormat));
}

// Offers the HTML source as plain text, for pasting into an editor. A rendered table needs
// HTMLType in copyTypes() instead.
void TSSelection::copyAsHTML()
{
    copyTypes({TSPasteboard::StringType}, 3);
}

// Format 4 makes appendText() offer the source under the TeX type as well as plain text.
void TSSelection::copyAsLaTeX()
{
    copyTypes({TSPasteboard::StringType}, 4);
}

// The picture commands put a single form on the pasteboard, without text beside it; their format
// argument is not read.
void TSSelection::copyAsPDF()
{
    copyTypes({TSPasteboard::PDFType}, 0);
}

void TSSelection::copyAsEPS()
{
    copyTypes({TSPasteboard::PostScriptType}, 0);
}

void TSSelection::copyAsTIFF()
{
    copyTypes({TSPasteboard::TIFFType}, 0);
}
