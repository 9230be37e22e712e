#pragma once

#include "RefCounted.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class PLDocument;
class TSFunctionClass;
class TSParser;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;

// The function browser: one window for all documents in which the user picks a built-in
// function by category or by searching names and descriptions, reads its description,
// syntax and arguments, and inserts it into the current document's cell input. It lists the
// names of the parser it was given, so what OK types is a name that parser reads back.
class PLFormulaController : public QDialog {
    Q_OBJECT
public:
    static PLFormulaController* sharedInstance();
    ~PLFormulaController() override;

    QComboBox* categoryPopUp() const { return m_categoryPopUp; }
    QLineEdit* searchField() const { return m_searchField; }
    QListWidget* functionTable() const { return m_functionTable; }
    QTextBrowser* descriptionField() const { return m_descriptionField; }
    QPushButton* okButton() const { return m_okButton; }
    const QStringList& functions() const { return m_functions; }

    // The parser whose functions are listed (the document's, translated names included);
    // none lists the built-in functions under the default locale's names.
    void setParser(TSParser* parser);
    TSParser* parser() const { return m_parser.get(); }

    // The search field takes the keyboard, then the window shows. OK inserts into the
    // document that opened it (the window in front while it is open is the browser's own).
    void showWindow(PLDocument* document = nullptr);
    // The list of the chosen category, narrowed by the search text when there is one.
    void changedCategory();
    void search();
    void setFunctions(const QStringList& functions);
    // The description of the selected function; none empties it and disables OK.
    void selectionChanged();
    // The selected function goes into the current document's cell input.
    void ok();

    // The localized description of a listed function (empty when there is none) and the rich
    // text the browser shows for it.
    QString descriptionOfFunction(const QString& name) const;
    QString descriptionText(const QString& name) const;

private:
    PLFormulaController();
    const TSFunctionClass* functionNamed(const QString& name) const;

    QComboBox* m_categoryPopUp = nullptr;
    QLineEdit* m_searchField = nullptr;
    QListWidget* m_functionTable = nullptr;
    QTextBrowser* m_descriptionField = nullptr;
    QPushButton* m_okButton = nullptr;
    QStringList m_functions;
    QPointer<PLDocument> m_document;
    Ref<TSParser> m_parser;
};
