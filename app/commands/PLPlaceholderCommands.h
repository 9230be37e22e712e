#pragma once

class PLCommandRegistry;

// The page number, page count and date and time placeholders of page headers and footers.
class PLPlaceholderCommands {
public:
    static void registerCommands(PLCommandRegistry& registry);
};
