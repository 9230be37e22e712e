#pragma once

#include <QAbstractListModel>

// The names the sort dialog's key pop-ups offer: a run of consecutive rows or columns, named
// when shown, so that a key list over many lines costs nothing until a pop-up opens.
class PLSortKeyModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // `count` lines from `first`, as row names ("1", "2") or column names ("A", "B").
    void setLines(bool rows, int first, int count);
    bool rows() const { return m_rows; }
    int first() const { return m_first; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QString name(int position) const;

private:
    bool m_rows = false;
    int m_first = 0;
    int m_count = 0;
};
