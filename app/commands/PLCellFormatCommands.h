#pragma once

class PLCommandRegistry;
class PLDocument;
class QColor;
class QString;

// The commands that format the selected cells: bold and italic, alignment, automatic line
// break, merging and splitting, the lock flag, and the text and background colours chosen
// in the colour panel.
class PLCellFormatCommands {
public:
    static void registerCommands(PLCommandRegistry& registry);

    // A colour chosen in the colour panel: the text or the background of the selection, as
    // the panel's switch says.
    static void applyColor(PLDocument* document, const QColor& color, bool text);

    // One value for every selected cell, each one undo step named after what it changes
    // ("Horizontal Alignment at B2:C4"). The menus and the inspector panes share them.
    static void setHorizontalAlignment(PLDocument* document, int alignment);
    static void setVerticalAlignment(PLDocument* document, int alignment);
    static void setAutomaticLineBreak(PLDocument* document, bool lineBreak);
    static void setCellForegroundColor(PLDocument* document, const QColor& color);
    // Insets in points.
    static void setCellTopInset(PLDocument* document, float inset);
    static void setCellBottomInset(PLDocument* document, float inset);
    static void setCellLeftInset(PLDocument* document, float inset);
    static void setCellRightInset(PLDocument* document, float inset);
    // An empty language clears it.
    static void setSpellCheckerLanguage(PLDocument* document, const QString& language);
    static void setCellLocked(PLDocument* document, bool locked);
    // The inspectors follow a new comment also when nothing could be undone.
    static void setComment(PLDocument* document, const QString& comment);
    static void mergeCells(PLDocument* document);
    static void splitMergedCells(PLDocument* document);
};
