#pragma once

#include "RefCounted.h"
#include "TSPrintViewDelegate.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

class PLDocument;
class PLExportController;
class TSPrintView;
class TSSheet;

// The Export command of a document: its dialog, the save panel that follows, and the four
// exports (PDF of chosen sheets, CSV of the active sheet, Excel and OpenDocument of the
// workbook). One per document, made on first use. Every failure closes the progress window
// and is told in the format's alert; nothing raised inside an exporter escapes.
class PLExportCommands : public QObject, public TSPrintViewDelegate {
    Q_OBJECT
public:
    static PLExportCommands* of(PLDocument* document);

    PLExportController* exportController();
    // The dialog, then the save panel, then the export on the next turn of the event loop.
    void exportDocument();
    void exportDocumentSheetDidEnd(int returnCode);

    // The sheets the dialog chose; empty (and said so) for a range that runs backwards.
    bool exportDocumentAsPDFAtPath(const QString& path);
    bool exportSheetsAsPDF(const QList<Ref<TSSheet>>& sheets, const QString& path);
    // The active sheet in the "CSVEncoding" default; when that cannot hold every character of
    // its text, an alert offers UTF-8 first and the file follows its answer (false meanwhile).
    bool exportDocumentAsCSVAtPath(const QString& path);
    bool exportDocumentAsXLSAtPath(const QString& path);
    bool exportDocumentAsOpenDocumentAtPath(const QString& path);

    // What the save panel proposes for an export type: the active sheet's name for PDF and
    // CSV, the document's name for the workbook formats, with the type's extension.
    QString proposedPath(int exportType) const;

    // The print views of a job report here; the progress bar follows their pages.
    void printViewPageRange(int location, int length) override;
    void printViewRectForPage(int page) override;

    // A print view on what prints of a sheet: its print range when it has one. The view keeps
    // the selection it prints alive through `keep`.
    static std::unique_ptr<TSPrintView> printViewForSheet(TSSheet* sheet, std::vector<Ref<RefCounted>>& keep);
    // Several views as one PDF, the progress window following their pages.
    bool writePDF(const std::vector<TSPrintView*>& views, const QString& path, QString* error);

private:
    explicit PLExportCommands(PLDocument* document);
    bool writeCSV(TSSheet* sheet, const QString& path, quint32 encoding);
    void showAlert(const QString& title, const QString& message);
    void showErrorAlert(const QString& title, const QString& reason);
    // An exporter's {"reason", "detail"} as the alert shows it.
    static QString failureText(const QVariantMap& error);
    bool exportWorkbook(const QString& path, const QString& type, const QString& title, const QString& progressTitle);
    // Runs a workbook export with the alert of its title on failure.
    bool runGuarded(const QString& title, const std::function<bool(QString* reason)>& exporter);

    PLDocument* m_document;
    QPointer<PLExportController> m_exportController;
    // The pages of the job as its views tell them: where each view's pages start.
    std::vector<int> m_viewStarts;
    int m_exportPages = 0;
    int m_currentView = -1;
    int m_lastPage = 0;
};
