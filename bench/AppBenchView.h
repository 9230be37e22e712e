#pragma once

// An edit view on a sheet for the program's benchmarks, with the program's defaults.

#include "AppController.h"
#include "PLEditView.h"

#include <memory>

inline std::unique_ptr<PLEditView> benchViewOn(TSSheet* sheet)
{
    AppController::initialize();
    auto view = std::make_unique<PLEditView>();
    view->resize(1200, 900);
    view->setSheet(sheet);
    return view;
}
