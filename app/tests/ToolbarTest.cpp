// The document window's toolbar as a user meets it: its items and their order, the chart
// and favourite-function pop-ups, when its buttons apply, and its customisation.

#include "AppTestSupport.h"

#include "CKChartView.h"
#include "NotificationCenter.h"
#include "PLDocumentToolbar.h"
#include "PLEditView.h"
#include "PLSearchController.h"
#include "PLTextFieldEditor.h"
#include "PLToolbarItem.h"
#include "TSChart.h"
#include "TSImageObject.h"
#include "TSSelection.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWidgetAction>

namespace {

using T = PLDocumentToolbar;

// Gives each test a shown document window whose toolbar has the default items, favourites and
// display mode. Tests change the stored defaults and then either rebuild the toolbar themselves or
// go through the call, dialog or notification that does it for them.
class ToolbarTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        changedDefaults.append(T::Identifier);
        changedDefaults.append(QStringLiteral("ToolbarFunctions"));
        changedDefaults.append(T::DisplayModeKey);
        // The keys are cleared before the window is made, because the toolbar reads them when it
        // is built. A value left over from the user or another test would otherwise decide which
        // items appear.
        UserDefaults::standard().removeValue(T::DisplayModeKey);
        UserDefaults::standard().removeValue(T::Identifier);
        UserDefaults::standard().removeValue(QStringLiteral("ToolbarFunctions"));
        document = newShownDocument(900, 600);
    }

    static PLDocumentToolbar* toolbarOf(PLDocument* d) { return d->mainWindow()->toolbar(); }
    PLDocumentToolbar* toolbar() const { return toolbarOf(document); }
    PLEditView* view() const { return document->editView(); }

    // A null menu gives an empty list, so a button without a pop-up can be compared like the
    // others. A separator appears as an empty string.
    static QStringList titles(const QMenu* menu)
    {
        QStringList out;
        if (menu)
            for (const QAction* item : menu->actions())
                out.append(item->text());
        return out;
    }

    // Matches the whole text, including any "&" that marks a mnemonic. It gives null when nothing
    // matches, and the tests trigger the result directly, so a renamed entry crashes the test
    // instead of failing an expectation. The menu itself must not be null.
    static QAction* entry(const QMenu* menu, const QString& title)
    {
        for (QAction* item : menu->actions())
            if (item->text() == title)
                return item;
        return nullptr;
    }

    PLDocument* document = nullptr;
};

TEST_F(ToolbarTest, ShowsTheDefaultItemsUnlessTheUserChoseOthers)
{
    EXPECT_EQ(toolbar()->itemIdentifiers(),
              (QStringList{T::PrintItemIdentifier, T::SeparatorItemIdentifier, T::SheetItemIdentifier, T::FunctionItemIdentifier,
                           T::ChartItemIdentifier, T::FlexibleSpaceItemIdentifier, T::InspectorItemIdentifier,
                           T::ToggleFontsItemIdentifier, T::SearchDocItemIdentifier}));
    EXPECT_EQ(toolbar()->windowTitle(), QStringLiteral("Toolbar"));
    // The search field is the search item, where the search controller finds it.
    auto* search = qobject_cast<QWidgetAction*>(toolbar()->item(T::SearchDocItemIdentifier));
    // The entry is a widget action, whose default widget is the field itself; the cast has to
    // succeed before that widget can be asked for its name.
    ASSERT_TRUE(search);
    EXPECT_EQ(search->defaultWidget()->objectName(), QStringLiteral("toolbarSearchField"));
    EXPECT_EQ(toolbar()->item(T::PrintItemIdentifier)->toolTip(), QStringLiteral("Print the current sheet"));

    struct Case {
        QVariant stored;
        QStringList shown;
    };
    const QString bigger = T::TextBiggerItemIdentifier;
    const QString zoom = T::ZoomInItemIdentifier;
    const QString separator = T::SeparatorItemIdentifier;
    const Case cases[] = {
        // A stored order is kept as it stands, spacers repeating.
        {QVariantList{zoom, separator, bigger, separator}, {zoom, separator, bigger, separator}},
        // Unknown names and a second button of one kind are dropped.
        {QVariantList{QStringLiteral("Nothing"), bigger, bigger, zoom}, {bigger, zoom}},
        // An empty list is an empty toolbar, not the default.
        {QVariantList{}, {}},
    };
    for (const Case& c : cases) {
        // Writing the default does not touch a toolbar that is already open. The static function
        // reads the new value at once, while the toolbar follows when it is rebuilt, so both are
        // compared.
        UserDefaults::standard().setValue(T::Identifier, c.stored);
        EXPECT_EQ(T::configuredItemIdentifiers(), c.shown);
        toolbar()->rebuild();
        EXPECT_EQ(toolbar()->itemIdentifiers(), c.shown);
    }
}

// Under a dark theme the pictures' dark ink takes the palette's light text colour, so every
// item's glyph shows on the dark toolbar (the Function item's "f" vanished); a light theme
// keeps the pictures' own ink.
TEST_F(ToolbarTest, EveryItemsPictureShowsUnderALightAndADarkPalette)
{
    const QPalette light = QApplication::palette();
    // The application's palette comes back whatever happens below.
    struct Restore {
        // Holds the palette by value and puts it back in the destructor, because a failing ASSERT
        // returns from the test early and would otherwise leave the dark palette to the tests that
        // follow.
        QPalette palette;
        ~Restore() { QApplication::setPalette(palette); }
    } restore{light};
    QPalette dark = light;
    // The three groups are set alike, so a disabled or inactive item is drawn on the same dark
    // ground as an active one.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        dark.setColor(group, QPalette::Window, QColor(0x35, 0x35, 0x35));
        dark.setColor(group, QPalette::Button, QColor(0x35, 0x35, 0x35));
        dark.setColor(group, QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
        dark.setColor(group, QPalette::WindowText, QColor(0xee, 0xee, 0xee));
        dark.setColor(group, QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    }
    // The pixels of a picture that stand out from the toolbar's own colour.
    auto standingOut = [](const QIcon& icon, const QColor& behind) {
        // Rendered at a pixel ratio of 1, so the image is at most 24 by 24 and the pixel counts do
        // not depend on the screen.
        const QImage image = icon.pixmap(QSize(24, 24), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // A pixel counts when it is more than half opaque and its lightness is more than
                // 110 away from the ground. On the dark window colour, lightness 53, that takes a
                // lightness above 163: the light text colour at 238 counts, while black, 53 away,
                // does not.
                count += c.alpha() > 128 && std::abs(c.lightness() - behind.lightness()) > 110;
            }
        return count;
    };
    // The pictures: every plain item's, the Chart and Function buttons' and the chart kinds'.
    QList<QPair<QString, QIcon>> pictures;
    // Function has to stay last in this list: the check of its stem further down takes the last
    // picture collected.
    for (const QString& identifier :
         {T::PrintItemIdentifier, T::ToggleColorsItemIdentifier, T::ToggleFontsItemIdentifier, T::TextBiggerItemIdentifier,
          T::TextSmallerItemIdentifier, T::ZoomInItemIdentifier, T::ZoomOutItemIdentifier, T::SheetItemIdentifier,
          T::InspectorItemIdentifier, T::CustomizeItemIdentifier, T::ChartItemIdentifier, T::FunctionItemIdentifier}) {
        // The toolbar is rebuilt with this one item, so items that are not in the default set can
        // be looked at too.
        UserDefaults::standard().setValue(T::Identifier, QVariantList{identifier});
        toolbar()->rebuild();
        QAction* item = toolbar()->item(identifier);
        ASSERT_TRUE(item) << identifier.toStdString();
        // Chart and Function keep their picture on their button, not necessarily on the action, so
        // the button's icon is preferred. The action's icon serves where the widget is no tool
        // button.
        auto* button = qobject_cast<QToolButton*>(toolbar()->widgetForAction(item));
        // The icon is copied into the list and so stays valid when the next rebuild replaces the
        // toolbar's items.
        pictures.append({identifier, button ? button->icon() : item->icon()});
    }
    for (const auto& [identifier, picture] : std::as_const(pictures)) {
        SCOPED_TRACE(identifier.toStdString());
        ASSERT_FALSE(picture.isNull());
        // The icons were collected before the palette changed and are not fetched again. The same
        // icon must pass under both palettes, so its ink has to be chosen when the pixmap is made
        // and not when the icon is created.
        QApplication::setPalette(light);
        EXPECT_GT(standingOut(picture, light.color(QPalette::Window)), 15);
        QApplication::setPalette(dark);
        EXPECT_GT(standingOut(picture, dark.color(QPalette::Window)), 15);
    }
    // A look at the whole toolbar under the dark palette: set PLENAR_TOOLBAR_SCREENSHOT to a
    // PNG path.
    if (const QByteArray path = qgetenv("PLENAR_TOOLBAR_SCREENSHOT"); !path.isEmpty()) {
        QVariantList all;
        for (const auto& [identifier, picture] : std::as_const(pictures))
            all.append(identifier);
        UserDefaults::standard().setValue(T::Identifier, all);
        toolbar()->rebuild();
        QApplication::setPalette(dark);
        // Lets the rebuilt toolbar and the palette change take effect before the picture is taken.
        QCoreApplication::processEvents();
        toolbar()->grab().save(QString::fromLocal8Bit(path));
    }
    // The "f" itself: its stem, drawn in the ink, is light on dark and dark on light.
    QApplication::setPalette(dark);
    const QIcon function = pictures.last().second;
    // Makes a new pixmap at each call, so one icon object can be asked again after the palette has
    // changed.
    auto stem = [&] { return function.pixmap(QSize(24, 24), 1.0).toImage().pixelColor(8, 14).lightness(); };
    EXPECT_GT(stem(), 180);
    QApplication::setPalette(light);
    EXPECT_LT(stem(), 100);
}

TEST_F(ToolbarTest, TheFunctionPopUpListsTheFavouritesInTheirOrder)
{
    struct Case {
        // No value and an empty list mean different things: without a stored value the five
        // standard functions appear, while a stored empty list means the user wants no favourites.
        std::optional<QVariantList> stored;
        QStringList popUp;
    };
    const Case cases[] = {
        {std::nullopt, {"SUM", "MIN", "MAX", "MEDIAN", "AVERAGE"}},
        {QVariantList{"TSFuncAverage", "TSFuncAbs", "TSFuncSum"}, {"AVERAGE", "ABS", "SUM"}},
        {QVariantList{"TSFuncMax"}, {"MAX"}},
        // A class the engine does not know is left out.
        {QVariantList{"TSFuncNoSuchThing", "TSFuncMin"}, {"MIN"}},
        // No favourites: a plain button without a pop-up.
        {QVariantList{}, {}},
    };
    for (const Case& c : cases) {
        if (c.stored)
            UserDefaults::standard().setValue(QStringLiteral("ToolbarFunctions"), *c.stored);
        else
            UserDefaults::standard().removeValue(QStringLiteral("ToolbarFunctions"));
        toolbar()->toolbarFunctionsChanged();
        // Fetched again in each pass, because a change of favourites replaces the item and a
        // pointer from the pass before would be stale.
        PLToolbarItem* button = toolbar()->functionButton();
        ASSERT_TRUE(button);
        EXPECT_EQ(titles(button->popUpMenu()), c.popUp);
        // Needed beside the title check, since titles() gives an empty list both for a missing
        // menu and for one without entries. No favourites must mean no menu at all.
        EXPECT_EQ(button->popUpMenu() != nullptr, !c.popUp.isEmpty());
        // A click opens the function browser; only holding the button shows the list.
        EXPECT_FALSE(button->alwaysOpenPopUpMenu());
        // The replaced item has to return to its old place: Print, separator and Sheet come before
        // it, so its index is 3.
        EXPECT_EQ(toolbar()->itemIdentifiers().indexOf(T::FunctionItemIdentifier), 3);
    }
}

TEST_F(ToolbarTest, ChangedFavouritesReplaceTheFunctionItemInEveryWindow)
{
    PLDocument* second = newShownDocument(700, 500);
    PLDocument* without = newShownDocument(700, 500);
    // The short order is stored just long enough to rebuild one window with it. After it is
    // removed, that window keeps Print and Chart while the other two still show the default items.
    UserDefaults::standard().setValue(T::Identifier, QVariantList{T::PrintItemIdentifier, T::ChartItemIdentifier});
    toolbarOf(without)->rebuild();
    UserDefaults::standard().removeValue(T::Identifier);
    // Kept only to compare addresses later; the button may be gone by then and must not be
    // dereferenced.
    const PLToolbarItem* before = toolbarOf(second)->functionButton();

    UserDefaults::standard().setValue(QStringLiteral("ToolbarFunctions"), QVariantList{"TSFuncIf", "TSFuncCount"});
    // Posted without naming a sender or a window, so each open toolbar has to react by itself.
    NotificationCenter::defaultCenter().post(QStringLiteral("ToolbarFunctionsChanged"), nullptr);
    // Runs the deletions that were put off to the event loop, so the checks below see the toolbars
    // after the old items are really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    for (PLDocument* d : {document, second}) {
        ASSERT_TRUE(toolbarOf(d)->functionButton());
        EXPECT_EQ(titles(toolbarOf(d)->functionButton()->popUpMenu()), (QStringList{"IF", "COUNT"}));
        EXPECT_EQ(toolbarOf(d)->itemIdentifiers().indexOf(T::FunctionItemIdentifier), 3);
    }
    EXPECT_NE(toolbarOf(second)->functionButton(), before);
    // A toolbar without a Function item must not gain one when the favourites change.
    EXPECT_EQ(toolbarOf(without)->itemIdentifiers(), (QStringList{T::PrintItemIdentifier, T::ChartItemIdentifier}));
}

TEST_F(ToolbarTest, ChoosingAFavouriteTypesItIntoTheCurrentCell)
{
    // Points are column first, then row, both from zero, so this is the cell B5.
    view()->setSelectionFrom(_TSPoint{1, 4}, _TSPoint{1, 4});
    QMenu* favourites = toolbar()->functionButton()->popUpMenu();
    ASSERT_TRUE(favourites);
    entry(favourites, QStringLiteral("MEDIAN"))->trigger();
    // Checked before the editor's text is read, because without a running input there may be no
    // editor to ask.
    ASSERT_TRUE(document->isInputRunning());
    EXPECT_TRUE(document->content()->toPlainText().startsWith(QStringLiteral("=MEDIAN(")));
}

TEST_F(ToolbarTest, TheChartButtonOffersSixKindsAndInsertsTheChosenOne)
{
    PLToolbarItem* button = toolbar()->chartButton();
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->alwaysOpenPopUpMenu());
    EXPECT_EQ(titles(button->popUpMenu()), (QStringList{"Pie Chart", "Line Chart", "Area Chart", "Stacked Area Chart",
                                                        "Column Chart", "Stacked Column Chart"}));
    TSSheet* sheet = view()->sheet();
    // Selects A1 to C4 as the data for the chart.
    view()->setSelectionFrom(_TSPoint{0, 0}, _TSPoint{2, 3});
    entry(button->popUpMenu(), QStringLiteral("Stacked Area Chart"))->trigger();
    // Ends the event the insertion belongs to, so that the single undo below takes the whole chart
    // back.
    document->noteEventEnded();
    ASSERT_EQ(sheet->graphicObjects().size(), 1);
    auto* chart = dynamic_cast<TSChart*>(sheet->graphicObjects()[0].get());
    ASSERT_TRUE(chart);
    // The chart view's type number is not the position in the menu: Stacked Area Chart is the
    // fourth entry, index 3, and its type is 5.
    EXPECT_EQ(chart->chartView()->chartType(), 5);
    document->undo();
    EXPECT_TRUE(sheet->graphicObjects().isEmpty());
}

// Function and Chart need a current cell on an unlocked sheet; Bigger and Smaller follow the
// font commands; the others always apply.
TEST_F(ToolbarTest, FunctionAndChartApplyOnlyToACellOfAnUnlockedSheet)
{
    // Stores the full set of items, because Bigger, Smaller, the zoom items and others are not
    // shown by default and item() would find nothing to ask.
    UserDefaults::standard().setValue(T::Identifier, T::allowedItemIdentifiers());
    toolbar()->rebuild();
    TSSheet* sheet = view()->sheet();
    auto state = [&] {
        // The buttons' state is brought up to date by this call, so it comes before the reading;
        // without it the result could belong to the selection or lock before.
        document->updateInspector();
        return std::pair{toolbar()->functionButton()->isEnabled(), toolbar()->chartButton()->isEnabled()};
    };
    view()->setSelectionFrom(_TSPoint{0, 0}, _TSPoint{0, 0});
    EXPECT_EQ(state(), std::pair(true, true));
    EXPECT_TRUE(toolbar()->item(T::TextBiggerItemIdentifier)->isEnabled());

    sheet->setLocked(true);
    EXPECT_EQ(state(), std::pair(false, false));
    EXPECT_FALSE(toolbar()->item(T::TextSmallerItemIdentifier)->isEnabled());
    for (const QString* always : {&T::PrintItemIdentifier, &T::SheetItemIdentifier, &T::ZoomInItemIdentifier,
                                  &T::InspectorItemIdentifier, &T::ToggleColorsItemIdentifier, &T::CustomizeItemIdentifier})
        EXPECT_TRUE(toolbar()->item(*always)->isEnabled()) << always->toStdString();
    // A locked sheet takes no chart from the pop-up either.
    entry(toolbar()->chartButton()->popUpMenu(), QStringLiteral("Pie Chart"))->trigger();
    // Triggering the entry goes past the disabled button, so the insertion itself has to refuse a
    // locked sheet.
    EXPECT_TRUE(sheet->graphicObjects().isEmpty());
    sheet->setLocked(false);

    Ref<TSImageObject> picture = addImage(sheet, QRectF(10, 10, 40, 40));
    // The cell selection is cleared first, so that the picture alone is selected and there is no
    // current cell for Function and Chart to work on.
    view()->clearSelection();
    view()->selectGraphics({picture});
    EXPECT_EQ(state(), std::pair(false, false));
    view()->unselectGraphics();
    view()->setSelectionFrom(_TSPoint{1, 1}, _TSPoint{1, 1});
    EXPECT_EQ(state(), std::pair(true, true));
}

TEST_F(ToolbarTest, TheViewMenuHidesAndShowsTheToolbar)
{
    QAction* toggle = document->mainWindow()->action(QStringLiteral("toggleToolbar"));
    auto* viewMenu = document->mainWindow()->findChild<QMenu*>(QStringLiteral("viewMenu"));
    ASSERT_TRUE(toggle && viewMenu);
    // The value is the state expected after the trigger. In the first pass the toolbar is still
    // visible, so the entry reads Hide and the toolbar ends up hidden; the second pass brings it
    // back.
    for (const bool hidden : {true, false}) {
        // The entry's text is refreshed when the menu is about to open, so the test sends that
        // signal instead of popping the menu up.
        emit viewMenu->aboutToShow();
        EXPECT_EQ(toggle->text(), hidden ? QStringLiteral("Hide &Toolbar") : QStringLiteral("Show &Toolbar"));
        ASSERT_TRUE(toggle->isEnabled());
        toggle->trigger();
        EXPECT_EQ(toolbar()->isHidden(), hidden);
    }
}

// The user's order is stored once for every window; the default set stores nothing.
TEST_F(ToolbarTest, TheCustomizationDialogStoresTheOrderForEveryWindow)
{
    PLDocument* second = newShownDocument(700, 500);
    QAction* customize = document->mainWindow()->action(QStringLiteral("runToolbarCustomizationPalette"));
    ASSERT_TRUE(customize);
    customize->trigger();
    auto* dialog = document->mainWindow()->findChild<QDialog*>(QStringLiteral("customizeToolbarDialog"));
    ASSERT_TRUE(dialog);
    auto* shown = dialog->findChild<QListWidget*>(QStringLiteral("shownItems"));
    auto* available = dialog->findChild<QListWidget*>(QStringLiteral("availableItems"));
    // Looks the button up by object name and clicks it at once; a name the dialog does not have
    // would give a null pointer.
    auto press = [&](const char* name) { dialog->findChild<QPushButton*>(QString::fromLatin1(name))->click(); };
    ASSERT_EQ(shown->count(), T::defaultItemIdentifiers().size());
    // Print goes, Zoom In comes after the first item, Sheet moves up, and a second Chart is refused.
    shown->setCurrentRow(0);
    press("removeItem");
    shown->setCurrentRow(0);
    // The available list has the order of the allowed identifiers, so an identifier's index there
    // is its row here.
    available->setCurrentRow(int(T::allowedItemIdentifiers().indexOf(T::ZoomInItemIdentifier)));
    press("addItem");
    available->setCurrentRow(int(T::allowedItemIdentifiers().indexOf(T::ChartItemIdentifier)));
    press("addItem");
    // By now the list begins separator, Zoom In, Sheet: Print was removed, Zoom In went in behind
    // row 0, and the second Chart changed nothing. Row 2 is therefore Sheet, and moving it up
    // gives separator, Sheet, Zoom In.
    shown->setCurrentRow(2);
    press("moveItemUp");
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    const QStringList expected{T::SeparatorItemIdentifier, T::SheetItemIdentifier, T::ZoomInItemIdentifier,
                               T::FunctionItemIdentifier, T::ChartItemIdentifier, T::FlexibleSpaceItemIdentifier,
                               T::InspectorItemIdentifier, T::ToggleFontsItemIdentifier, T::SearchDocItemIdentifier};
    EXPECT_EQ(UserDefaults::standard().value(T::Identifier).toStringList(), expected);
    for (PLDocument* d : {document, second})
        EXPECT_EQ(toolbarOf(d)->itemIdentifiers(), expected);
    // The search field came back with the rebuilt toolbar.
    EXPECT_TRUE(PLSearchController::of(second)->searchField());

    // Storing the default order removes the value instead of writing the list, and the open
    // toolbar follows without a call to rebuild().
    T::setConfiguredItemIdentifiers(T::defaultItemIdentifiers());
    EXPECT_FALSE(UserDefaults::standard().value(T::Identifier).isValid());
    EXPECT_EQ(toolbar()->itemIdentifiers(), T::defaultItemIdentifiers());
}

// The customise button is offered among the items, not shown by default; once the user
// places it through the dialog, a click on it opens the dialog again.
TEST_F(ToolbarTest, TheCustomizeItemIsPlacedByTheUserAndOpensTheDialog)
{
    const QStringList allowed = T::allowedItemIdentifiers();
    EXPECT_EQ(allowed.indexOf(T::CustomizeItemIdentifier), allowed.indexOf(T::SearchDocItemIdentifier) + 1);
    EXPECT_FALSE(T::defaultItemIdentifiers().contains(T::CustomizeItemIdentifier));
    EXPECT_FALSE(toolbar()->item(T::CustomizeItemIdentifier));

    auto openDialog = [this]() -> QDialog* {
        // A dialog that was closed may still be a child of the window, so finding one by name is
        // not enough; the visible one is the one that is open.
        for (auto* dialog : document->mainWindow()->findChildren<QDialog*>(QStringLiteral("customizeToolbarDialog")))
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    };
    toolbar()->runCustomizationDialog();
    QDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    auto* available = dialog->findChild<QListWidget*>(QStringLiteral("availableItems"));
    auto* shown = dialog->findChild<QListWidget*>(QStringLiteral("shownItems"));
    const int row = int(allowed.indexOf(T::CustomizeItemIdentifier));
    EXPECT_EQ(available->item(row)->text(), QStringLiteral("Customize"));
    available->setCurrentRow(row);
    // New items go in behind the current row, so choosing the last row puts Customize at the end
    // of the order.
    shown->setCurrentRow(shown->count() - 1);
    dialog->findChild<QPushButton*>(QStringLiteral("addItem"))->click();
    // One customise button is enough: a second is refused.
    dialog->findChild<QPushButton*>(QStringLiteral("addItem"))->click();
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    ASSERT_FALSE(openDialog());

    // Had the second click added another button, the stored list would be longer than the nine
    // default items and one Customize.
    QStringList expected = T::defaultItemIdentifiers();
    expected.append(T::CustomizeItemIdentifier);
    EXPECT_EQ(UserDefaults::standard().value(T::Identifier).toStringList(), expected);
    EXPECT_EQ(toolbar()->itemIdentifiers(), expected);
    QAction* customize = toolbar()->item(T::CustomizeItemIdentifier);
    ASSERT_TRUE(customize);
    EXPECT_EQ(customize->text(), QStringLiteral("Customize"));
    EXPECT_FALSE(customize->icon().isNull());
    auto* button = qobject_cast<QToolButton*>(toolbar()->widgetForAction(customize));
    ASSERT_TRUE(button);
    button->click();
    dialog = openDialog();
    ASSERT_TRUE(dialog);
    // The dialog starts from the stored order: nine default items and Customize make ten rows.
    EXPECT_EQ(dialog->findChild<QListWidget*>(QStringLiteral("shownItems"))->count(), expected.size());
    // Closes the dialog without accepting it, so the order checked above is not written again.
    dialog->reject();
}

// The mode chosen in the context menu is kept once for every window, a window opened later
// included; each mode shows what it says, the search field giving way to a labelled entry.
TEST_F(ToolbarTest, TheDisplayModeFromTheContextMenuHoldsForEveryWindow)
{
    PLDocument* second = newShownDocument(700, 500);
    struct Case {
        const char* choice;
        QVariant stored;
        Qt::ToolButtonStyle style;
        bool field;
    };
    // The order of the cases matters. The window starts with icons and labels, so each choice
    // differs from the mode in force and its entry must be unchecked before it is triggered. The
    // last case also shows that going back to the default removes the stored value.
    const Case cases[] = {
        {"labelOnlyMode", QStringLiteral("LabelOnly"), Qt::ToolButtonTextOnly, false},
        {"iconOnlyMode", QStringLiteral("IconOnly"), Qt::ToolButtonIconOnly, true},
        // The default stores nothing.
        {"iconAndLabelMode", QVariant(), Qt::ToolButtonTextUnderIcon, true},
    };
    for (const Case& c : cases) {
        QMenu menu;
        toolbar()->fillContextMenu(&menu);
        QAction* choice = menu.findChild<QAction*>(QString::fromLatin1(c.choice));
        ASSERT_TRUE(choice) << c.choice;
        EXPECT_FALSE(choice->isChecked());
        choice->trigger();
        EXPECT_EQ(UserDefaults::standard().value(T::DisplayModeKey), c.stored) << c.choice;
        // Opened after the choice was made, so it can know the mode only from the stored value,
        // whereas the other two windows had to be changed while open.
        PLDocument* later = newShownDocument(600, 400);
        for (PLDocument* d : {document, second, later}) {
            PLDocumentToolbar* bar = toolbarOf(d);
            EXPECT_EQ(bar->toolButtonStyle(), c.style) << c.choice;
            EXPECT_EQ(bar->functionButton()->toolButtonStyle(), c.style) << c.choice;
            EXPECT_EQ(bar->chartButton()->toolButtonStyle(), c.style) << c.choice;
            EXPECT_EQ(bar->item(T::SearchDocItemIdentifier)->isVisible(), c.field) << c.choice;
            EXPECT_EQ(bar->searchMenuForm()->isVisible(), !c.field) << c.choice;
        }
        later->close();
        // The check mark is set while a menu is filled, so a new menu is needed to see the mode
        // just chosen.
        QMenu again;
        toolbar()->fillContextMenu(&again);
        EXPECT_TRUE(again.findChild<QAction*>(QString::fromLatin1(c.choice))->isChecked());
        EXPECT_EQ(again.actions().last()->objectName(), QStringLiteral("customizeToolbar"));
    }
    // A stored name that matches no mode counts as the default instead of leaving the toolbar
    // without a valid mode.
    UserDefaults::standard().setValue(T::DisplayModeKey, QStringLiteral("Sideways"));
    EXPECT_EQ(T::displayMode(), T::DisplayMode::IconAndLabel);
}

// With labels only, Chart and Function open their menu forms: the six kinds, and the function
// browser's item with the favourites; a Function item without favourites stays a plain button.
TEST_F(ToolbarTest, WithLabelsOnlyChartAndFunctionOpenTheirMenuForms)
{
    T::setDisplayMode(T::DisplayMode::LabelOnly);
    PLToolbarItem* chart = toolbar()->chartButton();
    PLToolbarItem* function = toolbar()->functionButton();
    ASSERT_TRUE(chart->menuFormRepresentation() && function->menuFormRepresentation());
    EXPECT_EQ(chart->menuFormRepresentation()->text(), QStringLiteral("Chart"));
    EXPECT_EQ(function->menuFormRepresentation()->text(), QStringLiteral("Function"));
    for (PLToolbarItem* button : {chart, function}) {
        // In this mode a click has to open the menu at once, so the button takes over the menu
        // form's menu and pops it up without a delay.
        EXPECT_EQ(button->menu(), button->menuFormRepresentation()->menu());
        EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
    }
    EXPECT_EQ(titles(chart->menu()), titles(chart->popUpMenu()));
    // The empty string is the separator between the function browser's entry and the favourites.
    EXPECT_EQ(titles(function->menu()),
              (QStringList{"Function &Browser...", "", "SUM", "MIN", "MAX", "MEDIAN", "AVERAGE"}));

    TSSheet* sheet = view()->sheet();
    view()->setSelectionFrom(_TSPoint{0, 0}, _TSPoint{2, 3});
    entry(chart->menu(), QStringLiteral("Stacked Area Chart"))->trigger();
    document->noteEventEnded();
    ASSERT_EQ(sheet->graphicObjects().size(), 1);
    EXPECT_EQ(dynamic_cast<TSChart*>(sheet->graphicObjects()[0].get())->chartView()->chartType(), 5);
    // The new chart is unselected and a cell, F6, chosen, because a function can be typed only
    // where there is a current cell.
    view()->unselectGraphics();
    view()->setSelectionFrom(_TSPoint{5, 5}, _TSPoint{5, 5});
    entry(function->menu(), QStringLiteral("MAX"))->trigger();
    ASSERT_TRUE(document->isInputRunning());
    EXPECT_TRUE(document->content()->toPlainText().startsWith(QStringLiteral("=MAX(")));

    // Back to icons: the pop-ups and the click again.
    T::setDisplayMode(T::DisplayMode::IconAndLabel);
    // The two buttons fetched at the start are still in use here: a change of mode refits them in
    // place, unlike a change of favourites, which replaces the Function item.
    EXPECT_EQ(chart->menu(), chart->popUpMenu());
    EXPECT_EQ(function->menu(), function->popUpMenu());
    // With a delayed pop-up a click is the button's own action again, and the favourites appear
    // when the button is held down.
    EXPECT_EQ(function->popupMode(), QToolButton::DelayedPopup);

    T::setDisplayMode(T::DisplayMode::LabelOnly);
    UserDefaults::standard().setValue(QStringLiteral("ToolbarFunctions"), QVariantList{});
    toolbar()->toolbarFunctionsChanged();
    // The change of favourites has replaced the item, so the old pointer must not be used any
    // more. The new button has to take the mode in force when it is made.
    function = toolbar()->functionButton();
    EXPECT_FALSE(function->menuFormRepresentation());
    EXPECT_FALSE(function->menu());
    EXPECT_EQ(function->toolButtonStyle(), Qt::ToolButtonTextOnly);
}

// The search entry of a labels-only toolbar brings the icons back and the focus to the field;
// in the other modes it only focuses the field.
TEST_F(ToolbarTest, TheSearchEntryFocusesTheSearchField)
{
    // Keyboard focus goes to a widget of the active window, so without this the field could not
    // report having it.
    QApplication::setActiveWindow(document->mainWindow());
    struct Case {
        T::DisplayMode before;
        T::DisplayMode after;
    };
    const Case cases[] = {
        {T::DisplayMode::LabelOnly, T::DisplayMode::IconAndLabel},
        {T::DisplayMode::IconOnly, T::DisplayMode::IconOnly},
        {T::DisplayMode::IconAndLabel, T::DisplayMode::IconAndLabel},
    };
    // Fetched once for the three cases, so the field has to survive the changes of mode, being
    // hidden with labels only but not replaced.
    QLineEdit* field = PLSearchController::of(document)->searchField();
    for (const Case& c : cases) {
        T::setDisplayMode(c.before);
        // Moves the focus away first; otherwise the field could still have it from the case before
        // and the check would prove nothing.
        view()->setFocus();
        toolbar()->searchMenuForm()->trigger();
        EXPECT_EQ(T::displayMode(), c.after);
        EXPECT_TRUE(field->isVisible());
        // The focus may arrive with a later event, so the test waits for it instead of reading it
        // once.
        EXPECT_TRUE(waitFor([&] { return field->hasFocus(); }));
    }
}

TEST_F(ToolbarTest, TheCustomizationDialogChoosesTheDisplayMode)
{
    toolbar()->runCustomizationDialog();
    auto* dialog = document->mainWindow()->findChild<QDialog*>(QStringLiteral("customizeToolbarDialog"));
    ASSERT_TRUE(dialog);
    auto* show = dialog->findChild<QComboBox*>(QStringLiteral("displayMode"));
    ASSERT_TRUE(show);
    EXPECT_EQ(show->currentText(), QStringLiteral("Icon and Text"));
    // Chosen by its text, so the position of the entry in the list does not matter. If the text
    // were missing, the index would be -1 and nothing would be selected.
    show->setCurrentIndex(show->findText(QStringLiteral("Text Only")));
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(UserDefaults::standard().value(T::DisplayModeKey).toString(), QStringLiteral("LabelOnly"));
    EXPECT_EQ(toolbar()->toolButtonStyle(), Qt::ToolButtonTextOnly);
    // The order was left as it was: nothing stored for it.
    EXPECT_FALSE(UserDefaults::standard().value(T::Identifier).isValid());
}

} // namespace
