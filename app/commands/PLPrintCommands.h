#pragma once

#include "RefCounted.h"

#include <QList>
#include <QObject>
#include <QSizeF>

class AttributedString;
class PLCommandRegistry;
class PLDocument;
class PrintInfo;
class QPrinter;
class TSColumnRange;
class TSLine;
class TSRowRange;
class TSSheet;

// Printing a document: one, several or all sheets through the print dialog (a sheet choice
// on its own tab), to a printer, to a PDF file or into a preview; page setup and the print
// settings of the active sheet with their undo names; print ranges and fit to page.
class PLPrintCommands : public QObject {
    Q_OBJECT
public:
    enum Sheets { AllSheets = 0, ActiveSheet = 1, SheetRange = 2 };

    static PLPrintCommands* of(PLDocument* document);
    // Page setup and the print range items of the File menu.
    static void registerCommands(PLCommandRegistry& registry);

    // The Print command (the active sheet chosen) and Print All (every sheet chosen). An
    // active sheet without anything to print is refused with an alert.
    void printDocument();
    void printCompleteDocument();
    // Print preview of the active sheet or of all sheets.
    void printPreview(bool allSheets = false);

    // The sheets the choice names: all, the active one, or from..to in workbook order.
    QList<Ref<TSSheet>> sheetsToPrint(int choice, const QString& from = {}, const QString& to = {}) const;
    // Prints on a printer whose dialog has run. Several sheets printed to a PDF file keep
    // each sheet's paper and orientation; on a printer they print as one job in the
    // orientation most of their pages have (a tie is portrait).
    bool printSheets(const QList<Ref<TSSheet>>& sheets, QPrinter& printer, QString* error = nullptr,
                     bool pageByPage = false);
    // The page setup most of the sheets' pages use: the first landscape sheet's when
    // landscape pages outnumber portrait ones, else the first portrait sheet's.
    static PrintInfo* basePrintInfo(const QList<Ref<TSSheet>>& sheets);

    // The page setup dialog for the active sheet.
    void runPageLayout();
    // Page setup of the active sheet, undoable as "Page Setup".
    PrintInfo* printInfo() const;
    void setPrintInfo(PrintInfo* printInfo);
    // Fits the selection onto one page by the print scale (0.25 to 4, two decimals cut off).
    void calcScalingFactor();
    static float scalingFactorToFit(const QSizeF& paper, const QSizeF& selection, float left, float right,
                                    float top, float bottom);

    void setPrintRange();
    void removePrintRange();
    void showPrintRange();

    void setPrintGridLine(TSLine* line);
    void setRepeatColumnHeader(TSColumnRange* range);
    void setRepeatRowHeader(TSRowRange* range);
    void setHeader(const AttributedString& header);
    void setFooter(const AttributedString& footer);

private:
    explicit PLPrintCommands(PLDocument* document);
    void nameUndoAction(const QString& name);
    // Every undo and redo of a page setup comes back here to redraw the sheet.
    void undoSetPrintInfo();
    void runPrintDialog(int choice);

    PLDocument* m_document;
};
