#include "PLCellFormatCommands.h"

#include "FontConversion.h"
#include "PLCommandRegistry.h"
#include "PLDocument.h"
#include "PLLocalizedFormat.h"
#include "TSSelection.h"

#include <QColor>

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

void PLCellFormatCommands::registerCommands(PLCommandRegistry& registry)
{
    registry.add("bold", [](const V& v, bool) { return fontTrait(v, true); },
                 [](PLDocument* d) { toggleTrait(d, "bold", FontConversion::Bold); });
    registry.add("italic", [](const V& v, bool) { return fontTrait(v, false); },
                 [](PLDocument* d) { toggleTrait(d, "italic", FontConversion::Italic); });

    // Horizontal codes 0 left, 1 right, 2 centre, 3 justified; vertical ones are still to come.
    registry.add("alignLeft", cellUnlocked,
                 [](PLDocument* d) { format(d, QStringLiteral("Alignment"), [](TSSelection* s) { s->setCellHorizontalAlignment(0); }); });
    registry.add("alignRight", cellUnlocked,
                 [](PLDocument* d) { format(d, QStringLiteral("Alignment"), [](TSSelection* s) { s->setCellHorizontalAlignment(1); }); });
    registry.add("alignCenter", cellUnlocked,
                 [](PLDocument* d) { format(d, QStringLiteral("Alignment"), [](TSSelection* s) { s->setCellHorizontalAlignment(2); }); });
    registry.add("alignJustified", cellUnlocked,
                 [](PLDocument* d) { format(d, QStringLiteral("Alignment"), [](TSSelection* s) { s->setCellHorizontalAlignment(3); }); });
    for (const char* name : {"alignGeneral", "alignTop", "alignMiddle", "alignBottom"})
        registry.add(name, cellUnlocked);

    registry.add("setAutomaticLineBreak",
                 [](const V& v, bool) { return checked(v, nullptr, [](const V& w) { return w.lineBreakState(); }); },
                 [](PLDocument* d) {
                     const bool on = V::checkStateOf(d, "setAutomaticLineBreak") == V::On;
                     format(d, QStringLiteral("Automatic Line Break"), [on](TSSelection* s) { s->setCellAutomaticLineBreak(!on); });
                 });
    registry.add("mergeCells", [](const V& v, bool) -> std::optional<V::Item> { return V::enabledIf(v.cellUnlocked() && v.canMergeCells()); },
                 [](PLDocument* d) { format(d, QStringLiteral("Merge Cells"), [](TSSelection* s) { s->mergeCells(); }); });
    registry.add("splitMergedCells",
                 [](const V& v, bool) -> std::optional<V::Item> { return V::enabledIf(v.cellUnlocked() && v.coversMergedCell()); },
                 [](PLDocument* d) { format(d, QStringLiteral("Split Merged Cells"), [](TSSelection* s) { s->splitMergedCells(); }); });
    registry.add("toggleCellLocked",
                 [](const V& v, bool) { return checked(v, "Locked", [](const V& w) { return V::triState(w.lockFlags()); }); },
                 [](PLDocument* d) {
                     const bool on = V::checkStateOf(d, "toggleCellLocked") == V::On;
                     format(d, QStringLiteral("Locked"), [on](TSSelection* s) { s->setCellLocked(!on); });
                 });
}
