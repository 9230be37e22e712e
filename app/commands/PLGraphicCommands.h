#pragma once

class PLCommandRegistry;

// The commands on floating graphics: insert a chart or an image, delete, restack, align,
// distribute and flip the selected graphics.
class PLGraphicCommands {
public:
    static void registerCommands(PLCommandRegistry& registry);
};
