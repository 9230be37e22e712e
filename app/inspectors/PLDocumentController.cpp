/*
 * Shows a workbook's properties and its sheets on two tabs and turns edits into commands. The
 * properties live in the workbook's user data: bound controls read them from there, and
 * setUserDataValue writes them. The sheet list holds proxies, replaced when the workbook or its
 * sheets change, and the selected row follows the current sheet. Choosing a row goes the other way
 * and makes that sheet current, so m_selecting marks selections made by the code and keeps the two
 * directions from answering each other. close ends the observation of the workbook before the base
 * closes.
 */
#include "PLDocumentController.h"

#include "NotificationCenter.h"
#include "PLDocument.h"
#include "PLInspectorController.h"
#include "PLInspectorImages.h"
#include "PLInspectorWindowController.h"
#include "PLLocalizedFormat.h"
#include "PLObjectController.h"
#include "PLSheetCommands.h"
#include "PLSheetProxy.h"
#include "PLSheetsTableModel.h"
#include "TSDocument.h"
#include "TSNotifications.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Names of the entries in the workbook's user data. Stored values are found by them, so a changed
// name would leave those already written unread.
const QString AuthorKey = QStringLiteral("author");
const QString TitleKey = QStringLiteral("title");
const QString KeywordsKey = QStringLiteral("keywords");
const QString CommentsKey = QStringLiteral("comments");
const QString SpotlightKey = QStringLiteral("spotlight");
// The Info page's object name, by which infoTabSelected knows it without relying on tab order or a
// translated title.
const QString InfoTab = QStringLiteral("info");

// The items stand for the bits the indexer reads: 1 the properties, 2 the cells' text.
const char* const SpotlightTitles[] = {"Nothing", "Properties only", "Cell text only", "Everything"};

// A text field shows the value; null shows an empty field.
void show(QLineEdit* field, const QString& text)
{
    // A refresh must not wipe what the user is typing, so a field with the focus and unsaved
    // changes is left alone. In other cases the stored value wins.
    if (!field->hasFocus() || !field->isModified()) {
        field->setText(text);
        field->setModified(false);
    }
}

} // namespace

PLDocumentController::PLDocumentController()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("documentInspector"));
    view->setFixedWidth(PLInspectorImages::PaneWidth);
    view->setToolTip(PLLocalizedString(QStringLiteral("Document properties and sheets")));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(6, 6, 6, 6);
    m_tabView = new QTabWidget(view);
    layout->addWidget(m_tabView, 1);

    auto* info = new QWidget;
    info->setObjectName(InfoTab);
    auto* form = new QFormLayout(info);
    const auto field = [info, form](QLineEdit*& edit, const char* name, const char* label) {
        edit = new QLineEdit(info);
        edit->setObjectName(QString::fromLatin1(name));
        auto* title = new QLabel(PLLocalizedString(QString::fromLatin1(label)), info);
        title->setBuddy(edit);
        // The mnemonic mark is dropped, so that &Author: is announced as Author:.
        edit->setAccessibleName(title->text().remove(u'&'));
        form->addRow(title, edit);
    };
    field(m_author, "authorField", "&Author:");
    field(m_title, "titleField", "&Title:");
    field(m_keywords, "keywordsField", "&Keywords:");
    m_comments = new QPlainTextEdit(info);
    m_comments->setObjectName(QStringLiteral("commentsView"));
    m_comments->setTabChangesFocus(true);
    m_comments->setMinimumHeight(48);
    m_comments->setFixedHeight(72);
    m_comments->setAccessibleName(PLLocalizedString(QStringLiteral("Comments")));
    m_comments->installEventFilter(this);
    auto* commentsLabel = new QLabel(PLLocalizedString(QStringLiteral("&Comments:")), info);
    commentsLabel->setBuddy(m_comments);
    form->addRow(commentsLabel, m_comments);
    m_spotlight = new QComboBox(info);
    m_spotlight->setObjectName(QStringLiteral("spotlightSearchPopUp"));
    for (const char* title : SpotlightTitles)
        m_spotlight->addItem(PLLocalizedString(QString::fromLatin1(title)));
    auto* spotlightLabel = new QLabel(PLLocalizedString(QStringLiteral("&Indexing:")), info);
    spotlightLabel->setBuddy(m_spotlight);
    m_spotlight->setAccessibleName(PLLocalizedString(QStringLiteral("What a desktop search may index")));
    form->addRow(spotlightLabel, m_spotlight);
    m_tabView->addTab(info, PLLocalizedString(QStringLiteral("Info")));

    auto* sheets = new QWidget;
    sheets->setObjectName(QStringLiteral("sheets"));
    auto* sheetsLayout = new QVBoxLayout(sheets);
    m_sheetsController = new PLSheetsTableModel(this);
    m_sheetsTable = new QTableView(sheets);
    m_sheetsTable->setObjectName(QStringLiteral("sheetsTable"));
    m_sheetsTable->setModel(m_sheetsController);
    m_sheetsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sheetsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_sheetsTable->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_sheetsTable->setDragDropMode(QAbstractItemView::DragDrop);
    m_sheetsTable->setDefaultDropAction(Qt::MoveAction);
    // A drop inserts between rows instead of overwriting the row under it.
    m_sheetsTable->setDragDropOverwriteMode(false);
    m_sheetsTable->setDropIndicatorShown(true);
    m_sheetsTable->verticalHeader()->hide();
    m_sheetsTable->horizontalHeader()->setStretchLastSection(true);
    m_sheetsTable->setAccessibleName(PLLocalizedString(QStringLiteral("Sheets")));
    setFont(m_sheetsTable->horizontalHeader()->font(), m_sheetsTable);
    sheetsLayout->addWidget(m_sheetsTable);
    m_tabView->addTab(sheets, PLLocalizedString(QStringLiteral("Sheets")));
    setView(view);

    controller()->bind(m_author, [this] { show(m_author, author()); });
    controller()->bind(m_title, [this] { show(m_title, title()); });
    controller()->bind(m_keywords, [this] { show(m_keywords, keywords()); });
    controller()->bind(m_comments, [this] {
        // The same rule as in show: text being typed survives a refresh. A plain text edit keeps
        // its modified flag in its document.
        if (!m_comments->hasFocus() || !m_comments->document()->isModified()) {
            m_comments->setPlainText(comments());
            m_comments->document()->setModified(false);
        }
    });
    controller()->bind(m_spotlight, [this] {
        const QSignalBlocker blocker(m_spotlight);
        // -1 leaves the menu without a choice. It is used when there is no selection, and findText
        // returns it when the setting matches no title.
        m_spotlight->setCurrentIndex(controller()->selection() ? m_spotlight->findText(spotlightSearch()) : -1);
    });
    // There is no value to read here: rebuildSheetList fills the table and selectCurrentSheet
    // picks the row.
    controller()->bind(m_sheetsTable, [] {});

    // Return or leaving a field sets it; a field left unchanged sets nothing.
    for (auto [edit, setter] : {std::pair{m_author, &PLDocumentController::setAuthor}, std::pair{m_title, &PLDocumentController::setTitle},
                                std::pair{m_keywords, &PLDocumentController::setKeywords}}) {
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, setter] {
            if (!edit->isModified())
                return;
            // Cleared before the setter runs, because the setter can refresh the pane, and show
            // skips a focused field still marked as modified. It also keeps a second
            // editingFinished, sent when the focus leaves after Return, from setting the value
            // again.
            edit->setModified(false);
            (this->*setter)(edit->text());
        });
    }
    // The activated signal comes from the user's choice alone, so refreshing the menu cannot write
    // a setting back.
    connect(m_spotlight, &QComboBox::activated, this, [this](int index) { setSpotlightSearch(m_spotlight->itemText(index)); });
    connect(m_tabView, &QTabWidget::currentChanged, this, [this] { tabChanged(); });
    // setModel gives the table a new selection model, so this connection has to be made after it
    // and would be lost with another setModel.
    connect(m_sheetsTable->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { tableViewSelectionDidChange(); });
    m_sheetsController->setMoveHandler([this](int from, int to) { moveSheet(from, to); });

    m_contextConnection = connect(inspectorController(), &PLInspectorController::keyChanged, this, [this](PLInspectorController::Key key) {
        using Key = PLInspectorController::Key;
        if (key == Key::Document || key == Key::CurrentDocument)
            updateInspectorWithDocument(inspectorController()->document());
        else if (key == Key::Sheet)
            selectCurrentSheet();
    });
    // Renames come from the sheet menu, the tabs and this list alike.
    NotificationCenter::defaultCenter().addObserver(this, TSNotification::SheetName, nullptr,
                                                    [this](const Notification&) { m_sheetsController->namesChanged(); });
    // No key change announces a document that the context already has, so it is taken up here.
    updateInspectorWithDocument(inspectorController()->document());
    selectCurrentSheet();
}

// The handlers registered in the constructor use this object, so it must not go before close has
// removed them.
PLDocumentController::~PLDocumentController()
{
    if (!m_closed)
        close();
}

QString PLDocumentController::label() const
{
    return PLLocalizedString(QStringLiteral("Document"));
}

QIcon PLDocumentController::image() const
{
    return PLInspectorImages::image(QStringLiteral("InspectorDocument"));
}

QObject* PLDocumentController::content()
{
    return PLBasisController::content() && inspectorController()->document() ? this : nullptr;
}

bool PLDocumentController::infoTabSelected() const
{
    const QWidget* shown = m_tabView->currentWidget();
    return shown && shown->objectName() == InfoTab;
}

void PLDocumentController::tabChanged()
{
    // The panel can be resized on the Info tab only, and maxHeight allows extra height by the same
    // test.
    if (PLInspectorWindowController* window = windowController())
        window->makeResizable(infoTabSelected());
}

void PLDocumentController::activate()
{
    tabChanged();
}

int PLDocumentController::maxHeight() const
{
    return infoTabSelected() ? 2 * defHeight() : defHeight();
}

void PLDocumentController::close()
{
    if (m_closed)
        return;
    // Set before the rest, so that observeValueForKey ignores sheet changes reported during the
    // teardown.
    m_closed = true;
    disconnect(m_contextConnection);
    NotificationCenter::defaultCenter().removeObserver(this);
    m_comments->removeEventFilter(this);
    // A null document ends the observation and empties the list: without m_document
    // rebuildSheetList makes no proxies, even if the context still has a workbook.
    updateInspectorWithDocument(nullptr);
    PLBasisController::close();
}

// --- The sheet list

void PLDocumentController::updateInspectorWithDocument(TSDocument* document)
{
    // The observation moves only when the workbook is a different one, off the old and then onto
    // the new, so it is neither doubled nor left behind. The list and the controls are refreshed
    // either way, since a call with the same workbook asks for a fresh reading.
    if (m_document.get() != document) {
        if (m_document)
            m_document->removeObserver(this, ObservationKey::sheets());
        m_document = document;
        if (m_document)
            m_document->addObserver(this, ObservationKey::sheets());
    }
    rebuildSheetList();
    updateContent();
}

void PLDocumentController::rebuildSheetList()
{
    // A list that already stands for the same sheets in the same order stays as it is: every
    // refresh of the context would otherwise end a drag or a rename under way.
    QList<std::shared_ptr<PLSheetProxy>> proxies = m_document ? sheetProxies() : QList<std::shared_ptr<PLSheetProxy>>();
    const QList<std::shared_ptr<PLSheetProxy>>& shown = m_sheetsController->proxies();
    // The lists must agree in length and in the sheet at each place. A, B, C against A, C, B fails
    // at the second place, and the list is replaced.
    bool same = proxies.size() == shown.size();
    for (qsizetype i = 0; same && i < proxies.size(); ++i)
        same = shown[i]->isEqual(proxies[i]->sheet());
    if (!same) {
        // Replacing the rows disturbs the selection. With the signals blocked this is not taken
        // for a choice by the user, and selectCurrentSheet then puts the selection right.
        const QSignalBlocker blocker(m_sheetsTable->selectionModel());
        m_sheetsController->setProxies(std::move(proxies));
    }
    selectCurrentSheet();
}

void PLDocumentController::observeValueForKey(ObservationKey key, Observable*, ObservationPhase phase, void*)
{
    // Waits for the Did phase, so that the list is built from the sheets as they are after the
    // change.
    if (!m_closed && phase == ObservationPhase::Did && key == ObservationKey::sheets())
        rebuildSheetList();
}

QList<std::shared_ptr<PLSheetProxy>> PLDocumentController::sheetProxies() const
{
    QList<std::shared_ptr<PLSheetProxy>> proxies;
    if (const TSDocument* workbook = inspectorController()->document())
        for (const Ref<TSSheet>& sheet : workbook->sheets())
            proxies.append(std::make_shared<PLSheetProxy>(sheet.get()));
    return proxies;
}

void PLDocumentController::selectCurrentSheet()
{
    const TSSheet* current = sheet();
    // Stays -1 when the current sheet is not in the list or there is none; the selection is then
    // cleared.
    int row = -1;
    for (int i = 0; i < m_sheetsController->rowCount(); ++i)
        if (m_sheetsController->proxyAt(i)->isEqual(current))
            row = i;
    const QModelIndexList selected = m_sheetsTable->selectionModel()->selectedRows();
    if (row >= 0 && selected.size() == 1 && selected.first().row() == row)
        return;
    // Changing the selection calls tableViewSelectionDidChange before selectRow or clearSelection
    // returns. The flag makes it return without running a command.
    m_selecting = true;
    if (row < 0)
        m_sheetsTable->clearSelection();
    else
        m_sheetsTable->selectRow(row);
    m_selecting = false;
}

void PLDocumentController::tableViewSelectionDidChange()
{
    if (m_selecting || !m_sheetsTable->isEnabled())
        return;
    const QModelIndexList rows = m_sheetsTable->selectionModel()->selectedRows();
    const PLSheetProxy* proxy = rows.isEmpty() ? nullptr : m_sheetsController->proxyAt(rows.first().row());
    if (!proxy) {
        // One sheet stays chosen.
        selectCurrentSheet();
        return;
    }
    if (proxy->isEqual(sheet()))
        return;
    // The sheet is taken out of its proxy first, as a change of the current sheet may lead to a
    // rebuilt list and free the proxy.
    TSSheet* chosen = proxy->sheet();
    runCommand([chosen](PLDocument* document) { document->setCurrentSheet(chosen); });
}

void PLDocumentController::moveSheet(int from, int to)
{
    // The table's rows are not moved here; the list is rebuilt when the workbook reports that its
    // sheets changed.
    runCommand([from, to](PLDocument* document) { PLSheetCommands::moveSheetFromIndex(document, from, to); });
}

// --- The properties

QString PLDocumentController::userDataText(const QString& key) const
{
    const TSDocument* workbook = inspectorController()->document();
    const QVariant value = workbook ? workbook->userData().value(key) : QVariant();
    // A value of another type reads as missing instead of being converted to text.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// Writes one property as a command. An author of Ann goes to the key path userData.author; if Ann
// is already stored, nothing is written and no action is named. The lambda captures its arguments
// by reference, so it has to run before this method returns.
void PLDocumentController::setUserDataValue(const QVariant& value, const QString& key, const QString& undoName)
{
    runCommand([this, &value, &key, &undoName](PLDocument* document) {
        TSDocument* workbook = document->document();
        if (!workbook || workbook->userData().value(key) == value)
            return;
        workbook->setValueForKeyPath(value, QStringLiteral("userData.") + key);
        // Without an undo manager or an open group there is no action to name, and the context is
        // not told either.
        if (UndoManager* undo = document->undoManager(); undo && undo->groupingLevel() >= 1) {
            undo->setActionName(PLLocalizedString(undoName));
            // Every pane that shows the workbook reads it again.
            inspectorController()->setDocument(workbook);
        }
    });
}

QString PLDocumentController::author() const
{
    return userDataText(AuthorKey);
}

void PLDocumentController::setAuthor(const QString& author)
{
    setUserDataValue(author, AuthorKey, QStringLiteral("Author"));
}

QString PLDocumentController::title() const
{
    return userDataText(TitleKey);
}

void PLDocumentController::setTitle(const QString& title)
{
    setUserDataValue(title, TitleKey, QStringLiteral("Title"));
}

QString PLDocumentController::keywords() const
{
    return userDataText(KeywordsKey);
}

void PLDocumentController::setKeywords(const QString& keywords)
{
    setUserDataValue(keywords, KeywordsKey, QStringLiteral("Keywords"));
}

QString PLDocumentController::comments() const
{
    return userDataText(CommentsKey);
}

void PLDocumentController::setComments(const QString& comments)
{
    setUserDataValue(comments, CommentsKey, QStringLiteral("Comments"));
}

QString PLDocumentController::spotlightSearch() const
{
    const TSDocument* workbook = inspectorController()->document();
    const QVariant value = workbook ? workbook->userData().value(SpotlightKey) : QVariant();
    if (!value.isValid())
        return QString();
    // A stored 2 gives the third title, Cell text only. A number outside the list gives a null
    // string, and the menu then shows no choice.
    return stringForSpotlightSearch(value.toInt());
}

void PLDocumentController::setSpotlightSearch(const QString& title)
{
    // An unknown title would store -1, which the indexer reads as "everything".
    const int index = spotlightSearchFromString(title);
    if (index < 0) {
        controller()->selectionDidChange();
        return;
    }
    // The position is stored, not the title, so the setting does not depend on the language the
    // titles are shown in.
    setUserDataValue(index, SpotlightKey, QStringLiteral("Spotlight Settings"));
}

int PLDocumentController::spotlightSearchFromString(const QString& title) const
{
    // The title has to match an item as the menu shows it, in translation. With untranslated
    // titles, Everything gives 3.
    return title.isNull() ? -1 : m_spotlight->findText(title, Qt::MatchExactly);
}

QString PLDocumentController::stringForSpotlightSearch(int index) const
{
    return index >= 0 && index < m_spotlight->count() ? m_spotlight->itemText(index) : QString();
}

bool PLDocumentController::eventFilter(QObject* watched, QEvent* event)
{
    // The comments are set when the view is left, as a field is.
    if (watched == m_comments && event->type() == QEvent::FocusOut && m_comments->document()->isModified()) {
        // Cleared first for the same reason as in the fields: setComments can refresh the pane,
        // and a view with the focus that still counts as modified would be skipped.
        m_comments->document()->setModified(false);
        setComments(m_comments->toPlainText());
    }
    return PLBasisController::eventFilter(watched, event);
}
