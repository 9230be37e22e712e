#pragma once

#include "RefCounted.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class ODSpreadsheetDocument;
class TSCell;
class TSDocument;
class TSExpression;
class TSLoaderProtocol;
class TSSheet;

// Writes a workbook as an OpenDocument spreadsheet ("ods") through the Quenfold object
// model: per sheet a table with its page style, columns, rows and cells, each cell with its
// cell and data style, merged blocks as spans over covered cells, values with their types and
// formulas in OpenDocument formula text together with their current results. Runs of equal
// columns, of valueless cells with one style and of equal valueless rows are written once
// with a repeat count. Runs once on the caller's thread; the workbook is only read, and its
// rows are written one at a time, so that the export holds about one row of the package.
class TSODFExporter : public RefCounted {
public:
    TSODFExporter(TSDocument* document, TSLoaderProtocol* delegate);
    ~TSODFExporter() override;

    // False when the package cannot be written, with {"reason"} in error.
    static bool exportDocument(TSDocument* document, const QString& path, TSLoaderProtocol* delegate,
                               QVariantMap* error);
    bool exportToPath(const QString& path, QVariantMap* error);
    // The filled writer document, not saved. Its tables' rows are made from the workbook
    // while it is saved: the exporter and the workbook must outlive the save.
    Ref<ODSpreadsheetDocument> spreadsheetDocument();

    // Border width in points of a line type; a double line sets isDouble (which may be null)
    // and leaves it alone otherwise.
    static float widthFromLineType(int lineType, bool* isDouble);

    // "of:=" and the formula text of the tree (OpenFormula).
    QString formulaForExpression(const TSExpression* expression) const;
    // The formula text of one node and its children.
    QString parseExpression(const TSExpression* expression) const;
    // A sheet name as a formula reference writes it: in apostrophes, inner ones doubled,
    // unless it is letters, digits and underscores not starting with a digit.
    static QString quotedSheetName(const QString& name);

    TSDocument* document() const { return m_document.get(); }
    void setDocument(TSDocument* document) { m_document = document; }
    TSLoaderProtocol* delegate() const { return m_delegate; }
    void setDelegate(TSLoaderProtocol* delegate) { m_delegate = delegate; }
    // What the last export could not write as the workbook holds it, one text per cell
    // ("The formula of Data!B2 ..."); each also went to the delegate.
    const QStringList& warnings() const { return m_warnings; }

private:
    class FormulaText;
    class SheetWriter;
    struct Formats;

    // The formula text of a cell on `sheet`; false when a node of the tree has no form in
    // this format (the text then holds the engine's own for that node).
    static bool formulaText(const TSExpression* expression, const TSSheet* sheet, QString* formula);
    // A message with "%@" for the cell's location, to the delegate and the warnings.
    void warnCell(const QString& message, TSSheet* sheet, const TSCell* cell);

    TSLoaderProtocol* m_delegate;
    Ref<TSDocument> m_document;
    // Cell and data styles made once per model style of the run.
    std::unique_ptr<Formats> m_formats;
    QStringList m_warnings;
};
