#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;

namespace mqtt {

enum class ConnectionState { disconnected, connecting, connected };

// What a connection is made with: MQTT 3.1.1, clean session, no will message.
struct MqttSettings {
    std::string host;
    int port = 0;  // 1 to 65535; 0 is no port
    std::string clientIdentifier;
    std::string username;  // empty: the CONNECT carries no user name (and no password)
    std::string password;
    bool tls = false;
    int keepAliveSeconds = 60;  // 0 turns keep-alive off
};

// Every callback runs on the main queue (platform/dispatch), in the order of the events. None is
// called once the client is destroyed.
struct MqttCallbacks {
    // The CONNACK's return code: 0 accepted, 1 to 5 the refusals of MQTT 3.1.1, higher reserved.
    std::function<void(int returnCode)> connectAcknowledged;
    std::function<void(const std::string& topic, const std::vector<std::byte>& payload,
                       int packetIdentifier)>
        messageReceived;
    // The connection ended: `error` says why when it was not a clean end that disconnect() asked
    // for. An attempt that ends before any CONNACK (refused, unreachable, TLS handshake failed)
    // and a connection lost after it was accepted (also a peer that stops answering, noticed
    // within twice the keep-alive) come here with `requested` false. A refused CONNACK comes here
    // too, after connectAcknowledged.
    std::function<void(const std::optional<std::string>& error, bool requested)> disconnected;
    // One call per SUBACK: topic to granted QoS, and the topics the server refused (0x80).
    std::function<void(const std::map<std::string, int>& successful,
                       const std::vector<std::string>& failed)>
        subscribed;
    std::function<void(const std::vector<std::string>& topics)> unsubscribed;
    // Prepares the connection's own TLS context before the handshake; it starts out verifying the
    // chain against the system's CAs and the host. False ends the attempt before any byte of MQTT
    // is sent. The context must not be kept after the call.
    std::function<bool(SSL_CTX* context)> prepareTlsContext;
};

// An MQTT 3.1.1 client with one connection at a time; it never reconnects on its own. Every
// member is safe from any thread. Destroy it outside its callbacks; destruction ends a
// connection without a callback.
class MqttClient {
public:
    virtual ~MqttClient() = default;

    // Used by the next connect(); a connection under way keeps what it was made with.
    virtual void setSettings(MqttSettings settings) = 0;
    virtual MqttSettings settings() const = 0;
    virtual void setCallbacks(MqttCallbacks callbacks) = 0;

    // Whether the attempt could start: false without a host or port, with a keep-alive the client
    // cannot send, or while a connection is connecting or connected; then nothing starts. The
    // outcome comes later through the callbacks. Returns at once.
    [[nodiscard]] virtual bool connect() = 0;
    // Ends the connection or attempt under way; `disconnected` follows with `requested` true.
    virtual void disconnect() = 0;
    // False when not connected or the packet could not be queued; delivery is not reported.
    virtual bool publish(const std::string& topic, std::string_view payload, int qos,
                         bool retain) = 0;
    // One SUBSCRIBE of every topic at that QoS; false when not connected or refused at once.
    virtual bool subscribe(const std::vector<std::string>& topics, int qos) = 0;

    virtual ConnectionState connectionState() const = 0;
};

}  // namespace mqtt
