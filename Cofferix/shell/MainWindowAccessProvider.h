#pragma once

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

}  // namespace cofferix
