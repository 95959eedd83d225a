#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "api/testing/RecordingDoubles.h"
#include "mqtt/MosquittoClient.h"
#include "mqtt/testing/TestBroker.h"
#include "net/SSLCertificateValidator.h"
#include "notifications/mqtt/MqttManager.h"

namespace notificationtest {

inline const QString kPlatformUUID = QStringLiteral("4C4C4544-0042-3510-8052-B4C04F4E3732");
cofferix::User signedInUser();

// A scratch folder removed with the object.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A broker of the case's own, serving the emulator's certificate (pinned through broker.der),
// with the client user the manager signs in as and a publisher that keeps the acknowledgements.
class BrokerCase {
public:
    static inline const std::string kClientUser = "cx-client";
    static inline const std::string kClientPassword = "client-pw-5e2b";

    // Empty without the emulator's state (then the case skips).
    static std::unique_ptr<BrokerCase> make();
    ~BrokerCase();

    mqtt::testing::TestBroker& broker() { return *m_broker; }
    const std::filesystem::path& state() const { return m_state; }
    std::filesystem::path pinnedCertificate() const { return m_state / "broker.der"; }
    std::string endpoint() const;

    // A manager over a fresh client, for the signed-in user of this file.
    std::shared_ptr<cofferix::MqttManager> manager(
        vexo::Logger& logger, std::optional<QString> shortVersion = QStringLiteral("3.2.1"),
        std::filesystem::path pinned = {});
    // configure() with this broker's endpoint and credentials.
    void configure(cofferix::MqttManager& manager) const;

    // The publisher: connected and subscribed to "delivered" and "ack" once this returns true.
    [[nodiscard]] bool startPublisher();
    void publish(const std::string& topic, const std::string& payload);
    // The acknowledgements seen so far, as topic and payload.
    std::vector<std::pair<std::string, std::string>> acknowledgements() const;

private:
    BrokerCase() = default;

    std::filesystem::path m_state;
    Scratch m_folder;
    std::unique_ptr<mqtt::testing::TestBroker> m_broker;
    std::vector<std::pair<std::string, std::string>> m_acks;
    std::unique_ptr<cofferix::net::SSLCertificateValidator> m_validator;
    std::unique_ptr<mqtt::MosquittoClient> m_publisher;
    bool m_publisherSubscribed = false;
    int m_publisherConnacks = 0;
    std::vector<std::shared_ptr<mqtt::MqttClient>> m_clients;
};

// Skips without the emulator's state; else a broker of the case's own that is ready.
class BrokerFixture : public ::testing::Test {
protected:
    void SetUp() override;

    std::unique_ptr<BrokerCase> m_case;
};

// The server's event document for this file's user, or another target.
std::string eventDocument(const std::string& type, const std::string& attributesJson,
                          const std::string& messageId, const std::string& targetUid);

}  // namespace notificationtest
