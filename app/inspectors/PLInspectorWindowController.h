#pragma once

#include <QVariantMap>

// What the inspector windows do at launch and quit: their defaults, re-creating the
// windows listed in "Inspectors" and saving their state. Until the inspector windows exist
// there is none to show, and the stored list is kept as it was.
class PLInspectorWindowController {
public:
    static inline const QString InspectorsKey = QStringLiteral("Inspectors");
    static inline const QString InspectorsVisibleKey = QStringLiteral("Inspectors visible");

    static void registerDefaults(QVariantMap& defaults);
    static void applicationDidFinishLaunching();
    static void saveUserDefaults();
    static bool isVisible();
};
