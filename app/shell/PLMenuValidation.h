#pragma once

#include "TSTypes.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class PLDocument;
class QAction;
class QMenu;
class TSSelection;
class TSSheet;
class PLSelectionSummary;
class TSStyle;

// Decides, from the state of a document's active view, whether each document command of the
// menus is enabled, and for many also its title, check state and shortcut, by the rule the
// command was registered with (PLCommandRegistry). The state is gathered once per pass; the
// costly answers (lock flags and styles of the selection) are computed on first use and then
// shared by all items of the pass.
class PLMenuValidation {
public:
    enum CheckState { Off = 0, On = 1, Mixed = -1 };

    // What a pass reads. Gathered from a document, or filled by hand.
    struct State {
        TSSheet* sheet = nullptr;
        TSSelection* selection = nullptr;
        int mode = 0;
        bool cell = false;
        bool locked = false;
        _TSPoint from{-1, -1};
        _TSPoint to{-1, -1};
        // Selected graphics, and whether the sheet's top (bottom) graphic is the last (first)
        // of them.
        int graphics = 0;
        bool topmostSelected = false;
        bool bottomSelected = false;
        // A page header or footer is being edited; cell input runs.
        bool placeholderEditing = false;
        bool inputRunning = false;
        int sheetIndex = -1;
        int sheetCount = 0;
        int splitViews = 0;
        bool freezedSplit = false;
        bool stylesDrawerOpen = false;
        bool showReferences = false;
        bool warningsVisible = false;
        bool namedStyleCopied = false;
        int stylesTableRow = -1;
        bool autofilter = false;
        int autofilterDataRows = 0;
        int autofilterFilters = 0;
        // The clipboard: the own block type, plain text, graphics or charts, image files.
        bool clipboardBlock = false;
        bool clipboardText = false;
        bool clipboardGraphic = false;
        bool clipboardImageFiles = false;
        // Selected graphics that carry live-link data, and the data when one does.
        int liveLinkGraphics = 0;
        QVariant liveLinkData;
        // A pass while the menus are closed: check states, which only an open menu shows,
        // are left as they are, so no range is walked for them.
        bool closedMenus = false;
    };

    // While one lives, passes are made for closed menus (after a selection change).
    class ClosedMenusPass {
    public:
        ClosedMenusPass() { s_closedMenus = true; }
        ~ClosedMenusPass() { s_closedMenus = false; }
    };

    // The answer for one item: a null title, an empty state or an empty shortcut leave the
    // item's own.
    struct Item {
        bool enabled = false;
        QString title;
        std::optional<int> state;
        std::optional<QKeySequence> shortcut;
    };

    explicit PLMenuValidation(const State& state);
    // The whole state of the document's active view, window and clipboard; without
    // `clipboard` the clipboard is not read (its commands then read as having nothing).
    static State stateOf(PLDocument* document, bool clipboard = true);

    // The answer for a command, from the rule it was registered with; none for a command
    // that has no rule. `nested`: the item sits in a submenu, where titles are short
    // ("Columns" where the top of a context menu reads "Delete Columns").
    std::optional<Item> validate(const QString& command, bool nested) const;

    // Writes an answer into an item. The mixed state shows as an unchecked item with a dash
    // before its title, since menus carry only on and off.
    static void apply(QAction* action, const Item& item);
    // Retitles an item; it keeps its key letter where the new title holds that letter.
    static void setTitle(QAction* action, const QString& title);
    // One pass over every item of `actions`; an item counts as nested unless it sits at the
    // top of a menu marked as a context menu.
    static void validateActions(const QList<QAction*>& actions, PLDocument* document);
    static void markContextMenu(QMenu* menu);
    // Whether an item's command is connected: only such items are ever enabled.
    static void setWorks(QAction* action, bool works);
    static bool works(const QAction* action);

    // Walks the values in order: the first sets on or off, a later different one makes the
    // state mixed; no value gives off.
    static int triState(const QList<bool>& values);
    // The check state a command's item has now, taken afresh (the item may not have been
    // validated for the current selection): what a toggle command turns around.
    static int checkStateOf(PLDocument* document, const char* command);

    // --- What the rules read
    const State& state() const { return m_state; }
    // Passes made while the menus are closed leave check states alone.
    bool closedMenus() const { return m_state.closedMenus; }
    // A current cell on an unlocked sheet: what most cell commands need.
    bool cellUnlocked() const { return m_state.cell && !m_state.locked; }
    // The selection is a rectangle of more than one cell.
    bool isRange() const;
    // Lock flags and styles of the selection, from one walk shared by the items of a pass.
    const QList<bool>& lockFlags() const;
    const QList<TSStyle*>& styles() const;
    int fontTrait(bool bold) const;
    int lineBreakState() const;
    bool coversMergedCell() const;
    bool canMergeCells() const;
    // Insert and delete of columns and rows: titled by the selection's size, with the
    // Ctrl+Meta "+" or "-" shortcut while whole lines of that axis are selected.
    Item lineCommandItem(bool columns, bool insert, bool nested) const;

    static Item enabledIf(bool enabled);
    static Item titled(bool enabled, const QString& title);
    // A toggle's item names what choosing it will do.
    static Item toggle(bool shown, const char* hide, const char* show);

private:
    // Of a range: one walk answers the lock flags, styles, fonts and merged cells.
    const PLSelectionSummary* summary() const;

    static inline bool s_closedMenus = false;
    State m_state;
    mutable std::optional<QList<bool>> m_lockFlags;
    mutable std::optional<QList<TSStyle*>> m_styles;
    mutable std::shared_ptr<PLSelectionSummary> m_summary;
};
