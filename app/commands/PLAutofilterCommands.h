#pragma once

#include "TSTypes.h"

#include <QObject>
#include <QVariantList>

class PLCommandRegistry;
class PLDocument;

// The autofilter of a document: what is filtered (the filter list, one entry per column
// condition) over which data block (set when a column's pop-up opens), and its commands.
// Where the autofilter lies (header row and columns) is the edit view's (PLAutofilter).
// One per document, made on first use.
class PLAutofilterCommands : public QObject {
    Q_OBJECT
public:
    static PLAutofilterCommands* of(PLDocument* document);
    // The document's, when it has made one.
    static PLAutofilterCommands* existing(PLDocument* document);
    static void registerCommands(PLCommandRegistry& registry);

    // from is (left data column, header row), to is (right data column, last data row).
    _TSPointRange dataRange() const { return m_dataRange; }
    void setDataRange(_TSPointRange range) { m_dataRange = range; }
    // The rows of data below the header, as the sort items count them.
    int dataRows() const { return m_dataRange.to.row - m_dataRange.from.row; }
    const QVariantList& filters() const { return m_filters; }
    void setFilters(const QVariantList& filters) { m_filters = filters; }
    int filterCount() const { return int(m_filters.size()); }

private:
    explicit PLAutofilterCommands(PLDocument* document);
    _TSPointRange m_dataRange{{0, 0}, {0, 0}};
    QVariantList m_filters;
};
