#pragma once

#include <memory>

#include "shell/updates/UpdateEngine.h"
#include "shell/updates/VexoUpdaterType.h"

namespace vexo {
class Bundle;
class Logger;
}  // namespace vexo

namespace cofferix {

class DialogPresenter;
class FeatureRepositoryProtocol;
class ScreenFactory;
class VexoUpdateUserDriver;
struct DeploymentConfig;

// The engine's settings for this deployment and the running bundle's version.
UpdateEngineConfiguration updateEngineConfiguration(const DeploymentConfig& config,
                                                    const vexo::Bundle& bundle);

// Chooses, at every call, between the standard flow (`controller`) and the forced flow
// (`updater`, driven by VexoUpdateUserDriver) by the remote feature flag. GUI thread.
class VexoUpdater final : public VexoUpdaterType {
public:
    struct Collaborators {
        std::shared_ptr<FeatureRepositoryProtocol> featureRepository;
        std::shared_ptr<ScreenFactory> screens;
        std::shared_ptr<DialogPresenter> dialogs;
        std::shared_ptr<UpdateRelaunching> relauncher;
        vexo::Logger& logger;
    };

    VexoUpdater(UpdateEngineConfiguration configuration, Collaborators collaborators);
    ~VexoUpdater() override;

    StandardUpdaterController& controller() override;
    UpdateEngine& updater() override;
    void checkForUpdates(QObject* sender = nullptr) override;
    void start() override;
    bool isUpdateInProgress() const override;

    VexoUpdateUserDriver& userDriver() { return *m_userDriver; }
    bool hasController() const { return m_controller != nullptr; }
    bool hasUpdater() const { return m_updater != nullptr; }

private:
    const UpdateEngineConfiguration m_configuration;
    Collaborators m_collaborators;
    std::unique_ptr<VexoUpdateUserDriver> m_userDriver;
    std::unique_ptr<StandardUpdaterController> m_controller;
    std::unique_ptr<UpdateEngine> m_updater;
};

}  // namespace cofferix
