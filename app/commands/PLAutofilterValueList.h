#pragma once

#include <QStringList>
#include <QWidget>

class QLineEdit;
class QListView;
class QModelIndex;
class QSortFilterProxyModel;
class QStringListModel;

// A long list of a column's values for the autofilter's pop-up: a search field above a
// scrolling list, so that thousands of values never become thousands of menu items. A value
// is chosen with a click or Return; `chosen` gives its place in the titles.
class PLAutofilterValueList : public QWidget {
    Q_OBJECT
public:
    explicit PLAutofilterValueList(const QStringList& titles, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    QListView* listView() const { return m_list; }
    // The titles the search leaves, in order.
    int shownCount() const;
    QString shownTitle(int row) const;
    // Chooses the shown row as a click would.
    void choose(int row);

signals:
    void chosen(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseIndex(const QModelIndex& index);

    QStringListModel* m_model;
    QSortFilterProxyModel* m_shown;
    QLineEdit* m_search;
    QListView* m_list;
};
