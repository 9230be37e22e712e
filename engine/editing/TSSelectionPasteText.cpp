// Pasting plain and tabular text from other programs.

#include "TSSelection.h"

#include "TSBlockLayout.h"
#include "TSBlockRecalculation.h"
#include "TSCell.h"
#include "TSDateFormatter.h"
#include "TSDocument.h"
#include "TSExprDate.h"
#include "TSExprString.h"
#include "TSFormatter.h"
#include "TSParser.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "TSUndoBookends.h"
#include "UndoManager.h"

#include <QByteArray>
#include <QStringDecoder>
#include <map>
#include <memory>
#include <tuple>

namespace {

// The line end the text uses: CR LF wherever it occurs, else CR, else LF.
QString lineSeparator(const QString& text)
{
    // The pair must be tested first, as it also contains a CR: split at CR alone, "a\r\nb" would
    // give "a" and "\nb". One pair anywhere settles it for the whole text, and a lone LF then
    // stays inside its field.
    if (text.contains(QLatin1String("\r\n")))
        return QStringLiteral("\r\n");
    if (text.contains(QLatin1Char('\r')))
        return QStringLiteral("\r");
    return QStringLiteral("\n");
}

// A field read the way typed input is read, in the cell's own format's locale first.
Ref<TSExpression> fieldExpression(const QString& field, TSCell* cell, TSSheet* sheet)
{
    const TSStyle* style = cell->style();
    const TSFormatter* format = style ? style->format() : nullptr;
    // A text cell takes the field as it stands, so "007" keeps its zeros and "=1+2" is not read as
    // a formula.
    if (format && format->kind() == TSFormatterKind::Text)
        return TSExprString::stringWithString(field);
    Ref<TSExpression> expression;
    // Each step runs only if the one before gave nothing: the format's own locale, then the
    // document's parser or, without a document, the sheet's, and at last the field as a string.
    if (format && !format->localeIdentifier().isEmpty())
        expression = TSParser::parserWithLocaleIdentifier(format->localeIdentifier())->parseExpression(field, sheet);
    if (!expression)
        expression = sheet->document() ? sheet->document()->parser()->parseExpression(field, sheet)
                                       : TSSheet::parseContent(field, sheet);
    if (!expression)
        expression = TSExprString::stringWithString(field);
    return expression;
}

} // namespace

// Making a date formatter opens the locale's calendar data, which costs far more than the
// rest of a field; the formatters are not changed once set, so cells share them.
struct TSSelection::PastedDateFormats {
    std::map<std::tuple<int, int, QString>, Ref<TSDateFormatter>> made;

    // dateStyle -1: the short date form.
    TSDateFormatter* formatter(int dateStyle, int timeStyle, const QString& localeIdentifier)
    {
        // The map owns the formatter, so the returned pointer is good only as long as this object
        // lives, unless the receiver takes a reference of its own.
        Ref<TSDateFormatter>& date = made[{dateStyle, timeStyle, localeIdentifier}];
        if (!date) {
            date = dateStyle < 0 ? TSDateFormatter::formatter() : TSDateFormatter::formatterWithDateStyle(dateStyle, timeStyle);
            if (!localeIdentifier.isEmpty())
                date->setLocaleIdentifier(localeIdentifier);
        }
        return date.get();
    }
};

void TSSelection::pasteStringData(const QByteArray& data)
{
    if (!m_sheet || isEmpty())
        return;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The assignment to a QString is what runs the decoder, so hasError has a meaning only after
    // it. The Stateless flag makes a sequence cut off at the end an error too, and then nothing is
    // pasted.
    const QString text = decoder(data);
    if (decoder.hasError() || text.isEmpty())
        return;
    pasteText(text, m_from, m_to, !isRange());
}

// Must count as pasteText splits: "a\tb\nc\n" is 2 wide and 2 high. Just one line end is dropped
// from the tail, so "a\n\n" is 2 high.
_TSSize TSSelection::textBlockSize(const QString& text)
{
    const QString separator = lineSeparator(text);
    QStringView body(text);
    if (body.endsWith(separator))
        body.chop(separator.size());
    _TSSize size;
    for (QStringView line : body.split(separator)) {
        size.width = std::max(size.width, int(line.count(QLatin1Char('\t')) + 1));
        ++size.height;
    }
    return size;
}

void TSSelection::pasteText(const QString& text, _TSPoint from, _TSPoint to, bool singleCell)
{
    Ref<TSSelection> self(this);
    Ref<TSSheet> sheet = m_sheet;
    const QString separator = lineSeparator(text);
    QStringView body(text);
    if (body.endsWith(separator))
        body.chop(separator.size());
    // The fields are views into text, not copies, so text must stay alive and unchanged until the
    // walk is over.
    std::vector<QList<QStringView>> lines;
    qsizetype fieldCount = 0;
    for (QStringView line : body.split(separator)) {
        lines.push_back(line.split(QLatin1Char('\t')));
        // The widest line sets the width of the block; shorter ones are not padded, so the walk
        // has to check i against each line's own length.
        fieldCount = std::max(fieldCount, lines.back().size());
    }

    TSUndoBookends bookends(undoManager(), this);
    const bool undoable = bookends.isActive();
    auto saved = std::make_shared<TSBlockRecalculation::SavedExpressions>();
    bookends.registerUndo([saved] { TSBlockRecalculation::restore(*saved); });
    const QVariantMap locale = sheet->document() ? sheet->document()->locale() : QVariantMap();

    TSBlockRecalculation recalculation;
    PastedDateFormats dateFormats;
    TSBlockLayout layout(sheet.get(), int(fieldCount), int(lines.size()), from, to, singleCell);
    const bool whole = layout.shape() == TSBlockLayout::Shape::Whole;
    std::vector<int> rowsToFit;
    bool rowMarked = false;
    // A cell made by this paste has no earlier expression worth saving; for the others it is saved
    // before the new one goes in.
    const auto write = [&](TSCell* cell, TSExpression* expression, bool created) {
        if (undoable && !created)
            saved->emplace_back(cell, cell->expression());
        cell->setExpressionWithController(expression, nullptr);
        recalculation.add(cell);
    };
    try {
        layout.walk(
            [&](int c, int r, int i, int j) {
                const QList<QStringView>& fields = lines[std::size_t(j)];
                if (i >= fields.size() && whole)
                    return; // a short line leaves the rest of its row as it was
                // In the other shapes a missing field counts as an empty one and clears the cell
                // that is there. Where there is no cell, none is made.
                if (i >= fields.size() || fields[i].isEmpty()) {
                    if (TSCell* cell = sheet->cellAtColumnIndex(c, r))
                        write(cell, nullptr, false);
                    return;
                }
                bool created = false;
                TSCell* cell = sheet->createCellAtColumnIndex(c, r, &created);
                Ref<TSExpression> expression = fieldExpression(fields[i].toString(), cell, sheet.get());
                write(cell, expression.get(), created);
                rowMarked = true;
                // Has to follow the write, as it chooses the format by the expression it finds in
                // the cell.
                handleCellFormat(cell, c, r, &dateFormats);
            },
            [&](int r) {
                if (rowMarked) {
                    const TSRow* row = sheet->rowAtIndex(r);
                    if (row && row->isAutomaticHeight())
                        rowsToFit.push_back(r);
                }
                rowMarked = false;
            });
        recalculation.fire(true, locale);
        for (int r : rowsToFit)
            sheet->setOptimalRowHeightAtIndex(r);
    } catch (...) {
        // The group is closed on failure as well, so the fields written so far can be undone.
        bookends.close([this, text, from, to, singleCell] { pasteText(text, from, to, singleCell); });
        throw;
    }
    // Redo reads the text again from the start, with the target and singleCell as they were at
    // this paste, not as the selection is by then.
    bookends.close([this, text, from, to, singleCell] { pasteText(text, from, to, singleCell); });
}

void TSSelection::handleCellFormat(TSCell* cell, int column, int row)
{
    PastedDateFormats formats;
    handleCellFormat(cell, column, row, &formats);
}

void TSSelection::handleCellFormat(TSCell* cell, int column, int row, PastedDateFormats* formats)
{
    TSSheet* sheet = m_sheet.get();
    const TSStyle* style = cell ? cell->style() : nullptr;
    const TSFormatter* format = style ? style->format() : nullptr;
    TSExpression* x = cell ? cell->expression() : nullptr;
    // Only the Standard and Text formats give way to a date or time format. A cell with a format
    // of another kind keeps it.
    if (!format || !x || (format->kind() != TSFormatterKind::Standard && format->kind() != TSFormatterKind::Text))
        return;
    int dateStyle = 0;
    int timeStyle = 0;
    if (x->isTime()) {
        try {
            const int seconds = x->dateValue().time().second() == 0 ? 1 : 2;
            // A result strictly between 0 and 1 is a time of day, anything else a duration.
            // Without seconds 0.5 gives style 1 and 1.25 gives style 3; with seconds they give 2
            // and 4. Exactly 0 falls outside the range and counts as a duration.
            const bool clockTime = x->isResult() && x->doubleValue() > 0.0 && x->doubleValue() < 1.0;
            timeStyle = clockTime ? seconds : seconds + 2;
        } catch (...) {
            // A computed time that cannot be read yet shows as elapsed hours and minutes.
            timeStyle = 3;
        }
    } else if (dynamic_cast<const TSExprDate*>(x)) {
        dateStyle = -1;
    } else {
        return;
    }
    // The old format's locale goes into the new formatter, so a cell set to a certain locale keeps
    // it.
    sheet->setCellFormat(formats->formatter(dateStyle, timeStyle, format->localeIdentifier()), column, row);
}
