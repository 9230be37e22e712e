#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The document's small name dialog: one text field for the name of a sheet, a column or a
// row. It ends with OK (1), with the default-name button (2), which the column and row
// names show to go back to the letters or the number, or cancelled (0). Run it with
// PLDocument::runSheet; the end handler reads name().
//
//     auto* dialog = new PLNameDialog(document->mainWindow(), column's name, true);
//     document->runSheet(dialog, [dialog](int code) { code == PLNameDialog::Ok ? ... });
class PLNameDialog : public QDialog {
    Q_OBJECT
public:
    enum ReturnCode { Cancel = 0, Ok = 1, DefaultName = 2 };

    // `showsDefaultName`: whether the default-name button is there.
    PLNameDialog(QWidget* parent, const QString& name, bool showsDefaultName = false);

    // The field's text as typed (not trimmed).
    QString name() const;
    void setName(const QString& name);
    void setPrompt(const QString& prompt);

    QLineEdit* nameTextField() const { return m_field; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* defaultNameButton() const { return m_defaultName; }

private:
    QLabel* m_prompt;
    QLineEdit* m_field;
    QPushButton* m_ok;
    QPushButton* m_defaultName;
};
