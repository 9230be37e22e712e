/*
 * Drives the inspector panels with synthesized clicks, key presses and menu actions, and checks
 * what the user would see: which pane a panel shows, its title and frame, whether it is visible,
 * and what is stored for the next start. The panels live in one static list behind
 * PLInspectorWindowController, so the fixture empties that list before and after each test. Tests
 * that need pane content make a shown document and hand it to the shared PLInspectorController. A
 * pane is known by its tag, which is also the column of the button that chooses it.
 */
#include "AppTestSupport.h"

#include "NotificationCenter.h"
#include "PLApplication.h"
#include "PLBasisController.h"
#include "PLColumnRowController.h"
#include "PLDocumentWindow.h"
#include "PLInspectorController.h"
#include "PLInspectorWindow.h"
#include "PLInspectorWindowController.h"
#include "PLInsprectorMatrix.h"
#include "PLInsprectorMatrixCell.h"
#include "PLMainMenu.h"
#include "PLObjectController.h"
#include "TSDocument.h"
#include "TSSheet.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSet>
#include <QSizeGrip>
#include <QTest>

namespace {

class InspectorWindowTest : public AppTest {
protected:
    // The panel list is static and outlives a test, so a panel left behind earlier in the same
    // process would be counted by inspectors() here.
    void SetUp() override
    {
        AppTest::SetUp();
        PLInspectorWindowController::removeAllInspectors();
    }
    // The stored keys go along with the panels: a list left in the defaults would be restored by
    // applicationDidFinishLaunching() in a test that expects nothing stored.
    void TearDown() override
    {
        PLInspectorWindowController::removeAllInspectors();
        UserDefaults::standard().removeValue(PLInspectorWindowController::InspectorsKey);
        UserDefaults::standard().removeValue(PLInspectorWindowController::InspectorsVisibleKey);
        AppTest::TearDown();
    }

    // Adds a panel to the static list, so two calls give two panels. The frame is set before the
    // pane is chosen, because a pane change alters the height below the top edge. Events are
    // processed at the end so that the window is up before the caller clicks or measures.
    static PLInspectorWindowController* shownPanel(int tag, QPoint at = QPoint(600, 100))
    {
        PLInspectorWindowController* panel = PLInspectorWindowController::inspector();
        panel->window()->setGeometry(QRect(at, panel->window()->size()));
        panel->setSelection(tag);
        panel->showWindow();
        QCoreApplication::processEvents();
        return panel;
    }
    static void click(PLInspectorWindowController* panel, int tag, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(panel->window()->selectionMatrix()->cellAtColumn(tag), Qt::LeftButton, modifiers);
    }
};

// A pane with one bound field, to see the bindings' state.
class FieldPane : public PLBasisController {
public:
    // The bound callback writes "shown" while there is a selection and an empty text when there is
    // none. A test can thus read from the text whether content was present, and from isEnabled()
    // whether editing was allowed.
    FieldPane()
    {
        auto* view = new QWidget;
        field = new QLineEdit(view);
        setView(view);
        controller()->bind(field, [this] { field->setText(controller()->selection() ? QStringLiteral("shown") : QString()); });
    }
    // Child of the view, so the pointer is valid only as long as that view exists.
    QLineEdit* field = nullptr;
};

} // namespace

// The new panel is appended to the list, hence last(). Selection number, title and displayed view
// are checked apart from each other, since one could change without the others.
TEST_F(InspectorWindowTest, AltClickOpensAFurtherPanelAndTheFirstKeepsItsPane)
{
    PLInspectorWindowController* first = shownPanel(1);
    EXPECT_EQ(first->window()->windowTitle(), QStringLiteral("Sheet"));
    click(first, 2, Qt::AltModifier);
    // Stops the test if no panel was added: last() would then return the first panel, and the
    // checks below would be about the wrong window.
    ASSERT_EQ(PLInspectorWindowController::inspectors().size(), 2);
    PLInspectorWindowController* second = PLInspectorWindowController::inspectors().last();
    EXPECT_EQ(second->selection(), 2);
    EXPECT_EQ(second->window()->windowTitle(), QStringLiteral("Text"));
    EXPECT_TRUE(second->window()->isVisible());
    EXPECT_EQ(second->currentView(), second->pane(2)->view());
    // The first panel still shows Sheet, with its button chosen.
    EXPECT_EQ(first->selection(), 1);
    EXPECT_EQ(first->currentView(), first->pane(1)->view());
    EXPECT_EQ(first->window()->windowTitle(), QStringLiteral("Sheet"));
    // A plain click changes the pane of that panel only.
    click(first, 6);
    EXPECT_EQ(first->window()->windowTitle(), QStringLiteral("Column/Row/Cell"));
    EXPECT_EQ(second->selection(), 2);
    EXPECT_EQ(PLInspectorWindowController::inspectors().size(), 2);
}

// Pane 7 is the last one, so a step forward wraps to 0 and a step back wraps to 7 again. The
// second step back, to 6, is the ordinary case without a wrap.
TEST_F(InspectorWindowTest, ControlTabStepsRoundThePanes)
{
    PLInspectorWindowController* panel = shownPanel(7);
    panel->window()->activateWindow();
    // activateWindow() is only a request to the window system, so the test waits until it is
    // granted and stops if it is not.
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel->window()));
    QTest::keyClick(panel->window(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(panel->selection(), 0);
    EXPECT_EQ(panel->window()->windowTitle(), QStringLiteral("Document"));
    // Qt reports Shift+Tab as Key_Backtab with Shift still among the modifiers, so the back step
    // is sent in that form.
    QTest::keyClick(panel->window(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(panel->selection(), 7);
    QTest::keyClick(panel->window(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(panel->selection(), 6);
    // Other keys are not the panel's.
    EXPECT_FALSE(panel->performKeyEquivalent(Qt::Key_Tab, Qt::NoModifier));
    // The call above has Tab without Ctrl, this one has Ctrl without Tab: both halves must match
    // before the panel takes a key.
    EXPECT_FALSE(panel->performKeyEquivalent(Qt::Key_A, Qt::ControlModifier));
}

// A pane change puts the whole difference in height at the bottom edge. With panes of 400 and 150
// the windows differ by 400 - 150 = 250, whatever the parts around the pane add to both.
TEST_F(InspectorWindowTest, APanelFitsItsPaneBelowAFixedTopEdge)
{
    PLInspectorWindowController* panel = shownPanel(0, QPoint(500, 200));
    // Both panes get the panel's own width, so that height is the only thing that differs between
    // them.
    const int width = panel->window()->width();
    // A tall pane, then a short one.
    panel->pane(1)->view()->resize(width, 400);
    panel->pane(2)->view()->resize(width, 150);
    panel->setSelection(1);
    // Copied, because geometry() returns a reference to the window's current rectangle, which the
    // next setSelection() changes.
    const QRect tall = panel->window()->geometry();
    panel->setSelection(2);
    const QRect shortFrame = panel->window()->geometry();
    EXPECT_EQ(shortFrame.top(), tall.top());
    EXPECT_EQ(shortFrame.left(), tall.left());
    EXPECT_EQ(shortFrame.width(), tall.width());
    EXPECT_EQ(tall.height() - shortFrame.height(), 250);
    EXPECT_EQ(panel->currentView()->geometry(), QRect(0, 0, width, 150));
    // The user cannot resize it unless the pane asks.
    EXPECT_EQ(panel->window()->minimumSize(), panel->window()->maximumSize());
    EXPECT_FALSE(panel->window()->resizeIndicator()->isVisible());
    // Called while the window is open: the flag and the size grip must both follow at once,
    // without another pane change.
    panel->makeResizable(true);
    EXPECT_TRUE(panel->isCurrentViewFlexible());
    EXPECT_TRUE(panel->window()->resizeIndicator()->isVisible());
}

// Closing one of two panels removes it from the list, while closing the last one leaves it there
// hidden, so the toggle has something to bring back. The menu title follows both facts: plural for
// two panels, singular for one, and Hide or Show by visibility.
TEST_F(InspectorWindowTest, ClosingOneOfTwoPanelsDropsItAndTheLastOneOnlyHides)
{
    PLInspectorWindowController* first = shownPanel(3);
    PLInspectorWindowController* second = shownPanel(5, QPoint(900, 100));
    // A QPointer turns null when its widget is destroyed, so the test can tell a deleted window
    // from a hidden one without touching freed memory.
    QPointer<QWidget> secondWindow = second->window();
    EXPECT_EQ(AppController::toggleInspectorTitle(), QStringLiteral("Hide Inspectors"));
    secondWindow->close();
    // The closed window is deleted later, not inside close(). Sending the pending DeferredDelete
    // events makes that happen now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(secondWindow.isNull());
    ASSERT_EQ(PLInspectorWindowController::inspectors().size(), 1);
    EXPECT_EQ(AppController::toggleInspectorTitle(), QStringLiteral("Hide Inspector"));
    first->window()->close();
    // The same flush after the last close would destroy the panel's window if a deletion were
    // pending. The test goes on using first, so it must have survived.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(PLInspectorWindowController::inspectors().size(), 1);
    EXPECT_FALSE(PLInspectorWindowController::isVisible());
    EXPECT_EQ(AppController::toggleInspectorTitle(), QStringLiteral("Show Inspector"));
    // Show Inspector brings it back on the same pane.
    AppController::shared().toggleInspector();
    EXPECT_TRUE(first->window()->isVisible());
    EXPECT_EQ(first->selection(), 3);
    EXPECT_EQ(first->window()->windowTitle(), QStringLiteral("Format"));
    AppController::shared().toggleInspector();
    EXPECT_FALSE(PLInspectorWindowController::isVisible());
}

// Visibility is stored as one flag for the whole list, not with each panel. The second panel is
// hidden before saving to show that the flag is true as soon as one panel is visible.
TEST_F(InspectorWindowTest, PanelsTheirPanesAndVisibilityComeBackAtTheNextLaunch)
{
    PLInspectorWindowController* first = shownPanel(2, QPoint(300, 150));
    PLInspectorWindowController* second = shownPanel(6, QPoint(700, 180));
    second->window()->hide();
    // Both corners are kept as values, since first and second must not be used once
    // removeAllInspectors() has run.
    const QPoint firstTop = first->window()->geometry().topLeft();
    const QPoint secondTop = second->window()->geometry().topLeft();
    PLInspectorWindowController::saveUserDefaults();
    // The stored list keeps the order of inspectors(), so entry 0 is the first panel; each entry
    // is a map with a frame and a pane tag.
    const QVariantList stored = UserDefaults::standard().arrayForKey(PLInspectorWindowController::InspectorsKey);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].toMap().value(PLInspectorWindowController::SelectionKey).toInt(), 2);
    EXPECT_EQ(stored[1].toMap().value(PLInspectorWindowController::SelectionKey).toInt(), 6);
    EXPECT_TRUE(UserDefaults::standard().boolForKey(PLInspectorWindowController::InspectorsVisibleKey));
    // The stored frame is the empty panel's, at the panel's place.
    QRect frame;
    ASSERT_TRUE(PLDocumentWindow::parseFrame(stored[0].toMap().value(PLInspectorWindowController::FrameKey).toString(), &frame));
    EXPECT_EQ(frame.topLeft(), firstTop);

    // Plays the end of the program: the list is emptied but the defaults stay, so the panels that
    // follow can come only from what was stored.
    PLInspectorWindowController::removeAllInspectors();
    PLInspectorWindowController::applicationDidFinishLaunching();
    const QList<PLInspectorWindowController*>& panels = PLInspectorWindowController::inspectors();
    ASSERT_EQ(panels.size(), 2);
    EXPECT_EQ(panels[0]->selection(), 2);
    EXPECT_EQ(panels[1]->selection(), 6);
    // One shown was enough for both to show again, each with its top edge where it was.
    EXPECT_TRUE(panels[0]->window()->isVisible());
    EXPECT_TRUE(panels[1]->window()->isVisible());
    EXPECT_EQ(panels[0]->window()->geometry().topLeft(), firstTop);
    EXPECT_EQ(panels[1]->window()->geometry().topLeft(), secondTop);
    EXPECT_EQ(panels[1]->currentView(), panels[1]->pane(6)->view());
}

// Launches twice, first with no defaults and then with an entry that is bad in both of its fields.
// Exactly one panel must come out each time.
TEST_F(InspectorWindowTest, StoredPanelsOfAnotherFormFallBackToSafeOnes)
{
    // Nothing stored: one fresh hidden panel.
    PLInspectorWindowController::applicationDidFinishLaunching();
    ASSERT_EQ(PLInspectorWindowController::inspectors().size(), 1);
    EXPECT_FALSE(PLInspectorWindowController::isVisible());
    // Emptied so that the count of 1 further down comes from the stored entry alone.
    PLInspectorWindowController::removeAllInspectors();
    // A pane tag out of range shows pane 0; a damaged frame keeps the panel where it is.
    setDefault(PLInspectorWindowController::InspectorsKey,
               QVariantList{QVariantMap{{PLInspectorWindowController::FrameKey, QStringLiteral("garbage")},
                                        {PLInspectorWindowController::SelectionKey, 12}}});
    setDefault(PLInspectorWindowController::InspectorsVisibleKey, false);
    PLInspectorWindowController::applicationDidFinishLaunching();
    ASSERT_EQ(PLInspectorWindowController::inspectors().size(), 1);
    // Tags run from 0 to 7, so the stored 12 names no pane.
    EXPECT_EQ(PLInspectorWindowController::inspectors()[0]->selection(), 0);
    EXPECT_FALSE(PLInspectorWindowController::isVisible());
}

// Takes one pane through three states: content, content under a sheet, and no content. A sheet
// blocks editing but leaves the text standing, while missing content does both, so text and
// enabled state are checked separately.
TEST_F(InspectorWindowTest, BoundControlsAreReadOnlyWhileTheDocumentHasASheet)
{
    PLDocument* document = newShownDocument(800, 600);
    PLInspectorController::sharedInstance().setCurrentDocument(document);
    FieldPane pane;
    // The pane was made after the document became current, so it is asked once to read it. Later
    // changes, such as the sheet, reach it without a call from here.
    pane.updateContent();
    EXPECT_TRUE(pane.field->isEnabled());
    EXPECT_EQ(pane.field->text(), QStringLiteral("shown"));
    // beginSheet() is given no document, so the dialog's parent is what ties the sheet to this
    // window. The second dialog below differs in just that.
    auto* sheet = new QDialog(document->mainWindow());
    PLApplication::beginSheet(sheet);
    EXPECT_FALSE(pane.field->isEnabled());
    EXPECT_EQ(pane.field->text(), QStringLiteral("shown"));
    PLApplication::endSheet(sheet, 0);
    // The lock shows right after beginSheet(), but the release may need some turns of the event
    // loop, so it is polled. The next part proves nothing unless the field is enabled again.
    ASSERT_TRUE(waitFor([&] { return pane.field->isEnabled(); }));
    // A sheet on another window leaves the pane editable.
    QWidget other;
    other.show();
    auto* elsewhere = new QDialog(&other);
    PLApplication::beginSheet(elsewhere);
    EXPECT_TRUE(pane.field->isEnabled());
    PLApplication::endSheet(elsewhere, 0);
    // Without content nothing shows and nothing can be typed.
    pane.setContent(nullptr);
    EXPECT_FALSE(pane.field->isEnabled());
    EXPECT_TRUE(pane.field->text().isEmpty());
    // Both dialogs are deleted while their parents still exist. A deleted child takes itself out
    // of its parent, so neither is destroyed twice.
    delete sheet;
    delete elsewhere;
    // The shared controller outlives the test and must let go of the document before the base
    // class tears down.
    PLInspectorController::sharedInstance().clear();
}

// Every control of the panel and of each of its eight panes has a name a screen reader on
// this desktop reads out: its own, the label that names it, or a button's text. On Linux a pop-up's or a field's accessible name is its
// value and a group box's title is not a control's name: a colour well, a number field and
// two pop-ups had neither.
TEST_F(InspectorWindowTest, EveryControlOfEveryPaneHasAnAccessibleName)
{
    PLDocument* document = newShownDocument(800, 600);
    PLInspectorController::sharedInstance().setCurrentDocument(document);
    PLInspectorWindowController* panel = shownPanel(0);
    // Controls are sorted by accessible role, not by widget class. A widget whose role is in
    // neither list, such as a label or a plain container, is passed over and not counted.
    static const QList<QAccessible::Role> buttons{QAccessible::PushButton, QAccessible::CheckBox, QAccessible::RadioButton,
                                                  QAccessible::ButtonMenu, QAccessible::ButtonDropDown};
    static const QList<QAccessible::Role> fields{QAccessible::ComboBox, QAccessible::SpinBox, QAccessible::EditableText,
                                                 QAccessible::Slider,   QAccessible::Dial,    QAccessible::List,
                                                 QAccessible::Table,    QAccessible::Tree};
    // A label that names the control; a group box's title names the group, not each control.
    auto labelled = [](QAccessibleInterface* accessible) {
        // Each relation is a pair whose first part is the other object. Qt reports the group box
        // around a control in the same way, so the type of that object decides.
        for (const auto& relation : accessible->relations(QAccessible::Label))
            if (qobject_cast<const QLabel*>(relation.first->object()))
                return true;
        return false;
    };
    // A pane's view can also be reached from the panel's window, so without this set the last walk
    // would count its controls twice.
    QSet<QWidget*> seen;
    int controls = 0;
    QStringList unnamed;
    // findChildren() does not return the root itself, so it is put in front by hand, for a view
    // that is a control of its own.
    auto walk = [&](QWidget* root, const QString& where) {
        QList<QWidget*> widgets = root->findChildren<QWidget*>();
        widgets.prepend(root);
        for (QWidget* widget : std::as_const(widgets)) {
            if (seen.contains(widget))
                continue;
            seen.insert(widget);
            // Qt's own parts: a combo box's pop-up list, a spin box's or combo box's line edit,
            // a table's corner button.
            QWidget* parent = widget->parentWidget();
            if (widget->window()->windowType() == Qt::Popup || qobject_cast<QAbstractSpinBox*>(parent)
                || qobject_cast<QComboBox*>(parent) || (parent && qobject_cast<QAbstractItemView*>(parent)))
                continue;
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            if (!accessible)
                continue;
            const QAccessible::Role role = accessible->role();
            bool named = true;
            // Null for a widget with a button's role that is no QAbstractButton; such a widget
            // needs an accessible name or a label. The mnemonic mark is taken out of the text
            // first, so a lone "&" does not count as a name.
            const auto* button = qobject_cast<const QAbstractButton*>(widget);
            if (buttons.contains(role))
                named = !widget->accessibleName().trimmed().isEmpty() || labelled(accessible)
                    || (button && !button->text().remove(QLatin1Char('&')).trimmed().isEmpty());
            else if (fields.contains(role))
                named = !widget->accessibleName().trimmed().isEmpty() || labelled(accessible);
            else
                continue;
            // Reached only by widgets from one of the two role lists, so this counts the names
            // really checked.
            ++controls;
            // Collected instead of asserted, so that one run lists every nameless control with its
            // pane, class and object name.
            if (!named)
                unnamed.append(QStringLiteral("%1: %2 %3").arg(where, QString::fromLatin1(widget->metaObject()->className()),
                                                               widget->objectName()));
        }
    };
    // Each pane is chosen and brought up to date before its walk, and events run so that controls
    // set up late are in place.
    for (int tag = 0; tag < PLInspectorWindowController::PaneCount; ++tag) {
        panel->setSelection(tag);
        panel->changeSelection();
        QCoreApplication::processEvents();
        ASSERT_TRUE(panel->pane(tag));
        walk(panel->pane(tag)->view(), QStringLiteral("pane %1").arg(tag));
    }
    // Comes last, so that controls inside panes are reported under their pane and this walk is
    // left with the panel's own.
    walk(panel->window(), QStringLiteral("panel"));
    // With no controls found, the unnamed list would be empty too and the test would pass without
    // having checked anything.
    EXPECT_GT(controls, 100);
    EXPECT_TRUE(unnamed.isEmpty()) << controls << " controls, unnamed:\n" << unnamed.join(QLatin1Char('\n')).toStdString();
    PLInspectorController::sharedInstance().clear();
}

TEST_F(InspectorWindowTest, TheViewMenuShowsHidesAndAddsPanels)
{
    PLDocument* document = newShownDocument(800, 600);
    auto* view = document->mainWindow()->findChild<QMenu*>(QStringLiteral("viewMenu"));
    ASSERT_NE(view, nullptr);
    QAction* toggle = nullptr;
    QAction* further = nullptr;
    // Drops the mnemonic mark, so the comparison holds wherever the title carries it.
    const auto title = [](const QAction* action) { return action->text().remove(u'&'); };
    for (QAction* action : view->actions()) {
        // Found by object name, because the title changes between Show and Hide and between one
        // panel and several.
        if (action->objectName() == QStringLiteral("toggleInspector"))
            toggle = action;
        if (action->objectName() == QStringLiteral("newInspector"))
            further = action;
    }
    ASSERT_TRUE(toggle && further);
    // Emitted by hand before each look at the titles, as opening the menu would do, but without a
    // real pop-up that takes over mouse and keyboard.
    emit view->aboutToShow();
    EXPECT_EQ(title(toggle), QStringLiteral("Show Inspector"));
    EXPECT_FALSE(further->isEnabled());
    toggle->trigger();
    ASSERT_TRUE(PLInspectorWindowController::isVisible());
    emit view->aboutToShow();
    EXPECT_EQ(title(toggle), QStringLiteral("Hide Inspector"));
    EXPECT_TRUE(further->isEnabled());
    further->trigger();
    EXPECT_EQ(PLInspectorWindowController::inspectors().size(), 2);
    emit view->aboutToShow();
    EXPECT_EQ(title(toggle), QStringLiteral("Hide Inspectors"));
    // One trigger hides both panels. They stay in the list, which is why the title keeps its
    // plural.
    toggle->trigger();
    EXPECT_FALSE(PLInspectorWindowController::isVisible());
    emit view->aboutToShow();
    EXPECT_EQ(title(toggle), QStringLiteral("Show Inspectors"));
}

// A panel is a window of its own and takes activation from the document window. The document must
// stay current all the same, or the panes would lose their content just when the user turns to
// them.
TEST_F(InspectorWindowTest, APanelInFrontLeavesTheDocumentCurrent)
{
    PLDocument* document = newShownDocument(800, 600);
    document->mainWindow()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(document->mainWindow()));
    PLInspectorWindowController* panel = shownPanel(2);
    panel->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel->window()));
    // Lets queued reactions to the activation run, so that a late change of the current document
    // would be noticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(PLDocumentRegistry::shared().currentDocument(), document);
    // The context keeps the document's selection for the panes.
    EXPECT_EQ(PLInspectorController::sharedInstance().currentDocument(), document);
    EXPECT_TRUE(PLInspectorController::sharedInstance().styles().has_value());
}

// Insert > Comment brings the Column/Row/Cell pane forward with its comment field for
// typing; on a locked sheet the item is off.
TEST_F(InspectorWindowTest, InsertCommentOpensTheCommentFieldOfTheCellPane)
{
    PLDocument* document = newShownDocument(800, 600);
    QAction* comment = document->mainWindow()->action(QStringLiteral("insertComment"));
    ASSERT_TRUE(comment);
    // The fixture left no panels, so this one menu item has to make a panel, show it and choose
    // pane 6.
    chooseMenuItem(document, "insertComment");
    ASSERT_TRUE(PLInspectorWindowController::isVisible());
    // value(0) returns null for an empty list instead of reading past its end, which lets the
    // assertion report it.
    PLInspectorWindowController* panel = PLInspectorWindowController::inspectors().value(0);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->selection(), 6);
    auto* pane = dynamic_cast<PLColumnRowController*>(panel->pane(6));
    ASSERT_TRUE(pane && pane->commentView());
    EXPECT_TRUE(pane->commentView()->isVisible());
    // Focus depends on the panel's window becoming active, which takes turns of the event loop, so
    // it is polled.
    EXPECT_TRUE(waitFor([&] { return pane->commentView()->hasFocus(); }));

    document->document()->sheetAtIndex(0)->setLocked(true);
    // Run by hand, so that the item's state is worked out again after the lock without opening a
    // menu.
    PLMainMenu::validate(document->mainWindow()->actions(), document);
    EXPECT_FALSE(comment->isEnabled());
}

// With the keyboard in a panel, a menu key its field leaves alone runs the document's item; a
// key the field uses stays the field's.
TEST_F(InspectorWindowTest, MenuKeysReachTheDocumentFromAPanelButNotThoseItsFieldsUse)
{
    PLDocument* document = newShownDocument(3);
    TSDocument* workbook = document->document();
    ASSERT_EQ(document->currentSheet(), workbook->sheetAtIndex(0));
    PLInspectorWindowController* panel = shownPanel(2);
    // A spin box takes every key its text field leaves, so keys reach no parent from it.
    auto* spin = new QDoubleSpinBox(panel->window()->paneArea());
    spin->show();
    auto* field = new QLineEdit(panel->window()->paneArea());
    field->show();
    panel->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel->window()));
    field->setFocus();
    ASSERT_TRUE(waitFor([&] { return field->hasFocus(); }));

    // A key pressed with Ctrl and the index of the sheet that must then be current. The cases
    // build on each other: from sheet 0 they lead to 1, 2, 1, 0 and 1, so their order matters.
    struct Case {
        Qt::Key key;
        int sheet;
    };
    const Case cases[] = {{Qt::Key_PageDown, 1}, {Qt::Key_PageDown, 2}, {Qt::Key_PageUp, 1}, {Qt::Key_PageUp, 0}, {Qt::Key_PageDown, 1}};
    for (const Case& c : cases) {
        // The one case that ends on sheet 0 goes to the spin box and the others to the line edit,
        // so both kinds of field are tried.
        QWidget* target = c.sheet == 0 ? static_cast<QWidget*>(spin) : field;
        QTest::keyClick(target, c.key, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(document->currentSheet(), workbook->sheetAtIndex(c.sheet)) << c.key;
    }
    // A plain key a field misses does not reach the cells' commands.
    QTest::keyClick(field, Qt::Key_PageDown);
    QCoreApplication::processEvents();
    // Still the sheet where the last case ended.
    EXPECT_EQ(document->currentSheet(), workbook->sheetAtIndex(1));

    // Ctrl+Z is a key the line edit uses: it takes back the typed "ab" and leaves the field empty.
    // Had the document's Undo taken the key, the text would still be there.
    QTest::keyClicks(field, QStringLiteral("ab"));
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(field->text().isEmpty()) << field->text().toStdString();
    EXPECT_TRUE(field->hasFocus());
    // Synthesized key releases leave the application's modifier state as the last press set
    // it: a plain key clears Ctrl for the tests that follow.
    QTest::keyClick(field, Qt::Key_End);
    delete field;
    delete spin;
}
