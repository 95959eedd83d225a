#include "shell/ApplicationLaunch.h"

#include "include/lockerfs.h"
#include "shell/MainViewModel.h"
#include "shell/MainWindowCoordinator.h"
#include "shell/NothingStoredAccountState.h"

namespace cofferix {

ApplicationLaunch::ApplicationLaunch()
    : m_mainViewModel(std::make_unique<MainViewModel>(
          MainViewModelCollaborators{std::make_shared<NothingStoredAccountState>()})) {}

ApplicationLaunch::~ApplicationLaunch() = default;

void ApplicationLaunch::start() {
    registerReadOperationCallback(&MainViewModel::readOperationCallback);
    m_mainViewModel->startServices(
        [this](bool) { MainWindowCoordinator(m_screens).openMainWindow(*m_mainViewModel); });
}

}  // namespace cofferix
