#pragma once

#include <QDialog>
#include <QPointer>

class PLDocument;
class QLabel;
class QPushButton;

// The small spelling window: it shows the misspelled word the document's check found, finds
// the next one and ignores a word for the rest of the workbook. The language comes from the
// cells' styles, so the panel offers none.
class PLSpellingPanel : public QDialog {
    Q_OBJECT
public:
    static PLSpellingPanel* shared();

    void showForDocument(PLDocument* document);
    PLDocument* document() const { return m_document; }
    QLabel* wordField() const { return m_word; }
    QPushButton* findNextButton() const { return m_findNext; }
    QPushButton* ignoreButton() const { return m_ignore; }

    // An empty word tells that there is no (further) misspelled word.
    void updateSpellingPanelWithMisspelledWord(const QString& word);

private:
    PLSpellingPanel();

    QPointer<PLDocument> m_document;
    QMetaObject::Connection m_connection;
    QLabel* m_word = nullptr;
    QPushButton* m_findNext = nullptr;
    QPushButton* m_ignore = nullptr;
};
