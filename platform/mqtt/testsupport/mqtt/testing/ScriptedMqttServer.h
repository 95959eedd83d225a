#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;

namespace mqtt::testing {

// What a CONNECT carried.
struct ConnectRecord {
    std::string protocolName;
    int protocolLevel = 0;
    bool cleanSession = false;
    bool hasWill = false;
    int keepAliveSeconds = -1;
    std::string clientIdentifier;
    std::optional<std::string> username;
    std::optional<std::string> password;
};

// How the server answers one connection.
struct ServerScript {
    // The CONNACK's return code; none: the CONNECT gets no answer.
    std::optional<int> connackCode = 0;
    bool answerPings = true;
    // The SUBACK's code for these topics; any other topic is granted the QoS it asked for.
    std::map<std::string, int> subscribeCodes;
    // Raw bytes sent right after the CONNACK (a broken packet); then, with `closeAfterRaw`, the
    // server closes, else it waits for the client to.
    std::string afterConnack;
    bool closeAfterRaw = false;
};

// An MQTT server on a loopback address (plain or TLS) for what a real broker cannot be made to
// do: any CONNACK code, silence, broken packets. It serves one connection at a time; the n-th
// connection follows the n-th script (the last one for every later connection), records its
// CONNECT and answers SUBSCRIBE, PINGREQ and QoS 1 PUBLISH as the script says.
class ScriptedMqttServer {
public:
    struct Tls {
        std::filesystem::path certificateFile;
        std::filesystem::path keyFile;
    };

    // `bindAddress`: any of 127.0.0.0/8, which Linux serves on the loopback device without set-up;
    // another than 127.0.0.1 is a host that the emulator's certificate does not name.
    explicit ScriptedMqttServer(std::vector<ServerScript> scripts,
                                std::optional<Tls> tls = std::nullopt,
                                const std::string& bindAddress = "127.0.0.1");
    ~ScriptedMqttServer();
    ScriptedMqttServer(const ScriptedMqttServer&) = delete;
    ScriptedMqttServer& operator=(const ScriptedMqttServer&) = delete;

    int port() const { return m_port; }
    std::vector<ConnectRecord> connects() const;
    int pingRequests() const;
    // Waits until `count` CONNECTs came in; false after the bound. On the GUI thread the main
    // queue runs meanwhile: a TLS client prepares its context there before it connects.
    [[nodiscard]] bool waitForConnects(std::size_t count,
                                       std::chrono::milliseconds bound = std::chrono::seconds(20));

private:
    class Peer;
    void serve();
    void serveOne(Peer& peer, const ServerScript& script);

    std::vector<ServerScript> m_scripts;
    SSL_CTX* m_context = nullptr;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<ConnectRecord> m_connects;
    int m_pings = 0;
    std::thread m_thread;
};

}  // namespace mqtt::testing
