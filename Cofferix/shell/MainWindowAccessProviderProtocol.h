#pragma once

#include "foundation/ServiceName.h"

namespace cofferix {

class MainWindow;
// The browser's controllers come with the main screen assembly.
class SplitViewController;
class CenterSceneViewController;
class MainViewController;

// Finds the main window at the moment of the call. GUI thread.
class MainWindowAccessProviderProtocol {
public:
    virtual ~MainWindowAccessProviderProtocol() = default;

    // The active window when it is a MainWindow.
    virtual MainWindow* keyMainWindow() const = 0;
    // The first MainWindow among the top-level widgets that is not being destroyed.
    virtual MainWindow* firstMainWindow() const = 0;
    // Reached through keyMainWindow(); null while the browser is not built.
    virtual SplitViewController* splitViewController() const = 0;
    virtual CenterSceneViewController* centerScene() const = 0;
    virtual MainViewController* mainController() const = 0;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, MainWindowAccessProviderProtocol);
