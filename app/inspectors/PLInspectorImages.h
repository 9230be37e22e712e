#pragma once

#include <QIcon>
#include <QString>

// The pictures of the inspector panels, by name ("InspectorText"), and their common sizes.
class PLInspectorImages {
public:
    static QIcon image(const QString& name);

    // Every pane view is as wide as the panel's row of eight buttons.
    static constexpr int ButtonWidth = 34;
    static constexpr int ButtonHeight = 29;
    static constexpr int PaneWidth = ButtonWidth * 8;
};
