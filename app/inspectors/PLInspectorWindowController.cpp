#include "PLInspectorWindowController.h"

#include "UserDefaults.h"

#include <QVariantList>

void PLInspectorWindowController::registerDefaults(QVariantMap& defaults)
{
    defaults.insert(InspectorsKey, QVariantList());
    defaults.insert(InspectorsVisibleKey, false);
}

void PLInspectorWindowController::applicationDidFinishLaunching()
{
}

void PLInspectorWindowController::saveUserDefaults()
{
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setValue(InspectorsVisibleKey, isVisible());
}

bool PLInspectorWindowController::isVisible()
{
    return false;
}
