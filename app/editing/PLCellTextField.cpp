#include "PLCellTextField.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

PLCellTextField::PLCellTextField(QWidget* parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("cellEditTextField"));
    setFrame(false);
    setAutoFillBackground(true);
    hide();
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_textHandler)
            m_textHandler(text);
    });
}

PLCellTextField::~PLCellTextField() = default;

void PLCellTextField::setStringValue(const QString& text)
{
    setText(text);
}

void PLCellTextField::beginEditing(const QMouseEvent* event)
{
    m_editing = true;
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
    if (event)
        setCursorPosition(cursorPositionAt(mapFromGlobal(event->globalPosition().toPoint())));
    else
        end(false);
}

void PLCellTextField::abortEditing()
{
    m_editing = false;
    clearFocus();
    hide();
}

void PLCellTextField::deliverKey(const QKeyEvent& key)
{
    QCoreApplication::postEvent(this, new QKeyEvent(key.type(), key.key(), key.modifiers(), key.text(), key.isAutoRepeat(), ushort(key.count())));
}

bool PLCellTextField::leavesField(const QKeyEvent* event) const
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return m_autoInput;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

bool PLCellTextField::event(QEvent* event)
{
    // Tab leaves the cell rather than moving the focus.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void PLCellTextField::keyPressEvent(QKeyEvent* event)
{
    if (m_editing && leavesField(event) && m_keyHandler && m_keyHandler(event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
