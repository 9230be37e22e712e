#pragma once

#include "PLTextFieldEditor.h"

// The editor laid over the input cell: no frame, no scroll bars, wrapping inside whatever
// whole cells the document gives it as the text grows.
class PLCellTextField : public PLTextFieldEditor {
    Q_OBJECT
public:
    explicit PLCellTextField(QWidget* parent = nullptr);
    ~PLCellTextField() override;

    void abortEditing() override;
    // The width the text needs on one line, and the height it needs at a given width.
    qreal textWidth() const;
    qreal textHeightForWidth(qreal width) const;
};
