/*
 * Chooses between two update flows by the force-update flag: a forced one, with its own engine and
 * VexoUpdateUserDriver, and the standard one behind StandardUpdaterController. Both work from the
 * same configuration and relauncher, and each is built on first use and then kept. The flag is
 * read again at every check, so one run of the application can come to hold both engines.
 */
#include "shell/updates/VexoUpdater.h"

#include "VexoLogger/Bundle.h"
#include "flags/FeatureRepositoryProtocol.h"
#include "foundation/DeploymentConfig.h"
#include "shell/updates/StandardUpdaterController.h"
#include "shell/updates/VexoUpdateUserDriver.h"

namespace cofferix {

// Copies the values without judging them; startUpdater checks the URL, the key and the installer.
UpdateEngineConfiguration updateEngineConfiguration(const DeploymentConfig& config,
                                                    const vexo::Bundle& bundle) {
    UpdateEngineConfiguration configuration;
    configuration.baseURL = config.updatesBaseURL;
    configuration.publicKey = config.updatesPublicKey;
    configuration.installCommand = config.updatesInstallCommand;
    configuration.caBundle = config.caBundle;
    configuration.running = {
        QString::fromStdString(bundle.shortVersionString().value_or("")),
        QString::fromStdString(bundle.infoValue("CFBundleVersion").value_or(""))};
    return configuration;
}

// The driver is built from m_collaborators because the parameter has been moved from, so that
// member must be initialized before m_userDriver. The forced-update screen is therefore made here,
// even if the flow is never used.
VexoUpdater::VexoUpdater(UpdateEngineConfiguration configuration, Collaborators collaborators)
    : m_configuration(std::move(configuration)),
      m_collaborators(std::move(collaborators)),
      m_userDriver(std::make_unique<VexoUpdateUserDriver>(*m_collaborators.screens,
                                                          m_collaborators.logger)) {}

VexoUpdater::~VexoUpdater() = default;

StandardUpdaterController& VexoUpdater::controller() {
    if (!m_controller) {
        m_controller = std::make_unique<StandardUpdaterController>(
            m_configuration, *m_collaborators.dialogs, *m_collaborators.relauncher,
            m_collaborators.logger);
    }
    return *m_controller;
}

// The engine keeps a reference to the driver, so m_userDriver must outlive it.
UpdateEngine& VexoUpdater::updater() {
    if (!m_updater) {
        m_updater = std::make_unique<UpdateEngine>(m_configuration, *m_userDriver,
                                                   *m_collaborators.relauncher);
    }
    return *m_updater;
}

void VexoUpdater::checkForUpdates(QObject* sender) {
    if (m_collaborators.featureRepository->isForceUpdateEnabled()) {
        // A failure to start is not reported: the check ends in the screen's error state.
        updater().startUpdater();
        updater().checkForUpdates();
        return;
    }
    controller().checkForUpdates(sender);
}

// The forced flow makes one check here and sets no repeating one.
void VexoUpdater::start() {
    if (m_collaborators.featureRepository->isForceUpdateEnabled()) {
        updater().startUpdater();
        updater().checkForUpdates();
        return;
    }
    UpdateEngine& engine = controller().updater();
    // Downloads are switched on first, because switching on the checks starts one at once and it
    // should already fetch what it finds.
    engine.setAutomaticallyDownloadsUpdates(true);
    engine.setAutomaticallyChecksForUpdates(true);
}

// Reads the pointers directly, as controller() and updater() would create what they return. Only
// an install counts as progress, not a check or a download.
bool VexoUpdater::isUpdateInProgress() const {
    return (m_controller && m_controller->updater().sessionInProgress()) ||
           (m_updater && m_updater->sessionInProgress());
}

}  // namespace cofferix
