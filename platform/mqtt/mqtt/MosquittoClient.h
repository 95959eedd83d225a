#pragma once

#include <memory>

#include "mqtt/MqttClient.h"

namespace mqtt {

// The MQTT client over libmosquitto. Each connection gets a handle of its own (made at connect()
// with the client identifier of that moment) and a network thread that connects, then runs the
// library's loop until the connection ends; the library's own loop threads, which reconnect by
// themselves, are never used.
class MosquittoClient final : public MqttClient {
public:
    MosquittoClient();
    // Ends a connection under way and waits for its thread; a thread still in its TCP connect
    // (a host that does not answer) after a short bound is left to end by itself, unseen.
    ~MosquittoClient() override;
    MosquittoClient(const MosquittoClient&) = delete;
    MosquittoClient& operator=(const MosquittoClient&) = delete;

    void setSettings(MqttSettings settings) override;
    MqttSettings settings() const override;
    void setCallbacks(MqttCallbacks callbacks) override;
    bool connect() override;
    void disconnect() override;
    bool publish(const std::string& topic, std::string_view payload, int qos, bool retain) override;
    bool subscribe(const std::vector<std::string>& topics, int qos) override;
    ConnectionState connectionState() const override;

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

}  // namespace mqtt
