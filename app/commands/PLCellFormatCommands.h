#pragma once

#include <qnamespace.h>

class PLCommandRegistry;
class PLDocument;
class QColor;
class QFont;
class QMenuBar;
class QString;
class QVariant;
class TSFormatter;
class TSLine;
struct FontConversion;

// The commands that format the selected cells of the active view: fonts and their traits,
// text and background colours, alignment, line break, spelling language, insets, number
// and date formats, comments, the lock flag, merged blocks and border lines. Each is one
// undo step named after what it changes and where ("Format at B2:D4"), named only when the
// change registered something. The menus, the font and colour panels and the inspector
// panes call them on the current document.
class PLCellFormatCommands {
public:
    static void registerCommands(PLCommandRegistry& registry);
    // The Text menu's Language submenu: one item per installed dictionary, named in the
    // user's language, and None; its items follow the current cell as it opens.
    static void fillLanguageMenu(QMenuBar* bar, PLDocument* document);

    // --- One value for every selected cell
    static void setCellBackgroundColor(PLDocument* document, const QColor& color);
    static void setCellForegroundColor(PLDocument* document, const QColor& color);
    static void setCellFont(PLDocument* document, const QFont& font);
    // Horizontal codes 0 left, 1 right, 2 centre, 3 justified, 4 general; vertical 0 top,
    // 1 middle, 2 bottom.
    static void setHorizontalAlignment(PLDocument* document, int alignment);
    static void setVerticalAlignment(PLDocument* document, int alignment);
    static void setAutomaticLineBreak(PLDocument* document, bool lineBreak);
    // An identifier such as "de_DE"; an empty one clears the language.
    static void setSpellCheckerLanguage(PLDocument* document, const QString& language);
    // Insets in points: "Change Spacing at %@".
    static void setCellTopInset(PLDocument* document, float inset);
    static void setCellBottomInset(PLDocument* document, float inset);
    static void setCellLeftInset(PLDocument* document, float inset);
    static void setCellRightInset(PLDocument* document, float inset);

    // --- Number and date formats ("Format at %@")
    // Every selected cell whose format is of another kind than `formatter` gets it; a cell
    // already of that kind keeps its own settings.
    static void changeCellFormatter(PLDocument* document, TSFormatter* formatter);
    // One property of each selected cell's own format, by key ("decimals", "thousandsSeparator",
    // "negativeFormat", "zeroFormat", "prefix", "suffix", "currencySymbol", "dateStyle",
    // "timeStyle", "formatString", "localeIdentifier"); a null value clears it.
    static void setCellFormatterValue(PLDocument* document, const QVariant& value, const QString& key);

    // --- Comment, lock, merged blocks
    // The inspectors follow a new comment also when nothing could be undone.
    static void setComment(PLDocument* document, const QString& comment);
    // Insert > Comment: a comment is written on the Column/Row/Cell pane, which comes to the
    // front with its comment field ready for typing.
    static void insertComment(PLDocument* document);
    static void setCellLocked(PLDocument* document, bool locked);
    static void mergeCells(PLDocument* document);
    static void splitMergedCells(PLDocument* document);

    // --- Border lines ("change border at %@"); a null line removes the sides. The diagonal
    // commands change nothing: cells keep no diagonal lines.
    static void clearCellBorder(PLDocument* document);
    static void setCellOutlineBorder(PLDocument* document, TSLine* line);
    static void setCellInsideBorder(PLDocument* document, TSLine* line);
    static void setCellAllBorder(PLDocument* document, TSLine* line);
    static void setCellTopBorder(PLDocument* document, TSLine* line);
    static void setCellInsideHorizontalBorder(PLDocument* document, TSLine* line);
    static void setCellBottomBorder(PLDocument* document, TSLine* line);
    static void setCellLeftBorder(PLDocument* document, TSLine* line);
    static void setCellInsideVerticalBorder(PLDocument* document, TSLine* line);
    static void setCellRightBorder(PLDocument* document, TSLine* line);
    static void setCellDiagonalDownBorder(PLDocument* document, TSLine* line);
    static void setCellDiagonalUpBorder(PLDocument* document, TSLine* line);
    // The line the Border menu draws with: thin, solid, black.
    static TSLine* menuBorderLine();

    // --- What the panels send
    // The font panel's or a font item's change, applied to each selected cell's own font;
    // ignored while the inspectors are being filled (the panel echoes what it was shown)
    // and while fonts cannot be changed. "Font at %@". While a page header or footer is
    // being edited the change goes to its selected text.
    static void changeFont(PLDocument* document, const FontConversion& conversion);
    // A colour chosen in the colour panel: Ctrl gives it to the text, Alt to the background,
    // both to both; without either the panel's switch decides, and a switch that is off (an
    // inspector's colour well is active) lets the colour go nowhere. Nothing on a locked sheet.
    static void changeColor(PLDocument* document, const QColor& color, Qt::KeyboardModifiers modifiers);
    // Line break from an item (which shows the value now: the new one is its opposite) or
    // from a check box (which shows the new value already).
    static void setAutomaticLineBreakFromSender(PLDocument* document, int senderState, bool menuItem);
};
