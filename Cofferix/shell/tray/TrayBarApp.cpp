#include "shell/tray/TrayBarApp.h"

#include "shell/MainViewModel.h"
#include "shell/tray/TrayWidgets.h"

namespace cofferix {

// The main view model's answers to the tray.
class TrayBarApp::MainViewModelRelay : public QObject, public TrayBarViewModelDelegate {
public:
    explicit MainViewModelRelay(MainViewModel& mainViewModel) : m_mainViewModel(mainViewModel) {}

    void trayDidRequestOpenApplication() override {
        m_mainViewModel.trayDidRequestOpenApplication();
    }
    void trayDidRequestSignIn() override { m_mainViewModel.trayDidRequestSignIn(); }
    void trayDidUnlock(const CXSecretBytes& secretKey, const CXSecretBytes& password) override {
        m_mainViewModel.trayDidUnlock(secretKey, password);
    }

private:
    MainViewModel& m_mainViewModel;
};

class TrayBarApp::WindowMode : public AppModePort {
public:
    explicit WindowMode(std::function<void()> show) : m_show(std::move(show)) {}
    void showMainApp() override {
        if (m_show) {
            m_show();
        }
    }

private:
    std::function<void()> m_show;
};

TrayBarApp::TrayBarApp(MainViewModel& mainViewModel, TrayBarAppEnvironment environment)
    : m_viewModel(std::make_unique<TrayBarViewModel>(
          nullptr, std::shared_ptr<InactivityServiceProtocol>(
                       mainViewModel.inactivityService(), [](InactivityServiceProtocol*) {}))),
      m_relay(std::make_unique<MainViewModelRelay>(mainViewModel)),
      m_windowMode(std::make_unique<WindowMode>(environment.showMainWindow)) {
    m_viewModel->delegates().add(m_relay.get());
    TrayPopoverCollaborators collaborators;
    // Signed out until the stores of the session token and the current user are there.
    collaborators.access = [] { return TrayAccess{}; };
    collaborators.terminate = environment.terminate;
    collaborators.track = environment.track;
    m_controller = std::make_unique<TrayBarPopoverController>(std::move(collaborators));
    m_popover = std::make_unique<TrayPopoverWindow>(*m_controller);
    m_statusItem = QtStatusItem::makeIfAvailable();

    TraySources sources;
    sources.hasMainWindow = environment.hasMainWindow;
    sources.versionText = environment.versionText;
    m_helper = std::make_unique<TrayBarAppHelper>(m_viewModel.get(), m_controller.get(), sources);
    m_helper->setStatusItem(m_statusItem.get());
    m_helper->setPopover(m_popover.get());
    m_helper->setAppMode(m_windowMode.get());
    m_helper->setTerminate(environment.terminate);
}

TrayBarApp::~TrayBarApp() {
    m_helper.reset();
    m_viewModel->delegates().remove(m_relay.get());
}

}  // namespace cofferix
