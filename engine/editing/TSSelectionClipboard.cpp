// Copy, cut and paste of the selection through the general pasteboard.

#include "TSSelection.h"

#include "TSBlockLayout.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSMergedCell.h"
#include "TSPasteboard.h"
#include "TSPasteboardData.h"
#include "TSRow.h"
#include "TSSheet.h"

#include <QByteArray>
#include <QStringDecoder>
#include <algorithm>

namespace {

// The shown indexes from `first` to `last` of one axis.
template <typename Line>
std::vector<int> shownIndexes(int first, int last, const Line& line)
{
    std::vector<int> out;
    // A last index before the first gives an empty list; without the max() the negative count
    // would turn into a huge unsigned reservation.
    out.reserve(std::max(0, last - first + 1));
    for (int i = first; i <= last; ++i) {
        // An index without an object counts as shown. The callers below hand in the sheet's
        // default column or row in that case, so its hidden flag decides.
        const auto* object = line(i);
        if (!object || !object->isHidden())
            out.push_back(i);
    }
    return out;
}

// The text of one field: empty for no cell and for the covered places of a merged block.
QString fieldText(TSCell* cell, int column, int row, bool content)
{
    if (!cell)
        return QString();
    if (cell->isMergedCell()) {
        // Covered places stay as empty fields so that the later fields of the line keep their
        // column: a block over columns 1-2 and rows 3-4 gives its text at column 1, row 3 and
        // three empty fields.
        const auto* block = static_cast<const TSMergedCell*>(cell);
        if (block->fromColumn()->index() != column || block->fromRow()->index() != row)
            return QString();
    }
    if (content)
        return cell->content();
    return cell->isEmpty() ? QString() : cell->stringValue();
}

// Rebuilds rows and fields from the tab and newline separators of the tabular text, so the table
// has the same shape as the plain text. Escaping happens per field, after the split, so the markup
// added here stays intact. An empty text still gives one row with one empty cell.
QByteArray htmlTable(const QString& text)
{
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><table>");
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        html += QLatin1String("<tr>");
        for (const QString& field : line.split(QLatin1Char('\t')))
            html += QLatin1String("<td>") + field.toHtmlEscaped() + QLatin1String("</td>");
        html += QLatin1String("</tr>");
    }
    html += QLatin1String("</table></body></html>");
    return html.toUtf8();
}

// The types paste() accepts. canPaste() and pasteWouldBeCut() ask with the same list, so a type
// added here needs a branch in paste() and in pasteWouldBeCut().
const QStringList& pasteTypes()
{
    static const QStringList types{TSPasteboardData::MimeType, TSPasteboard::StringType, TSPasteboard::TabularTextType};
    return types;
}

} // namespace

_TSPointRange TSSelection::copiedRange() const
{
    _TSPoint last = m_to;
    if (m_from.column == -1 || m_from.row == -1) {
        const _TSPoint used = m_sheet->usedColumnsRows();
        if (m_from.column == -1)
            last.column = std::min(last.column, used.column);
        if (m_from.row == -1)
            last.row = std::min(last.row, used.row);
    }
    return {origin(), last};
}

// Joins the shown places of copiedRange() with tabs inside a row and newlines between rows,
// without a newline at the end. Two rows of two cells give "a\tb\nc\td". With `content` set the
// fields come from content(), otherwise from stringValue().
QString TSSelection::stringWithTabularText(bool content) const
{
    TSSheet* sheet = m_sheet.get();
    if (!sheet || isEmpty())
        return QString();
    const _TSPointRange copied = copiedRange();
    const std::vector<int> columns = shownIndexes(copied.from.column, copied.to.column,
                                                  [sheet](int c) {
                                                      TSColumn* column = sheet->columnAtIndex(c);
                                                      return column ? column : sheet->defaultColumn();
                                                  });
    const std::vector<int> rows = shownIndexes(copied.from.row, copied.to.row,
                                               [sheet](int r) {
                                                   TSRow* row = sheet->rowAtIndex(r);
                                                   return row ? row : sheet->defaultRow();
                                               });
    // Looked up once here, as the row loop needs them again for every row. An entry is null where
    // the sheet has no column object; such a place gives an empty field.
    std::vector<TSColumn*> columnObjects;
    columnObjects.reserve(columns.size());
    for (int c : columns)
        columnObjects.push_back(sheet->columnAtIndex(c));

    QString text;
    bool firstLine = true;
    for (int r : rows) {
        if (!firstLine)
            text += QLatin1Char('\n');
        firstLine = false;
        TSRow* row = sheet->rowAtIndex(r);
        const bool hasCells = row && row->hasCells();
        for (std::size_t k = 0; k < columns.size(); ++k) {
            if (k)
                text += QLatin1Char('\t');
            // A missing row, a row without cells and a missing column all end in a null cell,
            // which fieldText() turns into an empty field, so each line keeps the same number of
            // tabs.
            TSCell* cell = hasCells && columnObjects[k] ? row->cellAtColumn(columnObjects[k]) : nullptr;
            text += fieldText(cell, columns[k], r, content);
        }
    }
    return text;
}

// Builds every form from the same selection: the archived block, the displayed text under three
// types, and an HTML table made from that text. `mode` goes into the block alone; the text forms
// are the same for copy and cut.
QList<std::pair<QString, QByteArray>> TSSelection::pasteboardItemsWithMode(int mode) const
{
    QList<std::pair<QString, QByteArray>> items;
    if (!m_sheet || isEmpty())
        return items;
    Ref<TSPasteboardData> block = pasteboardDataWithMode(mode);
    const QString text = stringWithTabularText(false);
    const QByteArray utf8 = text.toUtf8();
    items.append({TSPasteboardData::MimeType, block->archivedData()});
    items.append({TSPasteboard::UTF8StringType, utf8});
    items.append({TSPasteboard::StringType, utf8});
    items.append({TSPasteboard::TabularTextType, utf8});
    items.append({TSPasteboard::HTMLType, htmlTable(text)});
    return items;
}

// An empty selection returns before the write, so it leaves the pasteboard as it was.
void TSSelection::fillPasteboardWithMode(int mode)
{
    if (!m_sheet || isEmpty())
        return;
    TSPasteboard::generalPasteboard()->writeItems(pasteboardItemsWithMode(mode));
}

void TSSelection::cut()
{
    if (!m_sheet || isEmpty())
        return;
    // The pasteboard has to be filled first: the forms are made from the cells that
    // removeContent() then clears. MoveMode in the block tells paste() that this is a cut.
    fillPasteboardWithMode(TSPasteboardData::MoveMode);
    removeContent();
}

bool TSSelection::canPaste() const
{
    return !TSPasteboard::generalPasteboard()->availableTypeFromArray(pasteTypes()).isNull();
}

bool TSSelection::canPasteContentAndStyle() const
{
    return TSPasteboard::generalPasteboard()->hasType(TSPasteboardData::MimeType);
}

// Predicts, without changing the sheet, whether the pasteboard's block would run over the sheet's
// edge at this selection. With `blockOnly` plain text is not considered, which fits
// pasteContent(); otherwise the type is picked as in paste(). Data that can't be read answers
// false.
bool TSSelection::pasteWouldBeCut(bool blockOnly) const
{
    if (!m_sheet || isEmpty() || m_sheet->isDynamicSize())
        return false;
    TSPasteboard* pasteboard = TSPasteboard::generalPasteboard();
    const QString type = blockOnly ? (pasteboard->hasType(TSPasteboardData::MimeType) ? TSPasteboardData::MimeType : QString())
                                   : pasteboard->availableTypeFromArray(pasteTypes());
    if (type.isNull())
        return false;
    _TSSize size;
    if (type == TSPasteboardData::MimeType) {
        const Ref<TSPasteboardData> block = TSPasteboardData::pasteboardDataWithData(pasteboard->dataForType(type));
        if (!block)
            return false;
        size = {block->width(), block->height()};
    } else {
        // Stateless makes an unfinished sequence at the end of the bytes an error too. hasError()
        // has to be asked after the conversion to QString, since that conversion runs the decoder.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder(pasteboard->dataForType(type));
        if (decoder.hasError() || text.isEmpty())
            return false;
        size = textBlockSize(text);
    }
    return TSBlockLayout(m_sheet.get(), size.width, size.height, m_from, m_to, !isRange()).isCutBySheet();
}

// Text goes to pasteStringData(); the program's own block is pasted with the mode stored in it.
// After a cut block has been pasted, the pasteboard is written again with the block in CopyMode,
// so a second paste does not move the cells once more.
void TSSelection::paste()
{
    if (!m_sheet || isEmpty())
        return;
    // Keeps this selection alive until the method returns, even if the paste drops the last other
    // reference to it.
    Ref<TSSelection> self(this);
    TSPasteboard* pasteboard = TSPasteboard::generalPasteboard();
    const QString type = pasteboard->availableTypeFromArray(pasteTypes());
    if (type.isNull())
        return;
    if (type != TSPasteboardData::MimeType) {
        pasteStringData(pasteboard->dataForType(type));
        return;
    }
    Ref<TSPasteboardData> block = TSPasteboardData::pasteboardDataWithData(pasteboard->dataForType(type));
    if (!block)
        return;
    const int mode = block->mode();
    pastePasteboardData(block.get(), true, true, true, true, mode, false, m_from, m_to);
    if (mode != TSPasteboardData::MoveMode)
        return;
    // The cut is done: from now on the same block pastes as a copy.
    const QByteArray html = pasteboard->dataForType(TSPasteboard::HTMLType);
    // The other forms are read before writeItems() replaces the items, and go back unchanged. A
    // null array means that the form was not there, and it is left out.
    const QByteArray text = pasteboard->dataForType(TSPasteboard::StringType);
    // The mode has to change before archivedData(), as the next paste reads it from the archive.
    block->setMode(TSPasteboardData::CopyMode);
    QList<TSPasteboard::Item> items{{TSPasteboardData::MimeType, block->archivedData()}};
    if (!html.isNull())
        items.append({TSPasteboard::HTMLType, html});
    if (!text.isNull()) {
        items.append({TSPasteboard::UTF8StringType, text});
        items.append({TSPasteboard::StringType, text});
    }
    pasteboard->writeItems(items);
}

// Pastes chosen parts of the program's own block and ignores plain text. The mode stored in the
// block is not used: `keepReferences` picks MoveMode or CopyMode for this paste, and the
// pasteboard is not rewritten afterwards.
void TSSelection::pasteContent(bool content, bool values, bool comment, bool style, bool keepReferences)
{
    if (!m_sheet || isEmpty())
        return;
    Ref<TSSelection> self(this);
    TSPasteboard* pasteboard = TSPasteboard::generalPasteboard();
    if (!pasteboard->hasType(TSPasteboardData::MimeType))
        return;
    Ref<TSPasteboardData> block = TSPasteboardData::pasteboardDataWithData(pasteboard->dataForType(TSPasteboardData::MimeType));
    if (!block)
        return;
    pastePasteboardData(block.get(), content, values, comment, style,
                        keepReferences ? TSPasteboardData::MoveMode : TSPasteboardData::CopyMode, false, m_from, m_to);
}
