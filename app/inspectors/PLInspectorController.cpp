/*
 * Keeps the shared context and announces changes to it. Each setter stores its value first and
 * emits keyChanged afterwards, so a directly connected slot already reads the new value through
 * the getters. Keys are set one at a time, so while several are being filled a slot can see new
 * values next to old ones.
 */
#include "PLInspectorController.h"

#include "PLDocument.h"
#include "TSChart.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSGraphicObject.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "TSStyle.h"

PLInspectorController& PLInspectorController::sharedInstance()
{
    // Made on first use and never freed: panes may still ask it while the program ends.
    static auto* controller = new PLInspectorController;
    return *controller;
}

PLInspectorController::PLInspectorController() = default;
PLInspectorController::~PLInspectorController() = default;

void PLInspectorController::setCurrentDocument(PLDocument* document)
{
    // The pointer is weak: it turns null by itself when the document is destroyed, and no
    // keyChanged comes for that.
    m_currentDocument = document;
    emit keyChanged(Key::CurrentDocument);
}

void PLInspectorController::setDocument(TSDocument* document)
{
    m_document = document;
    emit keyChanged(Key::Document);
}

void PLInspectorController::setSheet(TSSheet* sheet)
{
    m_sheet = sheet;
    emit keyChanged(Key::Sheet);
}

void PLInspectorController::setColumns(std::optional<QList<Ref<TSColumn>>> columns)
{
    // std::nullopt means the key is unset, which differs from an empty list; the value is stored
    // as given.
    m_columns = std::move(columns);
    emit keyChanged(Key::Columns);
}

void PLInspectorController::setRows(std::optional<QList<Ref<TSRow>>> rows)
{
    m_rows = std::move(rows);
    emit keyChanged(Key::Rows);
}

void PLInspectorController::setCanMergeCells(bool can)
{
    m_canMergeCells = can;
    emit keyChanged(Key::CanMergeCells);
}

void PLInspectorController::setCanSplitMergedCells(bool can)
{
    m_canSplitMergedCells = can;
    emit keyChanged(Key::CanSplitMergedCells);
}

void PLInspectorController::setStyles(std::optional<QList<Ref<TSStyle>>> styles)
{
    m_styles = std::move(styles);
    emit keyChanged(Key::Styles);
}

void PLInspectorController::setStyle(TSStyle* style)
{
    m_style = style;
    emit keyChanged(Key::Style);
}

void PLInspectorController::setComments(std::optional<QStringList> comments)
{
    m_comments = std::move(comments);
    emit keyChanged(Key::Comments);
}

void PLInspectorController::setCellsLocked(std::optional<QList<bool>> locked)
{
    m_cellsLocked = std::move(locked);
    emit keyChanged(Key::CellsLocked);
}

void PLInspectorController::setGraphics(std::optional<QList<Ref<TSGraphicObject>>> graphics)
{
    m_graphics = std::move(graphics);
    emit keyChanged(Key::Graphics);
}

void PLInspectorController::setChart(TSChart* chart)
{
    m_chart = chart;
    emit keyChanged(Key::Chart);
}

// Goes through the setters, so eleven signals come one after the other. The current document goes
// first: slots run by the later signals already find it null, while those run by the first can
// still read the old sheet, styles and graphics.
void PLInspectorController::clear()
{
    setCurrentDocument(nullptr);
    setDocument(nullptr);
    setSheet(nullptr);
    setCellsLocked(std::nullopt);
    setColumns(std::nullopt);
    setRows(std::nullopt);
    setStyles(std::nullopt);
    setStyle(nullptr);
    setComments(std::nullopt);
    setGraphics(std::nullopt);
    setChart(nullptr);
}
