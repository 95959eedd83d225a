#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "forceupdate/ForceUpdateViewController.h"
#include "shell/updates/UpdateUserDriver.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class ScreenFactory;

// The forced flow: every step of the engine becomes a state of the forced-update screen, shown
// in a window of its own that closes every other window. GUI thread.
class VexoUpdateUserDriver final : public UpdateUserDriver {
public:
    VexoUpdateUserDriver(ScreenFactory& screens, vexo::Logger& logger);
    ~VexoUpdateUserDriver() override;

    // The forced-update screen, made once with the driver, and its view model.
    ForceUpdateViewController* viewController() const { return m_screen; }
    ForceUpdateViewModel& viewModel() const;
    // The window that shows it, when shown.
    QWidget* window() const { return m_window; }

    void showUpdatePermissionRequest(const UpdatePermissionRequest& request,
                                     std::function<void(bool)> reply) override;
    void showUserInitiatedUpdateCheck(UpdateCancellation cancellation) override;
    void showUpdateFound(const UpdateItem& item, const UpdateState& state,
                         UpdateReply reply) override;
    void showUpdateReleaseNotes(const QByteArray& notes) override;
    void showUpdateReleaseNotesFailedToDownload(const UpdateError& error) override;
    void showUpdateNotFound(const UpdateError& error,
                            UpdateAcknowledgement acknowledgement) override;
    void showUpdaterError(const UpdateError& error, UpdateAcknowledgement acknowledgement) override;
    void showDownloadInitiated(UpdateCancellation cancellation) override;
    void showDownloadDidReceiveExpectedContentLength(std::uint64_t length) override;
    void showDownloadDidReceiveData(std::uint64_t length) override;
    void showDownloadDidStartExtractingUpdate() override;
    void showExtractionReceivedProgress(double progress) override;
    void showReadyToInstallAndRelaunch(UpdateReply reply) override;
    void showInstallingUpdate(bool applicationTerminated) override;
    void showUpdateInstalledAndRelaunched(bool relaunched,
                                          UpdateAcknowledgement acknowledgement) override;
    void showUpdateInFocus() override;
    void dismissUpdateInstallation() override;

private:
    void showForcedWindow();
    void log(const char* step, const QString& detail = {});

    vexo::Logger& m_logger;
    QPointer<ForceUpdateViewController> m_screen;
    QPointer<QWidget> m_window;
};

}  // namespace cofferix
