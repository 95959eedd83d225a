#include "shell/ApplicationLaunch.h"

#include "analytics/AnalyticsHit.h"
#include "analytics/Tracker.h"
#include "foundation/AppDependencies.h"
#include "include/lockerfs.h"
#include "net/ReachabilityHandler.h"
#include "shell/MainViewModel.h"
#include "shell/MainWindowAccessProvider.h"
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
    startTracker();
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

void ApplicationLaunch::startTracker() {
    auto windows = dependencyResolver().resolve<MainWindowAccessProviderProtocol>();
    Tracker::configure(Tracker::applicationCollaborators(
        AnalyticsSender::application([windows] { return firstMainWindowSize(*windows); })));
    // What waited while the network was down goes out when it returns.
    Tracker::reachabilityHandler().onConnectionOn = &Tracker::sendQueuedEvents;
}

}  // namespace cofferix
