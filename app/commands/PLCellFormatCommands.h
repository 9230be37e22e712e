#pragma once

class PLCommandRegistry;
class PLDocument;
class QColor;

// The commands that format the selected cells: bold and italic, alignment, automatic line
// break, merging and splitting, the lock flag, and the text and background colours chosen
// in the colour panel.
class PLCellFormatCommands {
public:
    static void registerCommands(PLCommandRegistry& registry);

    // A colour chosen in the colour panel: the text or the background of the selection, as
    // the panel's switch says.
    static void applyColor(PLDocument* document, const QColor& color, bool text);
};
