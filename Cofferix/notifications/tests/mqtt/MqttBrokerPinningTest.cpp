// The manager's pin against servers that must be refused inside the handshake, before any byte
// of MQTT.
#include <gtest/gtest.h>

#include <QFile>
#include <QSslCertificate>

#include "BrokerCase.h"
#include "dispatch/testing/MainLoop.h"
#include "mqtt/testing/ScriptedMqttServer.h"

using namespace cofferix;
using dispatch::testing::runMainUntil;
using mqtt::testing::ScriptedMqttServer;
using mqtt::testing::ServerScript;

namespace {

struct PinningCase {
    const char* name;
    // The pinned file: the broker's own certificate, or a DER copy of this PEM of the state folder.
    const char* pinnedPem;
    // Where the server listens and the client connects.
    const char* host;
};

const PinningCase kPinningCases[] = {
    // A chain without the pin: the emulator's chain, pinned to a CA that did not sign it.
    {"anotherCa", "other-ca.pem", "127.0.0.1"},
    // The pinned certificate itself, served by a host it does not name.
    {"anotherHost", nullptr, "127.0.0.2"},
};

bool writeDerCopy(const std::filesystem::path& pem, const std::filesystem::path& der) {
    const auto certificates = QSslCertificate::fromPath(QString::fromStdString(pem.string()));
    QFile out(QString::fromStdString(der.string()));
    return certificates.size() == 1 && out.open(QIODevice::WriteOnly) &&
           out.write(certificates.front().toDer()) > 0;
}

class MqttBrokerPinning : public notificationtest::BrokerFixture,
                          public ::testing::WithParamInterface<PinningCase> {
protected:
    apitest::LogCapture m_log;
    notificationtest::Scratch m_scratch;
};

TEST_P(MqttBrokerPinning, RefusesTheServerBeforeItsConnect) {
    const PinningCase& row = GetParam();
    std::filesystem::path pin = m_case->pinnedCertificate();
    if (row.pinnedPem != nullptr) {
        pin = m_scratch.path() / "pin.cer";
        ASSERT_TRUE(writeDerCopy(m_case->state() / row.pinnedPem, pin));
    }
    ScriptedMqttServer server(
        {ServerScript{}},
        ScriptedMqttServer::Tls{m_case->state() / "server.pem", m_case->state() / "server-key.pem"},
        row.host);
    ASSERT_NE(server.port(), 0) << "cannot listen on " << row.host;
    const auto manager = m_case->manager(m_log.logger(), std::nullopt, pin);
    manager->configure(QUrl(QStringLiteral("mqtts://%1:%2").arg(row.host).arg(server.port())),
                       *manager->appUserUid(), notificationtest::BrokerCase::kClientUser,
                       notificationtest::BrokerCase::kClientPassword);
    manager->connect();
    ASSERT_TRUE(runMainUntil([&] { return m_log.count("MQTT: disconnect ") == 1; }))
        << ::testing::PrintToString(m_log.lines());
    EXPECT_EQ(m_log.count("MQTT: validating NC server's certificate"), 1u);
    EXPECT_EQ(m_log.count("No remote certificate matches locally pinned certificate") +
                  m_log.count("SecTrustEvaluateAsync failed with result: "),
              1u)
        << ::testing::PrintToString(m_log.lines());
    EXPECT_EQ(m_log.count("Certificate validation successful"), 0u);
    EXPECT_EQ(m_log.count("MQTT: connect ack"), 0u);
    EXPECT_TRUE(server.connects().empty());
}

INSTANTIATE_TEST_SUITE_P(Servers, MqttBrokerPinning, ::testing::ValuesIn(kPinningCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
