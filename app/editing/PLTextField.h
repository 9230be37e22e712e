#pragma once

#include <QString>
#include <functional>

class QKeyEvent;
class QMouseEvent;
class QWidget;

// An input field of the document window as cell input drives it: the in-cell editor and the
// formula bar both answer this.
class PLTextField {
public:
    virtual ~PLTextField() = default;

    virtual QWidget* widget() = 0;
    // Input runs exactly while the field is being edited.
    virtual bool isEditing() const = 0;
    virtual QString stringValue() const = 0;
    virtual void setStringValue(const QString& text) = 0;
    // Starts editing; with an event the caret goes where it points.
    virtual void beginEditing(const QMouseEvent* event) = 0;
    virtual void selectAll() = 0;
    // Leaves editing without committing anything.
    virtual void abortEditing() = 0;
    virtual void insertText(const QString& text) = 0;
    virtual void deleteBackward() = 0;
    // Types a key into the field as if it had been pressed there.
    virtual void deliverKey(const QKeyEvent& event) = 0;
    // In auto-input mode the arrow keys end the input and move.
    virtual bool autoInputMode() const = 0;
    virtual void setAutoInputMode(bool on) = 0;

    // Keys that leave the field (Return, Tab, Escape, arrows in auto-input mode) go here;
    // the answer says whether they were taken.
    using KeyHandler = std::function<bool(QKeyEvent* event)>;
    virtual void setKeyHandler(KeyHandler handler) = 0;
    // Text changes while editing.
    using TextHandler = std::function<void(const QString& text)>;
    virtual void setTextHandler(TextHandler handler) = 0;
};
