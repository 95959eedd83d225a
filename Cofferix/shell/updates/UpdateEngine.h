#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "shell/updates/UpdateItem.h"
#include "shell/updates/UpdateUserDriver.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace dispatch {
class Timer;
}

namespace cofferix {

class PackageDownload;
class UpdateInstaller;
class UpdateRelaunching;

struct UpdateEngineConfiguration {
    // The feed is "<baseURL>/linux/amd64/appcast.json"; HTTPS only.
    QString baseURL;
    // The Ed25519 public key that signs releases, as Base64 of its 32 bytes.
    QString publicKey;
    // The installer: program, then arguments, "{file}" standing for the package and "{sha256}"
    // for its verified hash, so that a privileged step can check the file it is handed (see
    // cofferix-install-update).
    QStringList installCommand;
    // A PEM file of extra CAs to trust; empty for none.
    QString caBundle;
    ReleaseVersion running;
};

// Our own software-update engine. It reads the feed, and takes an update only when its
// signature verifies, its version is newer than the running one, its package URL is HTTPS and
// the download has exactly the announced size and SHA-256, and its signed record names this
// platform and has not expired; then the configured installer runs and the application
// relaunches. Every step goes to the user driver. GUI thread only.
class UpdateEngine : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::hours kCheckInterval{24};

    UpdateEngine(UpdateEngineConfiguration configuration, UpdateUserDriver& driver,
                 UpdateRelaunching& relauncher, QObject* parent = nullptr);
    ~UpdateEngine() override;

    // Checks the configuration (an HTTPS base URL, a 32-byte key, an installer); false, with the
    // reason, when updates cannot work. Checks started anyway end with the updater error step.
    bool startUpdater(QString* error = nullptr);

    // A check the user asked for: always ends in a step the user sees.
    void checkForUpdates();
    // A check of its own: with automatic downloads a found update is fetched without asking.
    void checkForUpdatesInBackground();

    // On: a background check at once and one every kCheckInterval.
    void setAutomaticallyChecksForUpdates(bool on);
    bool automaticallyChecksForUpdates() const { return m_timer != nullptr; }
    void setAutomaticallyDownloadsUpdates(bool on) { m_automaticDownload = on; }
    bool automaticallyDownloadsUpdates() const { return m_automaticDownload; }

    // From the start of an install to the end of the process.
    bool sessionInProgress() const { return m_installing; }
    // A check, download or install is running.
    bool isBusy() const { return m_session != nullptr; }

    QString feedURL() const;
    // The folder of the running download, empty when none: for tests.
    QString downloadFolder() const;

private:
    struct Session;

    std::optional<UpdateError> configurationProblem() const;
    void check(bool userInitiated);
    void feedAnswered(QNetworkReply* reply);
    std::optional<UpdateError> refusal(const UpdateItem& item) const;
    void foundReply(UpdateChoice choice);
    void download();
    void downloaded(const QString& pathOrReason, std::optional<UpdateError::Kind> failure);
    void readyReply(UpdateChoice choice);
    void installed(bool ok, const QString& reason);
    void endWithError(const UpdateError& error);
    void endSession();
    // A reply bound to the running session: a late call for an ended one does nothing.
    UpdateReply replyFor(void (UpdateEngine::*handler)(UpdateChoice));
    UpdateCancellation cancellation();

    const UpdateEngineConfiguration m_configuration;
    UpdateUserDriver& m_driver;
    UpdateRelaunching& m_relauncher;
    std::vector<std::uint8_t> m_publicKey;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    std::unique_ptr<UpdateInstaller> m_installer;
    std::unique_ptr<dispatch::Timer> m_timer;
    std::unique_ptr<Session> m_session;
    std::uint64_t m_sessionNumber = 0;
    bool m_automaticDownload = false;
    bool m_installing = false;
};

}  // namespace cofferix
