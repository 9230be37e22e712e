#pragma once

#include "TSHeaderFooterText.h"

#include <QList>
#include <QTextEdit>
#include <optional>

class QTextDocument;

// A rich text view whose placeholder runs behave as single characters: a click inside one
// selects it whole, Backspace and Delete take it whole, typing over it leaves plain text,
// and copying and pasting between the program's editors keeps it. A run is a stretch of
// characters whose format carries the same placeholder kind and identity.
class PLPlaceholderTextView : public QTextEdit {
    Q_OBJECT
public:
    // The kind of a placeholder run: a function argument, or a page-number, page-count or
    // date-time field of a page header.
    static constexpr int PlaceholderProperty = TSHeaderFooterText::PlaceholderProperty;
    // Tells two placeholders apart that stand side by side with the same kind.
    static constexpr int PlaceholderIdProperty = QTextFormat::UserProperty + 0x502;
    // What a placeholder stands for: a function parameter's name, or a date pattern's letters.
    static constexpr int ParameterNameProperty = QTextFormat::UserProperty + 0x503;
    // This separator or argument belongs to an optional argument that has not been filled.
    static constexpr int OptionalParameterProperty = QTextFormat::UserProperty + 0x504;
    static inline const QString ParameterKind = QStringLiteral("parameter");

    struct Range {
        int start = 0;
        int length = 0;
        int end() const { return start + length; }
        bool operator==(const Range&) const = default;
    };

    explicit PLPlaceholderTextView(QWidget* parent = nullptr);
    ~PLPlaceholderTextView() override;

    // The placeholder run holding the character at `position`; nothing outside any.
    // A fresh identity for a placeholder run.
    static int newPlaceholderId();
    static std::optional<Range> placeholderRunAt(const QTextDocument& document, int position);
    static bool hasPlaceholderInRange(const QTextDocument& document, Range range);
    // Where a requested selection lands, given the one before, so that placeholders are
    // selected, extended over and left whole.
    static Range snappedSelection(const QTextDocument& document, Range old, Range requested);
    // Takes the properties off the characters [start, end).
    static void clearProperties(QTextDocument& document, int start, int end, const QList<int>& properties);

    Range selectedRange() const;
    void setSelectedRange(Range range);
    // Inserts the text at the selection as one placeholder of the kind, with the format's
    // other properties.
    void insertPlaceholder(const QString& kind, const QString& text, const QTextCharFormat& format = QTextCharFormat());
    void deleteBackward();
    void deleteForward();

    QMimeData* createMimeDataFromSelection() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    // Typed and plainly pasted text is inserted here; it never joins a placeholder.
    virtual void insertTypedText(const QString& text);
    // The properties typed text loses.
    virtual QList<int> typedTextLoses() const;
    // Programmatic edits run under this, so that the selection is not snapped half-way.
    class Unsnapped {
    public:
        explicit Unsnapped(PLPlaceholderTextView* view);
        ~Unsnapped();
    private:
        PLPlaceholderTextView* m_view;
        bool m_was;
    };

private:
    void snapSelection();

    Range m_oldSelection;
    bool m_snapping = false;
    bool m_unsnapped = false;
};
