#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "shell/updates/UpdateEngine.h"
#include "shell/updates/UpdateRelaunching.h"
#include "shell/updates/UpdateUserDriver.h"

namespace updatetest {

// A value of the emulator's info file (updates_public_key, crash_reports_api_key, ...).
QString emulatorInfoValue(const std::string& key);

// A fresh channel name of the emulator's feed, and its base URL.
QString freshChannel();
QString channelBaseURL(const QString& channel);

// Publishes the package on the channel; the record the emulator answers. `terms`: more of the
// publication's query ("&platform=...&expires=...").
nlohmann::json publish(const QString& channel, const QString& version, const QString& build,
                       const QByteArray& package, const QString& tamper = {},
                       const QString& terms = {});

// Every step, by name, in order; found and ready updates answered with the set choices.
class RecordingDriver final : public cofferix::UpdateUserDriver {
public:
    void showUpdatePermissionRequest(const cofferix::UpdatePermissionRequest&,
                                     std::function<void(bool)>) override;
    void showUserInitiatedUpdateCheck(cofferix::UpdateCancellation) override;
    void showUpdateFound(const cofferix::UpdateItem& item, const cofferix::UpdateState&,
                         cofferix::UpdateReply reply) override;
    void showUpdateReleaseNotes(const QByteArray&) override;
    void showUpdateReleaseNotesFailedToDownload(const cofferix::UpdateError&) override;
    void showUpdateNotFound(const cofferix::UpdateError& error,
                            cofferix::UpdateAcknowledgement) override;
    void showUpdaterError(const cofferix::UpdateError& error,
                          cofferix::UpdateAcknowledgement) override;
    void showDownloadInitiated(cofferix::UpdateCancellation) override;
    void showDownloadDidReceiveExpectedContentLength(std::uint64_t) override;
    void showDownloadDidReceiveData(std::uint64_t length) override;
    void showDownloadDidStartExtractingUpdate() override;
    void showExtractionReceivedProgress(double) override;
    void showReadyToInstallAndRelaunch(cofferix::UpdateReply reply) override;
    void showInstallingUpdate(bool) override;
    void showUpdateInstalledAndRelaunched(bool, cofferix::UpdateAcknowledgement) override;
    void showUpdateInFocus() override;
    void dismissUpdateInstallation() override;

    // The steps so far, data chunks folded into one "showDownloadDidReceiveData".
    QStringList steps;
    std::optional<cofferix::UpdateError> lastError;
    std::optional<cofferix::UpdateItem> found;
    std::uint64_t received = 0;
    cofferix::UpdateChoice onFound = cofferix::UpdateChoice::install;
    cofferix::UpdateChoice onReady = cofferix::UpdateChoice::install;
    // Runs when the package is ready, before the answer: what another process may do then.
    std::function<void()> whenReady;

    // True once a session's last step (error, not found, installed, dismissed) came.
    bool ended() const;

private:
    void step(const QString& name);
};

class RecordingRelauncher final : public cofferix::UpdateRelaunching {
public:
    void relaunchAndQuit() override { ++relaunches; }
    int relaunches = 0;
};

// An installer that records its arguments, one call per line (arguments separated by NUL), and
// ends with the given status.
class InstallerScript {
public:
    explicit InstallerScript(int exitStatus = 0);
    // The command to configure: the script, "--package", "{file}".
    QStringList command() const;
    // The recorded calls, each its arguments.
    QList<QStringList> calls() const;
    // Whether the package it was given still existed while it ran.
    QStringList packageSizes() const;

private:
    QTemporaryDir m_folder;
};

// The privileged step of the tree (cofferix-install-update) over the script: the command to
// configure.
QStringList privilegedStepOver(const InstallerScript& installer);

// An engine configuration for the channel, signed by the emulator's key, running version 1.4.2
// build 30.
cofferix::UpdateEngineConfiguration emulatorConfiguration(const QString& channel,
                                                          const InstallerScript& installer);

}  // namespace updatetest
