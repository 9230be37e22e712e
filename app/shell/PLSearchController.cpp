/*
 * Carries a search from the toolbar field to the selected cell. A change of the field's text
 * reaches searchUsingSearchString(), which shows the pane and starts a TSSearch; that reports
 * through foundString() and searchDidFinish(), which fill the model behind the result table.
 * Picking a row there ends in selectSheet(). Each new run first stops the one before it. The field
 * belongs to the toolbar and the splitter changes parents as the pane comes and goes, so widgets
 * are held in QPointers, which turn null when an owner deletes them.
 */
#include "PLSearchController.h"

#include "PLDocument.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLLocalizedFormat.h"
#include "PLSearchContextDelegate.h"
#include "PLSearchResults.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSRow.h"
#include "TSSearch.h"
#include "TSSheet.h"
#include "UserDefaults.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

// The controller is a direct child of its document, so looking among the children finds the one
// made earlier, and it is deleted along with the document. The first call creates it.
PLSearchController* PLSearchController::of(PLDocument* document)
{
    if (auto* found = document->findChild<PLSearchController*>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new PLSearchController(document);
}

PLSearchController::PLSearchController(PLDocument* document)
    : QObject(document)
    , m_document(document)
{
    m_results = new PLSearchResults(this);
    // Before the model goes to the close worker, nothing here may hold on to it.
    connect(document, &PLDocument::closed, this, &PLSearchController::documentClosed);
}

// The search reports to this object, so it has to end before the object goes. A splitter with a
// parent is deleted by that parent; a hidden one has none and is deleted here.
PLSearchController::~PLSearchController()
{
    stopSearch();
    if (m_splitView && !m_splitView->parentWidget())
        delete m_splitView.data();
}

QLineEdit* PLSearchController::searchField() const
{
    return m_searchField;
}

QMenu* PLSearchController::searchMenu() const
{
    return m_searchMenu;
}

QTableView* PLSearchController::resultTable() const
{
    return m_resultTable;
}

QWidget* PLSearchController::resultView() const
{
    return m_resultView;
}

QSplitter* PLSearchController::splitView() const
{
    return m_splitView;
}

void PLSearchController::documentClosed()
{
    // An empty text takes the usual way out: the run stops, the sheet area returns to its place in
    // the window and the rows go, along with the references they hold to sheets, columns and rows.
    searchUsingSearchString(QString());
    m_search = nullptr;
    m_results->clear();
    if (m_splitView && !m_splitView->parentWidget())
        delete m_splitView.data();
}

QAction* PLSearchController::installInToolbar(QToolBar* toolbar)
{
    // The pointer turns null when the toolbar deletes the field, and only then can a new field be
    // installed.
    if (!toolbar || m_searchField)
        return nullptr;
    m_searchField = new QLineEdit(toolbar);
    m_searchField->setObjectName(QStringLiteral("toolbarSearchField"));
    m_searchField->setPlaceholderText(PLLocalizedString(QStringLiteral("Search")));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setMinimumWidth(50);
    m_searchField->setMaximumWidth(225);
    m_searchMenu = new QMenu(PLLocalizedString(QStringLiteral("Search Menu")), m_searchField);
    m_searchMenu->setObjectName(QStringLiteral("searchMenu"));
    connect(m_searchMenu, &QMenu::aboutToShow, this, &PLSearchController::rebuildMenu);
    rebuildMenu();
    // Themes without a search icon still show a button for the menu.
    const QIcon icon = QIcon::fromTheme(QStringLiteral("edit-find"), m_searchField->style()->standardIcon(QStyle::SP_FileDialogContentsView));
    QAction* menuButton = m_searchField->addAction(icon, QLineEdit::LeadingPosition);
    menuButton->setObjectName(QStringLiteral("searchMenuButton"));
    menuButton->setToolTip(PLLocalizedString(QStringLiteral("Search Menu")));
    connect(menuButton, &QAction::triggered, this, [this] {
        if (m_searchField && m_searchMenu)
            m_searchMenu->popup(m_searchField->mapToGlobal(QPoint(0, m_searchField->height())));
    });
    QAction* item = toolbar->addWidget(m_searchField);
    m_searchField->setToolTip(PLLocalizedString(QStringLiteral("Search the document or current sheet")));
    // Each change searches again; Return also keeps the text among the recent searches.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& text) { searchUsingSearchString(text); });
    // Only Return stores a text; otherwise every prefix typed on the way to a word would land
    // among the recent searches.
    connect(m_searchField, &QLineEdit::returnPressed, this, [this] { addRecentSearch(m_searchField->text()); });
    return item;
}

void PLSearchController::rebuildMenu()
{
    if (!m_searchMenu)
        return;
    // Clearing deletes the old actions and their connections with them, so the menu can be rebuilt
    // each time it opens without doubling items.
    m_searchMenu->clear();
    auto option = [this](const char* title, bool on, void (PLSearchController::*toggler)()) {
        QAction* item = m_searchMenu->addAction(PLLocalizedString(QString::fromLatin1(title)));
        item->setCheckable(true);
        item->setChecked(on);
        // setChecked() does not emit triggered, so filling the menu flips no option; only the
        // user's choice does.
        connect(item, &QAction::triggered, this, toggler);
    };
    option("Search Document", m_searchDocument, &PLSearchController::toggleSearchDocument);
    option("Search in Values", m_searchInValues, &PLSearchController::toggleSearchInValues);
    option("Search in Formulas", m_searchInFormulas, &PLSearchController::toggleSearchInFormulas);
    option("Search in Comments", m_searchInComments, &PLSearchController::toggleSearchInComments);
    m_searchMenu->addSeparator();
    QAction* title = m_searchMenu->addAction(PLLocalizedString(QStringLiteral("Recent Searches")));
    // A disabled item serves as the heading of the list below it.
    title->setEnabled(false);
    const QStringList recents = recentSearches();
    for (const QString& recent : recents) {
        QAction* item = m_searchMenu->addAction(recent);
        // The text is captured by value because the action outlives the loop. Setting it in the
        // field emits textChanged, which starts the search; if the field already holds this text,
        // nothing happens.
        connect(item, &QAction::triggered, this, [this, recent] {
            if (m_searchField)
                m_searchField->setText(recent);
        });
    }
    m_searchMenu->addSeparator();
    QAction* clear = m_searchMenu->addAction(PLLocalizedString(QStringLiteral("Clear Recent Searches")));
    clear->setEnabled(!recents.isEmpty());
    connect(clear, &QAction::triggered, this, &PLSearchController::clearRecentSearches);
}

QStringList PLSearchController::recentSearches() const
{
    return UserDefaults::standard().value(RecentSearchesKey).toStringList();
}

void PLSearchController::addRecentSearch(const QString& string)
{
    if (string.isEmpty())
        return;
    QStringList recents = recentSearches();
    // Removing the text before putting it in front keeps each search in the list once, with the
    // latest first. With ten stored, repeating the fourth moves it to the front and the count
    // stays ten; a new text makes eleven and the oldest drops out.
    recents.removeAll(string);
    recents.prepend(string);
    while (recents.size() > MaximumRecents)
        recents.removeLast();
    UserDefaults::standard().setValue(RecentSearchesKey, recents);
}

void PLSearchController::clearRecentSearches()
{
    UserDefaults::standard().removeValue(RecentSearchesKey);
}

// Gets the option by reference, so the four toggles share the restart. It calls
// beginSearchWithString() directly, as the pane's visibility does not depend on the options.
void PLSearchController::toggle(bool& option, QAction*)
{
    option = !option;
    if (m_searchField && !m_searchField->text().isEmpty())
        beginSearchWithString(m_searchField->text());
}

void PLSearchController::toggleSearchDocument()
{
    toggle(m_searchDocument, nullptr);
}

void PLSearchController::toggleSearchInValues()
{
    toggle(m_searchInValues, nullptr);
}

void PLSearchController::toggleSearchInFormulas()
{
    toggle(m_searchInFormulas, nullptr);
}

void PLSearchController::toggleSearchInComments()
{
    toggle(m_searchInComments, nullptr);
}

// The parent is the only record of the pane's state: showResultPane() gives the splitter one when
// showing it and takes it away when hiding it.
bool PLSearchController::isResultPaneShown() const
{
    return m_splitView && m_splitView->parentWidget();
}

// Builds the pane once, with the result view as the splitter's first child and no parent yet. The
// sheet area joins as the second child in showResultPane().
void PLSearchController::buildSplitView()
{
    PLDocumentWindow* window = m_document ? m_document->mainWindow() : nullptr;
    if (m_splitView || !window)
        return;
    m_splitView = new QSplitter(Qt::Vertical);
    m_splitView->setObjectName(QStringLiteral("searchSplitView"));
    m_splitView->setChildrenCollapsible(false);
    m_resultView = new QWidget;
    m_resultView->setObjectName(QStringLiteral("searchResultView"));
    m_resultView->setMinimumHeight(16);
    auto* layout = new QVBoxLayout(m_resultView);
    layout->setContentsMargins(0, 0, 0, 0);
    m_resultTable = new QTableView(m_resultView);
    m_resultTable->setObjectName(QStringLiteral("searchResultTable"));
    m_resultTable->setModel(m_results);
    // The view does not take ownership of a delegate, so the table is made its parent.
    m_resultTable->setItemDelegateForColumn(1, new PLSearchContextDelegate(m_resultTable));
    m_resultTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_resultTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_resultTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_resultTable->setShowGrid(false);
    m_resultTable->setWordWrap(false);
    m_resultTable->verticalHeader()->hide();
    m_resultTable->horizontalHeader()->setStretchLastSection(true);
    // Rows of the header font's height, so that long lists stay compact.
    const QFontMetrics metrics(m_resultTable->horizontalHeader()->font());
    m_resultTable->setFont(m_resultTable->horizontalHeader()->font());
    m_resultTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_resultTable->verticalHeader()->setDefaultSectionSize(metrics.height() + 4);
    m_resultTable->setColumnWidth(0, 140);
    layout->addWidget(m_resultTable);
    // This must come after setModel(), which gives the table a new selection model.
    connect(m_resultTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // An invalid index has row -1, for which hit() returns null, so losing the current
                // row selects nothing.
                if (const PLSearchHit* hit = m_results->hit(current.row()))
                    selectSheet(hit->sheet.get(), hit->column.get(), hit->row.get());
            });
    m_splitView->addWidget(m_resultView);
}

void PLSearchController::showResultPane(bool show)
{
    PLDocumentWindow* window = m_document ? m_document->mainWindow() : nullptr;
    QWidget* main = window ? window->mainView() : nullptr;
    if (!main || !m_splitView)
        return;
    // Typing a further character gets here with the pane already shown; going on would put the
    // splitter inside itself.
    if (show == isResultPaneShown())
        return;
    if (show) {
        QWidget* holder = main->parentWidget();
        if (!holder || !holder->layout())
            return;
        // The pane lies above the sheet area, which keeps the place it had in the window.
        delete holder->layout()->replaceWidget(main, m_splitView);
        // Adding the sheet area takes it out of its old parent, so the splitter must already have
        // replaced it in the layout. replaceWidget() hands back the old layout item, which the
        // caller has to delete.
        m_splitView->addWidget(main);
        main->show();
        // The results get 120 and the sheets the rest, but at least 100: a height of 600 gives 120
        // and 480, a height of 180 gives 120 and 100.
        m_splitView->setSizes({120, qMax(100, main->height() - 120)});
        m_splitView->show();
    } else {
        QWidget* holder = m_splitView->parentWidget();
        if (!holder || !holder->layout())
            return;
        delete holder->layout()->replaceWidget(m_splitView, main);
        // A widget is hidden when its parent changes, so it needs an explicit show.
        main->show();
        m_splitView->hide();
        m_splitView->setParent(nullptr);
    }
}

void PLSearchController::searchUsingSearchString(const QString& string)
{
    if (string.isEmpty()) {
        stopSearch();
        if (m_splitView) {
            showResultPane(false);
            m_results->clear();
        }
        return;
    }
    // The order matters: showResultPane() does nothing until the splitter exists. Both calls have
    // no effect when their work is already done.
    buildSplitView();
    showResultPane(true);
    beginSearchWithString(string);
}

void PLSearchController::beginSearchWithString(const QString& string)
{
    // Stopping comes before the checks, so the old hits disappear even when there is no document
    // to search.
    stopSearch();
    if (!m_document || !m_document->document())
        return;
    QList<Ref<TSSheet>> sheets;
    if (m_searchDocument) {
        TSDocument* workbook = m_document->document();
        for (int i = 0; i < workbook->count(); ++i)
            sheets.append(Ref<TSSheet>(workbook->sheetAtIndex(i)));
    } else if (TSSheet* sheet = m_document->currentSheet()) {
        sheets.append(Ref<TSSheet>(sheet));
    }
    // From here on foundString() marks hits with this number, so it must be set before the search
    // starts.
    m_generation = m_results->restart();
    m_search = TSSearch::searchWithString(string, sheets, this);
    m_search->setSearchInValues(m_searchInValues);
    m_search->setSearchInFormulas(m_searchInFormulas);
    m_search->setSearchInComments(m_searchInComments);
    // searchDidFinish() clears this flag, so it is set before the run can report its end.
    m_searching = true;
    m_search->beginSearchInBackground();
}

// Can be called at any time, also twice or after a finished run. It empties the result list too,
// and m_search stays set until the next search or the closing of the document replaces it.
void PLSearchController::stopSearch()
{
    if (m_search) {
        m_search->stopSearch();
        m_search->waitUntilDone();
    }
    m_searching = false;
    // A new generation: whatever the stopped run still hands over is dropped.
    m_generation = 0;
    m_results->restart();
}

bool PLSearchController::isSearching() const
{
    return m_searching;
}

void PLSearchController::foundString(const QString& string, TSSheet* sheet, TSColumn* column, TSRow* row,
                                     const QString& value, const QString& content)
{
    if (!sheet)
        return;
    PLSearchHit hit;
    hit.sheet = Ref<TSSheet>(sheet);
    hit.column = Ref<TSColumn>(column);
    hit.row = Ref<TSRow>(row);
    // All three parts are filled in at once, so a "%2" within a sheet name stays as it is. A
    // missing column or row leaves its part empty: a hit with neither on a sheet named Costs reads
    // "Costs!".
    hit.location = QStringLiteral("%1!%2%3").arg(sheet->name(), column ? TSColumn::stringForIndex(column->index()) : QString(),
                                                 row ? TSRow::stringForIndex(row->index()) : QString());
    // Null, not empty, decides here: an empty but existing value is still preferred to the
    // content.
    hit.context = !value.isNull() ? value : content;
    // The ranges count characters of the context just chosen, so they must be computed from that
    // same text.
    hit.bold = PLSearchResults::occurrences(hit.context, string);
    m_results->add(m_generation, std::move(hit));
}

void PLSearchController::searchDidFinish(TSSearch*)
{
    m_searching = false;
    // Shows the hits still waiting for the timer, so that receivers of the signal find the list
    // complete.
    m_results->flush();
    emit searchFinished();
}

void PLSearchController::selectSheet(TSSheet* sheet, TSColumn* column, TSRow* row)
{
    PLDocument* document = m_document;
    if (!sheet || !document || document->isModelHeld())
        return;
    // Input is ended while its own sheet is still the current one, before any switch.
    document->endInputAndSwitchSheet(false);
    if (sheet != document->currentSheet())
        document->setCurrentSheet(sheet);
    // The hit's references keep a removed column or row alive, so its index can still be asked
    // for; a negative one ends here, with the sheet already switched.
    if (!column || !row || column->index() < 0 || row->index() < 0)
        return;
    // The selection is set only if the view really shows the hit's sheet by now.
    if (PLEditView* view = document->editView(); view && view->sheet() == sheet) {
        view->setSelectionTo({column->index(), row->index()});
        view->scrollColumnToVisible(column->index());
        view->scrollRowToVisible(row->index());
    }
}
