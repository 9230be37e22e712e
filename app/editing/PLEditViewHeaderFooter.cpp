// Page header and footer editing in place, in page layout: a click into a page's header or
// footer area lays an editor over it with a ruler above the sheet; ending the edit stores
// the text in the sheet as one undoable step.

#include "PLEditView.h"

#include "AttributedString.h"
#include "PLDocument.h"
#include "PLHeaderFooterRulerView.h"
#include "PLHeaderFooterTextView.h"
#include "PLPrintCommands.h"
#include "PrintInfo.h"
#include "TSHeaderFooterText.h"
#include "TSPrintView.h"
#include "TSSheet.h"
#include "UserDefaults.h"

#include <QMouseEvent>
#include <QTextCursor>

// The editor is laid over a page area of the old mode, so it is closed, and its text stored,
// before the mode changes. Setting the same mode again leaves it open.
void PLEditView::setMode(int mode)
{
    if (mode != this->mode())
        endTextViewEditing();
    TSView::setMode(mode);
}

// Made on first use, hidden, and then reused. The view is its parent and so deletes it.
PLHeaderFooterTextView* PLEditView::textView()
{
    if (!m_textView) {
        m_textView = new PLHeaderFooterTextView(this);
        m_textView->hide();
    }
    if (m_ruler)
        m_ruler->setMeasurementUnit(UserDefaults::standard().stringForKey(QStringLiteral("MeasurementUnits")));
    return m_textView;
}

PLHeaderFooterRulerView* PLEditView::headerFooterRulerView()
{
    if (!m_ruler) {
        m_ruler = new PLHeaderFooterRulerView(this);
        m_ruler->hide();
        m_ruler->setMeasurementUnit(UserDefaults::standard().stringForKey(QStringLiteral("MeasurementUnits")));
    }
    return m_ruler;
}

// A ruler made later reads the setting itself, so there is nothing to do without one.
void PLEditView::measurementUnitsChanged()
{
    if (m_ruler)
        m_ruler->setMeasurementUnit(UserDefaults::standard().stringForKey(QStringLiteral("MeasurementUnits")));
}

// Returns true when the press was for a header or footer. A press anywhere else in page layout
// ends an open edit, storing its text, and returns false.
bool PLEditView::headerFooterMouseDown(const QMouseEvent* event)
{
    TSSheet* s = sheet();
    if (!s || mode() != 1)
        return false;
    const TSPointF p = viewPoint(event->position());
    const TSRectF page = pageRectAtPoint(p);
    // An empty rectangle stands for no page here, as its origin is not above zero.
    if (!(page.x > 0.0f && page.y > 0.0f)) {
        endTextViewEditing();
        return false;
    }
    // The sheet gives both areas relative to a page's corner: a header at (50, 20) on a page at
    // (10, 700) lies at (60, 720) in the view.
    const QRectF header = s->headerRect().translated(page.x, page.y);
    const QRectF footer = s->footerRect().translated(page.x, page.y);
    const bool inHeader = s->hasHeader() && header.contains(p.toQt());
    const bool inFooter = !inHeader && s->hasFooter() && footer.contains(p.toQt());
    if (!inHeader && !inFooter) {
        endTextViewEditing();
        return false;
    }
    if (s->isLocked()) {
        beep();
        return true;
    }
    // Must come before the two edit flags are set below, because it uses them to decide whether
    // the old text goes to the header or the footer.
    endTextViewEditing();
    if (m_document)
        m_document->setEditView(this);
    const QRectF area = inHeader ? header : footer;
    // The area's own drawing is suppressed while the editor lies over it; otherwise the text would
    // show twice.
    setHidingHeaderFooterRect(TSRectF::fromQt(area));
    m_editHeader = inHeader;
    m_editFooter = inFooter;
    clearSelection();

    PLHeaderFooterTextView* editor = textView();
    const QRectF shown = widgetRectFor(TSRectF::fromQt(area));
    editor->setGeometry(shown.toAlignedRect());
    editor->setEditHeader(inHeader);
    TSHeaderFooterText::setText(*editor->document(), inHeader ? s->header() : s->footer(), area.width());
    // Qt gives a text document a margin by default, which would shift the text from its place in
    // the area.
    editor->document()->setDocumentMargin(0.0);
    editor->show();
    editor->raise();
    editor->setFocus(Qt::MouseFocusReason);
    editor->moveCursor(QTextCursor::End);
    update(shown.toAlignedRect().adjusted(-2, -2, 2, 2));

    // The ruler over the sheet, its zero at the paper's left edge.
    const PrintInfo& setup = TSPrintView::pageSetupOf(s);
    const QRectF paper = widgetRectFor(page);
    PLHeaderFooterRulerView* ruler = headerFooterRulerView();
    ruler->setGeometry(0, 0, width(), PLHeaderFooterRulerView::Thickness);
    // The last argument is the number of widget pixels per page unit: paper shown 900 wide for a
    // page of 600 gives 1.5. A page without width falls back to 1.0 instead of dividing by zero.
    ruler->setPage(paper.x(), page.width, setup.leftMargin(), setup.rightMargin(), page.width > 0.0f ? paper.width() / page.width : 1.0);
    ruler->setClient(editor);
    ruler->show();
    ruler->raise();
    return true;
}

// Returns true only if an editor was open, which callers such as autofilterMouseDown use to tell
// whether the press merely closed it.
bool PLEditView::endTextViewEditing()
{
    if (!m_textView || m_textView->isHidden())
        return false;
    if (m_ruler) {
        m_ruler->hide();
        m_ruler->setClient(nullptr);
    }
    const QRect was = m_textView->geometry();
    // Hidden before the focus moves and the text is stored, so that a call arriving again during
    // either returns at the check above.
    m_textView->hide();
    if (QWidget* top = window())
        top->setFocus(Qt::OtherFocusReason);
    const AttributedString text = TSHeaderFooterText::textOf(*m_textView->document());
    if (m_document) {
        PLPrintCommands* commands = PLPrintCommands::of(m_document);
        if (m_editHeader)
            commands->setHeader(text);
        else if (m_editFooter)
            commands->setFooter(text);
    }
    // Cleared only after storing, since the flags choose the target.
    m_editHeader = false;
    m_editFooter = false;
    setHidingHeaderFooterRect({});
    update(was.adjusted(-2, -2, 2, 2));
    return true;
}
