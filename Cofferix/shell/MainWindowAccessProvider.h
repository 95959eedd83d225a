#pragma once

#include <QSize>
#include <optional>

#include "shell/MainWindowAccessProviderProtocol.h"

namespace cofferix {

class MainWindowAccessProvider final : public MainWindowAccessProviderProtocol {
public:
    MainWindow* keyMainWindow() const override;
    MainWindow* firstMainWindow() const override;
    SplitViewController* splitViewController() const override { return nullptr; }
    CenterSceneViewController* centerScene() const override { return nullptr; }
    MainViewController* mainController() const override { return nullptr; }
};

// The size of the first main window without the window manager's frame; none without one.
std::optional<QSize> firstMainWindowSize(const MainWindowAccessProviderProtocol& windows);

}  // namespace cofferix
