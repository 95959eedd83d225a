#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "mqtt/MqttClient.h"

namespace mqtttest {

// What the client's callbacks reported, in order, and whether each ran on the main thread.
struct Events {
    struct Disconnection {
        std::optional<std::string> error;
        bool requested = false;
    };
    struct Subscription {
        std::map<std::string, int> successful;
        std::vector<std::string> failed;
    };
    struct Message {
        std::string topic;
        std::vector<std::byte> payload;
    };
    std::vector<int> connacks;
    std::vector<Disconnection> disconnections;
    std::vector<Subscription> subscriptions;
    std::vector<Message> messages;
    // The client's state as each callback saw it: connack ('a'), disconnection ('d').
    std::vector<std::pair<char, mqtt::ConnectionState>> states;
    int tlsPreparations = 0;
    bool offMainThread = false;
};

// Callbacks that record into `events`; `prepare` is the TLS-context callback.
mqtt::MqttCallbacks recordInto(Events& events, const mqtt::MqttClient& client,
                               std::function<bool(SSL_CTX*)> prepare = {});

// Runs the main loop until the predicate holds (bounded); false after the bound.
[[nodiscard]] bool waitFor(const std::function<bool()>& done,
                           std::chrono::milliseconds bound = std::chrono::seconds(30));

// A fresh folder of the test, removed with the object.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Trusts only the certificates of `pem` (a partial chain is enough: the certificate is the pin).
bool trustOnly(SSL_CTX* context, const std::filesystem::path& pem);

}  // namespace mqtttest
