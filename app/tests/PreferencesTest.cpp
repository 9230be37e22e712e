/*
 * Checks that changing a preference writes its user default and notifies the documents, that the
 * toolbar's function list can be rearranged, and that switching the function language relaunches
 * the program or is undone. The fixture records notifications as "name=object" texts for the tests
 * to search. The preferences controller is shared and outlives each test, so TearDown() has to
 * bring its function list back. Starting a process is replaced by a recording function, so no
 * second program runs. The last test needs no fixture and covers the clicks, menu and validation
 * of PLToolbarItem.
 */
#include "AppTestSupport.h"
#include "NotificationCenter.h"
#include "PLDetachedProcess.h"
#include "PLPreferencesController.h"
#include "PLToolbarItem.h"
#include "UserDefaults.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

class PreferencesTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The controller writes these defaults itself, not through setDefault(), so their keys are
        // added to the inherited list by hand.
        for (const char* key : {"MeasurementUnits", "OpenEmptyDocument", "OpenPreviousDocuments", "ToolbarFunctions",
                                "LocalizeFunctions", "ShowCommentHint", "AutosaveDocument"})
            changedDefaults.append(QString::fromLatin1(key));
        // With an empty name and no sender, notifications of different names all arrive here. One
        // without an object leaves nothing after the sign, as in "AutosaveDocumentChanged=".
        NotificationCenter::defaultCenter().addObserver(this, QString(), nullptr, [this](const Notification& n) {
            posted.append(n.name + QLatin1Char('=') + n.userInfo.value(QStringLiteral("object")).toString());
        });
        preferences = PLPreferencesController::shared();
    }
    void TearDown() override
    {
        // The callback captures this fixture, so it must be removed before the fixture is
        // destroyed.
        NotificationCenter::defaultCenter().removeObserver(this);
        // The relaunch test's starter refers to a local list that no longer exists at this point,
        // so it must not stay installed.
        PLDetachedProcess::setStarterForTesting({});
        AppTest::TearDown();
        // Removed before initController() runs, so that the shared controller reads no list left
        // by this test.
        UserDefaults::standard().removeValue(QStringLiteral("ToolbarFunctions"));
        preferences->initController();
    }
    // Class names in the order shown, so that comparing lists also checks the order.
    QStringList chosen() const
    {
        QStringList names;
        for (const auto& function : preferences->chosenFunctions())
            names.append(function.className);
        return names;
    }

    PLPreferencesController* preferences = nullptr;
    QStringList posted;
};

} // namespace

TEST_F(PreferencesTest, PreferencesWithSideEffectsWriteTheirDefaultsAndTellTheDocuments)
{
    // The index is turned into a word: 2 is stored and posted as "Points".
    preferences->changeMeasurementUnits(2);
    EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("MeasurementUnits")), QStringLiteral("Points"));
    EXPECT_TRUE(posted.contains(QStringLiteral("MeasurementUnitsChanged=Points")));
    preferences->changeShowCommentHint(false);
    EXPECT_FALSE(UserDefaults::standard().boolForKey(QStringLiteral("ShowCommentHint")));
    EXPECT_TRUE(posted.contains(QStringLiteral("ShowCommentHintChanged=false")));
    preferences->changeAutosaveDocument(true);
    EXPECT_TRUE(posted.contains(QStringLiteral("AutosaveDocumentChanged=")));

    struct Case {
        bool empty, previous;
        int handling;
    };
    // An empty document wins when both defaults are set, so true and true give 1, not 2.
    for (const Case& c : {Case{true, true, 1}, Case{true, false, 1}, Case{false, true, 2}, Case{false, false, 0}}) {
        setDefault(QStringLiteral("OpenEmptyDocument"), c.empty);
        setDefault(QStringLiteral("OpenPreviousDocuments"), c.previous);
        EXPECT_EQ(PLPreferencesController::documentHandling(), c.handling);
    }
    // 7 is no known choice and clears both defaults, just as 0 does.
    for (int handling : {1, 2, 0, 7}) {
        PLPreferencesController::setDocumentHandling(handling);
        EXPECT_EQ(UserDefaults::standard().boolForKey(QStringLiteral("OpenEmptyDocument")), handling == 1);
        EXPECT_EQ(UserDefaults::standard().boolForKey(QStringLiteral("OpenPreviousDocuments")), handling == 2);
    }

    EXPECT_EQ(preferences->currentPane(), QStringLiteral("General"));
    preferences->showPane(QStringLiteral("Functions"));
    EXPECT_EQ(preferences->windowTitle(), QStringLiteral("Functions"));
    // An unknown name goes back to General, not to the Functions pane shown before.
    preferences->showPane(QStringLiteral("nothing such"));
    EXPECT_EQ(preferences->currentPane(), QStringLiteral("General"));
}

TEST_F(PreferencesTest, ToolbarFunctionsAreReorderedAddedAndRemoved)
{
    const QStringList five = {QStringLiteral("TSFuncSum"), QStringLiteral("TSFuncMin"), QStringLiteral("TSFuncMax"),
                              QStringLiteral("TSFuncMedian"), QStringLiteral("TSFuncAverage")};
    // Reads the defaults afresh, so the test starts from the five standard functions.
    preferences->initController();
    ASSERT_EQ(chosen(), five);
    // A function is in one list or the other, so the two sizes add up to the total; adding a
    // function to the program changes this number.
    EXPECT_EQ(preferences->chosenFunctions().size() + preferences->availableFunctions().size(), 128);

    // Row 2 dropped between rows 0 and 1; just above or below itself is refused.
    EXPECT_FALSE(PLPreferencesController::validateDrop({2}, 2));
    // A drop row names the gap above that row, so gaps 2 and 3 both touch row 2 and would move
    // nothing.
    EXPECT_FALSE(PLPreferencesController::validateDrop({2}, 3));
    // Cleared so that the count below covers this one drop.
    posted.clear();
    // Gap 1 lies between rows 0 and 1: Sum, Min, Max becomes Sum, Max, Min.
    preferences->acceptDrop({2}, 1);
    const QStringList reordered = {five[0], five[2], five[1], five[3], five[4]};
    EXPECT_EQ(chosen(), reordered);
    QStringList stored;
    for (const QVariant& name : UserDefaults::standard().arrayForKey(QStringLiteral("ToolbarFunctions")))
        stored.append(name.toString());
    EXPECT_EQ(stored, reordered);
    EXPECT_EQ(posted.count(QStringLiteral("ToolbarFunctionsChanged=")), 1);
    // Dragged down: rows 0 and 1 to the end.
    preferences->acceptDrop({0, 1}, 5);
    // The target is counted before the rows are taken out: Sum and Max leave the front and land
    // after Average, giving Min, Median, Average, Sum, Max.
    EXPECT_EQ(chosen(), (QStringList{five[1], five[3], five[4], five[0], five[2]}));

    // Two added functions follow the others in the order the available list shows them.
    const auto available = preferences->availableFunctions();
    // The rows are given as 4, 1 on purpose: the functions must still be added as 1, 4.
    preferences->addFunctions({4, 1});
    EXPECT_EQ(chosen().mid(5), (QStringList{available[1].className, available[4].className}));
    // Row 0 is Min after the drags above.
    preferences->removeFunctions({0});
    EXPECT_FALSE(chosen().contains(five[1]));
    EXPECT_TRUE(std::is_sorted(preferences->availableFunctions().begin(), preferences->availableFunctions().end(),
                               [](const auto& a, const auto& b) { return a.functionName < b.functionName; }));
}

TEST_F(PreferencesTest, TheFunctionLanguageSwitchRelaunchesTheProgramOrIsUndone)
{
    QStringList started;
    // Program and arguments go into one flat list, the program first. Returning true reports a
    // successful start.
    PLDetachedProcess::setStarterForTesting([&](const QString& program, const QStringList& arguments) {
        started.append(program);
        started.append(arguments);
        return true;
    });
    // The default already holds the new value when the question is asked; Alternate sets it back
    // to false and starts nothing.
    setDefault(QStringLiteral("LocalizeFunctions"), true);
    alertAnswer = PLAlert::Alternate;
    preferences->changeLocalizeFunctions();
    ASSERT_TRUE(waitFor([] { return !UserDefaults::standard().boolForKey(QStringLiteral("LocalizeFunctions")); }));
    EXPECT_TRUE(alerts.contains(QStringLiteral("Restart Localize Functions Alter Message")));
    EXPECT_TRUE(started.isEmpty());

    setDefault(QStringLiteral("LocalizeFunctions"), true);
    alertAnswer = PLAlert::Other;
    preferences->changeLocalizeFunctions();
    // With this answer nothing changes, so there is no condition to wait for; the pause gives a
    // late undo or start time to show up.
    QTest::qWait(50);
    EXPECT_TRUE(UserDefaults::standard().boolForKey(QStringLiteral("LocalizeFunctions")));
    EXPECT_TRUE(started.isEmpty());

    bool quit = false;
    // Stands in for quitting, so the test program lives on to check the relaunch.
    AppController::shared().setQuitHandler([&quit] { quit = true; });
    alertAnswer = PLAlert::Default;
    preferences->changeLocalizeFunctions();
    ASSERT_TRUE(waitFor([&] { return !started.isEmpty(); }));
    // The program's own file, with the arguments it was started with.
    EXPECT_EQ(started.first(), QCoreApplication::applicationFilePath());
    // The first argument is the program's name, which is left out on both sides.
    EXPECT_EQ(started.mid(1), QCoreApplication::arguments().mid(1));
    EXPECT_TRUE(waitFor([&] { return quit; }));
}

TEST(ToolbarItem, PressesRunTheActionOrOpenTheMenu)
{
    PLToolbarItem item;
    QMenu menu;
    menu.addAction(QStringLiteral("SUM"));
    int actions = 0;
    QObject::connect(&item, &QToolButton::clicked, &item, [&actions] { ++actions; });
    EXPECT_EQ(item.size(), QSize(35, 32));
    item.setSmallSize(true);
    EXPECT_EQ(item.size(), QSize(27, 24));
    item.setPopUpMenu(&menu);
    EXPECT_EQ(item.popupMode(), QToolButton::DelayedPopup);
    item.setAlwaysOpenPopUpMenu(true);
    EXPECT_EQ(item.popupMode(), QToolButton::InstantPopup);
    item.setAlwaysOpenPopUpMenu(false);
    item.show();
    // A click away from the corner triangle runs the action and leaves the menu closed.
    QTest::mouseClick(&item, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(actions, 1);

    // The corner triangle opens the menu at once.
    bool opened = false;
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&] {
        opened = true;
        // Qt emits aboutToShow before the menu is visible, so closing waits in the event queue
        // until it is.
        QMetaObject::invokeMethod(&menu, &QMenu::close, Qt::QueuedConnection);
    });
    // A press without a release: the menu opens on the press alone, and no click is counted.
    QTest::mousePress(&item, Qt::LeftButton, {}, item.triangleZone().center());
    EXPECT_TRUE(opened);
    EXPECT_EQ(actions, 1);

    // Without a validator the item is disabled; with one, its answer decides.
    item.validate();
    EXPECT_FALSE(item.isEnabled());
    item.setValidator([](const PLToolbarItem*) { return true; });
    item.validate();
    EXPECT_TRUE(item.isEnabled());
}
