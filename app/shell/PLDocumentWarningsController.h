#pragma once

#include <QPointer>
#include <QWidget>

class PLDocument;
class QPushButton;
class QTableWidget;

// The floating list of the current document's import warnings: where each arose and what it
// says. Choosing one shows its cell; the button clears the chosen warnings, or all of them.
class PLDocumentWarningsController : public QWidget {
    Q_OBJECT
public:
    // Made on first use; `existing` is null until then.
    static PLDocumentWarningsController& shared();
    static PLDocumentWarningsController* existing();

    void showWithDocument(PLDocument* document);
    void updateWithDocument(PLDocument* document);
    PLDocument* document() const { return m_document; }
    QTableWidget* tableView() const { return m_table; }
    QPushButton* clearButton() const { return m_clear; }
    // Clears the chosen warnings (the next one is chosen then), or all without a choice.
    void clear();
    // The location column fits its longest text: at least 65 points.
    void resizeColumnLocation();

private:
    PLDocumentWarningsController();
    void reload();
    void selectionChanged();

    QPointer<PLDocument> m_document;
    QTableWidget* m_table = nullptr;
    QPushButton* m_clear = nullptr;
    bool m_reloading = false;
};
