#pragma once

#include "shell/updates/UpdateUserDriver.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class DialogPresenter;

// The standard flow: downloads found updates without asking, then offers "Install and Relaunch"
// or "Later". A check the user asked for always ends in an answer (up to date, or why it could
// not update); background checks that find nothing, or fail before a download, stay silent and
// are logged. GUI thread.
class StandardUpdateUserDriver final : public UpdateUserDriver {
public:
    StandardUpdateUserDriver(DialogPresenter& dialogs, vexo::Logger& logger);

    void showUpdatePermissionRequest(const UpdatePermissionRequest& request,
                                     std::function<void(bool)> reply) override;
    void showUserInitiatedUpdateCheck(UpdateCancellation cancellation) override;
    void showUpdateFound(const UpdateItem& item, const UpdateState& state,
                         UpdateReply reply) override;
    void showUpdateReleaseNotes(const QByteArray&) override {}
    void showUpdateReleaseNotesFailedToDownload(const UpdateError&) override {}
    void showUpdateNotFound(const UpdateError& error,
                            UpdateAcknowledgement acknowledgement) override;
    void showUpdaterError(const UpdateError& error, UpdateAcknowledgement acknowledgement) override;
    void showDownloadInitiated(UpdateCancellation cancellation) override;
    void showDownloadDidReceiveExpectedContentLength(std::uint64_t) override {}
    void showDownloadDidReceiveData(std::uint64_t) override {}
    void showDownloadDidStartExtractingUpdate() override {}
    void showExtractionReceivedProgress(double) override {}
    void showReadyToInstallAndRelaunch(UpdateReply reply) override;
    void showInstallingUpdate(bool) override {}
    void showUpdateInstalledAndRelaunched(bool, UpdateAcknowledgement) override {}
    void showUpdateInFocus() override {}
    void dismissUpdateInstallation() override;

private:
    void endSession();

    DialogPresenter& m_dialogs;
    vexo::Logger& m_logger;
    bool m_userInitiated = false;
    bool m_downloading = false;
};

}  // namespace cofferix
