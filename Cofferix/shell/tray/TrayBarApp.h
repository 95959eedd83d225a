#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "shell/tray/TrayBarAppHelper.h"

namespace cofferix {

class MainViewModel;
class QtStatusItem;
class TrayPopoverWindow;

// What the running application gives the tray.
struct TrayBarAppEnvironment {
    std::function<void()> terminate;        // one termination request from the popover
    std::function<void()> showMainWindow;   // window mode, main window shown and raised
    std::function<bool()> hasMainWindow;
    std::function<void(const TrackableEvent&)> track;
    std::function<QString()> versionText;
};

// The tray of the running application: the view model, the popover and, when the desktop has a
// tray, the icon, wired to the main view model. One per run. GUI thread.
class TrayBarApp {
public:
    TrayBarApp(MainViewModel& mainViewModel, TrayBarAppEnvironment environment);
    ~TrayBarApp();

    void setUp() { m_helper->setUp(); }
    bool hasIcon() const { return m_statusItem != nullptr; }
    TrayBarAppHelper& helper() { return *m_helper; }
    TrayBarViewModel& viewModel() { return *m_viewModel; }

private:
    class MainViewModelRelay;
    class WindowMode;

    std::unique_ptr<TrayBarViewModel> m_viewModel;
    std::unique_ptr<MainViewModelRelay> m_relay;
    std::unique_ptr<WindowMode> m_windowMode;
    std::unique_ptr<TrayBarPopoverController> m_controller;
    std::unique_ptr<TrayPopoverWindow> m_popover;
    std::unique_ptr<QtStatusItem> m_statusItem;
    std::unique_ptr<TrayBarAppHelper> m_helper;
};

}  // namespace cofferix
