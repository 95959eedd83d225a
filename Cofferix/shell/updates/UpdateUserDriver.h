#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

#include "shell/updates/UpdateItem.h"

namespace cofferix {

// The user's answer to a found or downloaded update.
enum class UpdateChoice { install, skip, dismiss };

// Where an update stands when it is shown.
struct UpdateState {
    enum class Stage { notDownloaded, downloaded, installing };
    Stage stage = Stage::notDownloaded;
    bool userInitiated = false;
};

struct UpdatePermissionRequest {
    QString description;
};

// Why a check, a download or an install ended without an installed update.
struct UpdateError {
    enum class Kind {
        noUpdate,
        notConfigured,
        feedUnavailable,
        feedInvalid,
        signatureInvalid,
        // Signed for another platform, or past its signed expiry.
        otherPlatform,
        expired,
        olderVersion,
        insecureURL,
        downloadFailed,
        packageMismatch,
        installFailed,
        cancelled,
    };
    Kind kind = Kind::noUpdate;
    QString message;
};

using UpdateReply = std::function<void(UpdateChoice)>;
using UpdateAcknowledgement = std::function<void()>;
using UpdateCancellation = std::function<void()>;

// The steps UpdateEngine reports while it checks, downloads and installs, in the order they
// happen. Every callback arrives on the GUI thread. A reply, acknowledgement or cancellation may
// be called at most once, later or never; calling one after the session ended does nothing.
class UpdateUserDriver {
public:
    virtual ~UpdateUserDriver() = default;

    virtual void showUpdatePermissionRequest(const UpdatePermissionRequest& request,
                                             std::function<void(bool)> reply) = 0;
    virtual void showUserInitiatedUpdateCheck(UpdateCancellation cancellation) = 0;
    virtual void showUpdateFound(const UpdateItem& item, const UpdateState& state,
                                 UpdateReply reply) = 0;
    virtual void showUpdateReleaseNotes(const QByteArray& notes) = 0;
    virtual void showUpdateReleaseNotesFailedToDownload(const UpdateError& error) = 0;
    virtual void showUpdateNotFound(const UpdateError& error,
                                    UpdateAcknowledgement acknowledgement) = 0;
    virtual void showUpdaterError(const UpdateError& error,
                                  UpdateAcknowledgement acknowledgement) = 0;
    virtual void showDownloadInitiated(UpdateCancellation cancellation) = 0;
    virtual void showDownloadDidReceiveExpectedContentLength(std::uint64_t length) = 0;
    virtual void showDownloadDidReceiveData(std::uint64_t length) = 0;
    // The package's size and hash check: a Debian package is handed over whole, not unpacked.
    virtual void showDownloadDidStartExtractingUpdate() = 0;
    virtual void showExtractionReceivedProgress(double progress) = 0;
    virtual void showReadyToInstallAndRelaunch(UpdateReply reply) = 0;
    virtual void showInstallingUpdate(bool applicationTerminated) = 0;
    virtual void showUpdateInstalledAndRelaunched(bool relaunched,
                                                  UpdateAcknowledgement acknowledgement) = 0;
    virtual void showUpdateInFocus() = 0;
    virtual void dismissUpdateInstallation() = 0;
};

}  // namespace cofferix
