/*
 * Keeps placeholder runs whole inside a QTextEdit by correcting the selection and by taking over
 * deletion, typing and pasting. Cursor moves arrive at snapSelection, which compares the new
 * selection with the one remembered in m_oldSelection and lets snappedSelection decide which run
 * edges to jump to. The edits hold an Unsnapped guard while they work, so the selections they set
 * on the way are recorded but not moved; the guard's end stores the resulting selection as the
 * base for the next comparison. Runs are found by reading character formats from the document, so
 * no separate list of them has to be kept in step.
 */
#include "PLPlaceholderTextView.h"

#include "PLPlaceholderArchive.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <memory>
#include <vector>

namespace {

struct Piece {
    int start;
    int length;
    QTextCharFormat format;
};

// Lists the document's fragments in order, with absolute positions. Paragraph separators belong to
// no fragment, so the pieces of two paragraphs are never adjacent and a run cannot be joined
// across them.
std::vector<Piece> pieces(const QTextDocument& document)
{
    std::vector<Piece> result;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid())
                result.push_back({fragment.position(), fragment.length(), fragment.charFormat()});
        }
    return result;
}

// Two formats without the properties also compare equal, since both give invalid variants; callers
// must first know that one side is a placeholder.
bool samePlaceholder(const QTextCharFormat& a, const QTextCharFormat& b)
{
    return a.property(PLPlaceholderTextView::PlaceholderProperty) == b.property(PLPlaceholderTextView::PlaceholderProperty)
        && a.property(PLPlaceholderTextView::PlaceholderIdProperty) == b.property(PLPlaceholderTextView::PlaceholderIdProperty);
}

// characterCount includes the final paragraph separator, so an empty document counts 1 and gives 0
// here.
int textLength(const QTextDocument& document)
{
    return std::max(0, document.characterCount() - 1);
}

} // namespace

PLPlaceholderTextView::PLPlaceholderTextView(QWidget* parent)
    : QTextEdit(parent)
{
    connect(this, &QTextEdit::cursorPositionChanged, this, &PLPlaceholderTextView::snapSelection);
}

PLPlaceholderTextView::~PLPlaceholderTextView() = default;

// The counter is shared by all views in the process and starts at 1. It is a plain int, so calls
// must stay on one thread.
int PLPlaceholderTextView::newPlaceholderId()
{
    static int id = 0;
    return ++id;
}

// A run is half-open: with a run over 4 to 9, position 9 finds it and position 10 does not.
std::optional<PLPlaceholderTextView::Range> PLPlaceholderTextView::placeholderRunAt(const QTextDocument& document, int position)
{
    const std::vector<Piece> all = pieces(document);
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (position < all[i].start || position >= all[i].start + all[i].length)
            continue;
        if (!all[i].format.hasProperty(PlaceholderProperty))
            return std::nullopt;
        // One placeholder can be split into several fragments when part of it has another colour
        // or font, so adjacent pieces of the same kind and identity are joined in both directions.
        // Pieces 4–6 and 7–9 with one id give start 4, length 6.
        std::size_t first = i;
        std::size_t last = i;
        while (first > 0 && all[first - 1].start + all[first - 1].length == all[first].start && samePlaceholder(all[first - 1].format, all[i].format))
            --first;
        while (last + 1 < all.size() && all[last].start + all[last].length == all[last + 1].start && samePlaceholder(all[last + 1].format, all[i].format))
            ++last;
        return Range{all[first].start, all[last].start + all[last].length - all[first].start};
    }
    return std::nullopt;
}

// Tests for real overlap: with a run over 4 to 9, the range {9, 1} counts and {10, 3} does not. An
// empty range strictly inside a run also counts.
bool PLPlaceholderTextView::hasPlaceholderInRange(const QTextDocument& document, Range range)
{
    for (const Piece& piece : pieces(document))
        if (piece.start < range.end() && piece.start + piece.length > range.start && piece.format.hasProperty(PlaceholderProperty))
            return true;
    return false;
}

PLPlaceholderTextView::Range PLPlaceholderTextView::snappedSelection(const QTextDocument& document, Range old, Range requested)
{
    const int length = textLength(document);
    if (length == 0)
        return requested;
    const int l = requested.start;
    // A bare caret inside a run selects it whole, while a caret at either edge stays a caret, so
    // text can be entered before and after. With a run over 4 to 9, 7 becomes {4, 6}; 4 and 10 are
    // kept.
    if (requested.length == 0) {
        if (const auto run = placeholderRunAt(document, l); run && l > run->start)
            return *run;
        return requested;
    }
    int start = l;
    int end = l + requested.length;
    // A start moving left into a run goes on to the run's start. A start moving right from the
    // run's own start skips the whole run, so that shrinking leaves it out.
    if (const auto run = placeholderRunAt(document, l)) {
        if (old.start > l && l > run->start)
            start = run->start;
        else if (old.start < l && old.start == run->start)
            start = run->end();
    }
    // The end is judged by the last selected character, because the end position itself lies one
    // past it. With a run over 4 to 9, growing {2, 2} to {2, 3} gives {2, 8}, and shrinking {2, 8}
    // to {2, 7} gives {2, 2}.
    const int last = l + requested.length - 1;
    if (last < length) {
        if (const auto run = placeholderRunAt(document, last)) {
            const int oldEnd = old.end();
            if (l + requested.length < oldEnd && oldEnd == run->end())
                end = run->start;
            else if (l + requested.length > oldEnd && oldEnd < run->end())
                end = run->end();
        }
    }
    // Both edges can jump over the same run and cross: old {4, 6} with requested {5, 4} gives
    // start 10 and end 4, which becomes an empty selection at 10.
    return {start, std::max(0, end - start)};
}

void PLPlaceholderTextView::clearProperties(QTextDocument& document, int start, int end, const QList<int>& properties)
{
    // Changes are gathered before any is applied, because setting formats splits and merges the
    // fragments being walked. The ranges stay valid since formatting moves no text.
    std::vector<std::pair<Range, QTextCharFormat>> changes;
    for (const Piece& piece : pieces(document)) {
        const int from = std::max(start, piece.start);
        const int to = std::min(end, piece.start + piece.length);
        if (from >= to)
            continue;
        QTextCharFormat format = piece.format;
        bool touched = false;
        for (int property : properties)
            if (format.hasProperty(property)) {
                format.clearProperty(property);
                touched = true;
            }
        if (touched)
            changes.push_back({{from, to - from}, format});
    }
    QTextCursor cursor(&document);
    for (const auto& [range, format] : changes) {
        cursor.setPosition(range.start);
        cursor.setPosition(range.end(), QTextCursor::KeepAnchor);
        // The full format is set because merging a format cannot remove a property. Each piece
        // gets its own copy back, so its remaining formatting survives.
        cursor.setCharFormat(format);
    }
}

PLPlaceholderTextView::Range PLPlaceholderTextView::selectedRange() const
{
    const QTextCursor cursor = textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

// Sets the range without snapping it, clamped to the text. The direction of the present selection
// is kept, so extending it from the keyboard still moves the same end.
void PLPlaceholderTextView::setSelectedRange(Range range)
{
    QTextCursor cursor = textCursor();
    const bool backwards = cursor.position() < cursor.anchor();
    const int length = textLength(*document());
    const int start = std::clamp(range.start, 0, length);
    const int end = std::clamp(range.end(), start, length);
    cursor.setPosition(backwards ? end : start);
    cursor.setPosition(backwards ? start : end, QTextCursor::KeepAnchor);
    // setTextCursor signals a cursor change, which would come back into snapSelection; the flag
    // makes that call just record the selection.
    const bool was = m_snapping;
    m_snapping = true;
    setTextCursor(cursor);
    m_snapping = was;
    m_oldSelection = {start, end - start};
}

void PLPlaceholderTextView::snapSelection()
{
    const Range requested = selectedRange();
    if (m_snapping || m_unsnapped) {
        m_oldSelection = requested;
        return;
    }
    const Range snapped = snappedSelection(*document(), m_oldSelection, requested);
    if (snapped != requested)
        setSelectedRange(snapped);
    m_oldSelection = snapped;
}

void PLPlaceholderTextView::insertPlaceholder(const QString& kind, const QString& text, const QTextCharFormat& format)
{
    Unsnapped unsnapped(this);
    QTextCharFormat placeholder = format;
    placeholder.setProperty(PlaceholderProperty, kind);
    // A fresh identity keeps this run apart from a neighbour of the same kind, and both properties
    // replace any the caller's format held.
    placeholder.setProperty(PlaceholderIdProperty, newPlaceholderId());
    QTextCursor cursor = textCursor();
    cursor.insertText(text, placeholder);
    setTextCursor(cursor);
}

void PLPlaceholderTextView::deleteBackward()
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection() && cursor.position() > 0) {
        // Looks at the character before the caret, so a caret just after a run, or within it,
        // removes the whole run. An existing selection is left to deletePreviousChar, which
        // deletes it as it is.
        if (const auto run = placeholderRunAt(*document(), cursor.position() - 1)) {
            Unsnapped unsnapped(this);
            cursor.setPosition(run->start);
            cursor.setPosition(run->end(), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            setTextCursor(cursor);
            return;
        }
    }
    Unsnapped unsnapped(this);
    cursor.deletePreviousChar();
    setTextCursor(cursor);
}

void PLPlaceholderTextView::deleteForward()
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection() && cursor.position() < textLength(*document())) {
        // Asks for one more character and lets the snapping rules widen it: before a run over 4 to
        // 9, {4, 1} becomes {4, 6}. At the end of the text nothing is selected and nothing is
        // removed.
        const Range next = snappedSelection(*document(), {cursor.position(), 0}, {cursor.position(), 1});
        cursor.setPosition(next.start);
        cursor.setPosition(next.end(), QTextCursor::KeepAnchor);
    }
    Unsnapped unsnapped(this);
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    setTextCursor(cursor);
}

// Formatting not listed here, such as the colour, stays on typed text. A subclass can change the
// list.
QList<int> PLPlaceholderTextView::typedTextLoses() const
{
    return {PlaceholderProperty, PlaceholderIdProperty, ParameterNameProperty};
}

void PLPlaceholderTextView::insertTypedText(const QString& text)
{
    Unsnapped unsnapped(this);
    QTextCursor cursor = textCursor();
    // The cursor reports the format of the character before it, so text typed right after a
    // placeholder would otherwise take over its identity and become part of it.
    QTextCharFormat format = cursor.charFormat();
    for (int property : typedTextLoses())
        format.clearProperty(property);
    cursor.insertText(text, format);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void PLPlaceholderTextView::keyPressEvent(QKeyEvent* event)
{
    // Shift and the keypad do not change how a key is handled. Control and Meta combinations go to
    // the base class, as do all keys in a read-only view; Alt stays here because it can produce
    // characters.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (isReadOnly() || modifiers & (Qt::ControlModifier | Qt::MetaModifier)) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        deleteBackward();
        event->accept();
        return;
    case Qt::Key_Delete:
        deleteForward();
        event->accept();
        return;
    default:
        break;
    }
    const QString text = event->text();
    // Return and Tab carry control characters as their text, which are not printable, so they
    // reach the base class.
    if (!text.isEmpty() && text.at(0).isPrint()) {
        insertTypedText(text);
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

QMimeData* PLPlaceholderTextView::createMimeDataFromSelection() const
{
    // The base's data lists a fixed set of formats; ours is a plain copy that can take one more.
    const std::unique_ptr<QMimeData> base(QTextEdit::createMimeDataFromSelection());
    auto* data = new QMimeData;
    if (base)
        for (const QString& format : base->formats())
            data->setData(format, base->data(format));
    // The archive is added only when the selection touches a placeholder; otherwise a paste uses
    // the plain text.
    const Range selected = selectedRange();
    if (selected.length > 0 && hasPlaceholderInRange(*document(), selected))
        data->setData(QString::fromLatin1(PLPlaceholderArchive::MimeType),
                      PLPlaceholderArchive::encode(PLPlaceholderArchive::fromDocument(*document(), selected.start, selected.end())));
    return data;
}

// Accepts just the two forms insertFromMimeData can read, so data with neither is refused.
bool PLPlaceholderTextView::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasFormat(QString::fromLatin1(PLPlaceholderArchive::MimeType)) || source->hasText();
}

void PLPlaceholderTextView::insertFromMimeData(const QMimeData* source)
{
    const QString type = QString::fromLatin1(PLPlaceholderArchive::MimeType);
    if (source->hasFormat(type)) {
        // An archive that fails to decode falls through to the plain text below.
        if (const auto content = PLPlaceholderArchive::decode(source->data(type))) {
            Unsnapped unsnapped(this);
            QTextCursor cursor = textCursor();
            PLPlaceholderArchive::insert(cursor, *content);
            setTextCursor(cursor);
            return;
        }
    }
    if (source->hasText())
        insertTypedText(source->text());
}

// Remembers the earlier state, so the end of an inner guard does not switch snapping back on for
// an outer one.
PLPlaceholderTextView::Unsnapped::Unsnapped(PLPlaceholderTextView* view)
    : m_view(view), m_was(view->m_unsnapped)
{
    view->m_unsnapped = true;
}

PLPlaceholderTextView::Unsnapped::~Unsnapped()
{
    m_view->m_unsnapped = m_was;
    // Without this, the next move would be compared with a selection from before the edit, whose
    // positions may no longer fit the text.
    m_view->m_oldSelection = m_view->selectedRange();
}
