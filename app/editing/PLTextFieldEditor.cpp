/*
 * Implements the rich text field that cell input types into. Key presses are sorted in
 * keyPressEvent(): some edit the text, some open the completion list, and those that end an input
 * are offered to the window through the key handler, which is asked only while m_editing is set.
 * Function calls are inserted with placeholder arguments whose optional parts carry a mark in
 * their character format, and cleanOptionalFunctionParameter() later finds the unfilled ones by
 * that mark. m_autoInput decides whether plain arrow keys may leave the field, and m_mirroring
 * silences the text handler while one field copies another.
 */
#include "PLTextFieldEditor.h"

#include "PLEditView.h"
#include "TSParameterDescription.h"
#include "UserDefaults.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QDate>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStringListModel>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextFragment>

QColor PLTextFieldEditor::functionColor()
{
    return QColor(0x40, 0x40, 0x40);
}

QColor PLTextFieldEditor::optionalColor()
{
    return QColor(0x90, 0x90, 0x90);
}

QColor PLTextFieldEditor::defaultArgumentColor()
{
    return QColor(0x00, 0x40, 0xd0);
}

PLTextFieldEditor::PLTextFieldEditor(QWidget* parent)
    : PLPlaceholderTextView(parent)
{
    setAcceptRichText(false);
    setTabChangesFocus(false);
    document()->setDocumentMargin(1.5);
    // Text set through setStringValue() is reported as well as typed text; mirror() alone is kept
    // quiet, so that a copied text does not come back as new input.
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (m_textHandler && !m_mirroring)
            m_textHandler(stringValue());
    });
}

PLTextFieldEditor::~PLTextFieldEditor() = default;

void PLTextFieldEditor::setEditView(PLEditView* view)
{
    m_editView = view;
}

PLEditView* PLTextFieldEditor::editView() const
{
    return m_editView.data();
}

QString PLTextFieldEditor::stringValue() const
{
    return toPlainText();
}

void PLTextFieldEditor::setStringValue(const QString& text)
{
    Unsnapped unsnapped(this);
    // setPlainText() also drops the undo history and leaves the caret at the start, hence the move
    // to the end below.
    setPlainText(text);
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
}

void PLTextFieldEditor::setStringValue(const QString& text, const QList<QTextLayout::FormatRange>& formats)
{
    Unsnapped unsnapped(this);
    setPlainText(text);
    QTextCursor cursor(document());
    for (const QTextLayout::FormatRange& range : formats) {
        cursor.setPosition(range.start);
        cursor.setPosition(range.start + range.length, QTextCursor::KeepAnchor);
        // Merged in list order, so where two ranges overlap the later one wins for the properties
        // both set.
        cursor.mergeCharFormat(range.format);
    }
    QTextCursor end = textCursor();
    end.movePosition(QTextCursor::End);
    setTextCursor(end);
    // Without this, text typed at the end would take on the format of the last coloured range.
    setCurrentCharFormat(QTextCharFormat());
}

void PLTextFieldEditor::beginEditing(const QMouseEvent* event)
{
    // Set before setFocus(), because focusInEvent() calls the focus handler when no editing is
    // under way.
    m_editing = true;
    // A field that starts empty lets the arrow keys end the input; one that already holds text
    // keeps them for moving the caret.
    m_autoInput = toPlainText().isEmpty();
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
    QTextCursor cursor = textCursor();
    // Mapped from global coordinates, so the event may have been delivered to another widget.
    if (event)
        cursor = cursorForPosition(viewport()->mapFromGlobal(event->globalPosition().toPoint()));
    else
        cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
}

void PLTextFieldEditor::selectAll()
{
    QTextEdit::selectAll();
}

void PLTextFieldEditor::abortEditing()
{
    // From here on sendToWindow() refuses keys. The text itself stays as it is.
    m_editing = false;
    if (m_completer && m_completer->popup())
        m_completer->popup()->hide();
    clearFocus();
}

void PLTextFieldEditor::insertText(const QString& text)
{
    QTextCursor group = textCursor();
    // The block joins the removal of a selection and the insertion into one undo step.
    group.beginEditBlock();
    insertTypedText(text);
    group.endEditBlock();
}

void PLTextFieldEditor::deleteBackward()
{
    PLPlaceholderTextView::deleteBackward();
}

void PLTextFieldEditor::deliverKey(const QKeyEvent& key)
{
    // At once, not posted: keys read in the same batch reach the editor directly and would
    // overtake a posted one.
    QKeyEvent copy(key.type(), key.key(), key.modifiers(), key.text(), key.isAutoRepeat(), ushort(key.count()));
    QCoreApplication::sendEvent(this, &copy);
}

// Adds the text colour and the optional mark to the inherited list. Text that replaces a grey
// argument thus counts as filled in, and cleanOptionalFunctionParameter() leaves it alone.
QList<int> PLTextFieldEditor::typedTextLoses() const
{
    QList<int> lost = PLPlaceholderTextView::typedTextLoses();
    lost << int(QTextFormat::ForegroundBrush) << int(OptionalParameterProperty);
    return lost;
}

void PLTextFieldEditor::insertText(const QString& text, const QTextCharFormat& format)
{
    Unsnapped unsnapped(this);
    QTextCursor cursor = textCursor();
    QTextCharFormat inserted = cursor.charFormat();
    for (int property : typedTextLoses())
        inserted.clearProperty(property);
    // Merged after the clearing, so a format that itself sets a colour or the optional mark keeps
    // it; the grey separators of insertFunction() depend on this order.
    inserted.merge(format);
    cursor.insertText(text, inserted);
    setTextCursor(cursor);
}

// For an empty field, the name SUM and one required, arbitrary parameter called "value", the
// result is "=SUM(value1;value2;...)" with "value1" selected. Everything from the first ";" to the
// dots is marked optional. The whole insertion is one undo step.
void PLTextFieldEditor::insertFunction(const QString& name, const QList<TSParameterDescription>& parameters, const QString& firstArgument)
{
    Unsnapped unsnapped(this);
    QTextCursor group = textCursor();
    group.beginEditBlock();
    QString head = name + u'(';
    const QString text = toPlainText();
    if (text.isEmpty()) {
        head.prepend(u'=');
    } else if (!text.trimmed().startsWith(u'=')) {
        // The new "=" pushes everything right by one, so the selection is set again one further:
        // with "12" and the caret at 2, the text becomes "=12" and the caret 3.
        const Range caret = selectedRange();
        QTextCursor start(document());
        start.insertText(QStringLiteral("="), QTextCharFormat());
        setSelectedRange({caret.start + 1, caret.length});
    }
    QTextCharFormat function;
    function.setForeground(functionColor());
    QTextCharFormat optional;
    optional.setForeground(optionalColor());
    optional.setProperty(OptionalParameterProperty, true);
    insertText(head, function);
    // With no parameters the caret ends up right behind the opening bracket. Later insertions all
    // come after this position, so it stays valid until the end.
    Range restore{textCursor().position(), 0};
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        const TSParameterDescription& parameter = parameters.at(i);
        QString shown = parameter.isArbitrary() ? parameter.name() + QString::number(i + 1) : parameter.name();
        // The separator takes the format of the parameter that follows it, so an unfilled optional
        // argument is removed together with its ";".
        if (i > 0)
            insertText(QStringLiteral(";"), parameter.isOptional() ? optional : QTextCharFormat());
        QTextCharFormat format;
        if (i == 0 && !firstArgument.isEmpty()) {
            shown = firstArgument;
            format.setForeground(defaultArgumentColor());
        }
        if (parameter.isOptional())
            format = optional;
        // Set after the optional format may have replaced the whole format, which would have wiped
        // it. It keeps the plain name even where the shown text is numbered or replaced.
        format.setProperty(ParameterNameProperty, parameter.name());
        // Recorded before the placeholder goes in, while the caret is still at its start.
        if (i == 0)
            restore = {textCursor().position(), int(shown.size())};
        insertPlaceholder(ParameterKind, shown, format);
        if (parameter.isArbitrary()) {
            QTextCharFormat tail = optional;
            tail.setProperty(ParameterNameProperty, parameter.name());
            insertText(QStringLiteral(";"), optional);
            insertPlaceholder(ParameterKind, parameter.name() + QString::number(i + 2), tail);
            insertText(QStringLiteral(";"), optional);
            insertPlaceholder(ParameterKind, QStringLiteral("..."), tail);
        }
    }
    insertText(QStringLiteral(")"), function);
    group.endEditBlock();
    setSelectedRange(restore);
    // The formula needs further editing, so arrow keys must move the caret from now on.
    m_autoInput = false;
}

// Works through the marked stretches from left to right. In "=SUM(1;value2;...)" the stretch
// ";value2;..." is removed whole, leaving "=SUM(1)". If value2 was replaced by 5, the first ";"
// stands alone and is kept, while ";..." goes, leaving "=SUM(1;5)".
void PLTextFieldEditor::cleanOptionalFunctionParameter()
{
    Unsnapped unsnapped(this);
    QTextDocument& doc = *document();
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    int position = 0;
    // Each round scans the document afresh, because the edit at its end changes the fragments. It
    // also unmarks or removes the stretch it found, so the loop comes to an end.
    for (;;) {
        // The next longest stretch marked optional from `position`, over fragment bounds.
        int start = -1;
        int end = -1;
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const int from = fragment.position();
                const int to = from + fragment.length();
                const bool marked = fragment.charFormat().property(OptionalParameterProperty).toBool();
                if (start < 0) {
                    if (marked && to > position) {
                        start = std::max(from, position);
                        end = to;
                    }
                } else if (marked && from == end) {
                    // Neighbouring fragments differ in other properties, such as the parameter
                    // name, but belong to one stretch as long as they touch. A paragraph break
                    // leaves a gap of one position and ends it.
                    end = to;
                } else if (end >= 0 && from >= end) {
                    goto found;
                }
            }
    found:
        if (start < 0)
            break;
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        // A lone ";" belongs to an argument that has been filled in, so it loses the mark and
        // stays.
        if (cursor.selection().toPlainText() == QStringLiteral(";")) {
            clearProperties(doc, start, end, {OptionalParameterProperty});
            position = end;
        } else {
            cursor.removeSelectedText();
            // The text behind the removed stretch has moved up to its start.
            position = start;
        }
    }
    cursor.endEditBlock();
}

bool PLTextFieldEditor::selectNextPlaceholder()
{
    const int from = selectedRange().start;
    // characterCount() includes the closing paragraph separator, so an empty field gives 0 and the
    // loop does not run.
    const int length = std::max(0, document()->characterCount() - 1);
    for (int position = from; position < length; ++position) {
        if (const auto run = placeholderRunAt(*document(), position)) {
            setSelectedRange(*run);
            if (m_cursorHandler)
                m_cursorHandler();
            return true;
        }
    }
    return false;
}

// The other field must not be this one, since this document is emptied before the other is read.
void PLTextFieldEditor::mirror(const PLTextFieldEditor& other, const QFont& font)
{
    m_mirroring = true;
    {
        Unsnapped unsnapped(this);
        const Range selection = other.selectedRange();
        document()->clear();
        QTextCursor cursor(document());
        QTextCursor all(other.document());
        all.select(QTextCursor::Document);
        // A fragment carries the character formats along, so colours and placeholder marks
        // survive; the merge below replaces only the font.
        cursor.insertFragment(all.selection());
        cursor.select(QTextCursor::Document);
        QTextCharFormat withFont;
        withFont.setFont(font, QTextCharFormat::FontPropertiesAll);
        cursor.mergeCharFormat(withFont);
        // Both texts now have the same length, so the other field's offsets fit here.
        setSelectedRange(selection);
    }
    m_mirroring = false;
    viewport()->update();
}

// --- Completion

PLPlaceholderTextView::Range PLTextFieldEditor::partialWordRange() const
{
    const QString text = toPlainText();
    const int caret = textCursor().position();
    int start = caret;
    // In "=A1+su" with the caret at 6 this steps back over "su" and stops at the "+", giving start
    // 4 and length 2. Text after the caret is not part of the word.
    while (start > 0 && (text.at(start - 1).isLetterOrNumber() || text.at(start - 1) == u'.' || text.at(start - 1) == u'_'))
        --start;
    return {start, caret - start};
}

void PLTextFieldEditor::complete()
{
    if (!m_completionSource)
        return;
    const Range partial = partialWordRange();
    const QString text = toPlainText();
    const QStringList candidates = m_completionSource(text, text.mid(partial.start, partial.length));
    // The list offered before stays in place when there is nothing new to offer.
    if (candidates.isEmpty())
        return;
    if (!m_completer) {
        m_completions = new QStringListModel(this);
        m_completer = new QCompleter(m_completions, this);
        m_completer->setWidget(this);
        // The source has already picked the candidates, so the completer must show them all and
        // not filter again.
        m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        m_completer->setCaseSensitivity(Qt::CaseInsensitive);
        // Browsing the list inserts nothing; only the chosen entry acts.
        connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this, &PLTextFieldEditor::acceptCompletion);
    }
    // Kept for acceptCompletion(), which runs only later, when an entry is chosen.
    m_partialWord = partial;
    m_completions->setStringList(candidates);
    QRect rect = cursorRect();
    rect.setWidth(m_completer->popup()->sizeHintForColumn(0) + 24);
    m_completer->complete(rect);
}

QStringList PLTextFieldEditor::completions() const
{
    return m_completions ? m_completions->stringList() : QStringList();
}

// In a formula only the partial word gives way: choosing SUM for "=A1+su" cuts the text to "=A1+"
// and leaves the rest to the function inserter. Elsewhere, or with no inserter set, the word
// replaces the entire text.
void PLTextFieldEditor::acceptCompletion(const QString& word)
{
    if (toPlainText().trimmed().startsWith(u'=') && m_functionInserter) {
        Unsnapped unsnapped(this);
        QTextCursor cursor = textCursor();
        cursor.setPosition(m_partialWord.start);
        // Limited to the end of the text, which may have become shorter since the list was opened.
        cursor.setPosition(std::min(m_partialWord.end(), document()->characterCount() - 1), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        // The edit was made on a copy of the cursor; the field's own caret has to be put at the
        // gap.
        setTextCursor(cursor);
        m_functionInserter(word);
        return;
    }
    {
        Unsnapped unsnapped(this);
        QTextEdit::selectAll();
    }
    insertText(word);
}

// --- Keys and mouse

bool PLTextFieldEditor::arrowKeysMove() const
{
    return UserDefaults::standard().boolForKey(QStringLiteral("ArrowKeysSetting"));
}

QString PLTextFieldEditor::todaysDateText()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

bool PLTextFieldEditor::isTodaysDateKey(const QKeyEvent& event)
{
    // Alt and Meta are not masked out, so combinations with them do not match.
    const Qt::KeyboardModifiers m = event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    return event.key() == Qt::Key_Semicolon && m == Qt::ControlModifier;
}

bool PLTextFieldEditor::sendToWindow(QKeyEvent* event)
{
    // False also when no input runs or no handler is set; the caller then goes on with its own
    // handling.
    return m_editing && m_keyHandler && m_keyHandler(event);
}

void PLTextFieldEditor::modifiersChanged(QKeyEvent* event, bool pressed)
{
    Qt::KeyboardModifier key = Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Shift:
        key = Qt::ShiftModifier;
        break;
    case Qt::Key_Control:
        key = Qt::ControlModifier;
        break;
    case Qt::Key_Alt:
        key = Qt::AltModifier;
        break;
    case Qt::Key_Meta:
        key = Qt::MetaModifier;
        break;
    default:
        return;
    }
    Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // The event may report the state without the key that caused it, so that key's bit is set by
    // hand. Pressing Alt while Ctrl is held gives Ctrl and Alt; letting Alt go gives Ctrl alone.
    modifiers.setFlag(key, pressed);
    if (m_flagsHandler)
        m_flagsHandler(modifiers);
}

bool PLTextFieldEditor::event(QEvent* event)
{
    // Tab walks the placeholders or leaves the cell; it never moves the focus.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return PLPlaceholderTextView::event(event);
}

void PLTextFieldEditor::keyPressEvent(QKeyEvent* event)
{
    // Done before the early returns below, so that the flags handler hears of a modifier whatever
    // happens to the key.
    modifiersChanged(event, true);
    if (m_completer && m_completer->popup()->isVisible()) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // An ignored key goes back to the completer, which then accepts the entry or closes
            // its list. Handled here, it would end the input instead.
            event->ignore();
            return;
        default:
            break;
        }
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Enter:
        // Keypad Enter does not go through the key handler as Return does.
        if (m_editing && m_commitHandler) {
            m_commitHandler();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Return:
        // Alt+Return breaks the line inside the cell; the other Returns end the input.
        if (modifiers == PLEditView::OptionKey && !isReadOnly()) {
            textCursor().insertText(QStringLiteral("\n"));
            event->accept();
            return;
        }
        if (sendToWindow(event)) {
            event->accept();
            return;
        }
        break;
    case Qt::Key_Backtab:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (sendToWindow(event)) {
            event->accept();
            return;
        }
        break;
    case Qt::Key_Escape:
        // Tested before the window is asked, since a plain Escape is the window's to handle.
        if (modifiers & PLEditView::OptionKey) {
            complete();
            event->accept();
            return;
        }
        if (sendToWindow(event)) {
            event->accept();
            return;
        }
        break;
    case Qt::Key_Tab:
        // Tab with Shift or Ctrl skips the placeholders and goes straight to the window.
        if (!(modifiers & (Qt::ShiftModifier | PLEditView::ControlKey)) && selectNextPlaceholder()) {
            event->accept();
            return;
        }
        if (sendToWindow(event)) {
            event->accept();
            return;
        }
        // Returns even if nobody took the key; the text edit would otherwise type a tab character.
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        // All conditions must hold for an arrow to leave the field: no modifier, auto-input mode,
        // the user's setting, and a window that takes the key. Otherwise it moves the caret.
        if (modifiers == Qt::NoModifier && m_autoInput && arrowKeysMove() && sendToWindow(event)) {
            event->accept();
            return;
        }
        PLPlaceholderTextView::keyPressEvent(event);
        if (m_cursorHandler)
            m_cursorHandler();
        return;
    case Qt::Key_Semicolon:
        if (isTodaysDateKey(*event) && !isReadOnly()) {
            textCursor().insertText(todaysDateText());
            event->accept();
            return;
        }
        break;
    case Qt::Key_F5:
        complete();
        event->accept();
        return;
    case Qt::Key_Space:
        if (modifiers & Qt::ControlModifier) {
            complete();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    // Reached by ordinary typing and by the keys above that nobody took.
    PLPlaceholderTextView::keyPressEvent(event);
}

void PLTextFieldEditor::keyReleaseEvent(QKeyEvent* event)
{
    modifiersChanged(event, false);
    PLPlaceholderTextView::keyReleaseEvent(event);
}

void PLTextFieldEditor::mousePressEvent(QMouseEvent* event)
{
    PLPlaceholderTextView::mousePressEvent(event);
    // A click into the text means it is being edited in place, so the arrow keys stay in the field
    // afterwards.
    m_autoInput = false;
}

void PLTextFieldEditor::mouseMoveEvent(QMouseEvent* event)
{
    PLPlaceholderTextView::mouseMoveEvent(event);
    // Only for hovering: with a button held the move is a text selection in this field.
    if (m_editView && event->buttons() == Qt::NoButton && toPlainText().startsWith(u'=')) {
        // The view expects positions in its own coordinates, not in those of this field.
        const QPointF at = m_editView->mapFromGlobal(event->globalPosition());
        QMouseEvent moved(QEvent::MouseMove, at, event->globalPosition(), Qt::NoButton, Qt::NoButton, event->modifiers());
        QCoreApplication::sendEvent(m_editView, &moved);
    }
}

void PLTextFieldEditor::focusInEvent(QFocusEvent* event)
{
    PLPlaceholderTextView::focusInEvent(event);
    // beginEditing() sets m_editing before it takes the focus, so it does not trigger this
    // handler.
    if (!m_editing && m_focusHandler)
        m_focusHandler();
}
