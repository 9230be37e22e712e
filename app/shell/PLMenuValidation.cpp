#include "PLMenuValidation.h"

#include "AppController.h"
#include "PLDocument.h"
#include "PLDocumentWarningsController.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLLocalizedFormat.h"
#include "PLSelectionSummary.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSGraphicObject.h"
#include "TSPasteboardData.h"
#include "TSRange.h"
#include "TSRow.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSStyle.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QUrl>

namespace {

QString tr(const char* key)
{
    return PLLocalizedString(QString::fromUtf8(key));
}

PLMenuValidation::Item enabledIf(bool enabled)
{
    PLMenuValidation::Item item;
    item.enabled = enabled;
    return item;
}

const QIcon& mixedIcon()
{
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

bool imageFile(const QUrl& url)
{
    if (!url.isLocalFile())
        return false;
    const QByteArray suffix = QFileInfo(url.toLocalFile()).suffix().toLower().toLatin1();
    return suffix == "pdf" || QImageReader::supportedImageFormats().contains(suffix);
}

} // namespace

PLMenuValidation::PLMenuValidation(const State& state)
    : m_state(state)
{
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

PLMenuValidation::State PLMenuValidation::stateOf(PLDocument* document)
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
        if (state.selection) {
            state.cell = !state.selection->isEmpty() && state.graphics == 0;
            state.from = state.selection->from();
            state.to = state.selection->to();
        }
    }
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
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData()) {
        state.clipboardBlock = data->hasFormat(TSPasteboardData::MimeType);
        state.clipboardText = data->hasText();
        state.clipboardGraphic = data->hasFormat(TSGraphicObject::mimeTypeForPasteboardType(TessarelGraphicPasteboardType))
            || data->hasFormat(TSGraphicObject::PDFMimeType) || data->hasFormat(TSGraphicObject::TIFFMimeType);
        const QList<QUrl> urls = data->urls();
        state.clipboardImageFiles = !urls.isEmpty() && std::all_of(urls.begin(), urls.end(), imageFile);
    }
    return state;
}

const PLSelectionSummary* PLMenuValidation::summary() const
{
    if (!m_state.selection || !m_state.selection->isRange() || m_state.selection->isEmpty())
        return nullptr;
    if (!m_summary)
        m_summary = std::make_shared<PLSelectionSummary>(m_state.sheet, m_state.from, m_state.to);
    return m_summary.get();
}

const QList<bool>& PLMenuValidation::lockFlags() const
{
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
    if (!selection || !selection->isRange() || selection->isEmpty() || selection->from().column < 0 || selection->from().row < 0)
        return false;
    // Only a merged block that sticks out of the range stops a merge, and most ranges hold
    // no block: the shared summary tells so without the selection's own walk.
    return !coversMergedCell() || selection->canMergeCells();
}

int PLMenuValidation::lineState(bool columns, LineFlag flag) const
{
    TSSheet* sheet = m_state.sheet;
    if (!sheet)
        return Off;
    auto value = [flag](const auto* line) {
        switch (flag) {
        case LineFlag::Hidden: return line->isHidden();
        case LineFlag::PageBreak: return line->isPageBreak();
        case LineFlag::AutomaticHeight:
            if constexpr (requires { line->isAutomaticHeight(); })
                return line->isAutomaticHeight();
            return false;
        }
        return false;
    };
    // Only the slots that exist are walked, so whole columns of a long sheet cost what their
    // row objects cost; the walk ends at the first value that differs.
    auto walk = [&](const auto& lines, int from, int to, bool missing) {
        from = std::max(from, 0);
        if (to < from)
            return int(Off);
        const int last = std::min<qsizetype>(to, lines.size() - 1);
        std::optional<bool> first;
        auto see = [&first](bool v) {
            if (!first)
                first = v;
            return *first == v;
        };
        for (int i = from; i <= last; ++i)
            if (!see(lines[i] ? value(lines[i].get()) : missing))
                return int(Mixed);
        if (to > last && !see(missing))
            return int(Mixed);
        return *first ? int(On) : int(Off);
    };
    if (columns)
        return walk(sheet->columns(), m_state.from.column, m_state.to.column, false);
    const bool missing = flag == LineFlag::AutomaticHeight ? sheet->defaultRow()->isAutomaticHeight() : false;
    return walk(sheet->rows(), m_state.from.row, m_state.to.row, missing);
}

PLMenuValidation::Item PLMenuValidation::lineItem(bool columns, LineFlag flag, const char* title) const
{
    Item item;
    if (title)
        item.title = tr(title);
    if (!m_state.cell) {
        item.state = Off;
        return item;
    }
    if (!m_state.closedMenus)
        item.state = lineState(columns, flag);
    item.enabled = !m_state.locked;
    return item;
}

PLMenuValidation::Item PLMenuValidation::rowColumnRule(bool columns, bool insert, bool nested) const
{
    Item item;
    item.shortcut = QKeySequence();
    if (m_state.locked)
        return item;
    const int axis = columns ? m_state.from.column : m_state.from.row;
    const int other = columns ? m_state.from.row : m_state.from.column;
    const int toAxis = columns ? m_state.to.column : m_state.to.row;
    auto title = [&](bool plural) {
        const QString noun = QString::fromLatin1(columns ? (plural ? "Columns" : "Column") : (plural ? "Rows" : "Row"));
        return PLLocalizedString(nested ? noun : QString::fromLatin1(insert ? "Insert " : "Delete ") + noun);
    };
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
    const State& s = m_state;
    const bool cu = cellUnlocked();
    const QByteArray c = command.toLatin1();
    auto is = [&c](const char* name) { return c == name; };
    auto anyOf = [&c](std::initializer_list<const char*> names) {
        return std::any_of(names.begin(), names.end(), [&c](const char* name) { return c == name; });
    };

    // Named styles
    if (anyOf({"renameStyle", "deleteStyle"}))
        return enabledIf(!s.locked && s.stylesTableRow > 0);
    if (is("copyStyle"))
        return enabledIf(cu);
    if (is("pasteStyle"))
        return enabledIf(s.namedStyleCopied && cu);
    if (is("newStyle")) {
        if (s.closedMenus)
            return std::nullopt;
        return enabledIf(cu && styles().size() <= 1);
    }

    // Delete
    if (is("deleteAll")) {
        if (!cu)
            return enabledIf(false);
        Item item = enabledIf(true);
        item.title = tr(nested ? "All" : "Delete All");
        return item;
    }
    if (is("deleteContent")) {
        if (cu)
            return enabledIf(true);
        const QList<bool>& flags = s.cell && s.locked ? lockFlags() : QList<bool>();
        return enabledIf(s.cell && s.locked && !flags.isEmpty() && (!flags[0] || (flags.size() > 1 && !flags[1])));
    }
    if (anyOf({"deleteFormat", "deleteComment", "deleteCellsAndShiftCellsLeft", "deleteCellsAndShiftCellsUp"}))
        return enabledIf(cu);
    if (is("deleteColumn") || is("deleteRow"))
        return rowColumnRule(is("deleteColumn"), false, nested);
    if (is("insertColumn") || is("insertRow"))
        return rowColumnRule(is("insertColumn"), true, nested);
    if (is("deleteSheet")) {
        Item item = enabledIf(!s.locked);
        item.title = tr("Sheet");
        return item;
    }
    if (is("deleteGraphic")) {
        if (s.graphics == 0 || s.locked)
            return enabledIf(false);
        Item item = enabledIf(true);
        item.title = s.graphics == 1 ? tr(nested ? "Graphic" : "Delete Graphic") : tr(nested ? "Graphics" : "Delete Graphics");
        return item;
    }

    // Insert
    if (is("insertSheet")) {
        Item item = enabledIf(true);
        item.title = tr("Sheet");
        return item;
    }
    if (anyOf({"insertCellsAndShiftCellsRight", "insertCellsAndShiftCellsDown"}))
        return enabledIf(cu && (s.from.column >= 0 || s.from.row >= 0));
    if (anyOf({"insertChart", "showFunctionBrowser", "insertFunction"}))
        return enabledIf(cu);
    if (is("insertImage"))
        return enabledIf((s.cell || s.graphics > 0) && !s.locked);
    if (anyOf({"insertDateAndTime", "insertPageNumber", "insertPageCount"}))
        return enabledIf(s.placeholderEditing);

    // Edit
    if (is("duplicate")) {
        if (s.locked)
            return enabledIf(false);
        if (s.graphics > 0)
            return enabledIf(true);
        return enabledIf(s.cell && ((s.from.column < 0) != (s.from.row < 0)));
    }
    if (is("cut") || is("copy"))
        return enabledIf(cu || (s.graphics == 1 && !s.locked));
    if (is("copySpecial"))
        return enabledIf(cu);
    if (is("paste")) {
        if (s.locked)
            return enabledIf(false);
        if (s.cell)
            return enabledIf(s.clipboardBlock || s.clipboardText);
        return enabledIf(s.clipboardGraphic || s.clipboardImageFiles);
    }
    if (is("pasteSpecial"))
        return enabledIf(cu && s.clipboardBlock);
    if (is("selectAll"))
        return enabledIf(s.cell || s.graphics > 0);
    if (is("editCell")) {
        if (!s.cell || s.inputRunning)
            return enabledIf(false);
        if (!s.locked)
            return enabledIf(true);
        const _TSPoint current = s.selection ? s.selection->current() : TSNotFoundPoint;
        const TSCell* cell = s.sheet && current != TSNotFoundPoint ? s.sheet->cellAtColumnIndex(current.column, current.row) : nullptr;
        return enabledIf(cell && !cell->isLocked());
    }

    // Fill, sort, filter, recalculation
    const bool range = s.selection && s.selection->isRange();
    if (is("sort") || is("fillSeries"))
        return enabledIf(cu && range);
    if (is("fillUp") || is("fillDown"))
        return enabledIf(cu && range && s.selection->numberOfRows() > 1);
    if (is("fillLeft") || is("fillRight"))
        return enabledIf(cu && range && s.selection->numberOfColumns() > 1);
    if (is("autofilter")) {
        Item item = enabledIf(cu);
        item.state = s.autofilter ? On : Off;
        return item;
    }
    if (anyOf({"autofilterSortColumnAscending", "autofilterSortColumnDescending"}))
        return enabledIf(!s.locked && s.autofilterDataRows > 1);
    if (is("autofilterShowAllRows"))
        return enabledIf(s.autofilterFilters > 0 && !s.locked);
    if (is("recalculate"))
        return enabledIf(!s.locked);

    // Print
    if (is("runPageLayout"))
        return enabledIf(!s.locked);
    if (is("setPrintRange")) {
        if (!s.cell) {
            Item item = enabledIf(false);
            item.title = tr("Set");
            return item;
        }
        Item item = enabledIf(!s.locked);
        item.title = PLLocalizedFormat(QStringLiteral("Set %@"), s.selection->string());
        return item;
    }
    TSPrintRange* printRange = s.sheet ? s.sheet->printRange() : nullptr;
    if (is("removePrintRange")) {
        if (!printRange) {
            Item item = enabledIf(false);
            item.title = tr("Remove");
            return item;
        }
        Item item = enabledIf(cu);
        item.title = PLLocalizedFormat(QStringLiteral("Remove %@"), printRange->string());
        return item;
    }
    if (is("showPrintRange"))
        return enabledIf(printRange && s.cell);
    if (is("calcScalingFactor"))
        return enabledIf(cu);

    // Sheets
    if (anyOf({"renameSheet", "duplicateSheet", "sheetSize"}))
        return enabledIf(!s.locked);
    if (is("sheetDynamicSize")) {
        Item item = enabledIf(!s.locked);
        item.state = s.sheet && s.sheet->isDynamicSize() ? On : Off;
        return item;
    }
    if (is("sheetLocked")) {
        Item item = enabledIf(s.sheet != nullptr);
        item.title = tr("Locked");
        if (s.sheet)
            item.state = s.locked ? On : Off;
        return item;
    }
    if (is("previousSheet"))
        return enabledIf(s.sheetIndex > 0);
    if (is("nextSheet"))
        return enabledIf(s.sheetIndex >= 0 && s.sheetIndex < s.sheetCount - 1);

    // View toggles: the title names what the item will do.
    auto toggle = [](bool shown, const char* hide, const char* show) {
        Item item = enabledIf(true);
        item.title = tr(shown ? hide : show);
        return item;
    };
    if (is("toggleStylesDrawer"))
        return toggle(s.stylesDrawerOpen, "Hide Styles Drawer", "Show Styles Drawer");
    if (is("toggleGrid"))
        return toggle(s.sheet && s.sheet->isShowGrid(), "Hide Grid", "Show Grid");
    if (is("showDocumentWarnings"))
        return toggle(s.warningsVisible, "Hide Document Warnings", "Show Document Warnings");
    if (is("toggleReferences"))
        return toggle(s.showReferences, "Hide References", "Show References");
    if (is("togglePageBreaks"))
        return toggle(s.sheet && s.sheet->isShowPageBreaks(), "Hide Page Breaks", "Show Page Breaks");
    if (is("toggleLayout")) {
        Item item = toggle(s.mode == 1, "Hide Layout", "Show Layout");
        item.enabled = !s.placeholderEditing && !s.inputRunning;
        return item;
    }

    // Panes
    if (anyOf({"splitHorizontally", "splitVertically", "freezeHeaders"}))
        return enabledIf(s.splitViews <= 7 && !s.freezedSplit);
    if (is("closePane"))
        return enabledIf(s.splitViews > 0);

    // Cell format
    if (is("bold") || is("italic")) {
        Item item;
        if (s.locked || !s.cell || (!s.closedMenus && styles().isEmpty())) {
            item.state = Off;
            return item;
        }
        item.enabled = true;
        if (s.closedMenus)
            item.state.reset();
        else
            item.state = fontTrait(is("bold"));
        return item;
    }
    if (anyOf({"alignLeft", "alignCenter", "alignRight", "alignJustified", "alignGeneral", "alignTop", "alignMiddle",
               "alignBottom", "setOptimalColumnWidth"}))
        return enabledIf(cu);
    if (is("mergeCells"))
        return enabledIf(cu && canMergeCells());
    if (is("splitMergedCells"))
        return enabledIf(cu && coversMergedCell());
    if (is("toggleCellLocked")) {
        Item item;
        item.title = tr("Locked");
        item.state = Off;
        if (s.cell) {
            if (s.closedMenus)
                item.state.reset();
            else
                item.state = triState(lockFlags());
            item.enabled = !s.locked;
        }
        return item;
    }
    if (is("setAutomaticLineBreak")) {
        Item item;
        item.state = Off;
        if (s.cell) {
            if (s.closedMenus)
                item.state.reset();
            else
                item.state = lineBreakState();
            item.enabled = !s.locked;
        }
        return item;
    }

    // Rows and columns
    if (is("columnHidden"))
        return lineItem(true, LineFlag::Hidden, "Hidden");
    if (is("columnPageBreak"))
        return lineItem(true, LineFlag::PageBreak, "Page Break");
    if (is("setAutomaticHeight"))
        return lineItem(false, LineFlag::AutomaticHeight, nullptr);
    if (is("rowHidden"))
        return lineItem(false, LineFlag::Hidden, "Hidden");
    if (is("rowPageBreak"))
        return lineItem(false, LineFlag::PageBreak, "Page Break");

    // Graphics
    if (is("bringForward") || is("bringToFront"))
        return enabledIf(!s.locked && s.graphics > 0 && !s.topmostSelected);
    if (is("sendBackward") || is("sendToBack"))
        return enabledIf(!s.locked && s.graphics > 0 && !s.bottomSelected);
    if (anyOf({"alignGraphicsLeft", "alignGraphicsCenter", "alignGraphicsRight", "alignGraphicsTop", "alignGraphicsMiddle",
               "alignGraphicsBottom", "flipHorizontally", "flipVertically"}))
        return enabledIf(!s.locked && s.graphics > 0);
    if (anyOf({"distributeGraphicsHorizontally", "distributeGraphicsVertically"}))
        return enabledIf(!s.locked && s.graphics > 1);
    return std::nullopt;
}

void PLMenuValidation::apply(QAction* action, const Item& item)
{
    action->setEnabled(item.enabled && works(action));
    if (!item.title.isNull())
        action->setText(item.title);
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

void PLMenuValidation::markContextMenu(QMenu* menu)
{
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
    const PLMenuValidation validation(stateOf(document));
    for (QAction* action : actions) {
        if (!action || action->isSeparator() || action->menu())
            continue;
        bool nested = true;
        const QList<QObject*> menus = action->associatedObjects();
        for (QObject* owner : menus)
            if (auto* menu = qobject_cast<QMenu*>(owner); menu && menu->property("contextMenu").toBool())
                nested = false;
        if (const std::optional<Item> item = validation.validate(action->objectName(), nested))
            apply(action, *item);
    }
}
