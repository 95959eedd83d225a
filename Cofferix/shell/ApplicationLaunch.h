#pragma once

#include <memory>

#include "shell/ScreenFactory.h"

namespace cofferix {

class MainViewModel;
class QASettingsMenuCoordinator;
class SignInSession;
class TrayBarApp;

// The launch until the application delegate exists: builds the main view model, hands its read
// callback to the file system, starts its services and, when they report back, starts the
// launch integrations, opens the main window and adds the QA switch's shortcut. Lives for the
// whole run.
class ApplicationLaunch {
public:
    ApplicationLaunch();
    ~ApplicationLaunch();

    void start();
    MainViewModel& mainViewModel() { return *m_mainViewModel; }

private:
    // The usage events' sender over the main window, flushed when the network returns.
    static void startTracker();
    void setUpTray();

    ScreenFactory m_screens;
    std::unique_ptr<MainViewModel> m_mainViewModel;
    std::unique_ptr<SignInSession> m_signIn;
    std::unique_ptr<QASettingsMenuCoordinator> m_qaSettings;
    std::unique_ptr<TrayBarApp> m_tray;
};

}  // namespace cofferix
