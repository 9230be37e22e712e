#pragma once

#include <QPointer>
#include <QWidget>

class PLDocument;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The one find panel of the program: a simple tab (find and replace texts, five buttons)
// and an extended one that adds the scope, match case and wrap. Its buttons act on the
// document whose window was active last, and each outcome is written into both result lines.
class PLFindController : public QWidget {
    Q_OBJECT
public:
    static PLFindController& shared();

    // The document the buttons act on: the active document window's, else the last one.
    PLDocument* currentDocument() const;
    void setCurrentDocument(PLDocument* document);

    void showWindow();

    // The search parameters as the tab on show gives them.
    QString findString() const;
    QString replaceString() const;
    int findIn() const;
    unsigned mask() const;
    bool isLoop() const;

    void replaceAll();
    void replace();
    void replaceAndFind();
    void findPrevious();
    void findNext();

    QTabWidget* tabView() const { return m_tabView; }
    QLineEdit* findField(bool extended) const { return extended ? m_aFindText : m_sFindText; }
    QLineEdit* replaceField(bool extended) const { return extended ? m_aReplaceText : m_sReplaceText; }
    QComboBox* findInPopUp() const { return m_aFindIn; }
    QCheckBox* matchCase() const { return m_aMatchCase; }
    QCheckBox* repeat() const { return m_aRepeat; }
    QString resultText() const;
    // The replace fields and the buttons follow whether there is anything to find.
    void setFindEnabled(bool enabled);

private:
    PLFindController();
    QWidget* makeTab(bool extended);
    void tabChanged(int index);
    // Hands the parameters to the document's commands, which are answered.
    class PLFindCommands* commands() const;
    void setResult(const QString& text);

    QTabWidget* m_tabView = nullptr;
    QLineEdit* m_sFindText = nullptr;
    QLabel* m_sReplaceLabel = nullptr;
    QLineEdit* m_sReplaceText = nullptr;
    QLabel* m_sResultText = nullptr;
    QLineEdit* m_aFindText = nullptr;
    QComboBox* m_aFindIn = nullptr;
    QCheckBox* m_aMatchCase = nullptr;
    QLabel* m_aReplaceLabel = nullptr;
    QLineEdit* m_aReplaceText = nullptr;
    QLabel* m_aResultText = nullptr;
    QCheckBox* m_aRepeat = nullptr;
    QList<QPushButton*> m_buttons;
    QPointer<PLDocument> m_lastDocument;
    int m_shownTab = 0;
};
