#include "PLCellFormatCommands.h"

#include "FontConversion.h"
#include "PLCommandRegistry.h"
#include "PLDocument.h"
#include "PLLocalizedFormat.h"
#include "TSSelection.h"

#include <QColor>
#include <QString>

using V = PLMenuValidation;

namespace {

// A format change of the selection as one undo step that also brings the selection back.
void format(PLDocument* document, const QString& name, const std::function<void(TSSelection*)>& change)
{
    document->runPlain({.undoName = name, .snapshot = PLDocument::Snapshot::After}, change);
}

// Adds the trait where the item shows it off or mixed, removes it where it shows on.
void toggleTrait(PLDocument* document, const char* command, FontConversion::Trait trait)
{
    const bool on = V::checkStateOf(document, command) == V::On;
    format(document, QStringLiteral("Font"), [on, trait](TSSelection* s) {
        FontConversion conversion;
        (on ? conversion.removeTraits : conversion.addTraits) = trait;
        s->convertCellFont(conversion);
    });
}

std::optional<V::Item> cellUnlocked(const V& v, bool)
{
    return V::enabledIf(v.cellUnlocked());
}

std::optional<V::Item> fontTrait(const V& v, bool bold)
{
    const V::State& s = v.state();
    V::Item item;
    if (s.locked || !s.cell || (!v.closedMenus() && v.styles().isEmpty())) {
        item.state = V::Off;
        return item;
    }
    item.enabled = true;
    if (!v.closedMenus())
        item.state = v.fontTrait(bold);
    return item;
}

// An item whose check state is taken over the selected cells, left alone while the menus
// are closed.
std::optional<V::Item> checked(const V& v, const char* title, int (*state)(const V&))
{
    V::Item item;
    if (title)
        item.title = PLLocalizedString(QString::fromLatin1(title));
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

} // namespace

void PLCellFormatCommands::applyColor(PLDocument* document, const QColor& color, bool text)
{
    format(document, text ? QStringLiteral("Text Color") : QStringLiteral("Background Color"), [color, text](TSSelection* s) {
        if (text)
            s->setCellForegroundColor(color);
        else
            s->setCellBackgroundColor(color);
    });
}

void PLCellFormatCommands::setHorizontalAlignment(PLDocument* document, int alignment)
{
    format(document, QStringLiteral("Horizontal Alignment at %@"), [alignment](TSSelection* s) { s->setCellHorizontalAlignment(alignment); });
}

void PLCellFormatCommands::setVerticalAlignment(PLDocument* document, int alignment)
{
    format(document, QStringLiteral("Vertical Alignment at %@"), [alignment](TSSelection* s) { s->setCellVerticalAlignment(alignment); });
}

void PLCellFormatCommands::setAutomaticLineBreak(PLDocument* document, bool lineBreak)
{
    format(document, QStringLiteral("Automatic line break at %@"), [lineBreak](TSSelection* s) { s->setCellAutomaticLineBreak(lineBreak); });
}

void PLCellFormatCommands::setCellForegroundColor(PLDocument* document, const QColor& color)
{
    format(document, QStringLiteral("Foreground at %@"), [color](TSSelection* s) { s->setCellForegroundColor(color); });
}

void PLCellFormatCommands::setCellTopInset(PLDocument* document, float inset)
{
    format(document, QStringLiteral("Change Spacing at %@"), [inset](TSSelection* s) { s->setCellTopInset(inset); });
}

void PLCellFormatCommands::setCellBottomInset(PLDocument* document, float inset)
{
    format(document, QStringLiteral("Change Spacing at %@"), [inset](TSSelection* s) { s->setCellBottomInset(inset); });
}

void PLCellFormatCommands::setCellLeftInset(PLDocument* document, float inset)
{
    format(document, QStringLiteral("Change Spacing at %@"), [inset](TSSelection* s) { s->setCellLeftInset(inset); });
}

void PLCellFormatCommands::setCellRightInset(PLDocument* document, float inset)
{
    format(document, QStringLiteral("Change Spacing at %@"), [inset](TSSelection* s) { s->setCellRightInset(inset); });
}

void PLCellFormatCommands::setSpellCheckerLanguage(PLDocument* document, const QString& language)
{
    format(document, QStringLiteral("Language at %@"), [language](TSSelection* s) { s->setCellSpellCheckerLanguage(language.isEmpty() ? QString() : language); });
}

void PLCellFormatCommands::setCellLocked(PLDocument* document, bool locked)
{
    format(document, QStringLiteral("Cell locked at %@"), [locked](TSSelection* s) { s->setCellLocked(locked); });
}

void PLCellFormatCommands::setComment(PLDocument* document, const QString& comment)
{
    format(document, QStringLiteral("Comment at %@"), [comment](TSSelection* s) { s->setComment(comment); });
    if (!document->changeRegistered())
        document->updateInspector();
}

void PLCellFormatCommands::mergeCells(PLDocument* document)
{
    format(document, QStringLiteral("Merge Cells at %@"), [](TSSelection* s) { s->mergeCells(); });
}

void PLCellFormatCommands::splitMergedCells(PLDocument* document)
{
    format(document, QStringLiteral("Split Merged Cells at %@"), [](TSSelection* s) { s->splitMergedCells(); });
}

void PLCellFormatCommands::registerCommands(PLCommandRegistry& registry)
{
    registry.add("bold", [](const V& v, bool) { return fontTrait(v, true); },
                 [](PLDocument* d) { toggleTrait(d, "bold", FontConversion::Bold); });
    registry.add("italic", [](const V& v, bool) { return fontTrait(v, false); },
                 [](PLDocument* d) { toggleTrait(d, "italic", FontConversion::Italic); });

    // Horizontal codes 0 left, 1 right, 2 centre, 3 justified, 4 general; vertical 0 top,
    // 1 middle, 2 bottom.
    registry.add("alignLeft", cellUnlocked, [](PLDocument* d) { setHorizontalAlignment(d, 0); });
    registry.add("alignRight", cellUnlocked, [](PLDocument* d) { setHorizontalAlignment(d, 1); });
    registry.add("alignCenter", cellUnlocked, [](PLDocument* d) { setHorizontalAlignment(d, 2); });
    registry.add("alignJustified", cellUnlocked, [](PLDocument* d) { setHorizontalAlignment(d, 3); });
    registry.add("alignGeneral", cellUnlocked, [](PLDocument* d) { setHorizontalAlignment(d, 4); });
    registry.add("alignTop", cellUnlocked, [](PLDocument* d) { setVerticalAlignment(d, 0); });
    registry.add("alignMiddle", cellUnlocked, [](PLDocument* d) { setVerticalAlignment(d, 1); });
    registry.add("alignBottom", cellUnlocked, [](PLDocument* d) { setVerticalAlignment(d, 2); });

    registry.add("setAutomaticLineBreak",
                 [](const V& v, bool) { return checked(v, nullptr, [](const V& w) { return w.lineBreakState(); }); },
                 // The item shows the value now: the new one is its opposite.
                 [](PLDocument* d) { setAutomaticLineBreak(d, V::checkStateOf(d, "setAutomaticLineBreak") != V::On); });
    registry.add("mergeCells", [](const V& v, bool) -> std::optional<V::Item> { return V::enabledIf(v.cellUnlocked() && v.canMergeCells()); },
                 mergeCells);
    registry.add("splitMergedCells",
                 [](const V& v, bool) -> std::optional<V::Item> { return V::enabledIf(v.cellUnlocked() && v.coversMergedCell()); },
                 splitMergedCells);
    registry.add("toggleCellLocked",
                 [](const V& v, bool) { return checked(v, "Locked", [](const V& w) { return V::triState(w.lockFlags()); }); },
                 [](PLDocument* d) { setCellLocked(d, V::checkStateOf(d, "toggleCellLocked") != V::On); });
}
