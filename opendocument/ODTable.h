#pragma once

#include "ODObject.h"

#include <memory>
#include <vector>

class ODAutomaticStyles;
class ODStyle;
class ODStyles;
class ODTableColumn;
class ODTableRow;
class ODTableRowSource;
class ODTableStyle;

// "table:table": one sheet, its columns (added before the first row) and rows, held or
// made one at a time by a row source while the content is written.
class ODTable : public ODObject {
public:
    explicit ODTable(const QString& name);
    ~ODTable() override;

    void setName(const QString& name);

    ODTableStyle* style() const { return m_style.get(); }
    void setStyle(const Ref<ODTableStyle>& style);

    const std::vector<Ref<ODTableColumn>>& columns() const { return m_columns; }
    const std::vector<Ref<ODTableRow>>& rows() const { return m_rows; }
    // New columns and rows are appended; the table owns them.
    ODTableColumn* addColumn();
    void addColumn(const Ref<ODTableColumn>& column);
    ODTableRow* addRow();
    void addRow(const Ref<ODTableRow>& row);
    // Rows that come after the added ones, from the source, while the content is written.
    void setRowSource(std::unique_ptr<ODTableRowSource> source);
    ODTableRowSource* rowSource() const { return m_rowSource.get(); }
    // The source's next row with its final style names, appended as XML; false after the last.
    bool appendNextRow(QByteArray* out, ODAutomaticStyles* automaticStyles);

    // Save passes: page layout and master page into styles.xml, with the data styles
    // of the cells; then column, row, cell and table styles into content.xml.
    void compileStyles(ODStyles* styles);
    void compileAutomaticStyles(ODAutomaticStyles* automaticStyles);

private:
    Ref<ODTableStyle> m_style;
    std::vector<Ref<ODTableColumn>> m_columns;
    std::vector<Ref<ODTableRow>> m_rows;
    std::unique_ptr<ODTableRowSource> m_rowSource;
    // The source's styles, asked for once by the first save pass for both.
    std::vector<Ref<ODStyle>> m_sourceStyles;
};
