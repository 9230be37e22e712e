/*
 * Runs the preferences window: four panes built once in the constructor, whose controls start from
 * the stored user defaults and write changes straight back, in many cases followed by a
 * notification. The toolbar functions are held in two lists, the chosen ones in the user's order
 * and the available ones sorted by name. Adding, removing and dropping change these lists and then
 * go through updateToolbarFunctionsUserDefaults, which stores the chosen list, refills the table
 * and posts the change. Translating function names takes a restart, so that switch asks first and
 * can be undone.
 */
#include "PLPreferencesController.h"

#include "AppController.h"
#include "NotificationCenter.h"
#include "PLAlert.h"
#include "PLApplication.h"
#include "PLDetachedProcess.h"
#include "PLLocalizedFormat.h"
#include "TSFunctionRegistry.h"
#include "TSLocale.h"
#include "UserDefaults.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

UserDefaults& defaults()
{
    return UserDefaults::standard();
}

QString functionName(const TSFunctionClass* function)
{
    // This is the name shown in the lists; initController also compares functions by it.
    return function->functionNameWithLocale(TSLocale::defaultLocale());
}

} // namespace

PLPreferencesController* PLPreferencesController::shared()
{
    // The guarded pointer turns null when the window is deleted, and the next call then builds a
    // new one.
    static QPointer<PLPreferencesController> controller;
    if (!controller)
        controller = new PLPreferencesController();
    return controller;
}

const QStringList& PLPreferencesController::paneIdentifiers()
{
    // The order here is also the order of the tips, panes and actions in the constructor, which
    // are matched by index. A new identifier needs an entry in both lists there. The strings are
    // untranslated: they serve as object names and as keys for the look-up of the visible titles.
    static const QStringList identifiers = {QStringLiteral("General"), QStringLiteral("Sheets"), QStringLiteral("Functions"),
                                            QStringLiteral("Universal Access")};
    return identifiers;
}

PLPreferencesController::PLPreferencesController()
{
    // An open preferences window does not count when the application decides whether its last
    // window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("preferences toolbar"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar->setMovable(false);
    m_panes = new QStackedWidget(this);
    auto* group = new QActionGroup(this);
    const QStringList tips = {QStringLiteral("General Preferences"), QStringLiteral("Sheet Preferences"),
                              QStringLiteral("Function Preferences"), QStringLiteral("Universal Access Preferences")};
    // The panes are created before the loop puts them into the stack. functionPane also creates
    // the function table, which initController fills at the end of this constructor.
    const QList<QWidget*> panes = {generalPane(), sheetPane(), functionPane(), universalAccessPane()};
    for (int i = 0; i < paneIdentifiers().size(); ++i) {
        const QString identifier = paneIdentifiers()[i];
        QAction* item = toolbar->addAction(PLLocalizedString(identifier));
        item->setObjectName(identifier);
        item->setToolTip(PLLocalizedString(tips[i]));
        item->setCheckable(true);
        group->addAction(item);
        m_paneActions.append(item);
        m_panes->addWidget(panes[i]);
        // The signal triggered comes from a user's choice and not from setChecked, so showPane can
        // check the action without being called again.
        connect(item, &QAction::triggered, this, [this, identifier] { showPane(identifier); });
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    layout->addWidget(m_panes, 1);
    // Has to follow the loop, since showPane indexes the pane actions and the stack.
    showPane(paneIdentifiers().first());
    initController();
}

void PLPreferencesController::showPane(const QString& identifier)
{
    // An unknown identifier shows the general pane.
    const qsizetype index = std::max<qsizetype>(0, paneIdentifiers().indexOf(identifier));
    m_panes->setCurrentIndex(int(index));
    // The exclusive action group unchecks the previous pane's button. This matters when the pane
    // is changed from code and no button was clicked.
    m_paneActions[index]->setChecked(true);
    setWindowTitle(PLLocalizedString(paneIdentifiers()[index]));
}

QString PLPreferencesController::currentPane() const
{
    return paneIdentifiers().value(m_panes->currentIndex());
}

QWidget* PLPreferencesController::generalPane()
{
    auto* pane = new QWidget(this);
    auto* form = new QFormLayout(pane);
    auto* startUp = new QComboBox(pane);
    startUp->setObjectName(QStringLiteral("documentHandling"));
    startUp->addItems({PLLocalizedString(QStringLiteral("Nothing")), PLLocalizedString(QStringLiteral("An empty document")),
                       PLLocalizedString(QStringLiteral("The previous documents"))});
    // The entries stand in the order of the values documentHandling returns, so the index needs no
    // translation. The signal activated reports just the user's choices, so setting the index here
    // writes nothing.
    startUp->setCurrentIndex(documentHandling());
    connect(startUp, &QComboBox::activated, this, [](int index) { setDocumentHandling(index); });
    form->addRow(PLLocalizedString(QStringLiteral("At start-up open:")), startUp);

    auto* autosave = new QCheckBox(PLLocalizedString(QStringLiteral("Save documents automatically every")), pane);
    autosave->setObjectName(QStringLiteral("AutosaveDocument"));
    autosave->setChecked(defaults().boolForKey(QStringLiteral("AutosaveDocument")));
    auto* delay = new QSpinBox(pane);
    delay->setObjectName(QStringLiteral("AutosaveDelay"));
    // The range comes before the value, which is clamped to it: a missing delay reads as 0 and
    // shows as 1 minute. The handler is connected later, so the clamped value is not written back
    // by opening the window.
    delay->setRange(1, 120);
    delay->setSuffix(PLLocalizedString(QStringLiteral(" minutes")));
    delay->setValue(int(defaults().integerForKey(QStringLiteral("AutosaveDelay"))));
    connect(autosave, &QCheckBox::toggled, this, [this](bool on) {
        // The default is stored before the notification goes out, since the notification itself
        // carries no value.
        defaults().setValue(QStringLiteral("AutosaveDocument"), on);
        changeAutosaveDocument(on);
    });
    connect(delay, &QSpinBox::valueChanged, this, [this, autosave](int minutes) {
        defaults().setValue(QStringLiteral("AutosaveDelay"), minutes);
        // A new delay is announced through the same notification as the switch, also while
        // autosaving is off.
        changeAutosaveDocument(autosave->isChecked());
    });
    auto* row = new QHBoxLayout;
    row->addWidget(autosave);
    row->addWidget(delay);
    form->addRow(row);

    auto* units = new QComboBox(pane);
    units->setObjectName(QStringLiteral("measurementUnits"));
    // The visible text is translated, while the tag travels as item data and leads back to the
    // untranslated unit name that is stored.
    for (int tag = 0; tag < 3; ++tag)
        units->addItem(PLLocalizedString(measurementUnitForTag(tag)), tag);
    const QString unit = defaults().stringForKey(QStringLiteral("MeasurementUnits"));
    // If the stored unit matches none of the three names, the box stays on its first entry,
    // Inches, and the default is left as it is.
    for (int tag = 0; tag < 3; ++tag)
        if (measurementUnitForTag(tag) == unit)
            units->setCurrentIndex(tag);
    connect(units, &QComboBox::activated, this, [this, units](int index) { changeMeasurementUnits(units->itemData(index).toInt()); });
    form->addRow(PLLocalizedString(QStringLiteral("Measurement units:")), units);
    return pane;
}

QWidget* PLPreferencesController::sheetPane()
{
    auto* pane = new QWidget(this);
    auto* layout = new QVBoxLayout(pane);
    auto* comment = new QCheckBox(PLLocalizedString(QStringLiteral("Mark cells with a comment")), pane);
    // The state is set before the handler is connected, so building the pane neither stores a
    // default nor posts a notification.
    comment->setChecked(defaults().boolForKey(QStringLiteral("ShowCommentHint")));
    connect(comment, &QCheckBox::toggled, this, [this](bool on) { changeShowCommentHint(on); });
    auto* fit = new QCheckBox(PLLocalizedString(QStringLiteral("Mark numbers too wide for their cell")), pane);
    fit->setChecked(defaults().boolForKey(QStringLiteral("ShowNumberFitHint")));
    connect(fit, &QCheckBox::toggled, this, [this](bool on) { changeShowNumberFitHint(on); });
    layout->addWidget(comment);
    layout->addWidget(fit);
    layout->addStretch(1);
    return pane;
}

QWidget* PLPreferencesController::functionPane()
{
    auto* pane = new QWidget(this);
    auto* layout = new QVBoxLayout(pane);
    auto* localize = new QCheckBox(PLLocalizedString(QStringLiteral("Translate function names")), pane);
    // The object name equals the defaults key, and restartSheetDidEnd finds the box by it. Both
    // have to change together.
    localize->setObjectName(QStringLiteral("LocalizeFunctions"));
    localize->setChecked(defaults().boolForKey(QStringLiteral("LocalizeFunctions")));
    // Connected to clicked and not to toggled: restartSheetDidEnd sets the box back from code,
    // which would otherwise bring up the restart question again.
    connect(localize, &QCheckBox::clicked, this, [this](bool on) {
        defaults().setValue(QStringLiteral("LocalizeFunctions"), on);
        changeLocalizeFunctions();
    });
    layout->addWidget(localize);
    layout->addWidget(new QLabel(PLLocalizedString(QStringLiteral("Functions of the toolbar:")), pane));
    m_functionTable = new QListWidget(pane);
    m_functionTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_functionTable->setDragDropMode(QAbstractItemView::InternalMove);
    // Drops are delivered to the viewport and not to the list widget itself, so the filter has to
    // sit there to catch them.
    m_functionTable->viewport()->installEventFilter(this);
    layout->addWidget(m_functionTable, 1);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(PLLocalizedString(QStringLiteral("Add...")), pane);
    auto* remove = new QPushButton(PLLocalizedString(QStringLiteral("Remove")), pane);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(remove, &QPushButton::clicked, this, [this] {
        // Row numbers are gathered first, because removeFunctions refills the table and so clears
        // the selection being read.
        QList<int> rows;
        for (const QModelIndex& index : m_functionTable->selectionModel()->selectedRows())
            rows.append(index.row());
        removeFunctions(rows);
    });
    connect(add, &QPushButton::clicked, this, [this] {
        auto* sheet = new QDialog(this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->setWindowTitle(PLLocalizedString(QStringLiteral("Add Functions")));
        auto* list = new QListWidget(sheet);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // The list is filled in the order of the available functions and is not sorted, so a
        // selected row is directly an index for addFunctions.
        for (const Function& function : std::as_const(m_available))
            list->addItem(function.functionName);
        auto* ok = new QPushButton(PLLocalizedString(QStringLiteral("Add")), sheet);
        auto* cancel = new QPushButton(PLLocalizedString(QStringLiteral("Cancel")), sheet);
        connect(ok, &QPushButton::clicked, sheet, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject);
        auto* sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->addWidget(list);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(cancel);
        row->addWidget(ok);
        sheetLayout->addLayout(row);
        connect(sheet, &QDialog::accepted, this, [this, list] {
            QList<int> rows;
            for (const QModelIndex& index : list->selectionModel()->selectedRows())
                rows.append(index.row());
            addFunctions(rows);
        });
        PLApplication::beginSheet(sheet);
    });
    return pane;
}

QWidget* PLPreferencesController::universalAccessPane()
{
    auto* pane = new QWidget(this);
    auto* layout = new QVBoxLayout(pane);
    layout->addWidget(new QLabel(PLLocalizedString(QStringLiteral("Screen readers announce cells with the names of their columns and rows.")), pane));
    layout->addStretch(1);
    return pane;
}

// --- Defaults with side effects

void PLPreferencesController::changeAutosaveDocument(bool)
{
    // Nothing is stored or passed on here: the two handlers in generalPane write their default
    // first and then call this.
    NotificationCenter::defaultCenter().post(AppController::AutosaveDocumentChangedNotification, nullptr);
}

void PLPreferencesController::changeShowCommentHint(bool on)
{
    // Stored before posting, so an observer finds the same value in the defaults as in the
    // notification.
    defaults().setValue(QStringLiteral("ShowCommentHint"), on);
    NotificationCenter::defaultCenter().post(ShowCommentHintChangedNotification, nullptr, {{QStringLiteral("object"), on}});
}

void PLPreferencesController::changeShowNumberFitHint(bool on)
{
    defaults().setValue(QStringLiteral("ShowNumberFitHint"), on);
    NotificationCenter::defaultCenter().post(ShowNumberFitHintChangedNotification, nullptr, {{QStringLiteral("object"), on}});
}

QString PLPreferencesController::measurementUnitForTag(int tag)
{
    static const QStringList units = {QStringLiteral("Inches"), QStringLiteral("Centimeters"), QStringLiteral("Points")};
    // A tag outside 0 to 2 gives an empty string, which changeMeasurementUnits takes as a reason
    // to do nothing.
    return units.value(tag);
}

void PLPreferencesController::changeMeasurementUnits(int tag)
{
    const QString unit = measurementUnitForTag(tag);
    if (unit.isEmpty())
        return;
    defaults().setValue(QStringLiteral("MeasurementUnits"), unit);
    NotificationCenter::defaultCenter().post(MeasurementUnitsChangedNotification, nullptr, {{QStringLiteral("object"), unit}});
}

int PLPreferencesController::documentHandling()
{
    // Two separate flags make up one choice: 1 for the empty document, 2 for the previous ones, 0
    // for neither. If both flags are set, the empty document wins.
    if (defaults().boolForKey(QStringLiteral("OpenEmptyDocument")))
        return 1;
    return defaults().boolForKey(QStringLiteral("OpenPreviousDocuments")) ? 2 : 0;
}

void PLPreferencesController::setDocumentHandling(int handling)
{
    // Both flags are written each time, so at most one is left true: 2 stores false and true, and
    // a value other than 1 or 2 stores false twice, which reads back as 0.
    defaults().setValue(QStringLiteral("OpenEmptyDocument"), handling == 1);
    defaults().setValue(QStringLiteral("OpenPreviousDocuments"), handling == 2);
}

void PLPreferencesController::changeLocalizeFunctions()
{
    // The new setting is already stored when the question appears. "Later" therefore needs no code
    // of its own: the setting simply stays.
    PLAlert::Content content;
    content.title = PLLocalizedString(QStringLiteral("Restart Localize Functions Alert Title"));
    content.message = PLLocalizedString(QStringLiteral("Restart Localize Functions Alter Message"));
    content.defaultButton = PLLocalizedString(QStringLiteral("Restart"));
    content.alternateButton = PLLocalizedString(QStringLiteral("Undo"));
    content.otherButton = PLLocalizedString(QStringLiteral("Later"));
    PLAlert::show(this, content, [this](int returnCode) { restartSheetDidEnd(returnCode); });
}

void PLPreferencesController::restartSheetDidEnd(int returnCode)
{
    if (returnCode == PLAlert::Default) {
        relaunch();
    } else if (returnCode == PLAlert::Alternate) {
        const QString key = QStringLiteral("LocalizeFunctions");
        // Undo flips the stored value instead of remembering the old one, which works because the
        // click had flipped it once.
        defaults().setValue(key, !defaults().boolForKey(key));
        if (auto* box = findChild<QCheckBox*>(key))
            box->setChecked(defaults().boolForKey(key));
    }
}

void PLPreferencesController::relaunch()
{
    // The program's own file and the arguments it was started with: nothing passes a shell.
    if (!PLDetachedProcess::start(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1)))
        return;
    // Reached just when the new process has started; if that fails, this one keeps running with
    // the setting stored.
    AppController::shared().terminate();
}

// --- Toolbar functions

void PLPreferencesController::initController()
{
    m_chosen.clear();
    m_available.clear();
    QStringList chosenNames;
    // The stored list holds class names, which do not depend on the language. A name the registry
    // does not know is passed over, so it is also gone from the defaults after the next change to
    // the list.
    for (const QVariant& className : defaults().arrayForKey(QStringLiteral("ToolbarFunctions"))) {
        if (const TSFunctionClass* function = TSFunctionRegistry::functionWithClassName(className.toString())) {
            m_chosen.append({functionName(function), function->className()});
            chosenNames.append(functionName(function));
        }
    }
    // What remains is offered for adding. The comparison is by visible name, so a function that
    // shares its name with a chosen one is not offered.
    for (const TSFunctionClass* function : TSFunctionRegistry::builtinFunctions())
        if (!chosenNames.contains(functionName(function)))
            m_available.append({functionName(function), function->className()});
    std::sort(m_available.begin(), m_available.end(),
              [](const Function& a, const Function& b) { return a.functionName < b.functionName; });
    fillFunctionTable();
}

void PLPreferencesController::fillFunctionTable()
{
    // The table exists once functionPane has run; before that there is nothing to fill.
    if (!m_functionTable)
        return;
    m_functionTable->clear();
    for (const Function& function : std::as_const(m_chosen))
        m_functionTable->addItem(function.functionName);
}

void PLPreferencesController::addFunctions(const QList<int>& availableRows)
{
    QList<int> rows = availableRows;
    // Sorting and dropping repeats means the functions are appended in the order of the available
    // list and each row counts once: rows 4, 1, 4 become 1, 4.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // The entries are copied out before either list changes, because removing one shifts the rows
    // behind it. Rows out of range are passed over.
    QList<Function> moved;
    for (int row : rows)
        if (row >= 0 && row < m_available.size())
            moved.append(m_available[row]);
    if (moved.isEmpty())
        return;
    for (const Function& function : moved) {
        // Taking entries out leaves the available list sorted, so no new sort is needed here,
        // unlike in removeFunctions.
        m_available.removeOne(function);
        m_chosen.append(function);
    }
    updateToolbarFunctionsUserDefaults();
}

void PLPreferencesController::removeFunctions(const QList<int>& chosenRows)
{
    QList<Function> moved;
    // The rows come in selection order and may repeat; the contains test keeps an entry from being
    // moved twice.
    for (int row : chosenRows)
        if (row >= 0 && row < m_chosen.size() && !moved.contains(m_chosen[row]))
            moved.append(m_chosen[row]);
    if (moved.isEmpty())
        return;
    for (const Function& function : moved) {
        m_chosen.removeOne(function);
        m_available.append(function);
    }
    // Just the available list is sorted again, as the returned entries were put at its end. The
    // chosen list keeps the order the user gave it.
    std::sort(m_available.begin(), m_available.end(),
              [](const Function& a, const Function& b) { return a.functionName < b.functionName; });
    updateToolbarFunctionsUserDefaults();
}

// The rows are expected in ascending order, since the first is taken as the topmost. For a dragged
// row 2, the targets 2 and 3 are refused.
bool PLPreferencesController::validateDrop(const QList<int>& rows, int row)
{
    // Dropping just above or just below the first dragged row would move nothing.
    return !rows.isEmpty() && row != rows.first() && row != rows.first() + 1;
}

void PLPreferencesController::acceptDrop(const QList<int>& rows, int row)
{
    if (!validateDrop(rows, row))
        return;
    // Rows refer to the chosen list as it was before the drop, so entries are read from it while
    // the moves happen in a copy.
    QList<Function> working = m_chosen;
    // Going from the last row to the first keeps the dragged entries in order, since each is put
    // just before the one placed earlier. With A B C D, rows 0 and 1 and target 3, moving B gives
    // A C B D and then moving A gives C A B D.
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        if (rows[i] < 0 || rows[i] >= m_chosen.size())
            continue;
        const Function entry = m_chosen[rows[i]];
        const qsizetype place = working.indexOf(entry);
        working.removeAt(place);
        // Removing an entry above the target shifts the target up by one. In that example the
        // target goes from 3 to 2 for B, then to 1 for A.
        if (row > place && row > 0)
            --row;
        // The clamp keeps a target outside the list at its start or end.
        working.insert(std::clamp<qsizetype>(row, 0, working.size()), entry);
    }
    m_chosen = working;
    updateToolbarFunctionsUserDefaults();
}

void PLPreferencesController::updateToolbarFunctionsUserDefaults()
{
    // Class names are stored in table order, and the same list is sent with the notification,
    // after the defaults and the table are up to date.
    QVariantList classNames;
    for (const Function& function : std::as_const(m_chosen))
        classNames.append(function.className);
    defaults().setValue(QStringLiteral("ToolbarFunctions"), classNames);
    fillFunctionTable();
    NotificationCenter::defaultCenter().post(ToolbarFunctionsChangedNotification, nullptr, {{QStringLiteral("object"), classNames}});
}

bool PLPreferencesController::eventFilter(QObject* watched, QEvent* event)
{
    // Drops inside the function table move entries by the rule above, not by the list's own.
    if (m_functionTable && watched == m_functionTable->viewport() && event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        QList<int> rows;
        for (const QModelIndex& index : m_functionTable->selectionModel()->selectedRows())
            rows.append(index.row());
        // The selection model gives rows in the order they were selected, but acceptDrop needs
        // them ascending.
        std::sort(rows.begin(), rows.end());
        const QPoint at = drop->position().toPoint();
        const QModelIndex target = m_functionTable->indexAt(at);
        // A drop below the last entry hits no item and goes to the end of the list.
        int row = int(m_chosen.size());
        if (target.isValid())
            row = at.y() < m_functionTable->visualRect(target).center().y() ? target.row() : target.row() + 1;
        acceptDrop(rows, row);
        // The move is already done and the table refilled. If the drag ended as a move, the view
        // would remove the selected rows as the source of the drag; the ignore action prevents
        // that.
        drop->setDropAction(Qt::IgnoreAction);
        drop->accept();
        // Stops the event here, so that the list does not handle the drop a second time.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
