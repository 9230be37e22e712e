#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Go To: one field for a cell or range reference (C5, Sheet2!B2:D4), opened empty. Go ends
// it with 1, Cancel with 0.
class PLGoToDialog : public QDialog {
    Q_OBJECT
public:
    explicit PLGoToDialog(QWidget* parent = nullptr);

    QLineEdit* selectTextField() const { return m_field; }
    QPushButton* goButton() const { return m_go; }

private:
    QLineEdit* m_field;
    QPushButton* m_go;
};
