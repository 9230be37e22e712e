#pragma once

#include "RefCounted.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <optional>

class PLDocument;
class TSChart;
class TSColumn;
class TSDocument;
class TSGraphicObject;
class TSRow;
class TSSheet;
class TSStyle;

// The one context the inspector panes show, for the whole process: the current document
// and what is selected in it. The current document fills it on every change of its selection,
// command, undo and redo, window activation and recalculation end; panes never look at a
// window. A pane watches the keys it shows through keyChanged, which comes for every set,
// also of the same value (a pane then reads the object's properties again).
//
// The cell keys are unset (no value, not an empty list) while graphics are selected; the
// graphics key is unset while cells are.
class PLInspectorController : public QObject {
    Q_OBJECT
public:
    enum class Key {
        CurrentDocument,
        Document,
        Sheet,
        Columns,
        Rows,
        CanMergeCells,
        CanSplitMergedCells,
        Styles,
        Style,
        Comments,
        CellsLocked,
        Graphics,
        Chart,
    };
    Q_ENUM(Key)

    static PLInspectorController& sharedInstance();

    PLDocument* currentDocument() const { return m_currentDocument; }
    TSDocument* document() const { return m_document.get(); }
    TSSheet* sheet() const { return m_sheet.get(); }
    const std::optional<QList<Ref<TSColumn>>>& columns() const { return m_columns; }
    const std::optional<QList<Ref<TSRow>>>& rows() const { return m_rows; }
    bool canMergeCells() const { return m_canMergeCells; }
    bool canSplitMergedCells() const { return m_canSplitMergedCells; }
    // The distinct styles of the selected cells.
    const std::optional<QList<Ref<TSStyle>>>& styles() const { return m_styles; }
    // The style at the current cell.
    TSStyle* style() const { return m_style.get(); }
    // The distinct comments, with an empty text when some cell has none.
    const std::optional<QStringList>& comments() const { return m_comments; }
    // The lock flags met, each once, locked first; an empty position counts as locked.
    const std::optional<QList<bool>>& cellsLocked() const { return m_cellsLocked; }
    const std::optional<QList<Ref<TSGraphicObject>>>& graphics() const { return m_graphics; }
    // Never set by a document: the chart pane takes charts from the graphics.
    TSChart* chart() const { return m_chart.get(); }

    void setCurrentDocument(PLDocument* document);
    void setDocument(TSDocument* document);
    void setSheet(TSSheet* sheet);
    void setColumns(std::optional<QList<Ref<TSColumn>>> columns);
    void setRows(std::optional<QList<Ref<TSRow>>> rows);
    void setCanMergeCells(bool can);
    void setCanSplitMergedCells(bool can);
    void setStyles(std::optional<QList<Ref<TSStyle>>> styles);
    void setStyle(TSStyle* style);
    void setComments(std::optional<QStringList> comments);
    void setCellsLocked(std::optional<QList<bool>> locked);
    void setGraphics(std::optional<QList<Ref<TSGraphicObject>>> graphics);
    void setChart(TSChart* chart);

    // Every key back to nothing; the two merge flags keep their values.
    void clear();

signals:
    void keyChanged(PLInspectorController::Key key);

private:
    PLInspectorController();
    ~PLInspectorController() override;

    QPointer<PLDocument> m_currentDocument;
    Ref<TSDocument> m_document;
    Ref<TSSheet> m_sheet;
    std::optional<QList<Ref<TSColumn>>> m_columns;
    std::optional<QList<Ref<TSRow>>> m_rows;
    bool m_canMergeCells = false;
    bool m_canSplitMergedCells = false;
    std::optional<QList<Ref<TSStyle>>> m_styles;
    Ref<TSStyle> m_style;
    std::optional<QStringList> m_comments;
    std::optional<QList<bool>> m_cellsLocked;
    std::optional<QList<Ref<TSGraphicObject>>> m_graphics;
    Ref<TSChart> m_chart;
};
