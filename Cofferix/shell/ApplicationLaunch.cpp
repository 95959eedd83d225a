#include "shell/ApplicationLaunch.h"

#include "foundation/AppDependencies.h"
#include "include/lockerfs.h"
#include "shell/MainViewModel.h"
#include "shell/MainWindowAccessProviderProtocol.h"
#include "shell/MainWindowCoordinator.h"
#include "shell/NothingStoredAccountState.h"
#include "shell/integrations/AppConfiguration.h"
#include "shell/integrations/Integration.h"
#include "shell/integrations/QASettingsMenuCoordinator.h"

namespace cofferix {

ApplicationLaunch::ApplicationLaunch()
    : m_mainViewModel(std::make_unique<MainViewModel>(
          MainViewModelCollaborators{std::make_shared<NothingStoredAccountState>()})) {}

ApplicationLaunch::~ApplicationLaunch() = default;

void ApplicationLaunch::start() {
    // The environment is fixed before anything can change the stored choice.
    AppConfiguration::environment();
    registerReadOperationCallback(&MainViewModel::readOperationCallback);
    m_mainViewModel->startServices([this](bool) {
        startIntegrations();
        MainWindowCoordinator(m_screens).openMainWindow(*m_mainViewModel);
        if (!m_qaSettings) {
            m_qaSettings = std::make_unique<QASettingsMenuCoordinator>(
                dependencyResolver().resolve<MainWindowAccessProviderProtocol>());
            m_qaSettings->installShortcut();
        }
    });
}

}  // namespace cofferix
