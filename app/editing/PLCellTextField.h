#pragma once

#include "PLTextField.h"

#include <QLineEdit>

// The editor laid over the input cell: a plain single-line field until the rich in-cell
// editor takes its place behind the same interface.
class PLCellTextField : public QLineEdit, public PLTextField {
    Q_OBJECT
public:
    explicit PLCellTextField(QWidget* parent = nullptr);
    ~PLCellTextField() override;

    QWidget* widget() override { return this; }
    bool isEditing() const override { return m_editing; }
    QString stringValue() const override { return text(); }
    void setStringValue(const QString& text) override;
    void beginEditing(const QMouseEvent* event) override;
    void selectAll() override { QLineEdit::selectAll(); }
    void abortEditing() override;
    void insertText(const QString& text) override { insert(text); }
    void deleteBackward() override { backspace(); }
    void deliverKey(const QKeyEvent& event) override;
    bool autoInputMode() const override { return m_autoInput; }
    void setAutoInputMode(bool on) override { m_autoInput = on; }
    void setKeyHandler(KeyHandler handler) override { m_keyHandler = std::move(handler); }
    void setTextHandler(TextHandler handler) override { m_textHandler = std::move(handler); }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool leavesField(const QKeyEvent* event) const;

    KeyHandler m_keyHandler;
    TextHandler m_textHandler;
    bool m_editing = false;
    bool m_autoInput = false;
};
