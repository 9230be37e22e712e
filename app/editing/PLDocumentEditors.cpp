// The document's two input fields: the in-cell editor laid over the input cell and grown
// with its text, the formula bar, how each mirrors the other while the user types, and when
// the active view points for a formula.

#include "PLDocument.h"

#include "AttributedString.h"
#include "PLFormulaColors.h"

#include "PLCellTextField.h"
#include "PLDocumentWindow.h"
#include "PLEditTextField.h"
#include "PLEditView.h"
#include "PLReferencePointing.h"
#include "PLToolTip.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSFormatter.h"
#include "TSMergedCell.h"
#include "TSRow.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "UserDefaults.h"

#include <QTextDocument>
#include <QTextOption>

namespace {

// The cell input edits: a merged block's top-left cell, with the whole block.
_TSPointRange inputBlock(TSSheet* sheet, _TSPoint current)
{
    const TSCell* cell = sheet->cellAtColumnIndex(current.column, current.row);
    // A merged cell answers its whole block. An ordinary cell, or no cell at all, gives a block of
    // one, since the cast of a null pointer is null.
    if (const auto* merged = dynamic_cast<const TSMergedCell*>(cell))
        return merged->pointRange();
    return {current, current};
}

Qt::Alignment textAlignment(int alignment)
{
    switch (alignment) {
    case TSStyle::Right:
        return Qt::AlignRight;
    case TSStyle::Center:
        return Qt::AlignHCenter;
    case TSStyle::Justified:
        return Qt::AlignJustify;
    // Values without a case of their own, TSStyle::General among them, are laid out from the left.
    default:
        return Qt::AlignLeft;
    }
}

} // namespace

PLReferencePointing* PLDocument::pointing()
{
    if (!m_pointing)
        m_pointing = new PLReferencePointing(this);
    return m_pointing;
}

PLToolTip* PLDocument::toolTip()
{
    if (!m_toolTip)
        m_toolTip = std::make_unique<PLToolTip>();
    return m_toolTip.get();
}

// Null until toolTip() has made one, so that asking does not create it.
PLToolTip* PLDocument::existingToolTip() const
{
    return m_toolTip.get();
}

// Dresses the in-cell editor in the cell's style and moves it into the input view. m_inputView
// must be set and its selection must still hold the input cell. Callers fill in the text
// afterwards and then call resizeCellEditor() again, because the size found here is for the text
// the field held before.
void PLDocument::setUpCellEditor()
{
    PLEditView* view = m_inputView;
    if (!view || !view->sheet() || view->selection()->isEmpty())
        return;
    PLCellTextField* field = cellEditTextField();
    TSSheet* sheet = view->sheet();
    const _TSPointRange block = inputBlock(sheet, view->selection()->current());
    const _TSPoint at = block.from;
    TSStyle* style = sheet->styleAtColumnIndex(at.column, at.row);
    QFont font = style ? style->font() : QFont();
    // Cells lay their text out in points as view units; the editor shows it the same size.
    if (font.pointSizeF() > 0) {
        const int dpi = view->logicalDpiY() > 0 ? view->logicalDpiY() : 96;
        // For example, 12 points at scale 1.5 on a 96 dpi screen become 12 * 1.5 * 72 / 96 = 13.5
        // points, which is 18 pixels, the same as 12 view units at that scale.
        font.setPointSizeF(font.pointSizeF() * view->scaleFactor() * 72.0 / dpi);
    }
    field->setFont(font);
    field->document()->setDefaultFont(font);

    int alignment = TSStyle::Left;
    const TSCell* cell = sheet->cellAtColumnIndex(at.column, at.row);
    const int styled = style ? style->horizontalAlignment() : TSStyle::Left;
    // Editing is left-aligned unless the advanced editor is on and the cell already holds
    // something. Then text takes the style's alignment, and a plain number in standard format
    // takes the alignment the cell itself answers. Other contents, such as formulas in a standard
    // format, stay on the left.
    if (UserDefaults::standard().boolForKey(QStringLiteral("AdvancedCellEditor")) && styled != TSStyle::Left && cell && cell->expression()) {
        const TSFormatter* format = style ? style->format() : nullptr;
        if ((format && format->kind() == TSFormatterKind::Text) || dynamic_cast<const TSExprString*>(cell->expression()))
            alignment = styled;
        else if (dynamic_cast<const TSExprNumber*>(cell->expression()) && format && format->kind() == TSFormatterKind::Standard)
            alignment = cell->horizontalAlignment();
    }
    // Kept because resizeCellEditor() picks the direction of growth from it on each change of the
    // text.
    m_cellEditorAlignment = alignment;
    QTextOption option = field->document()->defaultTextOption();
    option.setAlignment(textAlignment(alignment));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    field->document()->setDefaultTextOption(option);

    // Qt hides a widget when its parent changes and reads its geometry relative to the new parent,
    // so setGeometry() and show() must come after this.
    if (field->parentWidget() != view)
        field->setParent(view);
    field->setEditView(view);
    field->setGeometry(view->cellWidgetRect(block.from, block.to));
    field->show();
    field->raise();
    resizeCellEditor();
}

// Fits the editor to its text in whole cells: first sideways in the direction its alignment
// allows, then downwards for the height the text needs at that width. It starts from the input
// block on every call, so the editor also shrinks when text is deleted.
void PLDocument::resizeCellEditor()
{
    PLCellTextField* field = m_cellEditTextField;
    PLEditView* view = m_inputView;
    if (!field || !view || !view->sheet() || view->selection()->isEmpty())
        return;
    TSSheet* sheet = view->sheet();
    const QRect visible = view->rect();
    const _TSPointRange block = inputBlock(sheet, view->selection()->current());
    const QRect cellRect = view->cellWidgetRect(block.from, block.to);
    // With both the cell and the editor scrolled out of view there is no visible room to grow
    // into, so the geometry is left alone.
    if (!visible.intersects(cellRect) && !visible.intersects(field->geometry()))
        return;
    const _TSPoint at = block.from;
    TSStyle* style = sheet->styleAtColumnIndex(at.column, at.row);
    // A cell that breaks its lines keeps its own width and grows only downwards.
    const bool wraps = UserDefaults::standard().boolForKey(QStringLiteral("AdvancedCellEditor")) && style && style->isAutomaticLineBreak();
    const qreal needed = field->textWidth();
    int firstColumn = block.from.column;
    int lastColumn = block.to.column;
    if (!wraps) {
        auto columnWidth = [&](int column) { return view->cellWidgetRect({column, at.row}, {column, at.row}).width(); };
        int width = cellRect.width();
        // Centred and justified text matches neither branch, so it does not widen either.
        if (m_cellEditorAlignment == TSStyle::Left || m_cellEditorAlignment == TSStyle::General) {
            // With a cell 80 wide, a needed width of 200 and neighbours of 80 each, the width goes
            // 80, 160, 240 and two columns are added. The loop stops early before a column that
            // would reach the right edge of the view.
            for (int column = lastColumn + 1; needed > width && column < sheet->maxColumns(); ++column) {
                const int add = columnWidth(column);
                if (cellRect.x() + width + add >= visible.x() + visible.width())
                    break;
                width += add;
                lastColumn = column;
            }
        } else if (m_cellEditorAlignment == TSStyle::Right) {
            // Right-aligned text keeps its right edge, so the columns to the left are taken in one
            // by one until the text fits or the next column would start outside the view.
            int x = cellRect.x();
            for (int column = firstColumn - 1; needed > width && column >= 0; --column) {
                const int add = columnWidth(column);
                if (x - add < visible.x())
                    break;
                x -= add;
                width += add;
                firstColumn = column;
            }
        }
    }
    QRect rect = view->cellWidgetRect({firstColumn, block.from.row}, {lastColumn, block.to.row});
    // The height depends on the final width, so it can be measured only after the columns are
    // settled.
    const qreal height = field->textHeightForWidth(rect.width());
    int lastRow = block.to.row;
    int grown = rect.height();
    for (int row = lastRow + 1; height > grown && row <= sheet->maxRows(); ++row) {
        const int add = view->cellWidgetRect({firstColumn, row}, {firstColumn, row}).height();
        if (rect.y() + grown + add >= visible.y() + visible.height())
            break;
        grown += add;
        lastRow = row;
    }
    // The rectangle is asked from the view again rather than summed up, so it ends exactly on the
    // edges of the cells.
    if (lastRow != block.to.row)
        rect = view->cellWidgetRect({firstColumn, block.from.row}, {lastColumn, lastRow});
    if (field->geometry() != rect)
        field->setGeometry(rect);
}

void PLDocument::movedCursor()
{
    if (!m_cellEditTextField || content() != m_cellEditTextField || !m_cellEditTextField->isEditing())
        return;
    PLEditView* input = m_inputView;
    if (!input)
        return;
    // The user may have gone to another sheet to point at cells. Moving the cursor in the in-cell
    // editor brings back the sheet that the editor lies on.
    if (input != editView()) {
        setEditViewController(editViewControllerForEditView(input));
        setCurrentSheet(input->sheet());
    }
    m_cellEditTextField->ensureCursorVisible();
}

void PLDocument::updatePointingDelegate()
{
    PLEditView* view = editView();
    if (!view)
        return;
    PLTextFieldEditor* field = content();
    // Pointing needs a running input whose very first character is the equals sign. In all other
    // cases the delegate is cleared, so clicks select cells as usual.
    const bool formula = field && field->isEditing() && field->stringValue().startsWith(u'=');
    view->setDelegate(formula ? pointing() : nullptr);
}

// Shows the current cell of the active view in the formula bar and marks the ranges its formula
// refers to. It does nothing during input, when the bar holds the typed text.
void PLDocument::showCurrentCell(PLEditView* view)
{
    if (!view || view != editView() || !view->sheet() || isInputRunning())
        return;
    const _TSPoint current = view->selection()->current();
    view->clearMarker(FormulaMarkerKey);
    // Stays empty when there is no cell, which then clears the bar and leaves no markers from the
    // previous cell.
    PLFormulaColors::Result shown;
    if (current != TSNotFoundPoint) {
        if (const TSCell* cell = view->sheet()->cellAtColumnIndex(current.column, current.row)) {
            const bool showReferences = m_document && m_document->userData().value(UserDataShowReferences, false).toBool();
            shown = PLFormulaColors::color(cell->attributedContent(), showReferences, view->sheet());
        }
        if (m_mainWindow)
            m_mainWindow->setCurrentCellName(TSColumn::stringForIndex(current.column) + TSRow::stringForIndex(current.row));
    }
    for (const PLFormulaColors::Marker& marker : std::as_const(shown.markers))
        view->addMarker(marker.range, marker.color, FormulaMarkerKey);
    if (!m_editTextField)
        return;
    QList<QTextLayout::FormatRange> formats;
    // Each run gives a position and a length in shown.text, so the formats are only valid together
    // with that string.
    for (const PLFormulaColors::Run& run : std::as_const(shown.runs)) {
        QTextLayout::FormatRange range;
        range.start = run.start;
        range.length = run.length;
        range.format.setForeground(run.color);
        formats.append(range);
    }
    m_editTextField->setStringValue(shown.text, formats);
}

void PLDocument::fieldTextDidChange(PLTextFieldEditor* field)
{
    // Only the field being typed in passes its text on, so a mirrored field cannot send it back.
    if (!field->isEditing())
        return;
    updatePointingDelegate();
    if (field == m_cellEditTextField) {
        // Each field mirrors the text in its own font, since the in-cell editor's is scaled with
        // the view.
        if (m_editTextField)
            m_editTextField->mirror(*field, m_editTextField->font());
        resizeCellEditor();
    } else if (field == m_editTextField && m_cellEditTextField && !m_cellEditTextField->isHidden()) {
        m_cellEditTextField->mirror(*field, m_cellEditTextField->font());
        resizeCellEditor();
    }
}

// Takes over when the formula bar gets the focus. With no input running it starts one on the
// current cell; with the in-cell editor running it moves that input into the bar and keeps
// m_inputFieldContent, so a later abort still restores what the cell held at the start.
void PLDocument::editTextFieldDidBecomeFirstResponder()
{
    PLEditTextField* bar = m_editTextField;
    PLEditView* view = editView();
    if (!bar || !view || !view->sheet() || view->selection()->isEmpty())
        return;
    const bool running = isInputRunning();
    // The bar already has the input, and starting again would reset it.
    if (running && content() == bar)
        return;
    if (!running) {
        const _TSPoint current = view->selection()->current();
        TSSheet* sheet = view->sheet();
        if (sheet->isLocked()) {
            const TSCell* cell = sheet->cellAtColumnIndex(current.column, current.row);
            // On a locked sheet a cell that does not exist counts as locked too.
            if (!cell || cell->isLocked()) {
                PLEditView::beep();
                if (m_mainWindow)
                    m_mainWindow->focusSheet();
                return;
            }
        }
        if (m_mainWindow)
            m_mainWindow->setCurrentCellName(TSColumn::stringForIndex(current.column) + TSRow::stringForIndex(current.row));
        m_inputFieldContent = bar->stringValue();
        m_inputView = view;
        pointing()->reset();
    } else if (m_cellEditTextField) {
        // The in-cell editor stays as the mirror; the typing goes on in the bar.
        m_cellEditTextField->PLTextFieldEditor::abortEditing();
    }
    m_content = bar;
    bar->beginEditing(nullptr);
    if (!useVoiceOverCompatibleEditing()) {
        // An input that began in the cell has already placed its editor.
        if (!running)
            setUpCellEditor();
        if (m_cellEditTextField)
            m_cellEditTextField->mirror(*bar, m_cellEditTextField->font());
        resizeCellEditor();
    }
    updatePointingDelegate();
}
