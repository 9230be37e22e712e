/*
 * Presents a flat, one-column list of sheet proxies to a view and turns edits and drags into
 * requests. Names are read from the proxies on demand, so nothing is cached here and namesChanged
 * only has to tell the view to read again. A drag travels as the row number in text form;
 * canDropMimeData and dropMimeData both decode it with draggedRow and locate the gap with
 * targetRow. The model never reorders m_proxies itself: the move handler does the work, and
 * setProxies brings in the new order.
 */
#include "PLSheetsTableModel.h"

#include "PLLocalizedFormat.h"
#include "PLSheetProxy.h"
#include "TSSheet.h"

#include <QMimeData>

const QString PLSheetsTableModel::ReorderType = QStringLiteral("PLReorderSheetsPboardType");

PLSheetsTableModel::PLSheetsTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

PLSheetsTableModel::~PLSheetsTableModel() = default;

void PLSheetsTableModel::setProxies(QList<std::shared_ptr<PLSheetProxy>> proxies)
{
    // The swap has to sit between the two reset calls, since a view may not read rows while the
    // list changes. Indexes and proxyAt pointers obtained earlier should not be kept past it.
    beginResetModel();
    m_proxies = std::move(proxies);
    endResetModel();
}

PLSheetProxy* PLSheetsTableModel::proxyAt(int row) const
{
    return row >= 0 && row < m_proxies.size() ? m_proxies[row].get() : nullptr;
}

void PLSheetsTableModel::namesChanged()
{
    // With no rows the last index would be row -1, so an empty list emits nothing.
    if (!m_proxies.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_proxies.size()) - 1, 0), {Qt::DisplayRole, Qt::EditRole});
}

bool PLSheetsTableModel::acceptsDrop(int dragged, int target, int rows)
{
    // Targets are gaps, so one more target exists than rows. With 4 rows and row 1 dragged, gaps 1
    // and 2 leave it in place and are refused, while 0, 3 and 4 are accepted.
    return dragged >= 0 && dragged < rows && target >= 0 && target <= rows && target != dragged && target != dragged + 1;
}

int PLSheetsTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_proxies.size());
}

int PLSheetsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant PLSheetsTableModel::data(const QModelIndex& index, int role) const
{
    const PLSheetProxy* proxy = index.isValid() ? proxyAt(index.row()) : nullptr;
    if (proxy && (role == Qt::DisplayRole || role == Qt::EditRole))
        return proxy->name();
    return {};
}

bool PLSheetsTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    PLSheetProxy* proxy = index.isValid() && role == Qt::EditRole ? proxyAt(index.row()) : nullptr;
    if (!proxy)
        return false;
    // A refused name leaves the old one, which the row shows again.
    proxy->setName(value.toString());
    // Every row is announced, not just the edited one, and true is returned even if the name was
    // refused.
    namesChanged();
    return true;
}

QVariant PLSheetsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
        return PLLocalizedString(QStringLiteral("Sheets"));
    return {};
}

Qt::ItemFlags PLSheetsTableModel::flags(const QModelIndex& index) const
{
    // The invalid index is the space between and below the rows. Rows themselves lack the drop
    // flag, so a drop can't land on one.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    // A locked sheet's name is not edited here, as Format > Sheet > Rename refuses it.
    const PLSheetProxy* proxy = proxyAt(index.row());
    const bool locked = proxy && proxy->sheet() && proxy->sheet()->isLocked();
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | (locked ? Qt::NoItemFlags : Qt::ItemIsEditable);
}

Qt::DropActions PLSheetsTableModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions PLSheetsTableModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

QStringList PLSheetsTableModel::mimeTypes() const
{
    return {ReorderType};
}

QMimeData* PLSheetsTableModel::mimeData(const QModelIndexList& indexes) const
{
    // Only the first dragged row counts.
    if (indexes.isEmpty() || !indexes.first().isValid())
        return nullptr;
    auto* data = new QMimeData;
    data->setData(ReorderType, QByteArray::number(indexes.first().row()));
    return data;
}

int PLSheetsTableModel::draggedRow(const QMimeData* data)
{
    if (!data || !data->hasFormat(ReorderType))
        return -1;
    bool ok = false;
    const int row = data->data(ReorderType).toInt(&ok);
    // The -1 for foreign or unreadable data fails the range check in acceptsDrop, so callers need
    // no check of their own.
    return ok ? row : -1;
}

int PLSheetsTableModel::targetRow(int row, const QModelIndex& parent) const
{
    if (parent.isValid())
        return -1;
    // Below the last row, where the list has no row left.
    return row < 0 ? int(m_proxies.size()) : row;
}

bool PLSheetsTableModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int, const QModelIndex& parent) const
{
    return action == Qt::MoveAction && acceptsDrop(draggedRow(data), targetRow(row, parent), int(m_proxies.size()));
}

bool PLSheetsTableModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent)
{
    // Checking again here ensures that the handler gets a row and a gap within the current list.
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    if (m_move)
        m_move(draggedRow(data), targetRow(row, parent));
    // The list is rebuilt from the workbook; the view must not take the dragged row out.
    return false;
}
