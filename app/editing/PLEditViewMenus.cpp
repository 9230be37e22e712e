/*
 * Builds and shows the context menus of an edit view for cells, graphics and the column and row
 * headers. Each menu is described by a list of entries and filled with copies of main-menu items
 * found by name, then kept in a member for the view's lifetime. A right click finds the cell or
 * line under it, ends any input, makes this the document's edit view and adjusts the selection
 * before it returns the menu. Because the menus are reused, popUpMenu validates the originals and
 * then the copies each time, just before showing them.
 */
#include "PLEditView.h"

#include "PLDocument.h"
#include "PLDocumentWindow.h"
#include "PLLocalizedFormat.h"
#include "PLMainMenu.h"
#include "PLMenuAddOn.h"
#include "PLMenuValidation.h"
#include "TSClipView.h"
#include "TSSelection.h"
#include "TSSheet.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>

namespace {

// Null without a document or before it has a window; the menu builders check for that.
QMenuBar* mainMenuOf(const PLDocument* document)
{
    return document && document->mainWindow() ? document->mainWindow()->menuBar() : nullptr;
}

// What a menu is built from: a copied main-menu item, a separator, a copied main-menu
// submenu, or a submenu of its own holding copied items.
struct Entry {
    enum Kind { Item, Separator, MainSubmenu, OwnSubmenu } kind;
    const char* name = nullptr;
    // Read for OwnSubmenu alone; the other kinds leave it empty.
    QList<const char*> items = {};
};

// The bar must not be null. A name that the main menu does not have is skipped silently, so a
// misspelt entry shows up only as a missing item.
void addEntries(QMenu* menu, QMenuBar* bar, const QList<Entry>& entries)
{
    for (const Entry& entry : entries) {
        switch (entry.kind) {
        case Entry::Separator:
            menu->addSeparator();
            break;
        case Entry::Item:
            if (QAction* original = PLMenuAddOn::menuItemForAction(QString::fromLatin1(entry.name), bar->actions()))
                menu->addAction(PLMenuAddOn::duplicate(original, menu));
            break;
        case Entry::MainSubmenu:
            if (auto* submenu = bar->findChild<QMenu*>(QString::fromLatin1(entry.name)))
                menu->addMenu(PLMenuAddOn::duplicate(submenu, menu));
            break;
        case Entry::OwnSubmenu: {
            QMenu* submenu = menu->addMenu(PLLocalizedString(QString::fromUtf8(entry.name)));
            QList<Entry> items;
            // An empty name in the list becomes a separator. The items form an entry list of their
            // own, which the recursive call adds to the submenu.
            for (const char* item : entry.items)
                items.append(*item ? Entry{Entry::Item, item} : Entry{Entry::Separator});
            addEntries(submenu, bar, items);
            break;
        }
        }
    }
}

// Lists a submenu's own action first and then its contents, to any depth, so that validation
// reaches nested items as well.
QList<QAction*> allItems(const QMenu* menu)
{
    QList<QAction*> items;
    for (QAction* action : menu->actions()) {
        items.append(action);
        if (action->menu())
            items.append(allItems(action->menu()));
    }
    return items;
}

// The owner is the menu's parent and deletes it. Without a menu bar the menu stays empty, as there
// is nothing to copy.
QMenu* newContextMenu(QWidget* owner, QMenuBar* bar, const QList<Entry>& entries)
{
    auto* menu = new QMenu(owner);
    PLMenuValidation::markContextMenu(menu);
    if (bar)
        addEntries(menu, bar, entries);
    return menu;
}

// Both ends are inclusive. A selection of whole lines starts at -1, which is raised to 0: for -1
// to 5, index 0 is inside but -1 is not.
bool contains(int from, int to, int index)
{
    return index >= std::max(from, 0) && index <= to;
}

const Entry separator{Entry::Separator};

} // namespace

// Built on the first call; later calls return the same menu, so changing the entries has no effect
// on one already made.
QMenu* PLEditView::defaultCellMenu()
{
    if (!m_cellMenu)
        m_cellMenu = newContextMenu(this, mainMenuOf(m_document), {
            {Entry::Item, "copySpecial"},
            {Entry::Item, "pasteSpecial"},
            {Entry::OwnSubmenu, "Delete", {"deleteAll", "deleteContent", "deleteFormat", "deleteComment", "", "deleteColumn", "deleteRow"}},
            {Entry::OwnSubmenu, "Delete Cells", {"deleteCellsAndShiftCellsLeft", "deleteCellsAndShiftCellsUp"}},
            separator,
            {Entry::Item, "sort"},
            {Entry::MainSubmenu, "fillMenu"},
            separator,
            {Entry::OwnSubmenu, "Insert", {"insertColumn", "insertRow"}},
            {Entry::OwnSubmenu, "Insert Cells", {"insertCellsAndShiftCellsRight", "insertCellsAndShiftCellsDown"}},
            separator,
            {Entry::MainSubmenu, "fontMenu"},
            {Entry::MainSubmenu, "textMenu"},
            {Entry::OwnSubmenu, "Cells", {"mergeCells", "splitMergedCells", "toggleCellLocked"}},
            separator,
            {Entry::Item, "copyStyle"},
            {Entry::Item, "pasteStyle"},
            separator,
            {Entry::Item, "newStyle"},
        });
    return m_cellMenu;
}

QMenu* PLEditView::defaultGraphicMenu()
{
    if (!m_graphicMenu) {
        QMenuBar* bar = mainMenuOf(m_document);
        m_graphicMenu = newContextMenu(this, bar, {
            {Entry::Item, "bringForward"},
            {Entry::Item, "bringToFront"},
            {Entry::Item, "sendBackward"},
            {Entry::Item, "sendToBack"},
            separator,
            {Entry::MainSubmenu, "alignObjectsMenu"},
            {Entry::MainSubmenu, "distributeObjectsMenu"},
            separator,
        });
        // Its title comes from validation, which counts the selected graphics.
        if (QAction* original = bar ? PLMenuAddOn::menuItemForAction(QStringLiteral("deleteGraphic"), bar->actions()) : nullptr) {
            QAction* remove = PLMenuAddOn::duplicate(original, m_graphicMenu);
            remove->setText(QString());
            // Two actions with one key sequence are ambiguous to Qt, so the copy must not compete
            // for the keys of the original.
            remove->setShortcut(QKeySequence());
            m_graphicMenu->addAction(remove);
        }
        // Added in a second step so that these items follow the delete item.
        if (bar)
            addEntries(m_graphicMenu, bar, {{Entry::Item, "duplicate"}, separator, {Entry::Item, "editLinkBackItem"}});
    }
    return m_graphicMenu;
}

// The header menus differ only in their axis.
static QList<Entry> lineMenuEntries(bool columns)
{
    // For columns the list starts with insertColumn and deleteColumn, for rows with insertRow and
    // deleteRow; both share the order and the duplicate item.
    return {
        {Entry::Item, columns ? "insertColumn" : "insertRow"},
        {Entry::Item, columns ? "deleteColumn" : "deleteRow"},
        separator,
        {Entry::Item, "duplicate"},
        separator,
        {Entry::Item, columns ? "setOptimalColumnWidth" : "setAutomaticHeight"},
        {Entry::Item, columns ? "columnHidden" : "rowHidden"},
        {Entry::Item, columns ? "columnPageBreak" : "rowPageBreak"},
    };
}

QMenu* PLEditView::defaultColumnHeaderMenu()
{
    if (!m_columnHeaderMenu)
        m_columnHeaderMenu = newContextMenu(this, mainMenuOf(m_document), lineMenuEntries(true));
    return m_columnHeaderMenu;
}

QMenu* PLEditView::defaultRowHeaderMenu()
{
    if (!m_rowHeaderMenu)
        m_rowHeaderMenu = newContextMenu(this, mainMenuOf(m_document), lineMenuEntries(false));
    return m_rowHeaderMenu;
}

// Returns the menu for a right click on a cell, or null when none should appear: without a data
// source or selection, outside the sheet, or when ending the input switched sheets.
QMenu* PLEditView::menuForEvent(QPointF widgetPosition)
{
    TSViewDataSource* source = dataSource();
    if (!source || !selection())
        return nullptr;
    const _TSPoint cell = convertPoint(viewPoint(widgetPosition), true);
    if (cell.row < 0 || cell.row > source->maxRows() || cell.column < 0 || cell.column > source->maxColumns())
        return nullptr;
    // Input is ended before the selection is touched, so that it is stored for the cell where it
    // was typed.
    if (endInputAndSwitchSheet(false))
        return nullptr;
    if (m_document)
        m_document->setEditView(this);
    const _TSPoint from = selection()->from();
    const _TSPoint to = selection()->to();
    // A click inside the selection keeps it, so that the menu acts on all of it.
    if (selection()->isEmpty() || !contains(from.column, to.column, cell.column) || !contains(from.row, to.row, cell.row))
        setSelectionTo(cell);
    return defaultCellMenu();
}

QMenu* PLEditView::menuForEventInColumnHeader(QWidget* header, QPointF globalPosition)
{
    return menuForEventInHeader(header, globalPosition, true);
}

QMenu* PLEditView::menuForEventInRowHeader(QWidget* header, QPointF globalPosition)
{
    return menuForEventInHeader(header, globalPosition, false);
}

// Shared by both headers: finds the line under the pointer, selects it unless it is already within
// the selection, and returns the menu for that axis.
QMenu* PLEditView::menuForEventInHeader(QWidget* header, QPointF globalPosition, bool columns)
{
    TSViewDataSource* source = dataSource();
    if (!source || !selection())
        return nullptr;
    // A click on a resize edge counts for the line before it, as a press there does.
    const Qt::CursorShape shape = header->cursor().shape();
    // The position was passed by value, so the shift of two pixels does not affect where the menu
    // opens.
    if (columns && (shape == Qt::SplitHCursor || shape == Qt::SizeHorCursor))
        globalPosition.rx() -= 2;
    if (!columns && (shape == Qt::SplitVCursor || shape == Qt::SizeVerCursor))
        globalPosition.ry() -= 2;
    // The tracking members are borrowed so that trackedPoint converts the position as it does in a
    // header drag. They are reset right after, or the view would seem to be in the middle of such
    // a drag.
    m_trackSource = header;
    m_trackGlobal = globalPosition;
    m_tracking = columns ? Tracking::Columns : Tracking::Rows;
    const TSPointF point = trackedPoint();
    m_tracking = Tracking::None;
    m_trackSource = nullptr;
    const _TSPoint hit = convertPoint(point, true);
    const int index = columns ? hit.column : hit.row;
    if (index < 0 || index > (columns ? source->maxColumns() : source->maxRows()))
        return nullptr;
    if (endInputAndSwitchSheet(false))
        return nullptr;
    if (m_document)
        m_document->setEditView(this);
    const _TSPoint from = selection()->from();
    const _TSPoint to = selection()->to();
    // Only the header's own axis is compared. With columns 2 to 4 selected over a few rows, a
    // click on the header of column 3 keeps that selection.
    const bool inside = !selection()->isEmpty()
        && (columns ? contains(from.column, to.column, index) : contains(from.row, to.row, index));
    if (!inside) {
        if (columns) {
            // Selects the whole line, starting at -1 on the other axis: column 3 runs from (3, -1)
            // to (3, maxRows).
            setSelectionFrom({index, -1}, {index, source->maxRows()});
            scrollToCell({index, -1});
        } else {
            setSelectionFrom({-1, index}, {source->maxColumns(), index});
            scrollToCell({-1, index});
        }
    }
    return columns ? defaultColumnHeaderMenu() : defaultRowHeaderMenu();
}

// Accepts null, which the menuForEvent methods return when there is nothing to show.
void PLEditView::popUpMenu(QMenu* menu, QPoint globalPosition)
{
    if (!menu)
        return;
    // The copies run their originals, which must be enabled as well.
    if (m_document && m_document->mainWindow())
        PLMainMenu::validate(m_document->mainWindow()->actions(), m_document);
    PLMenuValidation::validateActions(allItems(menu), m_document);
    // This returns while the menu is still open, so the menu must outlive the call; the cached
    // ones do, being children of the view.
    menu->popup(globalPosition);
}

void PLEditView::contextMenuEvent(QContextMenuEvent* event)
{
    popUpMenu(menuForEvent(event->pos()), event->globalPos());
    // Accepted even when no menu was shown, so that Qt does not pass the event on to the parent
    // widget.
    event->accept();
}
