/*
 * Lines up checkable cells in an exclusive button group, using the column number as both tag and
 * group id. A press on a cell passes through the event filter, which notes the Alt key; the
 * finished click then sends the action, and the receiver asks for that note.
 */
#include "PLInsprectorMatrix.h"

#include "PLInspectorImages.h"
#include "PLInsprectorMatrixCell.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

PLInsprectorMatrix::PLInsprectorMatrix(int count, QWidget* parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_group->setExclusive(true);
    for (int tag = 0; tag < count; ++tag) {
        auto* cell = new PLInsprectorMatrixCell(tag, this);
        // The presses go to the cells, not to this widget, so it has to watch them.
        cell->installEventFilter(this);
        m_group->addButton(cell, tag);
        m_cells.append(cell);
        row->addWidget(cell);
    }
    // idClicked answers clicks but not setChecked, so a receiver may call selectCellWithTag
    // without setting off another action.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int) { emit action(); });
    setFixedHeight(PLInspectorImages::ButtonHeight);
}

QSize PLInsprectorMatrix::sizeHint() const
{
    return QSize(PLInspectorImages::ButtonWidth * count(), PLInspectorImages::ButtonHeight);
}

PLInsprectorMatrixCell* PLInsprectorMatrix::cellAtColumn(int column) const
{
    return column >= 0 && column < m_cells.size() ? m_cells[column] : nullptr;
}

int PLInsprectorMatrix::selectedTag() const
{
    return m_group->checkedId();
}

void PLInsprectorMatrix::selectCellWithTag(int tag)
{
    // An unknown tag leaves the choice as it is; otherwise the exclusive group unchecks the
    // previous cell.
    if (PLInsprectorMatrixCell* cell = cellAtColumn(tag))
        cell->setChecked(true);
}

bool PLInsprectorMatrix::eventFilter(QObject* watched, QEvent* event)
{
    // Recorded at the press because the click comes at the release, when Alt may already be up.
    // The event is passed on, so the button still works.
    if (event->type() == QEvent::MouseButtonPress)
        m_altClick = static_cast<QMouseEvent*>(event)->modifiers() & Qt::AltModifier;
    return QWidget::eventFilter(watched, event);
}

void PLInsprectorMatrix::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRect(event->rect());
    // Behind the cells: the normal bands, or the Column/Row/Cell button's while it is
    // pressed or chosen.
    PLInsprectorMatrixCell::State state = PLInsprectorMatrixCell::State::Normal;
    if (PLInsprectorMatrixCell* cell = cellAtColumn(selectedTag()); cell && cell->tag() == 6)
        state = cell->isDown() ? PLInsprectorMatrixCell::State::Pressed
                               : PLInsprectorMatrixCell::State::Selected;
    // The cells are children and paint over this, so it shows just where no cell lies.
    PLInsprectorMatrixCell::paintBands(painter, rect(), state);
}
