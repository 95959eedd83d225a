/*
 * Keeps three sets of values in one State: the defaults, the active values, and fetched values
 * that still wait. configure() has to come before fetch(), since it opens the session and loads
 * the file an earlier run stored. fetch() checks an answer against the defaults and parks it, and
 * activate() moves it to the active set and writes the file that the next run's configure() reads.
 * text() looks in the active set before the defaults. Only those two sets are behind the mutex;
 * the other fields rely on staying on one thread.
 */
#include "remoteconfig/RemoteConfigClient.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QUrl>
#include <mutex>

#include "api/NetworkSession.h"
#include "dispatch/Clock.h"
#include "dispatch/MainQueue.h"
#include "remoteconfig/RemoteConfigValues.h"

namespace cofferix {

namespace {

constexpr const char* kStoredValuesFile = "remote-config.json";

// A text such as "host/path" is a valid relative URL to QUrl, so validity alone is not enough and
// the scheme and host are checked too.
bool isHttpsBase(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

}  // namespace

struct RemoteConfigClient::State {
    dispatch::Clock& clock;
    mutable std::mutex mutex;  // guards defaults and active, which readers see from any thread
    QJsonObject defaults;
    QJsonObject active;
    std::optional<QJsonObject> fetched;
    std::optional<RemoteConfigOptions> options;
    RemoteConfigSettings settings;
    std::optional<dispatch::TimePoint> lastSuccess;
    // Declared last and so destroyed first, while the fields that a fetch's callback uses still
    // exist.
    std::unique_ptr<NetworkSession> session;

    QString storedValuesPath() const {
        return QDir(options->cacheFolder).filePath(QLatin1String(kStoredValuesFile));
    }
};

RemoteConfigClient::RemoteConfigClient(dispatch::Clock* clock)
    : m_state(new State{clock ? *clock : dispatch::steadyClock()}) {}

// Defaulted here and not in the header, because unique_ptr can delete State only where its
// definition is known.
RemoteConfigClient::~RemoteConfigClient() = default;

RemoteConfigClient& RemoteConfigClient::shared() {
    static RemoteConfigClient client;
    return client;
}

bool RemoteConfigClient::configure(const RemoteConfigOptions& options) {
    if (m_state->options || !isHttpsBase(options.baseURL)) {
        return false;
    }
    // Set before the path is built: storedValuesPath() dereferences options.
    m_state->options = options;
    m_state->session = std::make_unique<NetworkSession>(options.caBundle);
    QFile stored(m_state->storedValuesPath());
    if (!options.cacheFolder.isEmpty() && stored.open(QIODevice::ReadOnly)) {
        // What an earlier run activated; a damaged file is ignored, the defaults then answer.
        const auto values = parseRemoteConfigDefaults(stored.read(kMaxRemoteConfigBytes + 1));
        if (const auto* object = std::get_if<QJsonObject>(&values)) {
            std::lock_guard lock(m_state->mutex);
            m_state->active = *object;
        }
    }
    return true;
}

bool RemoteConfigClient::isConfigured() const {
    return m_state->options.has_value();
}

void RemoteConfigClient::setConfigSettings(const RemoteConfigSettings& settings) {
    m_state->settings = settings;
}

bool RemoteConfigClient::setDefaultsFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Asks for one byte more than the limit, so that an oversized file shows itself: 1048577 bytes
    // read are more than the 1048576 allowed and the parser answers tooLarge, where a read cut at
    // the limit would hide the excess.
    const auto values = parseRemoteConfigDefaults(file.read(kMaxRemoteConfigBytes + 1));
    const auto* object = std::get_if<QJsonObject>(&values);
    if (!object) {
        return false;
    }
    std::lock_guard lock(m_state->mutex);
    m_state->defaults = *object;
    return true;
}

void RemoteConfigClient::fetch(
    std::chrono::seconds expiration,
    std::function<void(RemoteConfigFetchStatus, QString error)> completion) {
    // Early answers are posted, not called directly, so the completion never runs inside fetch()
    // itself and the caller sees the same order as with a real request.
    auto answer = [completion](RemoteConfigFetchStatus status, QString error) {
        dispatch::main().post(
            [completion, status, error = std::move(error)] { completion(status, error); });
    };
    if (!m_state->options) {
        answer(RemoteConfigFetchStatus::failure, QStringLiteral("not configured"));
        return;
    }
    // The longer of the two wins: an expiration of 0 s with a minimum of 60 s still waits 60 s.
    // The settings are read at each fetch, so a change applies from the next one.
    const auto interval =
        std::max<dispatch::Duration>(expiration, m_state->settings.minimumFetchInterval);
    // With an interval of 60 s, a fetch 59 s after the last success is throttled and one at
    // exactly 60 s goes out. Failures leave lastSuccess alone, so a failed fetch may be repeated
    // at once.
    if (m_state->lastSuccess && m_state->clock.now() - *m_state->lastSuccess < interval) {
        answer(RemoteConfigFetchStatus::throttled, {});
        return;
    }
    QString base = m_state->options->baseURL;
    // A base ending in "/p//" gives "/p/v1/values", without doubled slashes.
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    URLRequest request;
    request.request.setUrl(QUrl(base + QStringLiteral("/v1/values"), QUrl::StrictMode));
    request.request.setRawHeader("Accept", "application/json");
    request.method = "GET";
    State* state = m_state.get();
    m_state->session->start(
        std::move(request), dispatch::main(), [state, completion](NetworkResponse response) {
            if (response.kind != QNetworkReply::NoError || response.status != 200) {
                completion(RemoteConfigFetchStatus::failure,
                           QStringLiteral("the values could not be fetched"));
                return;
            }
            // Copied under the lock and parsed outside it, so that readers of text() don't wait
            // for the parser.
            QJsonObject defaults;
            {
                std::lock_guard lock(state->mutex);
                defaults = state->defaults;
            }
            const auto values = response.tooLarge
                                    ? std::variant<QJsonObject, RemoteConfigValuesError>(
                                          RemoteConfigValuesError::tooLarge)
                                    : parseRemoteConfigValues(response.body, defaults);
            const auto* object = std::get_if<QJsonObject>(&values);
            if (!object) {
                completion(RemoteConfigFetchStatus::failure,
                           QStringLiteral("the service's values were refused"));
                return;
            }
            // Both fields are set before the completion runs, because the completion may call
            // activate() straight away. Values of an earlier fetch that were never activated are
            // replaced.
            state->fetched = *object;
            state->lastSuccess = state->clock.now();
            completion(RemoteConfigFetchStatus::success, {});
        });
}

bool RemoteConfigClient::activate() {
    if (!m_state->fetched) {
        return false;
    }
    // The exchange empties fetched, so a second activate() without a new fetch returns false.
    const QJsonObject values = *std::exchange(m_state->fetched, std::nullopt);
    {
        std::lock_guard lock(m_state->mutex);
        // The whole set is replaced, not merged: a key that the new values lack falls back to its
        // default, not to its previous active value.
        m_state->active = values;
    }
    // options is set here, since only a fetch of a configured client fills fetched.
    if (m_state->options->cacheFolder.isEmpty()) {
        return true;
    }
    QDir().mkpath(m_state->options->cacheFolder);
    // QSaveFile writes to a temporary file and replaces the old one on commit(), so an interrupted
    // write leaves the earlier values readable.
    QSaveFile file(m_state->storedValuesPath());
    if (file.open(QIODevice::WriteOnly)) {
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(QJsonDocument(values).toJson(QJsonDocument::Compact));
        file.commit();
    }
    return true;
}

std::optional<QString> RemoteConfigClient::text(const QString& key) const {
    std::lock_guard lock(m_state->mutex);
    // Presence decides, not content: an active false or empty text still hides the default.
    const QJsonValue value =
        m_state->active.contains(key) ? m_state->active.value(key) : m_state->defaults.value(key);
    return remoteConfigText(value);
}

}  // namespace cofferix
