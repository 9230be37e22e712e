/*
 * Keeps a workbook's list of named styles and applies, copies and redefines them as undoable
 * steps. Adding or removing an entry edits a copy of the list, writes it back, refreshes the
 * styles table and registers an inverse. Insertion and removal undo each other, while the rename,
 * redefine and new-sheet steps are undone by the same function with the old value. The table
 * matches styles with entries by pointer, so entries should hold the instances that the workbook's
 * style manager returns. The menu commands act on the selection or on the selected table row.
 */
#include "PLNamedStyleCommands.h"

#include "AppController.h"
#include "AttributedString.h"
#include "PLAlert.h"
#include "PLCommandRegistry.h"
#include "PLDocument.h"
#include "PLDocumentWindow.h"
#include "PLLocalizedFormat.h"
#include "PLNamedStyle.h"
#include "PLNewStyleController.h"
#include "PLStyleLibrary.h"
#include "PLStylesTableView.h"
#include "TSDocument.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "TSStyleManager.h"
#include "UndoManager.h"
#include "UserDefaults.h"

using V = PLMenuValidation;

namespace {

// The list comes by value, so an insertion or removal takes effect only after setEntries. The
// entries themselves are shared, and a change to one needs no writing back.
QList<Ref<PLNamedStyle>> library(PLDocument* document)
{
    return PLStyleLibrary::entries(document->document());
}

PLStylesTableView* stylesTable(PLDocument* document)
{
    return document && document->mainWindow() ? document->mainWindow()->stylesTable() : nullptr;
}

void reloadTable(PLDocument* document)
{
    if (PLStylesTableView* table = stylesTable(document))
        table->reload();
}

// An inverse runs an ordinary editing function again, which registers its own inverse in turn, and
// this is what makes redo possible. Without an undo manager the change stands and nothing is
// recorded.
void registerInverse(PLDocument* document, std::function<void()> inverse)
{
    if (UndoManager* undo = document->undoManager())
        undo->registerUndo(document, std::move(inverse));
}

// The stored style for new sheets, or none; undo writes back what was stored before.
void writeDefaultStyle(PLDocument* document, const QVariant& value)
{
    UserDefaults& defaults = UserDefaults::standard();
    const QVariant previous = defaults.value(TSUserDefaultsDefaultStyle);
    // With A stored and B written, the inverse holds A; when it runs, it reads B, registers B for
    // the next inverse and writes A back. An invalid or null value removes the key instead of
    // being stored.
    registerInverse(document, [document, previous] { writeDefaultStyle(document, previous); });
    if (value.isValid() && !value.isNull())
        defaults.setValue(TSUserDefaultsDefaultStyle, value);
    else
        defaults.removeValue(TSUserDefaultsDefaultStyle);
}

} // namespace

void PLNamedStyleCommands::setStyle(PLDocument* document, TSStyle* style)
{
    // The step holds its own reference, so the style does not depend on the caller's pointer while
    // the step is kept.
    Ref<TSStyle> kept(style);
    document->runPlain({.undoName = QStringLiteral("Style at %@"), .snapshot = PLDocument::Snapshot::After},
                       [kept](TSSelection* selection) { selection->setStyle(kept.get()); });
}

// The current cell decides, not the whole selection. The pointer is borrowed, so a caller that
// goes on to change cells must take a reference first, as redefineStyleAtIndex does.
TSStyle* PLNamedStyleCommands::currentStyle(PLDocument* document)
{
    TSSelection* selection = document->commandSelection();
    if (!selection)
        return nullptr;
    const _TSPoint current = selection->current();
    return selection->sheet()->styleAtColumnIndex(current.column, current.row);
}

void PLNamedStyleCommands::insertStyle(PLDocument* document, PLNamedStyle* entry, int index)
{
    Ref<PLNamedStyle> kept(entry);
    // removeStyle may have left the entry with a private copy. Passing it through the style
    // manager gives the entry the workbook's own instance, which showSelectedStyles needs for its
    // comparison by pointer.
    if (entry->style())
        entry->setStyle(document->document()->styleManager()->addStyle(entry->style()).get());
    QList<Ref<PLNamedStyle>> entries = library(document);
    // The list may have shrunk since the index was noted: 5 in a list of 3 becomes 3, which
    // appends.
    entries.insert(std::clamp<qsizetype>(index, 0, entries.size()), kept);
    PLStyleLibrary::setEntries(document->document(), entries);
    reloadTable(document);
    registerInverse(document, [document, kept] { removeStyle(document, kept.get()); });
    document->setNeedsInspectorUpdate();
}

void PLNamedStyleCommands::removeStyle(PLDocument* document, PLNamedStyle* entry)
{
    Ref<PLNamedStyle> kept(entry);
    QList<Ref<PLNamedStyle>> entries = library(document);
    const int index = int(entries.indexOf(kept));
    // Row -1 stands for no match, as in showSelectedStyles. It is set before the list gets
    // shorter, so the table is not left on a row that has gone.
    if (PLStylesTableView* table = stylesTable(document))
        table->showRow(-1);
    entries.removeAll(kept);
    PLStyleLibrary::setEntries(document->document(), entries);
    reloadTable(document);
    UndoManager* undo = document->undoManager();
    if (undo && undo->isUndoRegistrationEnabled()) {
        // A copy of its own, so that the workbook may drop the style while the entry waits.
        if (entry->style())
            entry->setStyle(TSStyle::styleWithStyle(entry->style()).get());
        registerInverse(document, [document, kept, index] { insertStyle(document, kept.get(), index); });
    }
    document->setNeedsInspectorUpdate();
}

// The entry goes to the end with its style as given. Unlike insertStyle, nothing here passes the
// style through the style manager, so pasteStyle does that beforehand.
void PLNamedStyleCommands::addStyle(PLDocument* document, PLNamedStyle* entry)
{
    Ref<PLNamedStyle> kept(entry);
    QList<Ref<PLNamedStyle>> entries = library(document);
    entries.append(kept);
    PLStyleLibrary::setEntries(document->document(), entries);
    reloadTable(document);
    registerInverse(document, [document, kept] { removeStyle(document, kept.get()); });
    document->setNeedsInspectorUpdate();
}

void PLNamedStyleCommands::renameStyle(PLDocument* document, PLNamedStyle* entry, const QString& name)
{
    Ref<PLNamedStyle> kept(entry);
    const QString old = entry->nameText();
    registerInverse(document, [document, kept, old] { renameStyle(document, kept.get(), old); });
    entry->setName(AttributedString(name));
    document->nameUndoStep(QStringLiteral("Rename Style"), true);
    // The order and number of rows stay the same, so a repaint is enough and the table is not
    // reloaded.
    if (PLStylesTableView* table = stylesTable(document))
        table->viewport()->update();
    document->setNeedsInspectorUpdate();
}

void PLNamedStyleCommands::replaceNamedStyle(PLDocument* document, PLNamedStyle* entry, TSStyle* style)
{
    Ref<PLNamedStyle> kept(entry);
    Ref<TSStyle> old(entry->style());
    // The inverse keeps a separate copy, since the old style loses its cells and its entry below;
    // undoing adds that copy to the style manager again.
    Ref<TSStyle> oldCopy = TSStyle::styleWithStyle(old.get());
    registerInverse(document, [document, kept, oldCopy] { replaceNamedStyle(document, kept.get(), oldCopy.get()); });
    TSDocument* model = document->document();
    // Interned before the conversion, so that the cells and the entry end up with the same
    // instance.
    Ref<TSStyle> interned = model->styleManager()->addStyle(style);
    UndoManager* undo = document->undoManager();
    // Undo and redo bring the cells back through the steps the conversion recorded.
    if (!undo || (!undo->isUndoing() && !undo->isRedoing()))
        model->replaceStyle(old.get(), interned.get());
    entry->setStyle(interned.get());
    document->updateInspector();
    document->nameUndoStep(QStringLiteral("Redefine Style"), true);
}

void PLNamedStyleCommands::redefineStyleAtIndex(PLDocument* document, int index)
{
    const QList<Ref<PLNamedStyle>> entries = library(document);
    TSStyle* style = currentStyle(document);
    if (index < 0 || index >= entries.size() || !style)
        return;
    Ref<TSStyle> kept(style);
    replaceNamedStyle(document, entries[index].get(), kept.get());
    // Entry 0 is the workbook's default style, so the document must follow it. The list was
    // fetched before the change, but it shares the entry objects, and entries[0] already gives the
    // redefined style.
    if (index == 0)
        document->document()->setDefaultStyle(entries[0]->style());
}

void PLNamedStyleCommands::deleteStyleAtIndex(PLDocument* document, int index)
{
    const QList<Ref<PLNamedStyle>> entries = library(document);
    if (index < 0 || index >= entries.size())
        return;
    removeStyle(document, entries[index].get());
    document->nameUndoStep(QStringLiteral("Delete Style"), true);
}

// With no row selected, or no table, the index is -1 and the range check drops the call.
void PLNamedStyleCommands::deleteStyle(PLDocument* document)
{
    deleteStyleAtIndex(document, selectedStylesTableRow(document));
}

void PLNamedStyleCommands::useStyleAtIndexForNewSheets(PLDocument* document, int index)
{
    const QList<Ref<PLNamedStyle>> entries = library(document);
    if (index < 0 || index >= entries.size())
        return;
    setDefaultStyleForNewSheets(document, entries[index]->style());
}

void PLNamedStyleCommands::setDefaultStyleForNewSheets(PLDocument* document, TSStyle* style)
{
    // Stored as a dictionary in the user defaults, not as an object of this workbook, so it can
    // serve sheets made elsewhere. A null style clears the stored one.
    writeDefaultStyle(document, style ? QVariant(style->dictionaryRepresentation()) : QVariant());
    document->nameUndoStep(QStringLiteral("Style for new Sheets"), true);
}

void PLNamedStyleCommands::newStyle(PLDocument* document)
{
    TSStyle* style = currentStyle(document);
    if (!style)
        return;
    // A style gets one name here: if the library already has an entry for it, the command ends
    // before the dialog is made.
    if (PLNamedStyle* named = PLStyleLibrary::entryForStyle(document->document(), style)) {
        PLAlert::Content content;
        content.title = PLLocalizedString(QStringLiteral("Create New Style"));
        content.message = PLLocalizedFormat(QStringLiteral("This style is already defined with the name \"%@\"!"), named->nameText());
        PLAlert::show(document->mainWindow(), content, {});
        return;
    }
    auto* dialog = new PLNewStyleController(document->mainWindow(), style,
                                            [document](const QString& name) { return validateName(document, name); });
    document->runSheet(dialog, [document, dialog](int code) {
        if (code == 1)
            createStyle(document, dialog->styleName(), dialog->style());
    });
}

bool PLNamedStyleCommands::validateName(PLDocument* document, const QString& name)
{
    return !name.isEmpty() && !PLStyleLibrary::entryForName(document->document(), name);
}

void PLNamedStyleCommands::createStyle(PLDocument* document, const QString& name, TSStyle* style)
{
    // The name is looked up again, so a call that does not come through the dialog cannot add a
    // second entry under a name in use.
    if (!style || PLStyleLibrary::entryForName(document->document(), name))
        return;
    addStyle(document, makeRef<PLNamedStyle>(AttributedString(name), style).get());
    document->nameUndoStep(QStringLiteral("Create New Style"), true);
    document->updateInspector();
}

void PLNamedStyleCommands::copyStyle(PLDocument* document)
{
    TSStyle* style = currentStyle(document);
    if (!style)
        return;
    // An unnamed style is passed on with a null name, and for a null name pasteStyle adds no
    // entry.
    const PLNamedStyle* named = PLStyleLibrary::entryForStyle(document->document(), style);
    AppController::shared().setNamedStyle(style, named ? named->nameText() : QString());
}

void PLNamedStyleCommands::pasteStyle(PLDocument* document)
{
    Ref<TSStyle> style(AppController::shared().namedStyle());
    if (!style)
        return;
    const QString name = AppController::shared().namedStyleName();
    TSDocument* model = document->document();
    // A name already in use here is left alone: the cells get the copied style and the existing
    // entry keeps its own, even if the two differ.
    if (!name.isNull() && !PLStyleLibrary::entryForName(model, name)) {
        // The entry is this workbook's own: renaming it here leaves the source alone.
        Ref<TSStyle> interned = model->styleManager()->addStyle(TSStyle::styleWithStyle(style.get()).get());
        addStyle(document, makeRef<PLNamedStyle>(AttributedString(name), interned.get()).get());
        style = interned;
    }
    setStyle(document, style.get());
}

int PLNamedStyleCommands::selectedStylesTableRow(PLDocument* document)
{
    PLStylesTableView* table = stylesTable(document);
    return table ? table->selectedRow() : -1;
}

void PLNamedStyleCommands::renameSelectedStyle(PLDocument* document)
{
    if (PLStylesTableView* table = stylesTable(document))
        table->editSelectedName();
}

void PLNamedStyleCommands::showSelectedStyles(PLDocument* document, const QList<Ref<TSStyle>>& styles, const TSStyle* current)
{
    PLStylesTableView* table = stylesTable(document);
    if (!table)
        return;
    int row = -1;
    // Several selected styles leave no row marked. Identity decides the match, not equal contents,
    // and the loop stops at the first hit.
    if (styles.size() == 1) {
        const QList<Ref<PLNamedStyle>> entries = library(document);
        for (qsizetype i = 0; i < entries.size() && row < 0; ++i)
            if (entries[i]->style() == styles.first().get())
                row = int(i);
    }
    table->showRow(row);
    table->setEnabled(current != nullptr);
}

void PLNamedStyleCommands::registerCommands(PLCommandRegistry& registry)
{
    registry.add("copyStyle", [](const V& v, bool) -> std::optional<V::Item> { return V::enabledIf(v.cellUnlocked()); }, copyStyle);
    registry.add("pasteStyle", [](const V& v, bool) -> std::optional<V::Item> {
        return V::enabledIf(v.state().namedStyleCopied && v.cellUnlocked());
    }, pasteStyle);
    // New Style needs at most one style selected, which only an open menu asks.
    registry.add("newStyle", [](const V& v, bool) -> std::optional<V::Item> {
        if (v.closedMenus())
            return std::nullopt;
        return V::enabledIf(v.cellUnlocked() && v.styles().size() <= 1);
    }, newStyle);
    // Row 0 holds the default style, which these commands neither rename nor delete; -1, for no
    // row, fails the same test.
    registry.add("renameStyle", [](const V& v, bool) -> std::optional<V::Item> {
        return V::enabledIf(!v.state().locked && v.state().stylesTableRow > 0);
    }, renameSelectedStyle);
    registry.add("deleteStyle", [](const V& v, bool) -> std::optional<V::Item> {
        return V::enabledIf(!v.state().locked && v.state().stylesTableRow > 0);
    }, deleteStyle);
    registry.add("toggleStylesDrawer", [](const V& v, bool) -> std::optional<V::Item> {
        return V::toggle(v.state().stylesDrawerOpen, "Hide Styles Drawer", "Show Styles Drawer");
    }, [](PLDocument* d) { d->toggleStylesDrawer(); });
}
