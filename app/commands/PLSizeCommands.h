#pragma once

#include <QObject>

class PLCommandRegistry;
class PLDocument;

// Column widths, row heights, hidden and page-break flags and the names of columns and rows,
// for every column or row the active view's selection touches or for one line of its sheet,
// each one undoable step with its name ("Width at B:D", "Width at column B", "Hide Row 4").
// Whole rows or columns change the sheet's default line and the lines that exist, never a
// line object per index. The commands register the selection they started from first, so
// undoing one also brings back the sheet and the selection.
class PLSizeCommands : public QObject {
    Q_OBJECT
public:
    static PLSizeCommands* of(PLDocument* document);
    // The Format menu's and the header menus' column and row items: width and height
    // dialogs, optimal width, automatic height, hidden, page break and names, whose check
    // states come from the selected columns and rows.
    static void registerCommands(PLCommandRegistry& registry);

    // --- Every column or row of the selection
    void setColumnWidth(float width);
    void setOptimalColumnWidth();
    void setColumnHidden(bool hidden);
    void setColumnPageBreak(bool pageBreak);
    // A height set by hand turns automatic height off first, in the same step.
    void setRowHeight(float height);
    void setAutomaticRowHeight(bool automatic);
    static void setAutomaticRowHeight(PLDocument* document, bool automatic) { of(document)->setAutomaticRowHeight(automatic); }
    void setRowHidden(bool hidden);
    void setRowPageBreak(bool pageBreak);

    // --- One line of the sheet (the header edges send these)
    void setColumnWidthAtIndex(float width, int column);
    void setOptimalColumnWidthAtIndex(int column);
    void setColumnHiddenAtIndex(bool hidden, int column);
    void setRowHeightAtIndex(float height, int row);
    void setRowHiddenAtIndex(bool hidden, int row);

    // --- The Width... and Height... dialogs, in the user's unit
    void columnWidthDialog();
    void rowHeightDialog();

    // --- Names through the name dialog: its OK sets the typed name (an empty one is kept
    // as empty), its default-name button takes the name away, anything else leaves it.
    void columnName();
    void rowName();
    void columnNameDidEnd(int returnCode, const QString& name);
    void rowNameDidEnd(int returnCode, const QString& name);

private:
    explicit PLSizeCommands(PLDocument* document);
    QString selectionText() const;
    // Runs a change of the active view's sheet between two snapshots of its selection; when
    // it registered something, names the step and refreshes the inspectors where asked.
    template <typename Change>
    void run(const QString& name, bool refresh, Change change);
    void runSizeDialog(bool columns);
    void runNameDialog(bool columns);
    void setLineName(bool columns, int returnCode, const QString& name);

    PLDocument* m_document;
};
