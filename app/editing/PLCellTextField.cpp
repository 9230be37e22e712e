/*
 * Measures and shows the text typed into a cell, sizing it on copies of its document so that the
 * visible layout stays untouched.
 */
#include "PLCellTextField.h"

#include <QTextDocument>
#include <memory>

PLCellTextField::PLCellTextField(QWidget* parent)
    : PLTextFieldEditor(parent)
{
    setObjectName(QStringLiteral("cellEditTextField"));
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setAutoFillBackground(true);
    setMouseTracking(true);
    // A line of the cell's font fits its row.
    document()->setDocumentMargin(0);
    hide();
}

PLCellTextField::~PLCellTextField() = default;

void PLCellTextField::abortEditing()
{
    PLTextFieldEditor::abortEditing();
    // Leaving the editor also takes it off the sheet; calling the base version instead ends the
    // editing but leaves it visible.
    hide();
}

qreal PLCellTextField::textWidth() const
{
    std::unique_ptr<QTextDocument> measure(document()->clone());
    // At a width of -1 lines break only at the text's own newlines, so the longest one decides.
    measure->setTextWidth(-1);
    return measure->idealWidth() + 2;
}

qreal PLCellTextField::textHeightForWidth(qreal width) const
{
    std::unique_ptr<QTextDocument> measure(document()->clone());
    measure->setTextWidth(width);
    return measure->size().height();
}
