#pragma once

#include "PLTextFieldEditor.h"

// The formula bar above the sheet: one line high, it shows the current cell's text and
// takes input when clicked. Text formatting commands do nothing in it.
class PLEditTextField : public PLTextFieldEditor {
    Q_OBJECT
public:
    explicit PLEditTextField(QWidget* parent = nullptr);
    ~PLEditTextField() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};
