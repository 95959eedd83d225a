/*
 * Answers the update engine's prompts for the standard flow and decides which outcomes the user
 * sees. Two flags carry the session: one is set when the user asks for a check, the other when a
 * download starts. The handlers for "not found" and "failed" read the flags, clear them through
 * endSession() and only then open an alert, so the next check starts out silent.
 */
#include "shell/updates/StandardUpdateUserDriver.h"

#include "VexoLogger/Logger.h"
#include "shell/DialogPresenter.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

StandardUpdateUserDriver::StandardUpdateUserDriver(DialogPresenter& dialogs, vexo::Logger& logger)
    : m_dialogs(dialogs), m_logger(logger) {}

void StandardUpdateUserDriver::endSession() {
    m_userInitiated = false;
    m_downloading = false;
}

void StandardUpdateUserDriver::showUpdatePermissionRequest(const UpdatePermissionRequest&,
                                                           std::function<void(bool)> reply) {
    // The standard flow checks automatically from the start; nothing to ask.
    reply(true);
}

void StandardUpdateUserDriver::showUserInitiatedUpdateCheck(UpdateCancellation) {
    m_userInitiated = true;
}

void StandardUpdateUserDriver::showUpdateFound(const UpdateItem& item, const UpdateState&,
                                               UpdateReply reply) {
    m_logger.info("Update found: " + item.version.toStdString() + " (" + item.build.toStdString() +
                  ")");
    // Replies inside the call, so the engine begins the download before this method returns.
    reply(UpdateChoice::install);
}

void StandardUpdateUserDriver::showDownloadInitiated(UpdateCancellation) {
    m_downloading = true;
}

void StandardUpdateUserDriver::showUpdateNotFound(const UpdateError&, UpdateAcknowledgement) {
    // Read before endSession() clears it.
    const bool answer = m_userInitiated;
    endSession();
    if (answer) {
        m_dialogs.showAlert(
            {uikit::localizedString(QStringLiteral("update_up_to_date_title")), std::nullopt,
             uikit::localizedString(QStringLiteral("update_ok_button")), std::nullopt},
            [](DialogPresenter::AlertButton) {});
    }
}

void StandardUpdateUserDriver::showUpdaterError(const UpdateError& error, UpdateAcknowledgement) {
    m_logger.error("Update failed: " + error.message.toStdString());
    // A background check that fails on the feed has both flags false and is only logged; once its
    // download has begun, the same failure opens an alert.
    const bool answer = m_userInitiated || m_downloading;
    endSession();
    if (answer) {
        m_dialogs.showAlert(
            {uikit::localizedString(QStringLiteral("update_failed_title")), error.message,
             uikit::localizedString(QStringLiteral("update_ok_button")), std::nullopt},
            [](DialogPresenter::AlertButton) {});
    }
}

void StandardUpdateUserDriver::showReadyToInstallAndRelaunch(UpdateReply reply) {
    m_dialogs.showAlert(
        {uikit::localizedString(QStringLiteral("update_ready_title")), std::nullopt,
         uikit::localizedString(QStringLiteral("update_install_and_relaunch_button")),
         uikit::localizedString(QStringLiteral("update_later_button"))},
        [reply](DialogPresenter::AlertButton button) {
            // Anything but the first button counts as "Later": the engine then calls
            // dismissUpdateInstallation() and drops the downloaded package.
            reply(button == DialogPresenter::AlertButton::first ? UpdateChoice::install
                                                                : UpdateChoice::dismiss);
        });
}

void StandardUpdateUserDriver::dismissUpdateInstallation() {
    endSession();
}

}  // namespace cofferix
