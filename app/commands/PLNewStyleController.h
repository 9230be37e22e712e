#pragma once

#include "RefCounted.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TSStyle;

// The New Style dialog: the name for the current cell's style, with a disclosure that shows
// what the style holds. OK is enabled exactly while the validator accepts the typed name.
// Run it with PLDocument::runSheet; it ends with OK (1) or Cancel (0).
class PLNewStyleController : public QDialog {
    Q_OBJECT
public:
    using Validator = std::function<bool(const QString& name)>;

    PLNewStyleController(QWidget* parent, TSStyle* style, Validator validator);
    ~PLNewStyleController() override;

    TSStyle* style() const { return m_style.get(); }
    QString styleName() const;
    bool validateName(const QString& name) const { return !m_validator || m_validator(name); }
    void toggleAttributes();

    QLineEdit* nameField() const { return m_name; }
    QPushButton* okButton() const { return m_ok; }
    QWidget* attributesView() const { return m_attributesView; }

private:
    Ref<TSStyle> m_style;
    Validator m_validator;
    QLineEdit* m_name;
    QPushButton* m_attributesButton;
    QWidget* m_attributesView;
    QLabel* m_attributesText;
    QPushButton* m_ok;
};
