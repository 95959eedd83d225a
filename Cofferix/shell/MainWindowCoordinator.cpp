#include "shell/MainWindowCoordinator.h"

#include "foundation/AppDependencies.h"
#include "shell/MainWindow.h"
#include "shell/ModalViewsCoordinatorProtocol.h"

namespace cofferix {

MainWindow* MainWindowCoordinator::openMainWindow(MainViewModel& viewModel) {
    auto coordinator = AppDependencies::shared().resolve<ModalViewsCoordinatorProtocol>();
    auto* window = new MainWindow(viewModel, std::move(coordinator), m_screens);
    window->show();
    return window;
}

}  // namespace cofferix
