/*
 * Shows the engine's steps on one forced-update screen and logs those that have no state there.
 * The view model carries both directions: steps set its state, and its completionButtonAction
 * turns the user's button press into the engine's reply. A found update or a focus request opens
 * the window; the other steps change the state or write a log line. The screen lives as long as
 * the driver's window or, if it was never shown, the driver, while the window is replaced each
 * time it is opened.
 */
#include "shell/updates/VexoUpdateUserDriver.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

#include "VexoLogger/Logger.h"
#include "forceupdate/ForceUpdateViewController.h"
#include "shell/MainWindow.h"
#include "shell/ScreenFactory.h"

namespace cofferix {

VexoUpdateUserDriver::VexoUpdateUserDriver(ScreenFactory& screens, vexo::Logger& logger)
    : m_logger(logger), m_screen(screens.makeForceUpdateScreen()) {}

// Deleting the window deletes the screen inside it, which sets the QPointer m_screen to null, so
// the second delete does nothing. It matters for a screen that was never put in a window.
VexoUpdateUserDriver::~VexoUpdateUserDriver() {
    // The window owns the screen while it shows it.
    delete m_window;
    delete m_screen;
}

ForceUpdateViewModel& VexoUpdateUserDriver::viewModel() const {
    return m_screen->viewModel();
}

void VexoUpdateUserDriver::log(const char* step, const QString& detail) {
    QString message = QStringLiteral("UpdateEngine: ") + QLatin1String(step);
    if (!detail.isEmpty()) {
        message += QLatin1Char(' ') + detail;
    }
    m_logger.info(message.toStdString(), vexo::LogCall{.function = step});
}

void VexoUpdateUserDriver::showForcedWindow() {
    QPointer<QWidget> previous = m_window;
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("forceUpdateWindow"));
    // Closing the main window below would close this one too, and end the application.
    window->setProperty(kOutlivesMainWindow, true);
    window->setWindowTitle(QString());
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the screen to this layout makes it a child of the new window. This has to come before
    // `previous` is deleted, or the screen would be deleted with its old parent.
    layout->addWidget(m_screen);
    m_window = window;
    delete previous;
    window->show();
    window->raise();
    window->activateWindow();
    // The new window is already visible, so closing the others does not leave the application
    // without one. close() sends a close event, and a window that ignores it stays open.
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other != window && other->isWindow() && other->isVisible()) {
            other->close();
        }
    }
}

// The reply is never called, which UpdateUserDriver allows.
void VexoUpdateUserDriver::showUpdatePermissionRequest(const UpdatePermissionRequest& request,
                                                       std::function<void(bool)>) {
    log("showUpdatePermissionRequest", QStringLiteral("show ") + request.description);
}

void VexoUpdateUserDriver::showUserInitiatedUpdateCheck(UpdateCancellation) {
    log("showUserInitiatedUpdateCheck");
}

void VexoUpdateUserDriver::showUpdateFound(const UpdateItem&, const UpdateState&,
                                           UpdateReply reply) {
    showForcedWindow();
    // Only the update action answers the engine; other actions leave the session waiting for its
    // reply.
    viewModel().completionButtonAction = [reply](ForceUpdateStateAction action) {
        if (action == ForceUpdateStateAction::update) {
            reply(UpdateChoice::install);
        }
    };
}

void VexoUpdateUserDriver::showUpdateReleaseNotes(const QByteArray&) {
    log("showUpdateReleaseNotes");
}

void VexoUpdateUserDriver::showUpdateReleaseNotesFailedToDownload(const UpdateError&) {
    viewModel().updateState(ForceUpdateState::error);
}

// Having no update puts the screen in the same error state as a failure.
void VexoUpdateUserDriver::showUpdateNotFound(const UpdateError& error,
                                              UpdateAcknowledgement acknowledgement) {
    showUpdaterError(error, std::move(acknowledgement));
}

void VexoUpdateUserDriver::showUpdaterError(const UpdateError&, UpdateAcknowledgement) {
    viewModel().updateState(ForceUpdateState::error);
}

void VexoUpdateUserDriver::showDownloadInitiated(UpdateCancellation) {
    viewModel().updateState(ForceUpdateState::downloading);
}

void VexoUpdateUserDriver::showDownloadDidReceiveExpectedContentLength(std::uint64_t) {
    log("showDownloadDidReceiveExpectedContentLength");
}

void VexoUpdateUserDriver::showDownloadDidReceiveData(std::uint64_t) {
    log("showDownloadDidReceiveData");
}

void VexoUpdateUserDriver::showDownloadDidStartExtractingUpdate() {
    log("showDownloadDidStartExtractingUpdate");
}

void VexoUpdateUserDriver::showExtractionReceivedProgress(double progress) {
    log("showExtractionReceivedProgress", QString::number(progress));
}

// Replaces the action set by showUpdateFound, so the same button now answers this later question,
// and only for the restart action.
void VexoUpdateUserDriver::showReadyToInstallAndRelaunch(UpdateReply reply) {
    viewModel().updateState(ForceUpdateState::restart);
    viewModel().completionButtonAction = [reply](ForceUpdateStateAction action) {
        if (action == ForceUpdateStateAction::restart) {
            reply(UpdateChoice::install);
        }
    };
}

void VexoUpdateUserDriver::showInstallingUpdate(bool) {
    log("showInstallingUpdate");
}

void VexoUpdateUserDriver::showUpdateInstalledAndRelaunched(bool, UpdateAcknowledgement) {
    log("showUpdateInstalledAndRelaunched");
}

// The same screen moves to a new window, so its state and button action are kept.
void VexoUpdateUserDriver::showUpdateInFocus() {
    showForcedWindow();
}

// The window stays open, with the screen in its error state.
void VexoUpdateUserDriver::dismissUpdateInstallation() {
    viewModel().updateState(ForceUpdateState::error);
    log("dismissUpdateInstallation");
}

}  // namespace cofferix
