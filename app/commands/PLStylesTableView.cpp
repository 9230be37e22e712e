/*
 * Turns clicks in the styles list into document commands and draws the marker over the row under
 * the pointer. A change of selection by the user runs through selectionDidChange() to the
 * document's perform(), whereas reload() and showRow() raise m_showingRow around their work so
 * that no style is applied. Both ways of opening the row menu go through menuForRow(), which notes
 * the row in m_popUpRow; the menu's validation and its actions read it from there. The highlighted
 * cell is a separate state, set by pointer movement and read in paintEvent().
 */
#include "PLStylesTableView.h"

#include "PLDocument.h"
#include "PLDocumentWindow.h"
#include "PLLocalizedFormat.h"
#include "PLNamedStyle.h"
#include "PLNamedStyleCommands.h"
#include "PLStyleLibrary.h"
#include "PLStylesTableModel.h"
#include "TSStyle.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int MarkerColumn = 1;
constexpr int MarkerWidth = 22;
} // namespace

PLStylesTableView::PLStylesTableView(PLDocument* document, QWidget* parent)
    : QTableView(parent), m_document(document), m_model(new PLStylesTableModel(document, this))
{
    setObjectName(QStringLiteral("stylesTable"));
    setModel(m_model);
    setFocusPolicy(Qt::NoFocus);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // With no triggers, an edit starts through edit(), which editSelectedName() calls; a double
    // click on a name opens nothing.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    // Without tracking, move events would arrive just while a button is held and the marker would
    // not follow the pointer.
    setMouseTracking(true);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(MarkerColumn, QHeaderView::Fixed);
    horizontalHeader()->resizeSection(MarkerColumn, MarkerWidth);
    // Connected after setModel(), which gives the view a new selection model; a later setModel()
    // would leave this connection on the old one.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionDidChange(); });
}

PLStylesTableView::~PLStylesTableView() = default;

void PLStylesTableView::reload()
{
    // Held across the reset so that a selection change caused by it is not taken for the user's
    // choice.
    m_showingRow = true;
    m_model->reload();
    m_showingRow = false;
}

int PLStylesTableView::selectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void PLStylesTableView::showRow(int row)
{
    m_showingRow = true;
    // The row count comes from the library as it is now, so a row past its end clears the
    // selection, just as -1 does.
    if (row < 0 || row >= m_model->rowCount())
        clearSelection();
    else
        selectionModel()->select(m_model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_showingRow = false;
}

void PLStylesTableView::editSelectedName()
{
    const int row = selectedRow();
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The permission is needed just while edit() opens the editor, since that is when the view
    // asks flags(). It can be withdrawn straight after: setData() does not test the editable row,
    // so the finished name is still accepted.
    m_model->setEditableRow(row);
    const QModelIndex index = m_model->index(row, 0);
    edit(index);
    m_model->setEditableRow(-1);
}

void PLStylesTableView::selectionDidChange()
{
    const int row = selectedRow();
    // Passes over selections made by showRow() or reload(), a cleared selection, and changes made
    // while the inspector is being brought up to date; applying a style then would alter cells the
    // user did not touch.
    if (m_showingRow || row < 0 || !m_document || m_document->isUpdatingInspector())
        return;
    const QList<Ref<PLNamedStyle>> entries = PLStyleLibrary::entries(m_document->document());
    if (row >= entries.size())
        return;
    // Owned here and by the closure, so the style outlives a change to the library during the
    // command.
    Ref<TSStyle> style(entries[row]->style());
    QPointer<PLDocument> document = m_document;
    document->perform([document, style] { PLNamedStyleCommands::setStyle(document, style.get()); });
    // Tested again because the guarded pointer turns null if the document is destroyed during
    // perform().
    if (document && document->mainWindow())
        document->mainWindow()->focusSheet();
}

void PLStylesTableView::mouseOverRow(int row, int column)
{
    if (row == m_highlightRow && column == m_highlightColumn)
        return;
    m_highlightRow = row;
    m_highlightColumn = column;
    // The whole viewport is repainted because the marker has to vanish from the old row as well as
    // appear in the new one.
    viewport()->update();
}

void PLStylesTableView::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        mouseOverRow(index.row(), index.column());
    else
        mouseOverRow(-1, -1);
    QTableView::mouseMoveEvent(event);
}

void PLStylesTableView::leaveEvent(QEvent* event)
{
    mouseOverRow(-1, -1);
    QTableView::leaveEvent(event);
}

void PLStylesTableView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Below the last row nothing changes.
    if (!index.isValid())
        return;
    // Returns without the base class, so opening the menu from the marker neither selects the row
    // nor applies its style.
    if (index.column() == MarkerColumn && event->button() == Qt::LeftButton) {
        if (QMenu* menu = menuForRow(index.row()))
            menu->popup(event->globalPosition().toPoint());
        return;
    }
    // The base class would select the row, and so apply its style; the menu itself comes from
    // contextMenuEvent().
    if (event->button() == Qt::RightButton)
        return;
    QTableView::mousePressEvent(event);
}

void PLStylesTableView::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (QMenu* menu = index.isValid() ? menuForRow(index.row()) : nullptr)
        menu->popup(event->globalPos());
}

// The menu is built on first use and then shared by the rows. The actions read m_popUpRow when
// they fire, not when they are made, so it must be set on each call, and before validateMenu(),
// which reads it too.
QMenu* PLStylesTableView::menuForRow(int row)
{
    if (!isEnabled() || row < 0 || !m_document)
        return nullptr;
    m_popUpRow = row;
    if (!m_menu) {
        m_menu = new QMenu(this);
        m_menu->setObjectName(QStringLiteral("stylesTableMenu"));
        QPointer<PLDocument> document = m_document;
        auto add = [this, document](const char* name, const char* title, std::function<void(PLDocument*, int)> run) {
            QAction* item = m_menu->addAction(PLLocalizedString(QString::fromLatin1(title)));
            item->setObjectName(QString::fromLatin1(name));
            connect(item, &QAction::triggered, this, [this, document, run] {
                if (document)
                    document->perform([this, document, run] { run(document, m_popUpRow); });
            });
        };
        add("redefineStyle", "Redefine Style", PLNamedStyleCommands::redefineStyleAtIndex);
        m_menu->addSeparator();
        // Ignores the row passed in and edits the selected one; validateMenu() enables the item
        // just when the two are the same.
        add("renameStyle", "Rename Style", [this](PLDocument*, int) { editSelectedName(); });
        add("deleteStyle", "Delete Style", PLNamedStyleCommands::deleteStyleAtIndex);
        m_menu->addSeparator();
        add("useForNewSheets", "Style for new Documents", PLNamedStyleCommands::useStyleAtIndexForNewSheets);
    }
    validateMenu();
    return m_menu;
}

// Row 0, the Default entry, can be neither renamed nor deleted. For example, a menu on row 2 with
// row 2 selected offers rename, delete and use for new sheets; with row 1 selected it offers
// delete alone; with nothing selected it offers redefine and delete. An item whose object name is
// not listed here is disabled, so a new item needs its own branch.
void PLStylesTableView::validateMenu()
{
    const int selected = selectedRow();
    for (QAction* item : m_menu->actions()) {
        const QString name = item->objectName();
        if (name == QLatin1String("redefineStyle"))
            item->setEnabled(selected < 0);
        else if (name == QLatin1String("renameStyle"))
            item->setEnabled(m_popUpRow > 0 && selected == m_popUpRow);
        else if (name == QLatin1String("deleteStyle"))
            item->setEnabled(m_popUpRow > 0);
        else if (name == QLatin1String("useForNewSheets"))
            item->setEnabled(m_popUpRow >= 0 && selected == m_popUpRow);
        else if (!item->isSeparator())
            item->setEnabled(false);
    }
}

void PLStylesTableView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    // The highlight can outlast its row when the library shrinks, so it is checked against the
    // present count.
    if (m_highlightRow < 0 || m_highlightRow >= m_model->rowCount())
        return;
    // The marker: a small round button with a downward arrow, darker over its column.
    const QRect cell = visualRect(m_model->index(m_highlightRow, MarkerColumn));
    // At most 14 pixels, less in low rows: a cell 16 pixels high gives a side of 12, which leaves
    // 2 above and below.
    const int side = std::min(cell.height() - 4, 14);
    const QRectF circle(cell.center().x() - side / 2.0, cell.center().y() - side / 2.0, side, side);
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rollOver = m_highlightColumn == MarkerColumn;
    painter.setPen(Qt::NoPen);
    painter.setBrush(rollOver ? QColor(90, 90, 90) : QColor(150, 150, 150));
    painter.drawEllipse(circle);
    QPainterPath arrow;
    const QPointF c = circle.center();
    // A side of 14 gives a = 3.5: an arrow 7 wide, from 1.75 above the centre to 2.625 below it.
    const qreal a = side / 4.0;
    arrow.moveTo(c.x() - a, c.y() - a / 2);
    arrow.lineTo(c.x() + a, c.y() - a / 2);
    arrow.lineTo(c.x(), c.y() + a * 0.75);
    arrow.closeSubpath();
    painter.setBrush(Qt::white);
    painter.drawPath(arrow);
}
