/*
 * Builds a document window's toolbar from a list of identifiers kept in the user defaults, and
 * lets the user change that list and the display mode. The list and the mode are shared: the
 * static setters store them and then refresh the toolbar of every open document. A rebuild drops
 * the old items, makes new ones, applies the display mode and validates. Clicks on items that act
 * on the document check that the command applies and run it through the document's perform, while
 * validate enables buttons to match the current selection.
 */
#include "PLDocumentToolbar.h"

#include "AppController.h"
#include "NotificationCenter.h"
#include "PLColorPanel.h"
#include "PLCommandRegistry.h"
#include "PLDocument.h"
#include "PLDocumentRegistry.h"
#include "PLDocumentWindow.h"
#include "PLFontManager.h"
#include "PLFontPanel.h"
#include "PLFunctionCommands.h"
#include "PLGraphicCommands.h"
#include "PLLocalizedFormat.h"
#include "PLMenuValidation.h"
#include "PLPrintCommands.h"
#include "PLSearchController.h"
#include "PLThemedIconEngine.h"
#include "PLToolbarItem.h"
#include "TSFunctionRegistry.h"
#include "TSLocale.h"
#include "UserDefaults.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QWidgetAction>

// The identifiers serve as stored values and as the object names by which items are found again.
// Changing one makes configuredItemIdentifiers drop it from lists saved earlier.
const QString PLDocumentToolbar::Identifier = QStringLiteral("Plenar Toolbar");
const QString PLDocumentToolbar::PrintItemIdentifier = QStringLiteral("Print Item Identifier");
const QString PLDocumentToolbar::TextBiggerItemIdentifier = QStringLiteral("Text Bigger Item Identifier");
const QString PLDocumentToolbar::TextSmallerItemIdentifier = QStringLiteral("Text Smaller Item Identifier");
const QString PLDocumentToolbar::ZoomInItemIdentifier = QStringLiteral("Zoom In Item Identifier");
const QString PLDocumentToolbar::ZoomOutItemIdentifier = QStringLiteral("Zoom Out Item Identifier");
const QString PLDocumentToolbar::SheetItemIdentifier = QStringLiteral("Sheet Item Identifier");
const QString PLDocumentToolbar::FunctionItemIdentifier = QStringLiteral("Function Item Identifier");
const QString PLDocumentToolbar::ChartItemIdentifier = QStringLiteral("Chart Item Identifier");
const QString PLDocumentToolbar::InspectorItemIdentifier = QStringLiteral("Info Item Identifier");
const QString PLDocumentToolbar::ToggleColorsItemIdentifier = QStringLiteral("Toggle Colors Item Identifier");
const QString PLDocumentToolbar::ToggleFontsItemIdentifier = QStringLiteral("Toggle Fonts Item Identifier");
const QString PLDocumentToolbar::SearchDocItemIdentifier = QStringLiteral("Search Document Item Identifier");
const QString PLDocumentToolbar::CustomizeItemIdentifier = QStringLiteral("Customize");
const QString PLDocumentToolbar::SeparatorItemIdentifier = QStringLiteral("Separator");
const QString PLDocumentToolbar::SpaceItemIdentifier = QStringLiteral("Space");
const QString PLDocumentToolbar::FlexibleSpaceItemIdentifier = QStringLiteral("Flexible Space");
const QString PLDocumentToolbar::DisplayModeKey = QStringLiteral("Plenar Toolbar Display Mode");

namespace {

// Each toolbar observes this name and replaces its Function item when it is posted.
const QString ToolbarFunctionsChanged = QStringLiteral("ToolbarFunctionsChanged");

struct Plain {
    // Points at the constant instead of copying it, so a comparison has to dereference it.
    const QString* identifier;
    const char* label;
    const char* toolTip;
    const char* image;
    // An empty string means that no theme icon is looked up and the program's own picture is used.
    const char* theme;
};

// The items that are one button; Chart, Function and Search are made on their own.
const Plain plainItems[] = {
    {&PLDocumentToolbar::PrintItemIdentifier, "Print", "Print the current sheet", "Printer", "document-print"},
    {&PLDocumentToolbar::ToggleColorsItemIdentifier, "Colors", "Show or hide the Color window", "Colors", ""},
    {&PLDocumentToolbar::ToggleFontsItemIdentifier, "Fonts", "Show or hide the Font window", "Fonts", "preferences-desktop-font"},
    {&PLDocumentToolbar::TextBiggerItemIdentifier, "Bigger", "Make selected text one size larger", "TextBigger", ""},
    {&PLDocumentToolbar::TextSmallerItemIdentifier, "Smaller", "Make selected text one size smaller", "TextSmaller", ""},
    {&PLDocumentToolbar::ZoomInItemIdentifier, "Zoom In", "Zoom In", "ZoomIn", "zoom-in"},
    {&PLDocumentToolbar::ZoomOutItemIdentifier, "Zoom Out", "Zoom Out", "ZoomOut", "zoom-out"},
    {&PLDocumentToolbar::SheetItemIdentifier, "Sheet", "Insert a sheet", "SheetAdd", ""},
    {&PLDocumentToolbar::InspectorItemIdentifier, "Inspector", "Show or hide the Inspector window", "Inspector", "document-properties"},
    {&PLDocumentToolbar::CustomizeItemIdentifier, "Customize", "Customize this toolbar", "Customize", ""},
};

struct Mode {
    PLDocumentToolbar::DisplayMode mode;
    // Written to the defaults and compared when read, so it is never translated; the title is what
    // the user sees.
    const char* stored;
    const char* title;
    const char* name;
    Qt::ToolButtonStyle style;
};

// The first entry is also what modeEntry falls back to, so the standard mode has to stay on top.
const Mode displayModes[] = {
    {PLDocumentToolbar::DisplayMode::IconAndLabel, "IconAndLabel", "Icon and Text", "iconAndLabelMode", Qt::ToolButtonTextUnderIcon},
    {PLDocumentToolbar::DisplayMode::IconOnly, "IconOnly", "Icon Only", "iconOnlyMode", Qt::ToolButtonIconOnly},
    {PLDocumentToolbar::DisplayMode::LabelOnly, "LabelOnly", "Text Only", "labelOnlyMode", Qt::ToolButtonTextOnly},
};

const Mode& modeEntry(PLDocumentToolbar::DisplayMode mode)
{
    for (const Mode& entry : displayModes)
        if (entry.mode == mode)
            return entry;
    return displayModes[0];
}

struct ChartKind {
    const char* title;
    // The number handed to insertChart. It is not the position in the table: Column Chart is the
    // fifth entry and has the kind 8.
    int kind;
    const char* image;
};

const ChartKind chartKinds[] = {
    {"Pie Chart", 1, "PopupPieChart"},
    {"Line Chart", 2, "PopupLineChart"},
    {"Area Chart", 4, "PopupAreaChart"},
    {"Stacked Area Chart", 5, "PopupStackedAreaChart"},
    {"Column Chart", 8, "PopupColumnChart"},
    {"Stacked Column Chart", 9, "PopupStackedColumnChart"},
};

// The desktop theme's icon where one fits, else the program's own picture in the palette's
// colours.
QIcon icon(const char* image, const char* theme = "")
{
    // The own picture is made first because fromTheme returns it when the desktop theme lacks the
    // name.
    const QIcon own = PLThemedIconEngine::icon(QLatin1String(image));
    return *theme ? QIcon::fromTheme(QLatin1String(theme), own) : own;
}

QString label(const QString& identifier)
{
    for (const Plain& item : plainItems)
        if (*item.identifier == identifier)
            return PLLocalizedString(QLatin1String(item.label));
    if (identifier == PLDocumentToolbar::ChartItemIdentifier)
        return PLLocalizedString(QStringLiteral("Chart"));
    if (identifier == PLDocumentToolbar::FunctionItemIdentifier)
        return PLLocalizedString(QStringLiteral("Function"));
    if (identifier == PLDocumentToolbar::SearchDocItemIdentifier)
        return PLLocalizedString(QStringLiteral("Search"));
    // Spacers have no entry of their own, so their identifier is the text to translate; it names
    // them in the customization dialog.
    return PLLocalizedString(identifier);
}

// The items of which a toolbar may show several.
bool isSpacer(const QString& identifier)
{
    return identifier == PLDocumentToolbar::SeparatorItemIdentifier || identifier == PLDocumentToolbar::SpaceItemIdentifier
           || identifier == PLDocumentToolbar::FlexibleSpaceItemIdentifier;
}

// A button with a pop-up, labelled as its identifier says.
PLToolbarItem* popUpButton(const QString& identifier, const char* image, const char* toolTip)
{
    // Made without a parent: makeButtonItem hands the button to a widget action, which then owns
    // it.
    auto* button = new PLToolbarItem;
    button->setObjectName(identifier);
    button->setText(label(identifier));
    button->setIcon(icon(image));
    button->setToolTip(PLLocalizedString(QLatin1String(toolTip)));
    return button;
}

// A titled item without an action that opens the submenu.
QAction* menuForm(const QString& title, QMenu* submenu)
{
    // The item gets the submenu's parent, here the button, and so goes away together with the
    // button and both its menus.
    auto* item = new QAction(title, submenu->parent());
    item->setMenu(submenu);
    return item;
}

// Whether the registered command of that name applies to the document now.
bool applies(PLDocument* document, const char* command)
{
    return PLCommandRegistry::applies(document, QString::fromLatin1(command));
}

} // namespace

PLDocumentToolbar::PLDocumentToolbar(PLDocument* document, QWidget* parent)
    : QToolBar(PLLocalizedString(QStringLiteral("Toolbar")), parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("toolbar"));
    setMovable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(24, 24));
    m_customize = new QAction(PLLocalizedString(QStringLiteral("Customize Toolbar...")), this);
    m_customize->setObjectName(QStringLiteral("customizeToolbar"));
    connect(m_customize, &QAction::triggered, this, &PLDocumentToolbar::runCustomizationDialog);
    // The context menu lists the toolbar's own actions; its items are buttons, not actions of it.
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu lives only for this call. Its mode entries go with it, while the customize action
    // belongs to the toolbar and is merely lent to it.
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        fillContextMenu(&menu);
        menu.exec(mapToGlobal(at));
    });
    NotificationCenter::defaultCenter().addObserver(this, ToolbarFunctionsChanged, nullptr,
                                                    [this](const Notification&) { toolbarFunctionsChanged(); });
    // The first build happens while the window may still be under construction, so the code that
    // makes items must cope with a window that lacks its actions.
    rebuild();
}

PLDocumentToolbar::~PLDocumentToolbar()
{
    // The observer's callback holds a plain pointer to this toolbar, so it must not outlive it.
    NotificationCenter::defaultCenter().removeObserver(this);
}

// Also the yardstick for saving: a list equal to this one, order included, is not stored at all.
QStringList PLDocumentToolbar::defaultItemIdentifiers()
{
    return {PrintItemIdentifier, SeparatorItemIdentifier, SheetItemIdentifier, FunctionItemIdentifier,
            ChartItemIdentifier, FlexibleSpaceItemIdentifier, InspectorItemIdentifier, ToggleFontsItemIdentifier,
            SearchDocItemIdentifier};
}

// Serves as the dialog's list of available items and as the filter for stored ones; a new item has
// to be added here before it can appear in a toolbar.
QStringList PLDocumentToolbar::allowedItemIdentifiers()
{
    return {PrintItemIdentifier, TextBiggerItemIdentifier, TextSmallerItemIdentifier, ZoomInItemIdentifier,
            ZoomOutItemIdentifier, SheetItemIdentifier, FunctionItemIdentifier, ChartItemIdentifier,
            InspectorItemIdentifier, ToggleColorsItemIdentifier, ToggleFontsItemIdentifier, SearchDocItemIdentifier,
            CustomizeItemIdentifier, SeparatorItemIdentifier, FlexibleSpaceItemIdentifier, SpaceItemIdentifier};
}

// Reads the stored list and filters it. With Print, Space, Print, Space and an unknown name
// stored, the result is Print, Space, Space.
QStringList PLDocumentToolbar::configuredItemIdentifiers()
{
    const QVariant stored = UserDefaults::standard().value(Identifier);
    // Only a missing value means the default set. A stored empty list is valid and gives an empty
    // toolbar.
    if (!stored.isValid())
        return defaultItemIdentifiers();
    const QStringList allowed = allowedItemIdentifiers();
    QStringList identifiers;
    for (const QVariant& entry : stored.toList()) {
        const QString identifier = entry.toString();
        // Only the spacers may repeat: one search field, one of each button.
        if (allowed.contains(identifier) && (isSpacer(identifier) || !identifiers.contains(identifier)))
            identifiers.append(identifier);
    }
    return identifiers;
}

void PLDocumentToolbar::setConfiguredItemIdentifiers(const QStringList& identifiers)
{
    // Removing the value keeps the toolbar tied to the default set, so it follows when that set
    // changes.
    if (identifiers == defaultItemIdentifiers())
        UserDefaults::standard().removeValue(Identifier);
    else
        UserDefaults::standard().setValue(Identifier, QVariant(identifiers).toList());
    // The list is common to all documents, so each toolbar is rebuilt; a document may have no
    // window, or its window no toolbar yet.
    for (PLDocument* document : PLDocumentRegistry::shared().documents())
        if (PLDocumentWindow* window = document->mainWindow())
            if (window->toolbar())
                window->toolbar()->rebuild();
}

// A missing or unknown word in the defaults reads as icon and label.
PLDocumentToolbar::DisplayMode PLDocumentToolbar::displayMode()
{
    const QString stored = UserDefaults::standard().value(DisplayModeKey).toString();
    for (const Mode& entry : displayModes)
        if (stored == QLatin1String(entry.stored))
            return entry.mode;
    return DisplayMode::IconAndLabel;
}

void PLDocumentToolbar::setDisplayMode(DisplayMode mode)
{
    // As with the item list, the standard value is expressed by storing nothing.
    if (mode == DisplayMode::IconAndLabel)
        UserDefaults::standard().removeValue(DisplayModeKey);
    else
        UserDefaults::standard().setValue(DisplayModeKey, QString::fromLatin1(modeEntry(mode).stored));
    for (PLDocument* document : PLDocumentRegistry::shared().documents())
        if (PLDocumentWindow* window = document->mainWindow())
            if (window->toolbar())
                window->toolbar()->applyDisplayMode();
}

// Brings this toolbar in line with the stored mode. It runs after each rebuild as well as on a
// change of mode, since new items know nothing of the mode yet.
void PLDocumentToolbar::applyDisplayMode()
{
    const DisplayMode mode = displayMode();
    // When the style changes, this also emits toolButtonStyleChanged, through which the Chart and
    // Function buttons get their new style.
    setToolButtonStyle(modeEntry(mode).style);
    // A field has no label to show: a labelled entry stands in for it.
    if (QAction* field = item(SearchDocItemIdentifier))
        field->setVisible(mode != DisplayMode::LabelOnly);
    // Visible exactly when the field is hidden, so search keeps one entry in each mode.
    if (m_searchMenuForm)
        m_searchMenuForm->setVisible(mode == DisplayMode::LabelOnly);
}

// Runs when the labelled search entry is chosen. The field is hidden in text-only mode and could
// not take the focus, so the mode is changed first, which is stored and affects all open toolbars.
void PLDocumentToolbar::toolbarDisplayMode()
{
    if (displayMode() == DisplayMode::LabelOnly)
        setDisplayMode(DisplayMode::IconAndLabel);
    QLineEdit* field = m_document ? PLSearchController::of(m_document)->searchField() : nullptr;
    if (!field)
        return;
    // The window is activated first, because a field gets the keyboard only in the active window.
    window()->activateWindow();
    field->setFocus(Qt::ShortcutFocusReason);
    field->selectAll();
}

void PLDocumentToolbar::fillContextMenu(QMenu* menu)
{
    const DisplayMode current = displayMode();
    // The group makes the three modes exclusive and belongs to the menu, so filling another menu
    // starts with a fresh one.
    auto* modes = new QActionGroup(menu);
    for (const Mode& entry : displayModes) {
        QAction* choice = menu->addAction(PLLocalizedString(QLatin1String(entry.title)));
        choice->setObjectName(QLatin1String(entry.name));
        choice->setCheckable(true);
        choice->setChecked(entry.mode == current);
        choice->setActionGroup(modes);
        connect(choice, &QAction::triggered, this, [mode = entry.mode] { setDisplayMode(mode); });
    }
    menu->addSeparator();
    menu->addAction(m_customize);
}

// Lists the items in toolbar order. The labelled search entry is not in m_items and so does not
// appear here.
QStringList PLDocumentToolbar::itemIdentifiers() const
{
    QStringList identifiers;
    for (const QAction* item : m_items)
        identifiers.append(item->objectName());
    return identifiers;
}

// Returns the first match, which matters for spacers: several may share one identifier, and only
// the first can be found this way.
QAction* PLDocumentToolbar::item(const QString& identifier) const
{
    for (QAction* item : m_items)
        if (item->objectName() == identifier)
            return item;
    return nullptr;
}

// Null when the toolbar does not show the Function item; callers have to check.
PLToolbarItem* PLDocumentToolbar::functionButton() const
{
    auto* action = qobject_cast<QWidgetAction*>(item(FunctionItemIdentifier));
    return action ? qobject_cast<PLToolbarItem*>(action->defaultWidget()) : nullptr;
}

PLToolbarItem* PLDocumentToolbar::chartButton() const
{
    auto* action = qobject_cast<QWidgetAction*>(item(ChartItemIdentifier));
    return action ? qobject_cast<PLToolbarItem*>(action->defaultWidget()) : nullptr;
}

// Makes all items anew from the stored configuration. Pointers to items or their buttons obtained
// earlier are invalid afterwards.
void PLDocumentToolbar::rebuild()
{
    for (QAction* old : std::as_const(m_items)) {
        removeAction(old);
        // Deleting a widget action deletes its button or spacer too, along with the menus that
        // hang on the button.
        delete old;
    }
    m_items.clear();
    delete m_searchMenuForm;
    // Reset at once, since applyDisplayMode tests this pointer and a new configuration may have no
    // search item to set it again.
    m_searchMenuForm = nullptr;
    for (const QString& identifier : configuredItemIdentifiers()) {
        // The search field is the search controller's; it is made again when a rebuild dropped it.
        QAction* made = identifier == SearchDocItemIdentifier
                            ? (m_document ? PLSearchController::of(m_document)->installInToolbar(this) : nullptr)
                            : makeItem(identifier);
        // No action comes back for search without a document, or for an identifier makeItem does
        // not know; the rest of the toolbar is still built.
        if (!made)
            continue;
        if (identifier == SearchDocItemIdentifier) {
            // The action comes from the search controller, so it is given the identifier here;
            // without it item() could not find the field to hide it.
            made->setObjectName(identifier);
            made->setText(label(identifier));
            m_searchMenuForm = new QAction(label(identifier), this);
            m_searchMenuForm->setObjectName(QStringLiteral("searchMenuForm"));
            m_searchMenuForm->setToolTip(PLLocalizedString(QStringLiteral("Search the document or current sheet")));
            connect(m_searchMenuForm, &QAction::triggered, this, &PLDocumentToolbar::toolbarDisplayMode);
            // Both search entries are added in the same turn of the loop and so stand next to each
            // other, whichever of them is visible.
            addAction(m_searchMenuForm);
        } else {
            addAction(made);
        }
        m_items.append(made);
    }
    // Mode and validity come after the loop because both look items up in m_items.
    applyDisplayMode();
    validate();
}

// Makes one item owned by the toolbar but leaves adding it to the caller. Plain buttons come from
// the table, Chart, Function and spacers from code of their own, and anything else gives null.
QAction* PLDocumentToolbar::makeItem(const QString& identifier)
{
    for (const Plain& plain : plainItems) {
        if (*plain.identifier != identifier)
            continue;
        auto* item = new QAction(icon(plain.image, plain.theme), label(identifier), this);
        item->setObjectName(identifier);
        item->setToolTip(PLLocalizedString(QLatin1String(plain.toolTip)));
        // The identifier is captured by value, since the caller's string may be gone by the time
        // of the click.
        connect(item, &QAction::triggered, this, [this, identifier] {
            if (identifier == PrintItemIdentifier) {
                if (m_document)
                    m_document->perform([this] { PLPrintCommands::of(m_document)->printDocument(); });
            } else if (identifier == ToggleColorsItemIdentifier) {
                PLColorPanel::shared().toggle();
            } else if (identifier == ToggleFontsItemIdentifier) {
                PLFontPanel::shared().toggle();
            } else if (identifier == TextBiggerItemIdentifier) {
                runCommand("fontBigger");
            } else if (identifier == TextSmallerItemIdentifier) {
                runCommand("fontSmaller");
            } else if (identifier == ZoomInItemIdentifier) {
                runCommand("zoomIn");
            } else if (identifier == ZoomOutItemIdentifier) {
                runCommand("zoomOut");
            } else if (identifier == SheetItemIdentifier) {
                runCommand("insertSheet");
            } else if (identifier == InspectorItemIdentifier) {
                // Inspector, Colors and Fonts toggle windows shared by the whole program, so they
                // need no document and skip the command check.
                AppController::shared().toggleInspector();
            } else if (identifier == CustomizeItemIdentifier) {
                runCustomizationDialog();
            }
        });
        return item;
    }
    if (identifier == ChartItemIdentifier)
        return makeChartItem();
    if (identifier == FunctionItemIdentifier)
        return makeFunctionItem();
    if (isSpacer(identifier)) {
        auto* item = new QWidgetAction(this);
        item->setObjectName(identifier);
        if (identifier == SeparatorItemIdentifier) {
            // A separator is drawn by the toolbar itself; only the two kinds of space need a
            // widget to take up room.
            item->setSeparator(true);
        } else {
            auto* space = new QWidget;
            if (identifier == FlexibleSpaceItemIdentifier)
                space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            else
                space->setFixedWidth(16);
            item->setDefaultWidget(space);
        }
        return item;
    }
    return nullptr;
}

// Wraps a pop-up button in a widget action. The button can later be reached only through the
// action's default widget, which is how functionButton and chartButton find it.
QAction* PLDocumentToolbar::makeButtonItem(const QString& identifier, PLToolbarItem* button)
{
    // The current style is set directly, because the signal connected below reports only later
    // changes.
    button->setDisplayStyle(toolButtonStyle());
    // The toolbar's buttons size themselves to their label.
    button->setMinimumSize(0, 0);
    button->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    button->setIconSize(iconSize());
    // The button is the receiver, so the connection ends by itself when a rebuild deletes it.
    connect(this, &QToolBar::toolButtonStyleChanged, button, &PLToolbarItem::setDisplayStyle);
    auto* item = new QWidgetAction(this);
    item->setObjectName(identifier);
    item->setText(label(identifier));
    item->setDefaultWidget(button);
    return item;
}

// Builds a button that only opens a menu of chart kinds, and a second menu with the same entries
// for the text form.
QAction* PLDocumentToolbar::makeChartItem()
{
    PLToolbarItem* button = popUpButton(ChartItemIdentifier, "Chart", "Insert a chart");
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("chartKinds"));
    // The same kinds again in the submenu that stands for the button when labels only show.
    auto* form = new QMenu(button);
    form->setObjectName(QStringLiteral("chartMenuForm"));
    // Each menu gets actions of its own, and the kind travels in the lambda, so both entries for
    // one chart do the same.
    for (QMenu* into : {menu, form}) {
        for (const ChartKind& kind : chartKinds) {
            QAction* entry = into->addAction(icon(kind.image), PLLocalizedString(QLatin1String(kind.title)));
            entry->setData(kind.kind);
            connect(entry, &QAction::triggered, this, [this, chartKind = kind.kind] {
                // Asked again at the moment of the choice, since the state may have changed after
                // the last validate.
                if (m_document && applies(m_document, "insertChart"))
                    m_document->perform([this, chartKind] { PLGraphicCommands::insertChart(m_document, chartKind); });
            });
        }
    }
    button->setMenuFormRepresentation(menuForm(label(ChartItemIdentifier), form));
    button->setPopUpMenu(menu);
    button->setMenuOffset(QPoint(0, 5));
    // Every press opens the kinds: the button itself inserts nothing.
    button->setAlwaysOpenPopUpMenu(true);
    // The toolbar's validate calls this through the button, so the answer reflects the document at
    // that time.
    button->setValidator([this](const PLToolbarItem*) { return applies(m_document, "insertChart"); });
    return makeButtonItem(ChartItemIdentifier, button);
}

// Builds the Function button and, when favourites are stored, its pop-up. The favourites are read
// only here, so a changed list needs a new item, which toolbarFunctionsChanged makes.
QAction* PLDocumentToolbar::makeFunctionItem()
{
    PLToolbarItem* button = popUpButton(FunctionItemIdentifier, "FunctionAdd", "Insert a function");
    // Starts disabled; both callers end with validate, which lets the validator set below decide.
    button->setEnabled(false);
    // A click opens the function browser; holding the button lists the favourites.
    connect(button, &QToolButton::clicked, this, [this] { runCommand("showFunctionBrowser"); });
    QStringList names;
    // The defaults hold class names, while the menu shows and passes on the name in the default
    // locale, so the stored list does not depend on the language.
    for (const QVariant& className : UserDefaults::standard().arrayForKey(QStringLiteral("ToolbarFunctions")))
        // An entry the engine does not know (a function of an older version) is left out.
        if (const TSFunctionClass* function = TSFunctionRegistry::functionWithClassName(className.toString()))
            names.append(function->functionNameWithLocale(TSLocale::defaultLocale()));
    // Without a known favourite there is neither a pop-up nor a text submenu, and the button only
    // opens the browser.
    if (!names.isEmpty()) {
        auto* menu = new QMenu(button);
        menu->setObjectName(QStringLiteral("favouriteFunctions"));
        // Labels only: the button opens the function browser's item and the favourites.
        auto* form = new QMenu(button);
        form->setObjectName(QStringLiteral("functionMenuForm"));
        // The window is still being made when its first toolbar is.
        const auto* owner = qobject_cast<const PLDocumentWindow*>(parentWidget());
        // When the window or its action is not there yet, the entry gets an empty icon and a
        // translated text instead.
        const QAction* browser = owner ? owner->action(QStringLiteral("showFunctionBrowser")) : nullptr;
        QAction* browse = form->addAction(browser ? browser->icon() : QIcon(),
                                          browser ? browser->text() : PLLocalizedString(QStringLiteral("Function &Browser...")));
        browse->setObjectName(QStringLiteral("showFunctionBrowser"));
        connect(browse, &QAction::triggered, this, [this] { runCommand("showFunctionBrowser"); });
        form->addSeparator();
        for (QMenu* into : {menu, form}) {
            for (const QString& name : std::as_const(names)) {
                QAction* entry = into->addAction(name);
                // The name is copied into the lambda because the list is local to this method.
                connect(entry, &QAction::triggered, this, [this, name] {
                    if (m_document && applies(m_document, "insertFunction"))
                        m_document->perform([this, name] { PLFunctionCommands::insertFunctionWithName(m_document, name); });
                });
            }
        }
        button->setMenuFormRepresentation(menuForm(label(FunctionItemIdentifier), form));
        button->setPopUpMenu(menu);
        button->setMenuOffset(QPoint(0, 5));
    }
    button->setValidator([this](const PLToolbarItem*) { return applies(m_document, "showFunctionBrowser"); });
    return makeButtonItem(FunctionItemIdentifier, button);
}

// Common path of the buttons that stand for a registered command. It does nothing without a
// document, when the command does not apply now, or when it is unknown or has no function to run.
void PLDocumentToolbar::runCommand(const char* command)
{
    if (!m_document || !applies(m_document, command))
        return;
    const PLCommandRegistry::Command* found = PLCommandRegistry::shared().find(QString::fromLatin1(command));
    if (!found || !found->run)
        return;
    PLDocument* document = m_document;
    // The lambda holds copies of the document pointer and the function, so it needs nothing from
    // the toolbar while the command runs.
    document->perform([document, run = found->run] { run(document); });
}

// Swaps the Function item for a new one in the same place, leaving the other items alone, above
// all the search field and its text.
void PLDocumentToolbar::toolbarFunctionsChanged()
{
    // Without a Function item the search is for null, which m_items does not hold, so the index is
    // -1 and nothing happens.
    const qsizetype index = m_items.indexOf(item(FunctionItemIdentifier));
    if (index < 0)
        return;
    QAction* old = m_items[index];
    QAction* made = makeFunctionItem();
    // The new item goes in before the old one is removed, because the old one marks the place.
    insertAction(old, made);
    removeAction(old);
    // The list is corrected before the delete, so it holds no pointer to a deleted item.
    m_items[index] = made;
    delete old;
    validate();
}

// Enables the items that depend on the selection. PLDocument::updateInspector calls it after
// setting the font manager, whose state decides about the two text-size items; Chart and Function
// ask their own validators.
void PLDocumentToolbar::validate()
{
    for (PLToolbarItem* button : {functionButton(), chartButton()})
        if (button)
            button->validate();
    const bool fonts = PLFontManager::shared().isEnabled();
    for (const QString* identifier : {&TextBiggerItemIdentifier, &TextSmallerItemIdentifier})
        if (QAction* found = item(*identifier))
            found->setEnabled(fonts);
}

// Lets the user edit a copy of the configuration held in the dialog's list; the defaults and the
// toolbars change only on OK.
void PLDocumentToolbar::runCustomizationDialog()
{
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("customizeToolbarDialog"));
    dialog->setWindowTitle(PLLocalizedString(QStringLiteral("Customize Toolbar")));
    // The method returns while the dialog is still open, so the dialog frees itself on closing,
    // and the handlers below capture their pointers by value.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QGridLayout(dialog);
    auto* available = new QListWidget(dialog);
    available->setObjectName(QStringLiteral("availableItems"));
    auto* shown = new QListWidget(dialog);
    shown->setObjectName(QStringLiteral("shownItems"));
    auto entry = [](const QString& identifier) {
        auto* row = new QListWidgetItem(label(identifier));
        // The row shows a translated label, so the identifier is kept beside it as data; the
        // handlers compare and save only that.
        row->setData(Qt::UserRole, identifier);
        return row;
    };
    // Replaces the shown list with the given one. The available list is always complete, because
    // spacers may be added repeatedly and a second copy of another item is refused on Add.
    auto fill = [=](const QStringList& identifiers) {
        shown->clear();
        available->clear();
        for (const QString& identifier : identifiers)
            shown->addItem(entry(identifier));
        for (const QString& identifier : allowedItemIdentifiers())
            available->addItem(entry(identifier));
    };
    fill(configuredItemIdentifiers());
    layout->addWidget(new QLabel(PLLocalizedString(QStringLiteral("Items:")), dialog), 0, 0);
    layout->addWidget(new QLabel(PLLocalizedString(QStringLiteral("Toolbar:")), dialog), 0, 2);
    // The lists span the rows 1 to 5, one for each of the five buttons between them.
    layout->addWidget(available, 1, 0, 5, 1);
    layout->addWidget(shown, 1, 2, 5, 1);
    // This helper captures by reference, which works because it is called only before the method
    // returns.
    auto button = [&](const char* title, const char* name, int row) {
        auto* made = new QPushButton(PLLocalizedString(QLatin1String(title)), dialog);
        made->setObjectName(QLatin1String(name));
        layout->addWidget(made, row, 1);
        return made;
    };
    connect(button("&Add", "addItem", 1), &QPushButton::clicked, dialog, [=] {
        const QListWidgetItem* chosen = available->currentItem();
        if (!chosen)
            return;
        const QString identifier = chosen->data(Qt::UserRole).toString();
        // The duplicate check is skipped for spacers, matching the rule by which
        // configuredItemIdentifiers reads the list.
        for (int i = 0; !isSpacer(identifier) && i < shown->count(); ++i)
            if (shown->item(i)->data(Qt::UserRole) == identifier)
                return;
        // A new row goes behind the chosen one, or to the end when none is chosen: with five rows,
        // a current row 2 gives 3 and no current row gives 5.
        const int at = shown->currentRow() < 0 ? shown->count() : shown->currentRow() + 1;
        shown->insertItem(at, entry(identifier));
        shown->setCurrentRow(at);
    });
    // With no current row takeItem returns null, and deleting that does nothing. Otherwise the
    // list gives up the row, which has to be deleted here.
    connect(button("&Remove", "removeItem", 2), &QPushButton::clicked, dialog, [=] { delete shown->takeItem(shown->currentRow()); });
    auto move = [=](int by) {
        const int row = shown->currentRow();
        // Stops at both ends: with five rows, moving row 4 down would give 5, which is outside the
        // list.
        if (row < 0 || row + by < 0 || row + by >= shown->count())
            return;
        QListWidgetItem* taken = shown->takeItem(row);
        // The target counts in the list without the taken row: moving A down in A, B, C leaves B,
        // C, and inserting at 1 gives B, A, C.
        shown->insertItem(row + by, taken);
        shown->setCurrentRow(row + by);
    };
    connect(button("&Up", "moveItemUp", 3), &QPushButton::clicked, dialog, [=] { move(-1); });
    connect(button("&Down", "moveItemDown", 4), &QPushButton::clicked, dialog, [=] { move(1); });
    // Refills the list only; the chosen display mode stays, and nothing is stored before OK.
    connect(button("De&fault Set", "defaultItems", 5), &QPushButton::clicked, dialog, [=] { fill(defaultItemIdentifiers()); });
    auto* show = new QComboBox(dialog);
    show->setObjectName(QStringLiteral("displayMode"));
    for (const Mode& mode : displayModes)
        show->addItem(PLLocalizedString(QLatin1String(mode.title)), int(mode.mode));
    // The entry is found by the mode stored as its data, so the order of the table does not matter
    // here.
    show->setCurrentIndex(show->findData(int(displayMode())));
    auto* showLabel = new QLabel(PLLocalizedString(QStringLiteral("&Show:")), dialog);
    showLabel->setBuddy(show);
    auto* showRow = new QHBoxLayout;
    showRow->addWidget(showLabel);
    showRow->addWidget(show);
    showRow->addStretch();
    layout->addLayout(showRow, 6, 0, 1, 3);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    layout->addWidget(buttons, 7, 0, 1, 3);
    connect(buttons, &QDialogButtonBox::accepted, dialog, [=] {
        // List and mode are read before accept closes the dialog, because it deletes itself after
        // that.
        QStringList identifiers;
        for (int i = 0; i < shown->count(); ++i)
            identifiers.append(shown->item(i)->data(Qt::UserRole).toString());
        const auto mode = DisplayMode(show->currentData().toInt());
        dialog->accept();
        // This rebuilds the toolbars still in the old display mode; the next call then stores the
        // chosen mode and applies it to the new items.
        setConfiguredItemIdentifiers(identifiers);
        setDisplayMode(mode);
    });
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Set before show, since a change of modality takes no effect on a visible window. Only this
    // document's window is blocked, and others stay usable.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
}
