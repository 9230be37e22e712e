#include "PLHeaderFooterTextView.h"

#include "TSPasteboardData.h"

#include <QMimeData>
#include <QPainter>
#include <QTextBlockFormat>
#include <QTextCursor>

PLHeaderFooterTextView::PLHeaderFooterTextView(QWidget* parent)
    : QTextEdit(parent)
{
    setFrameStyle(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(0.0);
    setTabStopDistance(DefaultTabInterval);
    QFont font = this->font();
    font.setPointSizeF(11.0);
    setFont(font);
    document()->setDefaultFont(font);
    setEditHeader(true);
}

void PLHeaderFooterTextView::setEditHeader(bool header)
{
    m_header = header;
    setAccessibleDescription(header ? tr("page header") : tr("page footer"));
}

bool PLHeaderFooterTextView::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasFormat(TSPasteboardData::MimeType) || QTextEdit::canInsertFromMimeData(source);
}

void PLHeaderFooterTextView::insertFromMimeData(const QMimeData* source)
{
    // Copied cells and plain text arrive as their text alone; rich text keeps its runs.
    if (source->hasFormat(TSPasteboardData::MimeType) || (source->hasText() && !source->hasHtml())) {
        textCursor().insertText(source->text());
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

void PLHeaderFooterTextView::paintEvent(QPaintEvent* event)
{
    QTextEdit::paintEvent(event);
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(Qt::gray), 0));
    painter.drawRect(viewport()->rect().adjusted(0, 0, -1, -1));
}
