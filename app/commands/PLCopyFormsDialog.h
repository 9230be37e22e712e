#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QPushButton;

// The Copy Special dialog: which forms of the selection go on the pasteboard (text in one of
// four formats, HTML, PDF, PostScript, TIFF). The choices open as the user last confirmed
// them and are written back only on Copy.
class PLCopyFormsDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString TextTypeDefault = QStringLiteral("PLCopySpecial TextType Default");
    static inline const QString TextFormatDefault = QStringLiteral("PLCopySpecial Text Format Default");
    static inline const QString HTMLTypeDefault = QStringLiteral("PLCopySpecial HTMLType Default");
    static inline const QString PDFTypeDefault = QStringLiteral("PLCopySpecial PDFType Default");
    static inline const QString PostScriptTypeDefault = QStringLiteral("PLCopySpecial PostScriptType Default");
    static inline const QString TIFFTypeDefault = QStringLiteral("PLCopySpecial TIFFType Default");

    explicit PLCopyFormsDialog(QWidget* parent = nullptr);

    // The pasteboard types chosen, in the order text, HTML, PDF, PostScript, TIFF; empty
    // when none is.
    QStringList pasteboardTypes() const;
    // 0 without text, else the chosen format's tag plus 1: 1 displayed values, 2 contents,
    // 3 HTML source, 4 LaTeX source.
    int textFormat() const;

    QCheckBox* textType() const { return m_textType; }
    QCheckBox* HTMLType() const { return m_HTMLType; }
    QCheckBox* PDFType() const { return m_PDFType; }
    QCheckBox* postScriptType() const { return m_postScriptType; }
    QCheckBox* TIFFType() const { return m_TIFFType; }
    QButtonGroup* textFormatMatrix() const { return m_textFormatMatrix; }
    QPushButton* copyButton() const { return m_copyButton; }

    // Copy is enabled while any type is chosen; the formats only while text is.
    void changeTypes(QAbstractButton* sender);
    // Writes the choices to the defaults and closes with Accepted.
    void copy();

private:
    QCheckBox* m_textType = nullptr;
    QButtonGroup* m_textFormatMatrix = nullptr;
    QCheckBox* m_HTMLType = nullptr;
    QCheckBox* m_PDFType = nullptr;
    QCheckBox* m_postScriptType = nullptr;
    QCheckBox* m_TIFFType = nullptr;
    QPushButton* m_copyButton = nullptr;
    QList<QAbstractButton*> m_formatButtons;
};
