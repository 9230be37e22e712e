#pragma once

#include "RefCounted.h"

#include <QDialog>
#include <QPointer>
#include <QVariant>
#include <QList>
#include <QString>

class PLDocument;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class TSDocument;
class TSScrollView;
class TSSheet;
class TSView;

// The import dialog of delimited text: the first rows of the file as a sheet, read again
// whenever the separator, the encoding or the number of rows to show changes. The separator
// and encoding controls write the "CSVSeparator" and "CSVEncoding" defaults themselves
// (through their value transformers), which is what the reader reads. Only the rows shown
// are read: a change never reads a large file whole.
class PLImportCSVController : public QDialog {
    Q_OBJECT
public:
    explicit PLImportCSVController(const QString& path, QWidget* parent = nullptr);
    ~PLImportCSVController() override;

    const QString& path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }
    // The workbook read for the preview; owned.
    TSDocument* document() const { return m_document.get(); }
    void setDocument(TSDocument* document);
    // The separator default of the last preview.
    const QString& separator() const { return m_separator; }
    void setSeparator(const QString& separator) { m_separator = separator; }
    int previewRows() const { return m_previewRows; }
    PLDocument* delegate() const { return m_delegate; }
    void setDelegate(PLDocument* delegate) { m_delegate = delegate; }
    // The file is being opened as a workbook: the confirming button reads "Open".
    void setOpenMode(bool openMode);
    bool openMode() const { return m_openMode; }

    // Reads the first rows again with the present defaults and shows them.
    void reloadPreview();
    // The separator control changed: a new preview only when the default now differs.
    void changedSeparator();
    // The number of rows changed: a new preview only when the count now differs.
    void changedPreviewRows();
    // Any other setting (the encoding) changed: always a new preview.
    void changedSettings();
    void ok();
    void cancel();

    // The preview row count the combo box holds: its leading integer ("All": 0, every row).
    int previewRowsValue() const;
    // The sheet the preview shows (an empty one when the file could not be read).
    TSSheet* previewSheet() const;

    QComboBox* separatorComboBox() const { return m_separatorBox; }
    QComboBox* encodingPopUp() const { return m_encodingBox; }
    QComboBox* previewRowsComboBox() const { return m_previewRowsComboBox; }
    QProgressBar* progressIndicator() const { return m_progressIndicator; }
    TSScrollView* scrollView() const { return m_scrollView; }
    TSView* previewView() const { return m_view; }
    QLabel* messageLabel() const { return m_message; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    // How often the file was read for a preview.
    int previewReads() const { return m_previewReads; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void awakeFromNib();
    // Sets the defaults to what the file shows (its separator, UTF-8) where it decides,
    // remembering the user's values; withdrawProposal() puts back those the user left as
    // proposed when the dialog ends without importing.
    void proposeFromFile();
    void withdrawProposal();
    // The controls show the present defaults.
    void showSettings();
    void separatorEdited();
    void encodingChosen(int index);

    QString m_path;
    QPointer<PLDocument> m_delegate;
    Ref<TSDocument> m_document;
    // The stand-in of an unreadable file.
    Ref<TSDocument> m_emptyDocument;
    QString m_separator;
    int m_previewRows = 0;
    bool m_openMode = false;
    int m_previewReads = 0;
    bool m_imported = false;
    struct Proposal {
        QString key;
        QVariant kept;
        QVariant proposed;
    };
    QList<Proposal> m_proposals;

    QComboBox* m_separatorBox = nullptr;
    QComboBox* m_encodingBox = nullptr;
    QComboBox* m_previewRowsComboBox = nullptr;
    QProgressBar* m_progressIndicator = nullptr;
    TSScrollView* m_scrollView = nullptr;
    TSView* m_view = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
