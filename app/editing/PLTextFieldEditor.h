#pragma once

#include "PLPlaceholderTextView.h"
#include "PLTextField.h"

#include <QPointer>
#include <QTextLayout>

class PLEditView;
class QCompleter;
class QStringListModel;
class TSParameterDescription;

// The rich editor both input fields of a document window are: the in-cell editor and the
// formula bar. It knows where the keys that end an input go (the window through the key
// handler), walks the argument placeholders of an inserted function with Tab, completes
// function names and column texts, and keeps the text's own undo history apart from the
// workbook's.
class PLTextFieldEditor : public PLPlaceholderTextView, public PLTextField {
    Q_OBJECT
public:
    // The colours of an inserted function: its name and brackets, its optional arguments,
    // and a first argument filled from the selection.
    // What Ctrl+; types: today's date as every locale reads it.
    static QString todaysDateText();
    // Ctrl+; (Ctrl+Shift+; where the keyboard needs Shift for ";").
    static bool isTodaysDateKey(const QKeyEvent& event);
    static QColor functionColor();
    static QColor optionalColor();
    static QColor defaultArgumentColor();

    explicit PLTextFieldEditor(QWidget* parent = nullptr);
    ~PLTextFieldEditor() override;

    // --- The field as cell input drives it
    QWidget* widget() override { return this; }
    bool isEditing() const override { return m_editing; }
    QString stringValue() const override;
    void setStringValue(const QString& text) override;
    // The text with formats over parts of it (the formula bar's coloured references); what
    // is typed afterwards takes none of them.
    void setStringValue(const QString& text, const QList<QTextLayout::FormatRange>& formats);
    void beginEditing(const QMouseEvent* event) override;
    void selectAll() override;
    void abortEditing() override;
    // One step of the text's undo history.
    void insertText(const QString& text) override;
    void deleteBackward() override;
    void deliverKey(const QKeyEvent& event) override;
    bool autoInputMode() const override { return m_autoInput; }
    void setAutoInputMode(bool on) override { m_autoInput = on; }
    void setKeyHandler(KeyHandler handler) override { m_keyHandler = std::move(handler); }
    void setTextHandler(TextHandler handler) override { m_textHandler = std::move(handler); }

    // Keypad Enter: commit and stay.
    void setCommitHandler(std::function<void()> handler) { m_commitHandler = std::move(handler); }
    // The caret moved (keep it in sight).
    void setCursorHandler(std::function<void()> handler) { m_cursorHandler = std::move(handler); }
    // Modifier keys pressed or released while typing (pointing hints follow them).
    void setFlagsHandler(std::function<void(Qt::KeyboardModifiers)> handler) { m_flagsHandler = std::move(handler); }
    // The field took the keyboard by a click while no input ran.
    void setFocusHandler(std::function<void()> handler) { m_focusHandler = std::move(handler); }
    // Candidates for the partial word before the caret, given the whole text.
    using CompletionSource = std::function<QStringList(const QString& text, const QString& partial)>;
    void setCompletionSource(CompletionSource source) { m_completionSource = std::move(source); }
    // A chosen function name in a formula is inserted with its placeholders by this.
    void setFunctionInserter(std::function<void(const QString& name)> inserter) { m_functionInserter = std::move(inserter); }
    // Mouse moves over a formula go on to this view, so that pointing hints show there too.
    void setEditView(PLEditView* view);
    PLEditView* editView() const;

    // --- Text with attributes
    // Inserts at the selection with the format, no longer marked optional.
    void insertText(const QString& text, const QTextCharFormat& format);
    // A function call at the caret: the name and bracket, a placeholder per parameter (the
    // optional ones grey and marked), the first argument selected. `firstArgument` stands in
    // for the first placeholder's text when not empty.
    void insertFunction(const QString& name, const QList<TSParameterDescription>& parameters, const QString& firstArgument);
    // Removes the optional arguments nobody filled, with their separators.
    void cleanOptionalFunctionParameter();
    // Selects the next placeholder from the selection's start; false when there is none.
    bool selectNextPlaceholder();
    // Shows the other field's text and runs in this field's font.
    void mirror(const PLTextFieldEditor& other, const QFont& font);
    // Offers the completions of the partial word before the caret.
    void complete();
    QCompleter* completer() const { return m_completer; }
    // The list offered last (what the completer shows).
    QStringList completions() const;
    void acceptCompletion(const QString& word);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    QList<int> typedTextLoses() const override;
    bool event(QEvent* event) override;

private:
    bool arrowKeysMove() const;
    bool sendToWindow(QKeyEvent* event);
    void modifiersChanged(QKeyEvent* event, bool pressed);
    Range partialWordRange() const;

    KeyHandler m_keyHandler;
    TextHandler m_textHandler;
    std::function<void()> m_commitHandler;
    std::function<void()> m_cursorHandler;
    std::function<void(Qt::KeyboardModifiers)> m_flagsHandler;
    std::function<void()> m_focusHandler;
    CompletionSource m_completionSource;
    std::function<void(const QString&)> m_functionInserter;
    QPointer<PLEditView> m_editView;
    QCompleter* m_completer = nullptr;
    QStringListModel* m_completions = nullptr;
    Range m_partialWord;
    bool m_editing = false;
    bool m_autoInput = false;
    bool m_mirroring = false;
};
