/*
 * Gathers the state of a document's view, window and clipboard into one State, lets the rule
 * registered for a command turn it into an Item, and writes that answer into the QAction.
 * validateActions runs this path for a list of actions with one validator, whose summary, lock
 * flags and styles are filled on first use and rely on the state staying unchanged. checkStateOf
 * takes the same path for a single command without touching an action. Facts that outlive a pass,
 * such as the key letter and whether the command works, are kept as dynamic properties on the
 * actions and menus.
 */
#include "PLMenuValidation.h"

#include "AppController.h"
#include "PLAutofilterCommands.h"
#include "PLClipboardCommands.h"
#include "PLCommandRegistry.h"
#include "PLDocument.h"
#include "PLDocumentWarningsController.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLGraphicCommands.h"
#include "PLLiveLinkCommands.h"
#include "PLLocalizedFormat.h"
#include "PLNamedStyleCommands.h"
#include "PLPlaceholderCommands.h"
#include "PLSelectionSummary.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSGraphicObject.h"
#include "TSPasteboard.h"
#include "TSPasteboardData.h"
#include "TSRange.h"
#include "TSRow.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSStyle.h"

#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace {

QString tr(const char* key)
{
    return PLLocalizedString(QString::fromUtf8(key));
}

const QIcon& mixedIcon()
{
    // Built on the first call, because a QPixmap needs the running application. The line keeps the
    // palette colour of that moment.
    static const QIcon icon = [] {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setPen(QPen(QGuiApplication::palette().color(QPalette::WindowText), 2));
        painter.drawLine(QPointF(4, 8), QPointF(12, 8));
        return QIcon(pixmap);
    }();
    return icon;
}

// The letter after a single '&', or none.
QChar mnemonicOf(const QString& text)
{
    // A doubled "&&" stands for a literal ampersand, so both characters are skipped: "Cut &&
    // &Paste" gives 'P'. An ampersand at the very end has no letter after it and is not looked at.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] != u'&')
            return text[i + 1];
        ++i;
    }
    return {};
}

// A title a rule gives keeps the item's key letter where it holds that letter, so that a
// retitled item ("Columns" to "Column", "Hide Grid" to "Show Grid") is still reached by it.
QString keepingMnemonic(QAction* action, const QString& title)
{
    // The letter is recorded from the first text seen and not read again, because later titles
    // replace that text and may lack the letter. An item without a key letter stores a null
    // character, which still counts as recorded.
    static const char* const key = "mnemonic";
    if (!action->property(key).isValid())
        action->setProperty(key, mnemonicOf(action->text()));
    const QChar letter = action->property(key).toChar();
    if (letter.isNull() || !mnemonicOf(title).isNull())
        return title;
    // The letter as it stood, at the start of a word if it can be, else anywhere.
    qsizetype at = -1;
    // The exact case is tried before the other one, and within each a word start before any other
    // place. For 'H' from "&Hide Grid", "Show Grid" has no capital H; the second round finds the
    // 'h' at index 1, not at a word start, and gives "S&how Grid".
    for (Qt::CaseSensitivity sense : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (qsizetype i = title.indexOf(letter, 0, sense); i >= 0 && at < 0; i = title.indexOf(letter, i + 1, sense))
            if (i == 0 || title[i - 1] == u' ')
                at = i;
        if (at < 0)
            at = title.indexOf(letter, 0, sense);
        if (at >= 0)
            break;
    }
    return at < 0 ? title : title.left(at) + u'&' + title.mid(at);
}

} // namespace

PLMenuValidation::PLMenuValidation(const State& state)
    : m_state(state)
{
}

PLMenuValidation::Item PLMenuValidation::enabledIf(bool enabled)
{
    // Title, state and shortcut stay unset here, so apply changes nothing but the enabled state.
    Item item;
    item.enabled = enabled;
    return item;
}

PLMenuValidation::Item PLMenuValidation::titled(bool enabled, const QString& title)
{
    Item item = enabledIf(enabled);
    item.title = title;
    return item;
}

PLMenuValidation::Item PLMenuValidation::toggle(bool shown, const char* hide, const char* show)
{
    return titled(true, tr(shown ? hide : show));
}

int PLMenuValidation::triState(const QList<bool>& values)
{
    if (values.isEmpty())
        return Off;
    for (bool value : values)
        if (value != values.first())
            return Mixed;
    return values.first() ? On : Off;
}

// The sheet and selection are borrowed as plain pointers, so a State is meant for the pass at
// hand, not for keeping. Without a document the defaults come back at once, and the clipboard is
// not read either.
PLMenuValidation::State PLMenuValidation::stateOf(PLDocument* document, bool clipboard)
{
    State state;
    state.closedMenus = s_closedMenus;
    if (!document)
        return state;
    PLEditView* view = document->editView();
    if (view && view->sheet()) {
        state.sheet = view->sheet();
        state.selection = view->selection();
        state.mode = view->mode();
        state.locked = state.sheet->isLocked();
        // The selected graphics in the sheet's drawing order: the first is the bottom-most.
        const QList<Ref<TSGraphicObject>>& selected = view->selectedGraphics();
        const QList<Ref<TSGraphicObject>>& all = state.sheet->graphicObjects();
        state.graphics = int(selected.size());
        // Comparing just the ends is enough because the selected graphics come in drawing order.
        if (!selected.isEmpty() && !all.isEmpty()) {
            state.topmostSelected = selected.last() == all.last();
            state.bottomSelected = selected.first() == all.first();
        }
        for (const Ref<TSGraphicObject>& graphic : selected)
            if (graphic->userData().contains(PLLiveLinkCommands::UserDataKey)) {
                // With several such graphics the last one's data remains, so the data speaks for
                // the whole selection just while the count is 1.
                ++state.liveLinkGraphics;
                state.liveLinkData = graphic->userData().value(PLLiveLinkCommands::UserDataKey);
            }
        if (state.selection) {
            // A selected graphic turns the cell flag off even though the sheet still has a cell
            // selection; from and to are filled in regardless.
            state.cell = !state.selection->isEmpty() && state.graphics == 0;
            state.from = state.selection->from();
            state.to = state.selection->to();
        }
        // Placeholders go where the keyboard is: into the header or footer being edited.
        state.placeholderEditing = view->isEditingHeaderOrFooter() && PLPlaceholderCommands::placeholderTarget(document);
        state.autofilter = view->autofilterRow() != nullptr;
    }
    if (const PLAutofilterCommands* autofilter = PLAutofilterCommands::existing(document)) {
        state.autofilterDataRows = autofilter->dataRows();
        state.autofilterFilters = autofilter->filterCount(state.sheet);
    }
    state.stylesTableRow = PLNamedStyleCommands::selectedStylesTableRow(document);
    state.inputRunning = document->isInputRunning();
    state.sheetIndex = document->currentSheetIndex();
    state.sheetCount = document->sheetCount();
    state.splitViews = document->splitViews();
    state.freezedSplit = document->isFreezedSplit();
    if (PLDocumentWindow* window = document->mainWindow())
        state.stylesDrawerOpen = window->isStylesDrawerOpen();
    if (PLDocumentWarningsController* warnings = PLDocumentWarningsController::existing())
        state.warningsVisible = warnings->isVisible();
    if (document->document())
        state.showReferences = document->document()->userData().value(PLDocument::UserDataShowReferences, false).toBool();
    state.namedStyleCopied = AppController::shared().namedStyle() != nullptr;
    // Cells paste what the engine's pasteboard offers: its block, or text; graphics a
    // graphic, chart or picture, or image files.
    if (TSPasteboard* pasteboard = clipboard ? TSPasteboard::generalPasteboard() : nullptr) {
        const QStringList offered = pasteboard->types();
        state.clipboardBlock = offered.contains(TSPasteboardData::MimeType);
        state.clipboardText = !pasteboard->availableTypeFromArray({TSPasteboard::StringType, TSPasteboard::TabularTextType}).isNull();
        const QStringList graphicTypes = PLClipboardCommands::graphicPasteboardTypes();
        // File lists are left out of this test because they count as graphics just when their
        // paths can be inserted as images, which the next flag finds out.
        state.clipboardGraphic = std::any_of(offered.cbegin(), offered.cend(), [&](const QString& type) {
            return type != TSPasteboard::FileListType && graphicTypes.contains(type);
        });
        state.clipboardImageFiles = offered.contains(TSPasteboard::FileListType)
            && PLGraphicCommands::canInsertImagesWithPaths(PLClipboardCommands::pasteboardFilePaths(pasteboard));
    }
    return state;
}

int PLMenuValidation::checkStateOf(PLDocument* document, const char* command)
{
    State state = stateOf(document);
    // stateOf picks up the closed-menus flag, under which a rule may leave the check state out. An
    // absent state reads as Off below, so a toggle run during such a pass would turn the wrong
    // way.
    state.closedMenus = false;
    const std::optional<Item> item = PLMenuValidation(state).validate(QString::fromLatin1(command), true);
    return item && item->state ? *item->state : Off;
}

bool PLMenuValidation::isRange() const
{
    return m_state.selection && m_state.selection->isRange();
}

const PLSelectionSummary* PLMenuValidation::summary() const
{
    // Null unless the selection is a non-empty range; the callers then ask the selection itself.
    // The summary is kept for the life of this validator, so the range is not summarised again for
    // the next item.
    if (!m_state.selection || !m_state.selection->isRange() || m_state.selection->isEmpty())
        return nullptr;
    if (!m_summary)
        m_summary = std::make_shared<PLSelectionSummary>(m_state.sheet, m_state.from, m_state.to);
    return m_summary.get();
}

const QList<bool>& PLMenuValidation::lockFlags() const
{
    // The optional tells "not computed yet" from an empty list, so a selection without flags is
    // not asked again.
    if (!m_lockFlags) {
        if (const PLSelectionSummary* range = summary())
            m_lockFlags = range->lockFlags();
        else
            m_lockFlags = m_state.selection ? m_state.selection->locked() : QList<bool>();
    }
    return *m_lockFlags;
}

const QList<TSStyle*>& PLMenuValidation::styles() const
{
    if (!m_styles) {
        if (const PLSelectionSummary* range = summary())
            m_styles = range->styles();
        else
            m_styles = m_state.selection ? m_state.selection->styles() : QList<TSStyle*>();
    }
    return *m_styles;
}

int PLMenuValidation::fontTrait(bool bold) const
{
    if (const PLSelectionSummary* range = summary())
        return bold ? range->bold() : range->italic();
    // Outside a range the styles of the selection are compared one by one; with no style at all
    // the trait reads as Off.
    QList<bool> values;
    for (const TSStyle* style : styles())
        values.append(bold ? style->font().bold() : style->font().italic());
    return triState(values);
}

int PLMenuValidation::lineBreakState() const
{
    if (const PLSelectionSummary* range = summary())
        return range->automaticLineBreak();
    QList<bool> values;
    for (const TSStyle* style : styles())
        values.append(style->isAutomaticLineBreak());
    return triState(values);
}

bool PLMenuValidation::coversMergedCell() const
{
    if (const PLSelectionSummary* range = summary())
        return range->coversMergedCell();
    return m_state.selection && m_state.selection->canSplitMergedCells();
}

bool PLMenuValidation::canMergeCells() const
{
    const TSSelection* selection = m_state.selection;
    return selection && selection->isRange() && PLSelectionSummary::canMerge(selection, coversMergedCell());
}

PLMenuValidation::Item PLMenuValidation::lineCommandItem(bool columns, bool insert, bool nested) const
{
    Item item;
    // This is a set optional holding no keys, so apply removes the item's shortcut. Left unset, it
    // would keep the old keys active after the selection has changed.
    item.shortcut = QKeySequence();
    if (m_state.locked)
        return item;
    // The axis is the index along the lines to insert or delete, the other the index across them.
    // With columns 2 to 4 selected whole, from is column 2 and row -1: the axis runs from 2 to 4,
    // so the title is plural, and the other is -1, so the shortcut is set.
    const int axis = columns ? m_state.from.column : m_state.from.row;
    const int other = columns ? m_state.from.row : m_state.from.column;
    const int toAxis = columns ? m_state.to.column : m_state.to.row;
    auto title = [&](bool plural) {
        const QString noun = QString::fromLatin1(columns ? (plural ? "Columns" : "Column") : (plural ? "Rows" : "Row"));
        // The English words are joined before the look-up, so the key is the full phrase, such as
        // "Insert Columns", or just "Columns" in a submenu.
        return PLLocalizedString(nested ? noun : QString::fromLatin1(insert ? "Insert " : "Delete ") + noun);
    };
    // No current cell, or a selection that names no line on this axis: the item stays disabled
    // with the singular title.
    if (!m_state.cell || axis < 0) {
        item.title = title(false);
        return item;
    }
    item.title = title(axis != toAxis);
    if (other < 0)
        item.shortcut = QKeySequence(Qt::CTRL | Qt::META | (insert ? Qt::Key_Plus : Qt::Key_Minus));
    item.enabled = true;
    return item;
}

std::optional<PLMenuValidation::Item> PLMenuValidation::validate(const QString& command, bool nested) const
{
    const PLCommandRegistry::Command* registered = PLCommandRegistry::shared().find(command);
    // No answer differs from a disabled answer: validateActions leaves the action untouched when
    // nothing comes back.
    if (!registered || !registered->rule)
        return std::nullopt;
    return registered->rule(*this, nested);
}

void PLMenuValidation::apply(QAction* action, const Item& item)
{
    // An action that setWorks was not called for has no such property, which reads as false, so a
    // rule alone cannot enable it.
    action->setEnabled(item.enabled && works(action));
    if (!item.title.isNull())
        action->setText(keepingMnemonic(action, item.title));
    // A QAction knows just checked and unchecked, so Mixed is shown by the dash icon and kept
    // exactly in the "checkState" property. For On and Off the icon is cleared, which also takes
    // away a dash left by an earlier pass.
    if (item.state) {
        action->setCheckable(true);
        action->setChecked(*item.state == On);
        action->setIcon(*item.state == Mixed ? mixedIcon() : QIcon());
        action->setIconVisibleInMenu(*item.state == Mixed);
        action->setProperty("checkState", *item.state);
    }
    if (item.shortcut)
        action->setShortcut(*item.shortcut);
}

void PLMenuValidation::setTitle(QAction* action, const QString& title)
{
    action->setText(keepingMnemonic(action, title));
}

void PLMenuValidation::markContextMenu(QMenu* menu)
{
    // The mark belongs to this menu alone; its submenus do not inherit it, so validateActions goes
    // on treating their items as nested.
    menu->setProperty("contextMenu", true);
}

void PLMenuValidation::setWorks(QAction* action, bool works)
{
    action->setProperty("works", works);
}

bool PLMenuValidation::works(const QAction* action)
{
    return action->property("works").toBool();
}

void PLMenuValidation::validateActions(const QList<QAction*>& actions, PLDocument* document)
{
    // The state is read once, before the loop, so the items of a pass are judged by the same
    // selection and clipboard.
    const PLMenuValidation validation(stateOf(document));
    for (QAction* action : actions) {
        // Items that open a submenu are skipped; the items inside it are validated just when the
        // caller lists them too.
        if (!action || action->isSeparator() || action->menu())
            continue;
        bool nested = true;
        // An action can sit in several menus and toolbars at once. One marked context menu among
        // them is enough to give it the long title.
        const QList<QObject*> menus = action->associatedObjects();
        for (QObject* owner : menus)
            if (auto* menu = qobject_cast<QMenu*>(owner); menu && menu->property("contextMenu").toBool())
                nested = false;
        if (const std::optional<Item> item = validation.validate(action->objectName(), nested))
            apply(action, *item);
    }
}
