/*
 * Sets up a one-line, non-wrapping text editor whose height follows its font, so a layout
 * stretches it sideways only.
 */
#include "PLEditTextField.h"

#include <QFontMetrics>

PLEditTextField::PLEditTextField(QWidget* parent)
    : PLTextFieldEditor(parent)
{
    setObjectName(QStringLiteral("editTextField"));
    setLineWrapMode(QTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Formula"));
}

PLEditTextField::~PLEditTextField() = default;

QSize PLEditTextField::sizeHint() const
{
    const int line = QFontMetrics(font()).lineSpacing();
    return {400, line + 2 * int(document()->documentMargin()) + 2 * frameWidth() + 2};
}

QSize PLEditTextField::minimumSizeHint() const
{
    return {60, sizeHint().height()};
}
