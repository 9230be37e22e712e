#pragma once

#include "PLPlaceholderTextView.h"

// The editor laid over a page's header or footer in page layout: rich text without margins,
// 11-point text, tabs every centimetre unless the ruler sets stops, a thin grey frame. Its
// page-number, page-count and date placeholders are single characters to the user; cells
// and plain text are pasted as plain text only.
class PLHeaderFooterTextView : public PLPlaceholderTextView {
    Q_OBJECT
public:
    explicit PLHeaderFooterTextView(QWidget* parent = nullptr);

    bool isHeader() const { return m_header; }
    // Also names the editor for assistive clients: "page header" or "page footer".
    void setEditHeader(bool header);

    static constexpr qreal DefaultTabInterval = 28.35;
    // A date placeholder's styles, locale and update flag.
    static constexpr int PlaceholderSettingsProperty = TSHeaderFooterText::PlaceholderSettingsProperty;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void paintEvent(QPaintEvent* event) override;
    QList<int> typedTextLoses() const override;

private:
    bool m_header = true;
};
