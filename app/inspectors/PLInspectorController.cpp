#include "PLInspectorController.h"

PLInspectorController& PLInspectorController::sharedInstance()
{
    static PLInspectorController controller;
    return controller;
}

void PLInspectorController::clear()
{
    m_currentDocument = nullptr;
}
