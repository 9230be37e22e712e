#pragma once

#include <QObject>

class PLCommandRegistry;
class PLDocument;

// Column widths, row heights and hiding, for the active view's selection or for one line of
// its sheet, each one undoable step with its name ("Width at B:D", "Width at column B",
// "Hide Row 4"...). A command registers the selection it started from first, so undoing
// it also brings back the sheet and the selection.
class PLSizeCommands : public QObject {
    Q_OBJECT
public:
    static PLSizeCommands* of(PLDocument* document);
    // The Format menu's column and row items: hidden, page break, automatic height and
    // optimal width, whose check states come from the selected columns and rows.
    static void registerCommands(PLCommandRegistry& registry);
    // Automatic height on or off for every selected row: "Automatic Height at %@".
    static void setAutomaticRowHeight(PLDocument* document, bool automatic);

    void setColumnWidth(float width);
    void setColumnHidden(bool hidden);
    void setColumnWidthAtIndex(float width, int column);
    void setColumnHiddenAtIndex(bool hidden, int column);
    // Row heights set by hand turn automatic height off first.
    void setRowHeight(float height);
    void setRowHidden(bool hidden);
    void setRowHeightAtIndex(float height, int row);
    void setRowHiddenAtIndex(bool hidden, int row);

private:
    explicit PLSizeCommands(PLDocument* document);
    // Runs a change of the active view's sheet between two snapshots of its selection and
    // names the step when an undo group is open.
    QString selectionText() const;
    template <typename Change>
    void run(const QString& name, Change change);

    PLDocument* m_document;
};
