#pragma once

#include <QString>
#include <QUrl>
#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "account/records/User.h"
#include "foundation/ServiceName.h"
#include "mqtt/MqttClient.h"
#include "net/SSLCertificateValidator.h"
#include "notifications/mqtt/NotificationEvent.h"
#include "rx/Observable.h"
#include "rx/PublishSubject.h"

namespace vexo {
class Logger;
}

namespace cofferix {

// `lost`: the connection ended, or an attempt failed before any CONNACK, without the program
// asking for it; the connection service retries it like `serverUnavailable`.
enum class MqttConnectionChange { accepted, serverUnavailable, lost };

// The one connection to the notification server's broker. Its streams are fed on the main queue.
class MqttManagerProtocol {
public:
    virtual ~MqttManagerProtocol() = default;

    // Takes the URL's host and explicit port (1 to 65535); without both nothing changes. Does not
    // connect and does not end a connection under way.
    virtual void configure(const QUrl& endpoint, const std::string& clientIdentifier,
                           const std::string& username, const std::string& password) = 0;
    // Starts connecting, once a configure has taken effect; logs whether it could start.
    virtual void connect() = 0;
    virtual bool isConfigured() const = 0;
    // Forgets the configured broker and credentials (sign-out); the next configure sets them.
    virtual void forgetConfiguration() = 0;
    virtual std::optional<std::string> appUserUid() const = 0;

    virtual rx::Observable<MqttConnectionChange> connectionChanges() const = 0;
    virtual rx::Observable<MqttMessageProtocol> messagesReceived() const = 0;

    virtual mqtt::MqttClient& mqtt() = 0;
};

class MqttManager final : public MqttManagerProtocol,
                          public std::enable_shared_from_this<MqttManager> {
public:
    struct Collaborators {
        std::shared_ptr<mqtt::MqttClient> client;
        std::function<std::optional<User>()> currentUser;
        std::function<std::optional<QString>()> platformUUID;
        std::optional<QString> shortVersion;
        // The pinned broker certificate (DER); a missing file refuses every TLS connection.
        std::function<std::filesystem::path()> pinnedCertificatePath;
        vexo::Logger* logger = nullptr;
        // The client's default, so that a dead peer is noticed.
        int keepAliveSeconds = 60;
    };

    // Becomes the client's callbacks and sets the placeholder broker ("localhost", 1883, TLS off),
    // which connect() never uses; the validator's queue is the global background queue.
    static std::shared_ptr<MqttManager> create(Collaborators collaborators);
    ~MqttManager() override;

    void configure(const QUrl& endpoint, const std::string& clientIdentifier,
                   const std::string& username, const std::string& password) override;
    void connect() override;
    bool isConfigured() const override { return m_configured.load(); }
    void forgetConfiguration() override;
    std::optional<std::string> appUserUid() const override;

    rx::Observable<MqttConnectionChange> connectionChanges() const override;
    rx::Observable<MqttMessageProtocol> messagesReceived() const override;

    mqtt::MqttClient& mqtt() override { return *m_collaborators.client; }

    // "cloud_sync", "item_share", "vault_operation", "mac" and the short version when there is one.
    const std::array<std::optional<std::string>, 5>& topicsToSubscribe() const {
        return m_topicsToSubscribe;
    }

private:
    explicit MqttManager(Collaborators collaborators);
    void setCallbacks();

    void connectAcknowledged(int returnCode);
    void messageReceived(const std::vector<std::byte>& payload);
    void disconnected(const std::optional<std::string>& error, bool requested);
    bool didReceiveTrust(SSL_CTX* context);

    const Collaborators m_collaborators;
    net::SSLCertificateValidator m_validator;
    std::array<std::optional<std::string>, 5> m_topicsToSubscribe;
    rx::PublishSubject<MqttConnectionChange> m_connectionChangeSubject;
    rx::PublishSubject<MqttMessageProtocol> m_messageReceivedSubject;
    std::atomic<bool> m_configured{false};
    // Main queue: the attempt under way ended with a CONNACK refusal, not a lost connection.
    bool m_refused = false;
};

}  // namespace cofferix

template <>
struct cofferix::ServiceName<cofferix::MqttManagerProtocol> {
    static constexpr std::string_view value = "MqttManagerProtocol";
};
