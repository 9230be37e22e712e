#pragma once

// Hands the platform's accessibility layer our faces of the sheet views, their headers and
// their scroll views, and carries the grid's focus, value and destruction notices to it.
class TSAccessibilityFactory {
public:
    TSAccessibilityFactory() = delete;
    // Once per process; later calls do nothing.
    static void install();
};
