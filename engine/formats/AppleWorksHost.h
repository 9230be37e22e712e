#pragma once

#include <QString>
#include <QVariantList>
#include <optional>

// What the AppleWorks import asks of the AppleWorks 6 application, one script each. An
// answer is a list whose items are single values (texts or numbers) or lists of them; no
// answer means the script failed (no result, or an error of its own). Documents are
// addressed by the reference that opening them gave, never by their file name, so that
// another open document of the same name is not read instead.
class AppleWorksHost {
public:
    using Answer = std::optional<QVariantList>;

    virtual ~AppleWorksHost() = default;

    // Workspace look-ups: whether an application of that name is installed, and the name
    // (without extension) of the file's default application, empty for none.
    virtual bool hasApplication(const QString& name) = 0;
    virtual QString defaultApplicationForFile(const QString& path) = 0;

    // Opens the file in the application; the opened document's reference, or nothing.
    virtual std::optional<QString> open(const QString& application, const QString& path) = 0;
    // The widths of row 1: one number of points per column.
    virtual Answer widths(const QString& application, const QString& document) = 0;
    // The heights of column 1: one number of points per row.
    virtual Answer heights(const QString& application, const QString& document) = 0;
    // One property ("formula", "format", "color"...) of every cell of the 1-based column,
    // one item per row from row 1.
    virtual Answer columnProperty(const QString& application, const QString& document, int column,
                                  const QString& property) = 0;
    // The wrap setting of the cells: a list of rows, each a list of items; the first item of
    // the outer list and of each inner list are headers.
    virtual Answer wrapGrid(const QString& application, const QString& document) = 0;
    // The formulas of the whole document as it shows them: a list of rows of cell texts.
    virtual Answer formulaGrid(const QString& application, const QString& document) = 0;
    virtual void close(const QString& application, const QString& document) = 0;

    // The host of this platform. AppleWorks does not exist on Linux: it finds no
    // application and every script fails.
    static AppleWorksHost& system();
};
