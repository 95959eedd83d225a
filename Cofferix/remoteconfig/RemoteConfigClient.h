#pragma once

#include <QJsonObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace dispatch {
class Clock;
}

namespace cofferix {

class NetworkSession;

enum class RemoteConfigFetchStatus { success, failure, throttled };

// Where the client's service and its stored values are.
struct RemoteConfigOptions {
    // "<baseURL>/v1/values" answers the values; HTTPS only.
    QString baseURL;
    // A PEM file of extra CAs to trust; empty for none.
    QString caBundle;
    // The folder that keeps the activated values for an offline start (made when missing);
    // empty keeps them for the run only.
    QString cacheFolder;
};

struct RemoteConfigSettings {
    std::chrono::seconds minimumFetchInterval{60};
};

// Our remote-configuration client: defaults from a JSON file, values fetched from the service,
// and the activated values kept in the cache folder (mode 0600), so that a start without network
// answers what the last run activated. GUI thread, except where said.
class RemoteConfigClient {
public:
    // `clock` times the throttling; the steady clock when none.
    explicit RemoteConfigClient(dispatch::Clock* clock = nullptr);
    ~RemoteConfigClient();
    RemoteConfigClient(const RemoteConfigClient&) = delete;
    RemoteConfigClient& operator=(const RemoteConfigClient&) = delete;

    // The process's client, made on first use.
    static RemoteConfigClient& shared();

    // The first call sets the service up and loads the stored values; later calls do nothing.
    // False when it did nothing (already configured) or the base URL is not HTTPS (then the
    // client stays unconfigured and every fetch fails).
    bool configure(const RemoteConfigOptions& options);
    bool isConfigured() const;

    void setConfigSettings(const RemoteConfigSettings& settings);
    // The defaults from a JSON object file of texts, Booleans and numbers; false (and the old
    // defaults kept) when it cannot be read as one.
    bool setDefaultsFromFile(const QString& path);

    // Fetches the service's values for later activation. Within `expiration` of the last
    // successful fetch (and never sooner than the minimum interval) the answer is `throttled`
    // and no request is made. An answer that is not JSON, exceeds 1 MiB or holds a value of
    // another kind than its default fails and keeps nothing. The completion runs once on the GUI
    // thread.
    void fetch(std::chrono::seconds expiration,
               std::function<void(RemoteConfigFetchStatus, QString error)> completion);
    // Makes the fetched values the active ones and stores them; false when nothing new was
    // fetched.
    bool activate();

    // The key's text: the active value, else the default, else none. Safe from any thread.
    std::optional<QString> text(const QString& key) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace cofferix
