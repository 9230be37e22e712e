#pragma once

#include "RefCounted.h"

#include <QDialog>
#include <QList>
#include <functional>

class PLSheetChoice;
class QButtonGroup;
class TSSheet;

// The export dialog of a document: the format to write (tags 0 PDF, 1 CSV, 2 Excel,
// 3 OpenDocument) and, for PDF, which sheets (0 all, 1 the active one, 2 a range). It ends
// with 1 for Export and 0 for Cancel.
class PLExportController : public QDialog {
    Q_OBJECT
public:
    enum ExportType { PDF = 0, CSV = 1, Excel = 2, OpenDocument = 3 };
    enum Sheets { AllSheets = 0, ActiveSheet = 1, SheetRange = 2 };

    explicit PLExportController(QWidget* parent = nullptr);

    int exportAs() const;
    void setExportAs(int tag);
    // One row up or down in the format list, keeping to its ends.
    void moveUp();
    void moveDown();

    // Fills both sheet lists; the range runs from the first to the last sheet.
    void setSheets(const QList<Ref<TSSheet>>& sheets);
    int exportSheets() const;
    void setExportSheets(int tag);
    QString exportFromSheet() const;
    QString exportToSheet() const;
    void setExportRange(const QString& from, const QString& to);

    // Shows the dialog document-modal; `completion` gets its return code. Tests answer
    // instead: the answerer sets the choices and returns the code.
    using Answerer = std::function<int(PLExportController& dialog)>;
    static void setAnswererForTesting(Answerer answerer);
    void run(std::function<void(int returnCode)> completion);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QButtonGroup* m_exportMatrix = nullptr;
    PLSheetChoice* m_sheetsBox = nullptr;
    QMetaObject::Connection m_completion;
};
