/*
 * Changes the look of the selected cells and registers these changes as commands, each with a
 * function that works out whether its item is enabled and checked. A command ends in a method that
 * wraps its change of the selection in a closure and gives it to format(), which runs it through
 * the document under an undo name. The toggles first read the state their item shows and act on
 * that. Two paths differ: font changes go to the header or footer text while that is edited, and a
 * merge that would drop content waits for the answer to an alert.
 */
#include "PLCellFormatCommands.h"

#include "FontConversion.h"
#include "PLAlert.h"
#include "PLColorPanel.h"
#include "PLColumnRowController.h"
#include "PLCommandRegistry.h"
#include "PLDocument.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLFontManager.h"
#include "PLHeaderFooterTextView.h"
#include "PLInspectorWindowController.h"
#include "PLLocalizedFormat.h"
#include "PLSpellCheckerLanguageTransformer.h"
#include "TSCell.h"
#include "TSCellWalk.h"
#include "TSCurrencyFormatter.h"
#include "TSDateFormatter.h"
#include "TSPatternedLine.h"
#include "TSPercentFormatter.h"
#include "TSScientificFormatter.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSStandardFormatter.h"
#include "TSStyle.h"
#include "TSTextFormatter.h"
#include "ValueTransformer.h"

#include <QAction>
#include <QActionGroup>
#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCharFormat>
#include <QVariant>
#include <typeinfo>

using V = PLMenuValidation;

namespace {

// One change of the selection as one undo step that also brings the selection back; the
// inspector panes show the new values at once.
void format(PLDocument* document, const char* name, const std::function<void(TSSelection*)>& change, bool refresh = true)
{
    // The "%@" in a name is passed on as it stands; it is not filled in here.
    document->runPlain({.undoName = QString::fromLatin1(name), .snapshot = PLDocument::Snapshot::After, .refresh = refresh},
                       change);
}

// While a page header or footer is edited, the font commands change its selected text.
PLHeaderFooterTextView* headerFooterEditor(PLDocument* document)
{
    PLEditView* view = document->editView();
    if (!view || !view->isEditingHeaderOrFooter())
        return nullptr;
    PLHeaderFooterTextView* editor = view->textView();
    // A hidden editor counts as none, and the font commands then go to the cells.
    return editor && editor->isVisible() ? editor : nullptr;
}

void convertHeaderFooterText(PLHeaderFooterTextView* editor, const FontConversion& conversion)
{
    QTextCharFormat change;
    // The new font is worked out once, from the format at the text cursor, and laid over the whole
    // selected text, so a selection of several fonts ends up with one.
    change.setFont(conversion.convertFont(editor->textCursor().charFormat().font()));
    editor->mergeCurrentCharFormat(change);
}

// Whether the font's family has a face with (`on`) or without the trait: a font that has
// none cannot be converted there, as a font without any bold face cannot become bold.
bool hasFace(const QFont& font, bool bold, bool on)
{
    // The family that draws the font: an alias such as "Sans Serif" lists only made-up styles.
    const QString family = QFontInfo(font).family();
    const QStringList styles = QFontDatabase::styles(family);
    // A family that lists no styles gives nothing to judge by and counts as able to change.
    if (styles.isEmpty())
        return true;
    for (const QString& style : styles) {
        // The style name is searched as well as the database's flag, so a face that is slanted by
        // name only still counts.
        const bool slanted = QFontDatabase::italic(family, style) || style.contains(QLatin1String("Italic"), Qt::CaseInsensitive)
                             || style.contains(QLatin1String("Oblique"), Qt::CaseInsensitive);
        const bool has = bold ? QFontDatabase::weight(family, style) >= QFont::DemiBold : slanted;
        // For a family with just Regular and Bold, asking for an italic face passes both and ends
        // in false, while asking for an upright one is met by the first.
        if (has == on)
            return true;
    }
    return false;
}

// On when every font that can change has the trait, off when none has, mixed otherwise;
// disabled when no selected font can change.
std::optional<V::Item> fontTraitItem(const V& v, bool bold)
{
    const V::State& s = v.state();
    V::Item item;
    item.state = V::Off;
    // This is asked before the cell, because text edited in a header or footer needs no current
    // cell.
    if (s.placeholderEditing) {
        item.enabled = !s.locked;
        return item;
    }
    if (s.locked || !s.cell)
        return item;
    // With the menus closed the selected styles are not walked: the item is enabled and its empty
    // state leaves the check mark alone.
    if (v.closedMenus()) {
        item.enabled = true;
        item.state.reset();
        return item;
    }
    // Enabled while some selected font can change; a family without a bold (italic) face
    // cannot become bold (italic).
    bool changes = false;
    for (const TSStyle* style : v.styles()) {
        const QFont& font = style->font();
        // Each font is asked for the opposite of what it has: a plain one needs a bold face, a
        // bold one a face that is not bold. Once one font can change, the `||` spares the font
        // database lookups for the rest.
        changes = changes || hasFace(font, bold, !(bold ? font.bold() : font.italic()));
    }
    if (!changes)
        return item;
    item.enabled = true;
    item.state = v.fontTrait(bold);
    return item;
}

// Over bold and plain fonts alike the trait goes: the item on or mixed removes it.
void toggleTrait(PLDocument* document, const char* command, FontConversion::Trait trait)
{
    const bool remove = V::checkStateOf(document, command) != V::Off;
    FontConversion conversion;
    (remove ? conversion.removeTraits : conversion.addTraits) = trait;
    PLCellFormatCommands::changeFont(document, conversion);
}

void changeSize(PLDocument* document, double change)
{
    FontConversion conversion;
    conversion.sizeChange = change;
    PLCellFormatCommands::changeFont(document, conversion);
}

// Serves the commands that show no check mark; the unnamed bool is there only to fit the signature
// the registry takes.
std::optional<V::Item> cellUnlocked(const V& v, bool)
{
    return V::enabledIf(v.cellUnlocked());
}

std::optional<V::Item> fontItem(const V& v, bool)
{
    // During header or footer editing only the lock counts, since the font commands then leave the
    // cells alone.
    return V::enabledIf(v.state().placeholderEditing ? !v.state().locked : v.cellUnlocked());
}

// An item whose check state is taken over the selected cells, left alone while the menus
// are closed.
std::optional<V::Item> checked(const V& v, const char* title, int (*state)(const V&))
{
    V::Item item;
    if (title)
        item.title = PLLocalizedString(QString::fromLatin1(title));
    // Without a cell the item is unchecked, rather than left with the mark of an earlier
    // selection.
    item.state = V::Off;
    if (v.state().cell) {
        if (v.closedMenus())
            item.state.reset();
        else
            item.state = state(v);
        item.enabled = !v.state().locked;
    }
    return item;
}

// The alignment items show which code the selected cells share.
template <int Code, bool Vertical>
std::optional<V::Item> alignmentItem(const V& v, bool)
{
    V::Item item = V::enabledIf(v.cellUnlocked());
    if (v.state().cell && !v.closedMenus()) {
        QList<bool> values;
        for (const TSStyle* style : v.styles())
            values.append((Vertical ? style->verticalAlignment() : style->horizontalAlignment()) == Code);
        // A mixed result counts as off. With a left and a right aligned cell selected, the left
        // item sees {true, false} and the right one {false, true}, so neither is checked.
        item.state = V::triState(values) == V::On ? V::On : V::Off;
    }
    return item;
}

// The number format items: the kind every selected cell shows.
template <typename Formatter>
std::optional<V::Item> formatItem(const V& v, bool)
{
    V::Item item = V::enabledIf(v.cellUnlocked());
    if (v.state().cell && !v.closedMenus()) {
        QList<bool> values;
        for (const TSStyle* style : v.styles()) {
            const TSFormatter* own = style->format();
            // A style without a formatter of its own counts as the standard format, so unformatted
            // cells check the General item.
            if constexpr (std::is_same_v<Formatter, TSStandardFormatter>)
                values.append(!own || typeid(*own) == typeid(TSStandardFormatter));
            else
                values.append(own && typeid(*own) == typeid(Formatter));
        }
        item.state = V::triState(values) == V::On ? V::On : V::Off;
    }
    return item;
}

template <typename Formatter>
void chooseFormat(PLDocument* document)
{
    Ref<TSFormatter> formatter(Formatter::formatter());
    PLCellFormatCommands::changeCellFormatter(document, formatter.get());
}

using BorderSetter = void (TSSelection::*)(TSLine*);

// The member pointer says which edges are drawn, so the setters that take a line share this body
// and one undo name. The closure carries a reference to the line, which keeps it alive for as long
// as the change is held.
void border(PLDocument* document, BorderSetter set, TSLine* line)
{
    Ref<TSLine> keep(line);
    format(document, "change border at %@", [set, keep](TSSelection* s) { (s->*set)(keep.get()); });
}

} // namespace

// --- One value for every selected cell

void PLCellFormatCommands::setCellBackgroundColor(PLDocument* document, const QColor& color)
{
    format(document, "Background at %@", [color](TSSelection* s) { s->setCellBackgroundColor(color); });
}

void PLCellFormatCommands::setCellForegroundColor(PLDocument* document, const QColor& color)
{
    format(document, "Foreground at %@", [color](TSSelection* s) { s->setCellForegroundColor(color); });
}

void PLCellFormatCommands::setCellFont(PLDocument* document, const QFont& font)
{
    format(document, "Font at %@", [font](TSSelection* s) { s->setCellFont(font); });
}

// The codes are those registerCommands() pairs with its items: 0 left, 1 right, 2 centre, 3
// justified, 4 general.
void PLCellFormatCommands::setHorizontalAlignment(PLDocument* document, int alignment)
{
    format(document, "Horizontal Alignment at %@", [alignment](TSSelection* s) { s->setCellHorizontalAlignment(alignment); });
}

// The vertical codes count on their own: 0 top, 1 middle, 2 bottom. The same number means
// something else than in setHorizontalAlignment().
void PLCellFormatCommands::setVerticalAlignment(PLDocument* document, int alignment)
{
    format(document, "Vertical Alignment at %@", [alignment](TSSelection* s) { s->setCellVerticalAlignment(alignment); });
}

void PLCellFormatCommands::setAutomaticLineBreak(PLDocument* document, bool lineBreak)
{
    format(document, "Automatic line break at %@", [lineBreak](TSSelection* s) { s->setCellAutomaticLineBreak(lineBreak); });
}

void PLCellFormatCommands::setAutomaticLineBreakFromSender(PLDocument* document, int senderState, bool menuItem)
{
    // A menu item passes the state it showed before it was chosen, so that state is reversed;
    // another control passes the state it now has. Mixed therefore turns the line break on from a
    // menu and off from a control.
    setAutomaticLineBreak(document, menuItem ? senderState != V::On : senderState == V::On);
}

void PLCellFormatCommands::setSpellCheckerLanguage(PLDocument* document, const QString& language)
{
    // The style stores no language rather than an empty one.
    const QString stored = language.isEmpty() ? QString() : language;
    format(document, "Language at %@", [stored](TSSelection* s) { s->setCellSpellCheckerLanguage(stored); });
}

void PLCellFormatCommands::setCellTopInset(PLDocument* document, float inset)
{
    format(document, "Change Spacing at %@", [inset](TSSelection* s) { s->setCellTopInset(inset); });
}

void PLCellFormatCommands::setCellBottomInset(PLDocument* document, float inset)
{
    format(document, "Change Spacing at %@", [inset](TSSelection* s) { s->setCellBottomInset(inset); });
}

void PLCellFormatCommands::setCellLeftInset(PLDocument* document, float inset)
{
    format(document, "Change Spacing at %@", [inset](TSSelection* s) { s->setCellLeftInset(inset); });
}

void PLCellFormatCommands::setCellRightInset(PLDocument* document, float inset)
{
    format(document, "Change Spacing at %@", [inset](TSSelection* s) { s->setCellRightInset(inset); });
}

// --- Formats

void PLCellFormatCommands::changeCellFormatter(PLDocument* document, TSFormatter* formatter)
{
    // The closure holds this reference, not the bare pointer, so the formatter does not depend on
    // the caller keeping it.
    Ref<TSFormatter> keep(formatter);
    format(document, "Format at %@", [keep](TSSelection* s) { s->changeCellFormatter(keep.get()); });
}

void PLCellFormatCommands::setCellFormatterValue(PLDocument* document, const QVariant& value, const QString& key)
{
    format(document, "Format at %@", [value, key](TSSelection* s) { s->setCellFormatterValue(value, key); });
}

// --- Comment, lock, merged blocks

void PLCellFormatCommands::insertComment(PLDocument*)
{
    // The tag of the Column/Row/Cell pane.
    constexpr int columnRowCellPane = 6;
    // The inspectors are shown before the list is read; if the list is still empty, value(0) gives
    // null and the command ends.
    PLInspectorWindowController::showInspectors();
    PLInspectorWindowController* panel = PLInspectorWindowController::inspectors().value(0);
    if (!panel)
        return;
    panel->setSelection(columnRowCellPane);
    if (auto* pane = dynamic_cast<PLColumnRowController*>(panel->pane(columnRowCellPane)); pane && pane->commentView()) {
        // Qt gives the keyboard to a widget only in the active window, so the window is activated
        // before the focus is set. No comment is written to the cell here; the user types it in
        // the pane.
        pane->commentView()->window()->activateWindow();
        pane->commentView()->setFocus(Qt::OtherFocusReason);
    }
}

void PLCellFormatCommands::setComment(PLDocument* document, const QString& comment)
{
    format(document, "Comment at %@", [comment](TSSelection* s) { s->setComment(comment); });
    // The inspector is updated explicitly when the command registered no change.
    if (!document->changeRegistered())
        document->updateInspector();
}

void PLCellFormatCommands::setCellLocked(PLDocument* document, bool locked)
{
    format(document, "Cell locked at %@", [locked](TSSelection* s) { s->setCellLocked(locked); });
}

namespace {

// What a merge of the selection would drop: the positions other than the current one that
// hold content, in reading order, with the current one's content among them where it has.
struct MergeLoss {
    QList<_TSPoint> filled;
    // The list alone cannot tell this, as it may hold just the current cell, whose content
    // survives the merge.
    bool dropsContent = false;
};

MergeLoss mergeLoss(const TSSelection* s)
{
    MergeLoss loss;
    const _TSPoint current = s->current();
    TSCellWalk::forEachCell(s->sheet(), s->from().column, s->from().row, s->to().column, s->to().row,
                            [&](int c, int r, TSCell* cell) {
        // Empty cells have nothing to lose, and cells that report themselves merged are passed
        // over too, so neither can bring up the alert.
        if (!cell->hasContent() || cell->isMergedCell())
            return;
        loss.filled.append({c, r});
        // With A1 current and content in A1 and B1, both are listed and this turns true at B1;
        // with content in A1 alone, one cell is listed and it stays false.
        loss.dropsContent = loss.dropsContent || !(_TSPoint{c, r} == current);
    });
    return loss;
}

// The merged cell keeps what every cell showed: one cell's content as it was, several
// cells' texts one after another.
void keepAllText(TSSelection* s, const QList<_TSPoint>& filled)
{
    TSSheet* sheet = s->sheet();
    QString kept;
    // A single entry is a cell other than the current one, because a filled current cell on its
    // own never leads to the alert. Its content is moved as content, not as the text it shows.
    if (filled.size() == 1) {
        kept = sheet->cellContentAtColumnIndex(filled.first().column, filled.first().row);
    } else {
        QStringList texts;
        // The list was made before the alert was shown, so each cell is looked up again and one
        // that is no longer there is left out.
        for (const _TSPoint& p : filled)
            if (const TSCell* cell = sheet->cellAtColumnIndex(p.column, p.row))
                texts.append(cell->stringValue());
        kept = texts.join(u' ');
    }
    const _TSPoint current = s->current();
    // The text must go into the current cell before the merge, which keeps that cell's content and
    // drops the others'. It is written only after all texts are gathered, since the current cell
    // may be one of their sources.
    sheet->setCellContent(kept, current.column, current.row);
    s->mergeCells();
}

} // namespace

// Merges at once when no content would be lost. Otherwise the work is done in the alert's
// callback, so a caller cannot count on the cells being merged on return.
void PLCellFormatCommands::mergeCells(PLDocument* document)
{
    TSSelection* selection = document->commandSelection();
    if (!selection || !selection->canMergeCells())
        return;
    // The loss is worked out before format() is called, so a cancelled merge leaves no undo step
    // behind.
    const MergeLoss loss = mergeLoss(selection);
    if (!loss.dropsContent) {
        format(document, "Merge Cells at %@", [](TSSelection* s) { s->mergeCells(); });
        return;
    }
    // A merged cell shows one cell's content: the others' would be gone without a word.
    PLAlert::Content content;
    content.warning = true;
    content.message = PLLocalizedString(QStringLiteral("The merged cell keeps the content of the current cell only!"));
    content.informativeText = PLLocalizedString(
        QStringLiteral("Keep All Text puts the texts of all the cells into the merged cell; Merge Anyway drops the content of the other cells."));
    content.defaultButton = PLLocalizedString(QStringLiteral("Keep All Text"));
    content.alternateButton = PLLocalizedString(QStringLiteral("Merge Anyway"));
    content.otherButton = PLLocalizedString(QStringLiteral("Cancel"));
    // The answer applies to the cells asked about, whatever is selected when it comes.
    const _TSPoint from = selection->from();
    const _TSPoint to = selection->to();
    const _TSPoint current = selection->current();
    // The sheet is held by reference and the document only weakly. The document may be gone when
    // the answer comes, while a sheet kept alive cannot have its address reused, so comparing
    // pointers further down is enough to recognise it.
    Ref<TSSheet> sheet(selection->sheet());
    QPointer<PLDocument> guard(document);
    PLAlert::show(document->mainWindow(), content, [guard, from, to, current, sheet, filled = loss.filled](int code) {
        // Other is the Cancel button; the remaining two answers both merge and differ only in what
        // happens to the texts.
        if (!guard || guard->isClosed() || code == PLAlert::Other)
            return;
        guard->perform([&] {
            TSSelection* s = guard->commandSelection();
            // If the selection belongs to another sheet by now, the answer is dropped: the stored
            // columns and rows mean nothing there.
            if (!s || s->sheet() != sheet.get())
                return;
            // The range and the current cell are put back first, so that the merge covers the
            // cells in the list and keeps the content of the cell the alert spoke of.
            s->setRangeFromColumnIndex(from.column, from.row, to.column, to.row);
            s->setCurrent(current);
            format(guard, "Merge Cells at %@", [&](TSSelection* target) {
                // Writing the joined text and merging run inside one change, so a single undo
                // takes both back.
                if (code == PLAlert::Default)
                    keepAllText(target, filled);
                else
                    target->mergeCells();
            });
        });
    });
}

void PLCellFormatCommands::splitMergedCells(PLDocument* document)
{
    format(document, "Split Merged Cells at %@", [](TSSelection* s) { s->splitMergedCells(); });
}

// --- Borders

void PLCellFormatCommands::clearCellBorder(PLDocument* document)
{
    format(document, "change border at %@", [](TSSelection* s) { s->clearCellBorder(); });
}

void PLCellFormatCommands::setCellOutlineBorder(PLDocument* d, TSLine* line) { border(d, &TSSelection::setCellOutlineBorder, line); }
void PLCellFormatCommands::setCellInsideBorder(PLDocument* d, TSLine* line) { border(d, &TSSelection::setCellInsideBorder, line); }
void PLCellFormatCommands::setCellAllBorder(PLDocument* d, TSLine* line) { border(d, &TSSelection::setCellAllBorder, line); }
void PLCellFormatCommands::setCellTopBorder(PLDocument* d, TSLine* line) { border(d, &TSSelection::setCellTopBorder, line); }
void PLCellFormatCommands::setCellInsideHorizontalBorder(PLDocument* d, TSLine* line)
{
    border(d, &TSSelection::setCellInsideHorizontalBorder, line);
}
void PLCellFormatCommands::setCellBottomBorder(PLDocument* d, TSLine* line) { border(d, &TSSelection::setCellBottomBorder, line); }
void PLCellFormatCommands::setCellLeftBorder(PLDocument* d, TSLine* line) { border(d, &TSSelection::setCellLeftBorder, line); }
void PLCellFormatCommands::setCellInsideVerticalBorder(PLDocument* d, TSLine* line)
{
    border(d, &TSSelection::setCellInsideVerticalBorder, line);
}
void PLCellFormatCommands::setCellRightBorder(PLDocument* d, TSLine* line) { border(d, &TSSelection::setCellRightBorder, line); }
// The two diagonals have no command of their own in registerCommands(); they are set by calling
// these methods.
void PLCellFormatCommands::setCellDiagonalDownBorder(PLDocument* d, TSLine* line) { border(d, &TSSelection::setCellDiagonalDownBorder, line); }
void PLCellFormatCommands::setCellDiagonalUpBorder(PLDocument* d, TSLine* line) { border(d, &TSSelection::setCellDiagonalUpBorder, line); }

TSLine* PLCellFormatCommands::menuBorderLine()
{
    // Style 6: the thin solid line.
    return TSPatternedLine::patternedLineForLineStyle(6, QColor(Qt::black));
}

// --- Panels

void PLCellFormatCommands::changeFont(PLDocument* document, const FontConversion& conversion)
{
    // A font change that arrives while the inspector is being updated is dropped, so filling in
    // its controls does not change the cells.
    if (document->isUpdatingInspector())
        return;
    // The header or footer text comes first, so the font manager's switch below holds for cells
    // only.
    if (PLHeaderFooterTextView* editor = headerFooterEditor(document)) {
        convertHeaderFooterText(editor, conversion);
        return;
    }
    if (!PLFontManager::shared().isEnabled())
        return;
    format(document, "Font at %@", [conversion](TSSelection* s) { s->convertCellFont(conversion); });
}

void PLCellFormatCommands::changeColor(PLDocument* document, const QColor& color, Qt::KeyboardModifiers modifiers)
{
    PLEditView* view = document->editView();
    // This method is not registered as a command, so no disabled item stands before it and the
    // sheet's lock is tested here.
    if (!view || !view->sheet() || view->sheet()->isLocked())
        return;
    // Control colours the text and Alt the background; both together do both, as two separate
    // changes. With neither, the panel's own setting decides.
    const bool control = modifiers & Qt::ControlModifier;
    if (control)
        setCellForegroundColor(document, color);
    if (modifiers & Qt::AltModifier) {
        setCellBackgroundColor(document, color);
        return;
    }
    // With Control alone the text is already coloured; going on would apply the colour a second
    // time, to whatever the panel is set to.
    if (control)
        return;
    PLColorPanel& panel = PLColorPanel::shared();
    if (!panel.isAccessoryViewEnabled())
        return;
    if (panel.isTextColor())
        setCellForegroundColor(document, color);
    else
        setCellBackgroundColor(document, color);
}

// --- The Language submenu

void PLCellFormatCommands::fillLanguageMenu(QMenuBar* bar, PLDocument* document)
{
    // The menu is found by its object name; without a bar or a menu of that name nothing is
    // filled.
    auto* menu = bar ? bar->findChild<QMenu*>(QStringLiteral("languageMenu")) : nullptr;
    if (!menu)
        return;
    menu->clear();
    // An action group is exclusive by default, so checking one language unchecks the one before
    // it.
    auto* group = new QActionGroup(menu);
    auto add = [&](const QString& title, const QString& identifier) {
        QAction* item = menu->addAction(title);
        item->setCheckable(true);
        item->setData(identifier);
        group->addAction(item);
        // The menu can outlive the document, so the weak pointer is tested when the item is
        // chosen. The identifier is copied into the closure and does not depend on the list it
        // came from.
        QObject::connect(item, &QAction::triggered, menu, [document = QPointer<PLDocument>(document), identifier] {
            if (document)
                document->perform([&] { setSpellCheckerLanguage(document, identifier); });
        });
    };
    // None carries an empty identifier, which setSpellCheckerLanguage() stores as no language.
    // QString treats null and empty as equal, so a style without a language checks this item.
    add(PLLocalizedString(QStringLiteral("None")), QString());
    menu->addSeparator();
    auto* transformer = dynamic_cast<PLSpellCheckerLanguageTransformer*>(
        ValueTransformer::valueTransformerForName(QStringLiteral("SpellCheckerLanguageTransformer")));
    // Stands in when no transformer of that name and type is found, so the menu still gets its
    // languages.
    PLSpellCheckerLanguageTransformer fallback;
    for (const QVariantMap& language : (transformer ? transformer : &fallback)->values())
        add(language.value(QStringLiteral("language")).toString(), language.value(QStringLiteral("key")).toString());
    // Enabled on a current cell of an unlocked sheet; the current cell's language is checked.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, document = QPointer<PLDocument>(document)] {
        // The state is read each time the menu opens, not when it is filled, so it follows the
        // selection.
        const V::State state = document ? V::stateOf(document) : V::State();
        const bool enabled = state.cell && !state.locked;
        QString current;
        if (enabled && state.selection) {
            const _TSPoint at = state.selection->current();
            if (const TSStyle* style = state.sheet->styleAtColumnIndex(at.column, at.row))
                current = style->spellCheckerLanguage();
        }
        for (QAction* item : menu->actions()) {
            if (item->isSeparator())
                continue;
            item->setEnabled(enabled);
            // Without the test of `enabled`, None would be checked on a locked sheet, because
            // `current` stays empty there.
            item->setChecked(enabled && item->data().toString() == current);
        }
    });
}

// A toggle must read its check state under the very name it is registered with; under another name
// it would act on a different item's state.
void PLCellFormatCommands::registerCommands(PLCommandRegistry& registry)
{
    registry.add("bold", [](const V& v, bool) { return fontTraitItem(v, true); },
                 [](PLDocument* d) { toggleTrait(d, "bold", FontConversion::Bold); });
    registry.add("italic", [](const V& v, bool) { return fontTraitItem(v, false); },
                 [](PLDocument* d) { toggleTrait(d, "italic", FontConversion::Italic); });
    // Cell styles carry no underline: it is the page header and footer text's.
    registry.add("insertComment", [](const V& v, bool) -> std::optional<V::Item> { return V::enabledIf(v.cellUnlocked()); },
                 insertComment);
    registry.add("underline",
                 [](const V& v, bool) -> std::optional<V::Item> { return V::enabledIf(v.state().placeholderEditing && !v.state().locked); },
                 [](PLDocument* d) {
                     if (PLHeaderFooterTextView* editor = headerFooterEditor(d)) {
                         QTextCharFormat change;
                         // The format at the cursor decides for the whole selected text: if it is
                         // underlined there, the underline goes everywhere, otherwise it is set
                         // everywhere.
                         change.setFontUnderline(!editor->textCursor().charFormat().fontUnderline());
                         editor->mergeCurrentCharFormat(change);
                     }
                 });
    registry.add("fontBigger", fontItem, [](PLDocument* d) { changeSize(d, 1.0); });
    registry.add("fontSmaller", fontItem, [](PLDocument* d) { changeSize(d, -1.0); });

    // The code in the template and the one in the action must be the same, or the item would set
    // one alignment and show its check mark for another.
    registry.add("alignLeft", alignmentItem<0, false>, [](PLDocument* d) { setHorizontalAlignment(d, 0); });
    registry.add("alignRight", alignmentItem<1, false>, [](PLDocument* d) { setHorizontalAlignment(d, 1); });
    registry.add("alignCenter", alignmentItem<2, false>, [](PLDocument* d) { setHorizontalAlignment(d, 2); });
    registry.add("alignJustified", alignmentItem<3, false>, [](PLDocument* d) { setHorizontalAlignment(d, 3); });
    registry.add("alignGeneral", alignmentItem<4, false>, [](PLDocument* d) { setHorizontalAlignment(d, 4); });
    registry.add("alignTop", alignmentItem<0, true>, [](PLDocument* d) { setVerticalAlignment(d, 0); });
    registry.add("alignMiddle", alignmentItem<1, true>, [](PLDocument* d) { setVerticalAlignment(d, 1); });
    registry.add("alignBottom", alignmentItem<2, true>, [](PLDocument* d) { setVerticalAlignment(d, 2); });

    registry.add("setAutomaticLineBreak",
                 [](const V& v, bool) { return checked(v, nullptr, [](const V& w) { return w.lineBreakState(); }); },
                 [](PLDocument* d) { setAutomaticLineBreakFromSender(d, V::checkStateOf(d, "setAutomaticLineBreak"), true); });
    registry.add("mergeCells", [](const V& v, bool) -> std::optional<V::Item> { return V::enabledIf(v.cellUnlocked() && v.canMergeCells()); },
                 mergeCells);
    registry.add("splitMergedCells",
                 [](const V& v, bool) -> std::optional<V::Item> { return V::enabledIf(v.cellUnlocked() && v.coversMergedCell()); },
                 splitMergedCells);
    // The looks of the selected cells as the panes and the panels change them (insets,
    // colours, formats), where no menu item of their own says so.
    registry.add("formatCells", cellUnlocked);
    // Locks where the item shows off or mixed.
    registry.add("toggleCellLocked",
                 [](const V& v, bool) { return checked(v, "Locked", [](const V& w) { return V::triState(w.lockFlags()); }); },
                 [](PLDocument* d) { setCellLocked(d, V::checkStateOf(d, "toggleCellLocked") != V::On); });

    // The Number submenu: one kind of format each (a cell already of the kind keeps its settings).
    registry.add("formatGeneral", formatItem<TSStandardFormatter>, chooseFormat<TSStandardFormatter>);
    // The item and its action are made for the same class; with two different ones, choosing the
    // item would leave it unchecked.
    registry.add("formatNumber", formatItem<TSNumberFormatter>, chooseFormat<TSNumberFormatter>);
    registry.add("formatCurrency", formatItem<TSCurrencyFormatter>, chooseFormat<TSCurrencyFormatter>);
    registry.add("formatPercent", formatItem<TSPercentFormatter>, chooseFormat<TSPercentFormatter>);
    registry.add("formatScientific", formatItem<TSScientificFormatter>, chooseFormat<TSScientificFormatter>);
    registry.add("formatDate", formatItem<TSDateFormatter>, chooseFormat<TSDateFormatter>);
    registry.add("formatText", formatItem<TSTextFormatter>, chooseFormat<TSTextFormatter>);

    // The Border submenu draws with the thin black line.
    registry.add("borderAll", cellUnlocked, [](PLDocument* d) { setCellAllBorder(d, menuBorderLine()); });
    registry.add("borderOutline", cellUnlocked, [](PLDocument* d) { setCellOutlineBorder(d, menuBorderLine()); });
    registry.add("borderInside", cellUnlocked, [](PLDocument* d) { setCellInsideBorder(d, menuBorderLine()); });
    registry.add("borderTop", cellUnlocked, [](PLDocument* d) { setCellTopBorder(d, menuBorderLine()); });
    registry.add("borderBottom", cellUnlocked, [](PLDocument* d) { setCellBottomBorder(d, menuBorderLine()); });
    registry.add("borderLeft", cellUnlocked, [](PLDocument* d) { setCellLeftBorder(d, menuBorderLine()); });
    registry.add("borderRight", cellUnlocked, [](PLDocument* d) { setCellRightBorder(d, menuBorderLine()); });
    registry.add("borderInsideHorizontal", cellUnlocked, [](PLDocument* d) { setCellInsideHorizontalBorder(d, menuBorderLine()); });
    registry.add("borderInsideVertical", cellUnlocked, [](PLDocument* d) { setCellInsideVerticalBorder(d, menuBorderLine()); });
    // Clearing needs no line, so the method fits as an action without a lambda around it.
    registry.add("clearCellBorder", cellUnlocked, clearCellBorder);
}
