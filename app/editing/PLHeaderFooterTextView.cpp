/*
 * Sets up a frameless placeholder editor for page headers and footers, and adds its own cases to
 * the pasting, typing and painting of its base class. The constructor ends by marking it a header,
 * so an editor for a footer needs setEditHeader(false) afterwards.
 */
#include "PLHeaderFooterTextView.h"

#include "TSPasteboardData.h"

#include <QMimeData>
#include <QPainter>
#include <QTextBlockFormat>
#include <QTextCursor>

PLHeaderFooterTextView::PLHeaderFooterTextView(QWidget* parent)
    : PLPlaceholderTextView(parent)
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
    return source->hasFormat(TSPasteboardData::MimeType) || PLPlaceholderTextView::canInsertFromMimeData(source);
}

void PLHeaderFooterTextView::insertFromMimeData(const QMimeData* source)
{
    // Copied cells arrive as their text alone; the program's own editor text keeps its placeholders.
    if (source->hasFormat(TSPasteboardData::MimeType)) {
        // Cell data is handled before the base class sees it, so other formats in the same data
        // are not used.
        insertTypedText(source->text());
        return;
    }
    PLPlaceholderTextView::insertFromMimeData(source);
}

QList<int> PLHeaderFooterTextView::typedTextLoses() const
{
    return PLPlaceholderTextView::typedTextLoses() << PlaceholderSettingsProperty;
}

void PLHeaderFooterTextView::paintEvent(QPaintEvent* event)
{
    PLPlaceholderTextView::paintEvent(event);
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(Qt::gray), 0));
    // A one-pixel pen draws the right and bottom lines at x + width and y + height, so the
    // rectangle is one smaller to stay inside the viewport.
    painter.drawRect(viewport()->rect().adjusted(0, 0, -1, -1));
}
