#include "Exception.h"
#include "QtTestPrinters.h"
#include "UndoManager.h"

#include <gtest/gtest.h>
#include <functional>
#include <utility>

namespace {

// A value whose setter registers its own inverse, as the model's setters do.
struct Cell {
    UndoManager& undo;
    int value = 0;
    QStringList* log = nullptr;

    void set(int v)
    {
        const int old = value;
        undo.registerUndo(this, [this, old] { set(old); });
        value = v;
        if (log)
            log->append(QString::number(v));
    }
};

class UndoManagerTest : public ::testing::Test {
protected:
    UndoManager undo;
    QStringList log;
    Cell a{undo, 0, &log};
    Cell b{undo, 0, &log};
};

TEST_F(UndoManagerTest, GroupUndoesLastFirstAndRedoes)
{
    undo.beginUndoGrouping();
    a.set(1);
    a.set(2);
    b.set(7);
    undo.endUndoGrouping();
    EXPECT_EQ(undo.undoGroupCount(), 1u);
    EXPECT_EQ(undo.undoActionCount(), 3u);
    log.clear();
    undo.undo();
    EXPECT_EQ(log, (QStringList{"0", "1", "0"})); // b first, then a's two steps back
    EXPECT_EQ(a.value, 0);
    EXPECT_EQ(b.value, 0);
    EXPECT_FALSE(undo.canUndo());
    ASSERT_TRUE(undo.canRedo());
    undo.redo();
    EXPECT_EQ(a.value, 2);
    EXPECT_EQ(b.value, 7);
    EXPECT_TRUE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
}

TEST_F(UndoManagerTest, NestedGroupsUndoAsOne)
{
    EXPECT_EQ(undo.groupingLevel(), 0);
    undo.beginUndoGrouping();
    a.set(1);
    undo.beginUndoGrouping();
    EXPECT_EQ(undo.groupingLevel(), 2);
    a.set(2);
    b.set(3);
    undo.endUndoGrouping();
    undo.beginUndoGrouping(); // an empty inner group leaves no trace
    undo.endUndoGrouping();
    a.set(4);
    undo.endUndoGrouping();
    EXPECT_EQ(undo.groupingLevel(), 0);
    EXPECT_EQ(undo.undoGroupCount(), 1u);
    EXPECT_EQ(undo.undoActionCount(), 4u);
    undo.undo();
    EXPECT_EQ(a.value, 0);
    EXPECT_EQ(b.value, 0);
    undo.redo();
    EXPECT_EQ(a.value, 4);
    EXPECT_EQ(b.value, 3);

    undo.beginUndoGrouping();
    undo.endUndoGrouping();
    EXPECT_EQ(undo.undoGroupCount(), 1u); // an empty outer group neither
}

TEST_F(UndoManagerTest, RegistrationOutsideAGroupOpensOneForTheEvent)
{
    a.set(1);
    EXPECT_EQ(undo.groupingLevel(), 1);
    b.set(2);
    undo.endEventGroup();
    EXPECT_EQ(undo.groupingLevel(), 0);
    a.set(3); // the next event
    EXPECT_EQ(undo.undoGroupCount(), 2u);
    undo.undo(); // closes the open event group first
    EXPECT_EQ(undo.groupingLevel(), 0);
    EXPECT_EQ(a.value, 1);
    EXPECT_EQ(b.value, 2);
    undo.undo();
    EXPECT_EQ(a.value, 0);
    EXPECT_EQ(b.value, 0);

    undo.setGroupsByEvent(false);
    EXPECT_THROW(a.set(5), Exception);
}

TEST_F(UndoManagerTest, UndoAndRedoRegisterEachOther)
{
    for (int v : {1, 2, 3}) {
        a.set(v);
        undo.endEventGroup();
    }
    struct Step {
        bool undoing;
        int value;
    };
    const std::vector<Step> steps = {{true, 2}, {true, 1}, {false, 2}, {true, 1}, {true, 0}, {false, 1}, {false, 2}, {false, 3}};
    for (const Step& s : steps) {
        s.undoing ? undo.undo() : undo.redo();
        EXPECT_EQ(a.value, s.value);
    }
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(undo.undoGroupCount(), 3u);
}

TEST_F(UndoManagerTest, NewRegistrationClearsRedo)
{
    a.set(1);
    undo.endEventGroup();
    undo.undo();
    ASSERT_TRUE(undo.canRedo());
    undo.beginUndoGrouping(); // a group alone does not
    undo.endUndoGrouping();
    EXPECT_TRUE(undo.canRedo());
    b.set(5);
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(undo.redoGroupCount(), 0u);
}

TEST_F(UndoManagerTest, DisablingNests)
{
    undo.disableUndoRegistration();
    undo.disableUndoRegistration();
    undo.enableUndoRegistration();
    EXPECT_FALSE(undo.isUndoRegistrationEnabled());
    a.set(1);
    EXPECT_EQ(undo.groupingLevel(), 0);
    undo.enableUndoRegistration();
    EXPECT_TRUE(undo.isUndoRegistrationEnabled());
    EXPECT_FALSE(undo.canUndo());
    EXPECT_THROW(undo.enableUndoRegistration(), Exception);
    a.set(2);
    EXPECT_TRUE(undo.canUndo());
}

TEST_F(UndoManagerTest, FlagsTellActionsWhatIsRunning)
{
    QStringList seen;
    struct Flagged {
        UndoManager& undo;
        QStringList& seen;
        void touch()
        {
            undo.registerUndo(this, [this] {
                seen.append(QStringLiteral("%1%2").arg(undo.isUndoing() ? "undoing" : "").arg(undo.isRedoing() ? "redoing" : ""));
                touch();
            });
        }
    } f{undo, seen};
    f.touch();
    EXPECT_FALSE(undo.isUndoing());
    undo.undo();
    undo.redo();
    undo.undo();
    EXPECT_EQ(seen, (QStringList{"undoing", "redoing", "undoing"}));
    EXPECT_FALSE(undo.isUndoing());
    EXPECT_FALSE(undo.isRedoing());
}

TEST_F(UndoManagerTest, ActionNamesFollowTheirGroups)
{
    undo.beginUndoGrouping();
    a.set(1);
    undo.setActionName(QStringLiteral("Typing"));
    undo.endUndoGrouping();
    a.set(2);
    undo.setActionName(QStringLiteral("Paste"));
    undo.endEventGroup();
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Paste"));
    undo.undo();
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Typing"));
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("Paste"));
    undo.redo();
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Paste"));
    EXPECT_TRUE(undo.redoActionName().isEmpty());
}

TEST_F(UndoManagerTest, RemoveAllActionsOfATargetReachesIntoNestedGroups)
{
    undo.beginUndoGrouping();
    a.set(1);
    undo.beginUndoGrouping();
    b.set(2);
    a.set(3);
    undo.endUndoGrouping();
    b.set(4);
    undo.endUndoGrouping();
    b.set(5);
    a.set(6);
    undo.endEventGroup();
    undo.beginUndoGrouping();
    a.set(7); // only a: the whole group goes
    undo.endUndoGrouping();
    undo.beginUndoGrouping();
    a.set(8); // an open group stays, emptied
    undo.removeAllActions(&a);
    undo.removeAllActions(&log); // a target without actions
    EXPECT_EQ(undo.undoActionCount(), 0u);
    b.set(9);
    undo.endUndoGrouping();
    EXPECT_EQ(undo.undoGroupCount(), 3u);

    log.clear();
    while (undo.canUndo())
        undo.undo();
    EXPECT_EQ(log, (QStringList{"5", "4", "2", "0"}));
    EXPECT_EQ(a.value, 8);
    EXPECT_EQ(b.value, 0);
    // Redo holds b's inverses only; removing them empties it.
    undo.removeAllActions(&b);
    EXPECT_FALSE(undo.canRedo());
}

TEST_F(UndoManagerTest, UndoNestedGroupRollsBackTheInnerGroupOnly)
{
    undo.beginUndoGrouping();
    a.set(1);
    undo.beginUndoGrouping();
    a.set(2);
    b.set(3);
    undo.undoNestedGroup(); // a failed inner command
    EXPECT_EQ(undo.groupingLevel(), 1);
    EXPECT_EQ(a.value, 1);
    EXPECT_EQ(b.value, 0);
    EXPECT_TRUE(undo.isUndoRegistrationEnabled());
    EXPECT_EQ(undo.undoActionCount(), 1u);
    undo.endUndoGrouping();
    EXPECT_FALSE(undo.canRedo());
    undo.undo();
    EXPECT_EQ(a.value, 0);

    // With no group open it is an ordinary undo.
    a.set(4);
    undo.endEventGroup();
    undo.undoNestedGroup();
    EXPECT_EQ(a.value, 0);
    EXPECT_TRUE(undo.canRedo());
}

TEST_F(UndoManagerTest, MisuseIsRefusedAndLeavesTheManagerUsable)
{
    EXPECT_THROW(undo.endUndoGrouping(), Exception);
    undo.beginUndoGrouping();
    a.set(1);
    EXPECT_THROW(undo.undo(), Exception); // a group of the caller's is still open
    undo.endUndoGrouping();

    // An action that closes a group it did not open, and one that throws.
    struct Rogue {
        UndoManager& undo;
    } rogue{undo};
    undo.registerUndo(&rogue, [&] { undo.endUndoGrouping(); });
    undo.endEventGroup();
    EXPECT_THROW(undo.undo(), Exception);
    EXPECT_FALSE(undo.isUndoing());
    EXPECT_EQ(undo.groupingLevel(), 0);
    EXPECT_FALSE(undo.canRedo()); // no empty group left behind

    undo.registerUndo(&rogue, [] { throw Exception(Exception::RangeError, QStringLiteral("boom")); });
    undo.endEventGroup();
    EXPECT_THROW(undo.undo(), Exception);
    EXPECT_FALSE(undo.canRedo());
    // A step that failed stays to be undone; once its actions are gone the earlier ones undo.
    EXPECT_THROW(undo.undo(), Exception);
    undo.removeAllActions(&rogue);
    undo.undo();
    EXPECT_EQ(a.value, 0);
    EXPECT_TRUE(undo.canRedo());
}

// An action that throws half-way through a step takes back what the step's earlier actions
// had done, in either direction, and leaves the step where it was: the document matches its
// history, and the step can be tried again.
TEST_F(UndoManagerTest, AStepThatFailsHalfWayIsTakenBackWhole)
{
    struct Failing {
        bool armed = false;
    } failing;
    // Between a's change and b's: it throws when armed, and otherwise registers itself again.
    std::function<void()> fail = [&] {
        if (failing.armed)
            throw Exception(Exception::RangeError, QStringLiteral("boom"));
        undo.registerUndo(&failing, fail);
    };
    for (const bool redoing : {false, true}) {
        SCOPED_TRACE(redoing ? "redo" : "undo");
        undo.removeAllActions();
        a.value = b.value = 0;
        failing.armed = false;
        undo.beginUndoGrouping();
        a.set(1);
        undo.registerUndo(&failing, fail);
        b.set(2);
        undo.endUndoGrouping();
        if (redoing)
            undo.undo();
        const std::pair before{a.value, b.value};
        failing.armed = true;
        EXPECT_THROW(redoing ? undo.redo() : undo.undo(), Exception);
        EXPECT_EQ(std::pair(a.value, b.value), before);
        EXPECT_FALSE(undo.isUndoing() || undo.isRedoing());
        EXPECT_TRUE(undo.isUndoRegistrationEnabled());
        EXPECT_EQ(undo.groupingLevel(), 0);
        EXPECT_TRUE(redoing ? undo.canRedo() : undo.canUndo());
        EXPECT_FALSE(redoing ? undo.canUndo() : undo.canRedo());
        failing.armed = false;
        redoing ? undo.redo() : undo.undo();
        EXPECT_EQ(std::pair(a.value, b.value), redoing ? std::pair(1, 2) : std::pair(0, 0));
    }
}

// The step goes without a trace on the redo stack; what was there to redo stays.
TEST_F(UndoManagerTest, UndoWithoutRedoLeavesNothingOfTheStepToRedo)
{
    a.set(1);
    undo.endEventGroup();
    b.set(2);
    undo.endEventGroup();
    undo.undo();
    ASSERT_EQ(undo.redoGroupCount(), 1u);
    undo.undoWithoutRedo();
    EXPECT_EQ(a.value, 0);
    EXPECT_EQ(undo.redoGroupCount(), 1u);
    EXPECT_FALSE(undo.canUndo());
    undo.redo();
    EXPECT_EQ(b.value, 2);
    EXPECT_EQ(a.value, 0);
}

TEST_F(UndoManagerTest, RemoveAllActionsClearsEverything)
{
    a.set(1);
    undo.endEventGroup();
    undo.undo();
    b.set(2);
    undo.removeAllActions();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(undo.groupingLevel(), 0);
    a.set(3);
    undo.undo();
    EXPECT_EQ(a.value, 0);
}

} // namespace
