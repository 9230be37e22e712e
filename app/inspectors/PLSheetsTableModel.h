#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <functional>
#include <memory>

class PLSheetProxy;

// The Document pane's sheet list: one proxy per sheet in sheet order, its name editable, and
// a row dragged between two others moves its sheet there. The drag carries only the row's
// index, under a type of the list's own, so nothing from outside can be dropped.
class PLSheetsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static const QString ReorderType;

    explicit PLSheetsTableModel(QObject* parent = nullptr);
    ~PLSheetsTableModel() override;

    const QList<std::shared_ptr<PLSheetProxy>>& proxies() const { return m_proxies; }
    void setProxies(QList<std::shared_ptr<PLSheetProxy>> proxies);
    PLSheetProxy* proxyAt(int row) const;
    // The names were changed elsewhere.
    void namesChanged();
    // Asked to move the sheet of row `from` to the place before row `to` (the row count: last).
    void setMoveHandler(std::function<void(int from, int to)> handler) { m_move = std::move(handler); }

    // A drop between rows is accepted unless it leaves the row where it is (above itself or
    // above the row right below it).
    static bool acceptsDrop(int dragged, int target, int rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) override;

private:
    // The row a drop lands before, or -1 for a drop onto a row.
    int targetRow(int row, const QModelIndex& parent) const;
    static int draggedRow(const QMimeData* data);

    QList<std::shared_ptr<PLSheetProxy>> m_proxies;
    std::function<void(int, int)> m_move;
};
