#pragma once

#include <memory>

#include "shell/updates/StandardUpdateUserDriver.h"
#include "shell/updates/UpdateEngine.h"

class QObject;

namespace cofferix {

// The standard flow: an engine driven by our own small dialogs, started at once. GUI thread.
class StandardUpdaterController {
public:
    StandardUpdaterController(UpdateEngineConfiguration configuration, DialogPresenter& dialogs,
                              UpdateRelaunching& relauncher, vexo::Logger& logger);

    UpdateEngine& updater() { return m_engine; }
    const UpdateEngine& updater() const { return m_engine; }
    // The menu item's action: a check that always answers.
    void checkForUpdates(QObject* sender);

private:
    StandardUpdateUserDriver m_driver;
    UpdateEngine m_engine;
};

}  // namespace cofferix
