#pragma once

class PLCommandRegistry;
class PLDocument;
class PLPlaceholderTextView;

// The page number, page count and date and time placeholders of page headers and footers,
// inserted where the document window's keyboard focus is while a header or footer is edited.
class PLPlaceholderCommands {
public:
    static void registerCommands(PLCommandRegistry& registry);

    static void insertPageNumber(PLDocument* document);
    static void insertPageCount(PLDocument* document);
    // Asks for the style in a dialog first.
    static void insertDateAndTime(PLDocument* document);
    // The date-time placeholder of the styles, renewed on opening when `autoUpdate` is 1.
    static void insertDateAndTime(PLPlaceholderTextView* target, int dateStyle, int timeStyle, int autoUpdate);

    // The editor with the keyboard focus in the document's window, when it takes placeholders.
    static PLPlaceholderTextView* placeholderTarget(PLDocument* document);
};
