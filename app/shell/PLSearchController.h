#pragma once

#include "RefCounted.h"
#include "TSSearchDelegate.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class PLDocument;
class PLSearchResults;
class QAction;
class QLineEdit;
class QMenu;
class QSplitter;
class QTableView;
class QToolBar;
class QWidget;
class TSSearch;

// The toolbar search of a document: typing into the search field searches the workbook's
// displayed values, formulas and comments (ignoring case) in the background and lists the
// hits in a pane above the sheets; choosing a hit shows its cell. The engine searches a
// snapshot of the texts on a worker and hands the hits back on the main thread; each run
// has a generation, so nothing a stopped run found shows up later. The field's menu holds
// the options and the recent searches (kept in the user defaults).
class PLSearchController : public QObject, private TSSearchDelegate {
    Q_OBJECT
public:
    static PLSearchController* of(PLDocument* document);
    ~PLSearchController() override;

    static inline const QString RecentSearchesKey = QStringLiteral("RecentSearches");
    static constexpr int MaximumRecents = 10;

    // Puts the search field at the end of the window's toolbar (again once the toolbar dropped
    // it); the toolbar's item for it, none while the field is shown already.
    QAction* installInToolbar(QToolBar* toolbar);

    QLineEdit* searchField() const;
    QMenu* searchMenu() const;
    QTableView* resultTable() const;
    QWidget* resultView() const;
    QSplitter* splitView() const;
    PLSearchResults* results() const { return m_results; }
    bool isResultPaneShown() const;

    // A text shows the pane and starts the search; an empty one stops it and hides the pane.
    void searchUsingSearchString(const QString& string);
    void beginSearchWithString(const QString& string);
    // Stops a running search; afterwards none of its hits is shown.
    void stopSearch();
    bool isSearching() const;

    bool searchDocument() const { return m_searchDocument; }
    bool searchInValues() const { return m_searchInValues; }
    bool searchInFormulas() const { return m_searchInFormulas; }
    bool searchInComments() const { return m_searchInComments; }
    // The menu's toggles: the option flips and a search with text in the field starts again.
    void toggleSearchDocument();
    void toggleSearchInValues();
    void toggleSearchInFormulas();
    void toggleSearchInComments();

    QStringList recentSearches() const;
    void addRecentSearch(const QString& string);
    void clearRecentSearches();

    // Shows a hit's cell: nothing without a sheet; a line that is gone selects nothing.
    void selectSheet(TSSheet* sheet, TSColumn* column, TSRow* row);

signals:
    void searchFinished();

private:
    explicit PLSearchController(PLDocument* document);
    void foundString(const QString& string, TSSheet* sheet, TSColumn* column, TSRow* row, const QString& value,
                     const QString& content) override;
    void searchDidFinish(TSSearch* search) override;
    void buildSplitView();
    void showResultPane(bool show);
    void rebuildMenu();
    void toggle(bool& option, QAction* item);
    void documentClosed();

    QPointer<PLDocument> m_document;
    QPointer<QLineEdit> m_searchField;
    QPointer<QMenu> m_searchMenu;
    QPointer<QSplitter> m_splitView;
    QPointer<QWidget> m_resultView;
    QPointer<QTableView> m_resultTable;
    PLSearchResults* m_results = nullptr;
    Ref<TSSearch> m_search;
    // The results' generation of the running search; 0 once stopped.
    unsigned m_generation = 0;
    bool m_searching = false;
    bool m_searchDocument = true;
    bool m_searchInValues = true;
    bool m_searchInFormulas = true;
    bool m_searchInComments = true;
};
