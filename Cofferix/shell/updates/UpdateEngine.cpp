/*
 * Runs one update session at a time: it fetches the feed, vets the record in it, downloads the
 * package, asks the driver whether to install, then installs and relaunches. Control moves through
 * callbacks, from check() to feedAnswered(), download(), downloaded(), readyReply() and
 * installed(). m_session is set while a session runs, and its number makes late replies and
 * cancellations of an earlier session do nothing. endSession() runs before the driver hears of an
 * error or of no update, so the engine is already free for a new check at that point.
 */
#include "shell/updates/UpdateEngine.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

#include "api/NetworkSession.h"
#include "cxinterface/CXIdentityCrypto.h"
#include "dispatch/MainQueue.h"
#include "dispatch/Timer.h"
#include "shell/updates/PackageDownload.h"
#include "shell/updates/UpdateInstaller.h"
#include "shell/updates/UpdateRelaunching.h"

namespace cofferix {

// The state of one session. The feed is a QPointer because the reply is deleted on its own,
// through deleteLater(). The package path lies inside the download's folder, so it holds only as
// long as the download object lives.
struct UpdateEngine::Session {
    std::uint64_t number = 0;
    bool userInitiated = false;
    QPointer<QNetworkReply> feed;
    std::optional<UpdateItem> item;
    std::unique_ptr<PackageDownload> download;
    QString package;
};

namespace {

UpdateError error(UpdateError::Kind kind, const QString& message) {
    return UpdateError{kind, message};
}

// QUrl lowers the case of the scheme, so "HTTPS" passes as well. An address without a host is
// refused.
bool isHttps(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

QString feedErrorText(UpdateFeedError feedError) {
    switch (feedError) {
        case UpdateFeedError::tooLarge:
            return QStringLiteral("the update feed is too large");
        case UpdateFeedError::notJSON:
            return QStringLiteral("the update feed is not a JSON object");
        case UpdateFeedError::missingField:
            return QStringLiteral("the update feed lacks a field");
        case UpdateFeedError::badField:
            return QStringLiteral("the update feed has a malformed field");
    }
    return {};
}

}  // namespace

UpdateEngine::UpdateEngine(UpdateEngineConfiguration configuration, UpdateUserDriver& driver,
                           UpdateRelaunching& relauncher, QObject* parent)
    : QObject(parent),
      m_configuration(std::move(configuration)),
      m_driver(driver),
      m_relauncher(relauncher),
      m_manager(std::make_unique<QNetworkAccessManager>()),
      m_installer(std::make_unique<UpdateInstaller>(m_configuration.installCommand)) {
    const auto key = CXIdentityCrypto::base64Decode(m_configuration.publicKey.toStdString(),
                                                    CXBase64Variant::standard);
    // A key of 32 bytes is 44 Base64 characters with padding. Anything else leaves m_publicKey
    // empty, which configurationProblem() reports later, since the constructor has no way to
    // refuse.
    if (key.ok() && key.value().size() == 32) {
        m_publicKey = key.value();
    }
}

// Defined here because deleting through unique_ptr needs the whole Session type, which only this
// file has.
UpdateEngine::~UpdateEngine() = default;

QString UpdateEngine::feedURL() const {
    QString base = m_configuration.baseURL;
    // A base ending in "updates//" is cut to "updates", so that exactly one slash precedes the
    // platform. An empty base yields an address without a scheme, which configurationProblem()
    // refuses.
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return base + QStringLiteral("/") + QLatin1String(kUpdatePlatform) +
           QStringLiteral("/appcast.json");
}

QString UpdateEngine::downloadFolder() const {
    return m_session && m_session->download ? m_session->download->folder() : QString();
}

// Gives the first problem found, or nothing when updates can run. Strict parsing makes a malformed
// base address invalid where the tolerant mode would try to repair it.
std::optional<UpdateError> UpdateEngine::configurationProblem() const {
    if (!isHttps(QUrl(feedURL(), QUrl::StrictMode))) {
        return error(UpdateError::Kind::insecureURL,
                     QStringLiteral("the update feed is not an HTTPS address"));
    }
    if (m_publicKey.empty()) {
        return error(UpdateError::Kind::notConfigured,
                     QStringLiteral("updates.publicKey is not Base64 of a 32-byte key"));
    }
    if (m_configuration.installCommand.isEmpty()) {
        return error(UpdateError::Kind::notConfigured,
                     QStringLiteral("no installer is configured"));
    }
    return std::nullopt;
}

// Sends no request and starts no timer. The reason may be null; on success it is set to an empty
// string.
bool UpdateEngine::startUpdater(QString* reason) {
    const auto problem = configurationProblem();
    if (reason) {
        *reason = problem ? problem->message : QString();
    }
    return !problem;
}

void UpdateEngine::checkForUpdates() {
    check(true);
}

void UpdateEngine::checkForUpdatesInBackground() {
    check(false);
}

// Turning this on checks at once and then at every interval. Turning it on again keeps the running
// timer and adds no extra check; turning it off leaves a session in progress alone.
void UpdateEngine::setAutomaticallyChecksForUpdates(bool on) {
    if (!on) {
        m_timer.reset();
        return;
    }
    if (m_timer) {
        return;
    }
    m_timer = std::make_unique<dispatch::Timer>(dispatch::main(), dispatch::Timer::Mode::Repeating,
                                                [this] { checkForUpdatesInBackground(); });
    m_timer->start(kCheckInterval);
    checkForUpdatesInBackground();
}

// Binds a reply to the current session. A reply made in session 3 and called during session 4
// finds 3 != 4 and does nothing; the QPointer covers a call after the engine is gone.
UpdateReply UpdateEngine::replyFor(void (UpdateEngine::*handler)(UpdateChoice)) {
    return [self = QPointer<UpdateEngine>(this), number = m_sessionNumber,
            handler](UpdateChoice choice) {
        if (self && self->m_session && self->m_session->number == number) {
            (self.data()->*handler)(choice);
        }
    };
}

UpdateCancellation UpdateEngine::cancellation() {
    return [self = QPointer<UpdateEngine>(this), number = m_sessionNumber] {
        // Once the installer runs, cancelling has no effect. Before that, it ends the session as
        // an error of kind cancelled, which the driver hears through showUpdaterError().
        if (self && self->m_session && self->m_session->number == number && !self->m_installing) {
            self->endWithError(error(UpdateError::Kind::cancelled, QStringLiteral("cancelled")));
        }
    };
}

void UpdateEngine::check(bool userInitiated) {
    if (m_session) {
        if (userInitiated) {
            m_driver.showUpdateInFocus();
        }
        return;
    }
    m_session = std::make_unique<Session>();
    // Set before cancellation() or replyFor() is called, as both copy m_sessionNumber.
    m_session->number = ++m_sessionNumber;
    m_session->userInitiated = userInitiated;
    if (userInitiated) {
        m_driver.showUserInitiatedUpdateCheck(cancellation());
    }
    // Tested after the driver has heard of a check the user asked for, so that the driver knows
    // that this error needs an answer.
    if (const auto problem = configurationProblem()) {
        endWithError(*problem);
        return;
    }
    QNetworkRequest request(QUrl(feedURL(), QUrl::StrictMode));
    request.setSslConfiguration(NetworkSession::tlsConfiguration(m_configuration.caBundle));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    // A cached feed could hide a newer version, so the answer must come from the network.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = m_manager->get(request);
    m_session->feed = reply;
    // A feed past the limit is refused as soon as it shows, not read whole.
    auto tooLarge = [reply](qint64 received) {
        // Called with the announced length first and with the received count after that, so a feed
        // that announces no length is caught too. The property tells feedAnswered() that the abort
        // was ours; it must be set first, because abort() emits finished at once.
        if (received > kMaxUpdateFeedBytes) {
            reply->setProperty("tooLarge", true);
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, tooLarge] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid()) {
            tooLarge(length.toLongLong());
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [tooLarge](qint64 received, qint64) { tooLarge(received); });
    // The receiver is the engine here, unlike in the two connections above, so that the disconnect
    // in endSession() silences this one.
    connect(reply, &QNetworkReply::finished, this, [this, reply] { feedAnswered(reply); });
}

void UpdateEngine::feedAnswered(QNetworkReply* reply) {
    reply->deleteLater();
    // An answer that does not belong to the current session is dropped.
    if (!m_session || m_session->feed != reply) {
        return;
    }
    // The reply is finished, so endSession() must not find it and abort it.
    m_session->feed = nullptr;
    // Tested before error(), since our own abort also leaves an error there and would be reported
    // as an unavailable feed.
    if (reply->property("tooLarge").toBool()) {
        endWithError(
            error(UpdateError::Kind::feedInvalid, feedErrorText(UpdateFeedError::tooLarge)));
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || (status != 200 && status != 204)) {
        endWithError(
            error(UpdateError::Kind::feedUnavailable,
                  QStringLiteral("the update feed could not be read: ") + reply->errorString()));
        return;
    }
    if (status == 204) {
        const UpdateError none = error(UpdateError::Kind::noUpdate, QStringLiteral("no update"));
        // Copied because endSession() destroys the session that holds it.
        const bool userInitiated = m_session->userInitiated;
        endSession();
        if (userInitiated) {
            m_driver.showUpdateNotFound(none, [] {});
        }
        return;
    }
    // One byte past the limit is read so that a body over the limit still differs from one that
    // just fills it.
    auto parsed = parseUpdateFeed(reply->read(kMaxUpdateFeedBytes + 1));
    if (auto* feedError = std::get_if<UpdateFeedError>(&parsed)) {
        endWithError(error(UpdateError::Kind::feedInvalid, feedErrorText(*feedError)));
        return;
    }
    UpdateItem item = std::get<UpdateItem>(std::move(parsed));
    if (const auto refused = refusal(item)) {
        // Being up to date is no failure: a background check ends silently here, while other
        // refusals go to the driver as errors.
        if (refused->kind == UpdateError::Kind::noUpdate) {
            const bool userInitiated = m_session->userInitiated;
            endSession();
            if (userInitiated) {
                m_driver.showUpdateNotFound(*refused, [] {});
            }
        } else {
            endWithError(*refused);
        }
        return;
    }
    m_session->item = item;
    // Only background sessions skip the question; a check the user asked for still goes through
    // showUpdateFound().
    if (m_automaticDownload && !m_session->userInitiated) {
        download();
        return;
    }
    UpdateState state;
    state.userInitiated = m_session->userInitiated;
    m_driver.showUpdateFound(item, state, replyFor(&UpdateEngine::foundReply));
}

// Returns why the offered update is not taken, or nothing if it may be downloaded. The signature
// comes first, so the other fields are judged only once it has verified. The order also picks the
// message: an expired record of the running version is reported as expired, not as up to date.
std::optional<UpdateError> UpdateEngine::refusal(const UpdateItem& item) const {
    const auto signature =
        CXIdentityCrypto::base64Decode(item.signature.toStdString(), CXBase64Variant::standard);
    const QByteArray text = item.signedText();
    if (!signature.ok() ||
        !CXIdentityCrypto::verifyText(m_publicKey, std::string_view(text.constData(), text.size()),
                                      signature.value())) {
        return error(UpdateError::Kind::signatureInvalid,
                     QStringLiteral("the update's signature does not verify"));
    }
    // A genuine record of another platform, or one replayed after its time, is no update here.
    if (item.platform != QLatin1String(kUpdatePlatform)) {
        return error(UpdateError::Kind::otherPlatform,
                     QStringLiteral("the update is for another platform"));
    }
    // A record that expires at this very moment already counts as expired.
    if (item.expires <= QDateTime::currentDateTimeUtc()) {
        return error(UpdateError::Kind::expired, QStringLiteral("the update's record has expired"));
    }
    // The offer is the left side: a positive order means that it is newer than the running
    // version, and only that goes on.
    const auto order = compareVersions({item.version, item.build}, m_configuration.running);
    if (!order) {
        return error(UpdateError::Kind::feedInvalid,
                     QStringLiteral("the running version cannot be compared"));
    }
    if (*order == 0) {
        return error(UpdateError::Kind::noUpdate, QStringLiteral("this version is the newest"));
    }
    if (*order < 0) {
        return error(UpdateError::Kind::olderVersion,
                     QStringLiteral("the feed offers an older version"));
    }
    if (!isHttps(item.url)) {
        return error(UpdateError::Kind::insecureURL,
                     QStringLiteral("the package is not offered over HTTPS"));
    }
    return std::nullopt;
}

void UpdateEngine::foundReply(UpdateChoice choice) {
    if (choice == UpdateChoice::install) {
        download();
        return;
    }
    endSession();
}

void UpdateEngine::download() {
    const UpdateItem& item = *m_session->item;
    m_driver.showDownloadInitiated(cancellation());
    // The driver may cancel inside the call above, which destroys the session and the item with
    // it. The reference must not be read after that.
    if (!m_session) {
        return;
    }
    // The package comes only from a host the TLS check accepts, like the feed.
    m_session->download = std::make_unique<PackageDownload>(
        *m_manager, NetworkSession::tlsConfiguration(m_configuration.caBundle), item.url, item.size,
        item.sha256);
    PackageDownload::Progress progress;
    // The callbacks can hold a plain pointer to the engine because the engine owns the download
    // through its session.
    progress.expectedLength = [this](std::uint64_t length) {
        m_driver.showDownloadDidReceiveExpectedContentLength(length);
    };
    progress.received = [this](std::uint64_t length) {
        m_driver.showDownloadDidReceiveData(length);
    };
    m_session->download->start(std::move(progress), [this](PackageDownload::Result result) {
        std::optional<UpdateError::Kind> failure;
        if (result.failure) {
            // Transfer and storage failures both become downloadFailed; a wrong size or hash stays
            // apart, because downloaded() reports it at a later stage.
            failure = *result.failure == PackageDownload::Failure::mismatch
                          ? UpdateError::Kind::packageMismatch
                          : UpdateError::Kind::downloadFailed;
        }
        downloaded(result.pathOrReason, failure);
    });
}

void UpdateEngine::downloaded(const QString& pathOrReason,
                              std::optional<UpdateError::Kind> failure) {
    if (!m_session) {
        return;
    }
    // Reported before the extraction stage is announced, as there is no whole package to check. A
    // mismatch is reported after it.
    if (failure == UpdateError::Kind::downloadFailed) {
        endWithError(error(*failure, pathOrReason));
        return;
    }
    // The size and hash check stands for the unpacking of other package formats.
    m_driver.showDownloadDidStartExtractingUpdate();
    if (failure) {
        endWithError(error(*failure, pathOrReason));
        return;
    }
    m_driver.showExtractionReceivedProgress(1.0);
    // Stored before the driver is asked, since it may reply within the call and readyReply() reads
    // the path.
    m_session->package = pathOrReason;
    m_driver.showReadyToInstallAndRelaunch(replyFor(&UpdateEngine::readyReply));
}

void UpdateEngine::readyReply(UpdateChoice choice) {
    // Declining ends the session, which deletes the downloaded package; a later check has to fetch
    // it again.
    if (choice != UpdateChoice::install) {
        m_driver.dismissUpdateInstallation();
        endSession();
        return;
    }
    // A second "install" reply while the installer runs would start it twice.
    if (m_installing) {
        return;
    }
    m_installing = true;
    m_driver.showInstallingUpdate(false);
    m_installer->install(
        m_session->package, m_session->item->sha256,
        [this](bool installedOk, QString reason) { installed(installedOk, reason); });
}

void UpdateEngine::installed(bool ok, const QString& reason) {
    if (!ok) {
        // Cleared so that a later session can be cancelled and installed; both are refused while
        // this is set.
        m_installing = false;
        endWithError(error(UpdateError::Kind::installFailed, reason));
        return;
    }
    // The package is in place: the folder goes, and the process ends while still installing.
    endSession();
    m_driver.showUpdateInstalledAndRelaunched(true, [] {});
    m_relauncher.relaunchAndQuit();
}

// With the session ended first, a driver that checks again from showUpdaterError() starts a new
// session and does not just get showUpdateInFocus(). The failure must therefore not refer to
// anything the session holds.
void UpdateEngine::endWithError(const UpdateError& failure) {
    endSession();
    m_driver.showUpdaterError(failure, [] {});
}

void UpdateEngine::endSession() {
    if (!m_session) {
        return;
    }
    // Moved out first, so that m_session is already empty while the parts are taken down. abort()
    // emits finished at once; the disconnect keeps it from reaching feedAnswered().
    std::unique_ptr<Session> session = std::move(m_session);
    if (session->feed) {
        session->feed->disconnect(this);
        session->feed->abort();
    }
    // Destroying the download removes its folder with whatever it holds.
    session.reset();
}

}  // namespace cofferix
