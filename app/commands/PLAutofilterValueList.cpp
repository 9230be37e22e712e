/*
 * Narrows a list of titles with a search text and reports the picked one by its place in the
 * unfiltered list. The typed text filters the proxy model, the view shows the rows that remain,
 * and clicks, Return and choose() all end in chooseIndex(), which maps the row back before it
 * emits chosen. Rows given to shownTitle() and choose() count in the filtered list, so their
 * meaning changes with the search text.
 */
#include "PLAutofilterValueList.h"

#include "PLLocalizedFormat.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QVBoxLayout>
#include <algorithm>

PLAutofilterValueList::PLAutofilterValueList(const QStringList& titles, QWidget* parent)
    : QWidget(parent)
    , m_model(new QStringListModel(titles, this))
    , m_shown(new QSortFilterProxyModel(this))
    , m_search(new QLineEdit)
    , m_list(new QListView)
{
    setObjectName(QStringLiteral("autofilterValueList"));
    m_shown->setSourceModel(m_model);
    m_shown->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_search->setObjectName(QStringLiteral("autofilterSearchField"));
    m_search->setPlaceholderText(PLLocalizedString(QStringLiteral("Search")));
    m_search->setClearButtonEnabled(true);
    m_list->setObjectName(QStringLiteral("autofilterValues"));
    m_list->setModel(m_shown);
    // Every row is one line high: the list lays out its rows without measuring them all.
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMinimumSize(220, 260);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(m_search);
    layout->addWidget(m_list);
    // The first remaining row becomes current after each change of the text, so Return has a row
    // to choose; with no match left it does nothing.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_shown->setFilterFixedString(text);
        if (m_shown->rowCount() > 0)
            m_list->setCurrentIndex(m_shown->index(0, 0));
    });
    connect(m_list, &QListView::clicked, this, &PLAutofilterValueList::chooseIndex);
    connect(m_search, &QLineEdit::returnPressed, this, [this] { chooseIndex(m_list->currentIndex()); });
    m_search->installEventFilter(this);
    m_list->installEventFilter(this);
}

int PLAutofilterValueList::shownCount() const
{
    return m_shown->rowCount();
}

QString PLAutofilterValueList::shownTitle(int row) const
{
    return m_shown->index(row, 0).data().toString();
}

void PLAutofilterValueList::choose(int row)
{
    chooseIndex(m_shown->index(row, 0));
}

void PLAutofilterValueList::chooseIndex(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // With the titles A, B, AB and the search "b", AB is shown row 1, but 2 is sent.
    emit chosen(m_shown->mapToSource(index).row());
}

bool PLAutofilterValueList::eventFilter(QObject* watched, QEvent* event)
{
    // The arrows walk the list while the search field keeps the keyboard; Return chooses.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Without a current row, Down gives 0, and Up gives -2, which is raised to 0.
        const int row = m_list->currentIndex().isValid() ? m_list->currentIndex().row() : -1;
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
            const int next = std::clamp(row + (key->key() == Qt::Key_Down ? 1 : -1), 0, m_shown->rowCount() - 1);
            if (m_shown->rowCount() > 0)
                m_list->setCurrentIndex(m_shown->index(next, 0));
            // The key stops here, or the list would move its current row a second time.
            return true;
        }
        // Return in the search field passes through to its returnPressed signal.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && watched == m_list) {
            chooseIndex(m_list->currentIndex());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
