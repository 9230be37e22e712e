#pragma once

#include <QDialog>

class QCheckBox;

// The paste special dialog: which kinds of data of a copied block arrive. The choices open as the
// user last confirmed them and are written back only on Paste.
class PLPasteChoicesDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString ContentDefault = QStringLiteral("PasteSpecial Content Default");
    static inline const QString ValuesDefault = QStringLiteral("PasteSpecial Values Default");
    static inline const QString CommentDefault = QStringLiteral("PasteSpecial Comment Default");
    static inline const QString StyleDefault = QStringLiteral("PasteSpecial Style Default");
    static inline const QString KeepReferencesDefault = QStringLiteral("PasteSpecial Keep References Default");

    explicit PLPasteChoicesDialog(QWidget* parent = nullptr);

    bool isPasteContent() const;
    bool isPasteValues() const;
    bool isPasteComment() const;
    bool isPasteStyle() const;
    // Read only with content: values alone have no references to keep.
    bool isKeepReferences() const;

    QCheckBox* pasteContentButton() const { return m_content; }
    QCheckBox* pasteValuesButton() const { return m_values; }
    QCheckBox* pasteCommentButton() const { return m_comment; }
    QCheckBox* pasteStyleButton() const { return m_style; }
    QCheckBox* keepReferencesButton() const { return m_keepReferences; }

    // Formulas always bring their values; references can be kept only with formulas.
    void selectContent();
    // Writes the choices to the defaults and closes with Accepted.
    void paste();

private:
    QCheckBox* m_content;
    QCheckBox* m_values;
    QCheckBox* m_comment;
    QCheckBox* m_style;
    QCheckBox* m_keepReferences;
};
