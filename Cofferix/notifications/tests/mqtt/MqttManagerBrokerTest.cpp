// The manager over the real client against a broker of the case's own.
#include <gtest/gtest.h>

#include "BrokerCase.h"
#include "dispatch/testing/MainLoop.h"
#include "notifications/mqtt/EventHandling.h"
#include "rx/DisposeBag.h"

using namespace cofferix;
using dispatch::testing::runMainUntil;
using notificationtest::BrokerCase;

namespace {

// Runs the real manager and client against a broker of the case's own and checks what is
// subscribed, acknowledged, dropped and refused. Most cases start from `connected()`, which
// returns once the subscription is confirmed, and then pump the main loop until a log line or an
// acknowledgement appears. Evidence comes from two sides: the manager's captured log and the
// broker's own log, where the client shows up under its app user uid. The publisher has to be
// started before a case publishes, since it also collects the acknowledgements.
class MqttManagerBroker : public notificationtest::BrokerFixture {
protected:
    // Connected and subscribed; counts the accepted connections.
    std::shared_ptr<MqttManager> connected(
        std::optional<QString> shortVersion = QStringLiteral("3.2.1")) {
        auto manager = m_case->manager(m_log.logger(), std::move(shortVersion));
        // Subscribed before connect(), so the first accepted change cannot be missed.
        m_bag.insert(manager->connectionChanges().subscribe(
            [this](MqttConnectionChange change) { m_changes.push_back(change); }));
        m_case->configure(*manager);
        manager->connect();
        // Waits for the subscription and not just for the CONNACK, so that an event published
        // afterwards finds its topic subscribed. EXPECT is used because ASSERT needs a void
        // function; after a timeout the case still goes on with the returned manager.
        EXPECT_TRUE(runMainUntil([&] {
            return m_log.count("MQTT: didSubscribeTopics success") >= 1;
        })) << m_case->broker().log();
        return manager;
    }

    std::size_t subscribeCount(const std::string& uid) const {
        return m_case->broker().logCount("Received SUBSCRIBE from " + uid);
    }

    apitest::LogCapture m_log;
    std::vector<MqttConnectionChange> m_changes;
    // Declared last and so destroyed first: the subscriptions end before m_changes, which their
    // callbacks write to.
    rx::DisposeBag m_bag;
};

TEST_F(MqttManagerBroker, SubscribesToTheFiveTopicsAtQos1) {
    const auto manager = connected();
    const std::string uid = *manager->appUserUid();
    EXPECT_EQ(subscribeCount(uid), 1u);
    EXPECT_EQ(m_case->broker().logCount("as " + uid), 1u);
    // The fifth topic is the short version itself, "3.2.1" from the default of `connected()`.
    for (const char* topic : {"cloud_sync", "item_share", "vault_operation", "mac", "3.2.1"}) {
        EXPECT_EQ(m_case->broker().logCount(std::string("\t") + topic + " (QoS 1)"), 1u) << topic;
    }
    EXPECT_EQ(m_log.count("MQTT: connect success: true"), 1u);
    EXPECT_EQ(m_log.count("MQTT: connect ack success"), 1u);
    EXPECT_EQ(m_changes, std::vector<MqttConnectionChange>{MqttConnectionChange::accepted});
}

TEST_F(MqttManagerBroker, SubscribesToFourTopicsWithoutAVersionAndAgainOnEachConnection) {
    const auto manager = connected(std::nullopt);
    const std::string uid = *manager->appUserUid();
    // This pattern names no client or topic, so it is counted before the reconnection below, which
    // subscribes again and adds lines.
    EXPECT_EQ(m_case->broker().logCount(" (QoS 1)"), 4u) << m_case->broker().log();
    manager->mqtt().disconnect();
    // The old connection has to be reported as ended before connect() is called again.
    ASSERT_TRUE(runMainUntil([&] { return m_log.count("MQTT: disconnect ") == 1; }));
    manager->connect();
    ASSERT_TRUE(runMainUntil([&] { return m_log.count("MQTT: didSubscribeTopics success") == 2; }));
    EXPECT_EQ(subscribeCount(uid), 2u);
    EXPECT_EQ(m_changes, (std::vector<MqttConnectionChange>{MqttConnectionChange::accepted,
                                                            MqttConnectionChange::accepted}));
}

TEST_F(MqttManagerBroker, AcknowledgesAnEventOnceEachByteForByte) {
    const auto manager = connected();
    ASSERT_TRUE(m_case->startPublisher());
    std::vector<MqttMessageProtocol> messages;
    m_bag.insert(manager->messagesReceived().subscribe(
        [&](const MqttMessageProtocol& message) { messages.push_back(message); }));
    const std::string uid = *manager->appUserUid();
    m_case->publish("cloud_sync", notificationtest::eventDocument(
                                      "sync_cloud_files", R"({"locker_id":"L-1"})", "ev-1", uid));
    // A second event marks the end of the first one's acknowledgements.
    m_case->publish("cloud_sync", notificationtest::eventDocument(
                                      "sync_cloud_files", R"({"locker_id":"L-2"})", "ev-2", uid));
    ASSERT_TRUE(runMainUntil([&] { return m_case->acknowledgements().size() >= 4; }));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"delivered", R"({"message_id": "ev-1"})"},
        {"ack", R"({"message_id": "ev-1", "track_type": "processed"})"},
        {"delivered", R"({"message_id": "ev-2"})"},
        {"ack", R"({"message_id": "ev-2", "track_type": "processed"})"}};
    // The whole list is compared in order, so a repeated acknowledgement of ev-1 would show up
    // ahead of those of ev-2.
    EXPECT_EQ(m_case->acknowledgements(), expected);
    EXPECT_EQ(messages,
              (std::vector<MqttMessageProtocol>{CloudSyncMessage{"L-1"}, CloudSyncMessage{"L-2"}}));
}

TEST_F(MqttManagerBroker, DropsPayloadsThatAreNoEventAndHandlesTheNext) {
    const auto manager = connected();
    ASSERT_TRUE(m_case->startPublisher());
    // Three kinds of bad payload: text that is not JSON, a JSON shape holding bytes that cannot
    // occur in UTF-8, and a mebibyte of braces that stops being JSON at its second byte.
    m_case->publish("cloud_sync", "abc");
    m_case->publish("cloud_sync", std::string("{\"message\": \"\xff\xfe\"}"));
    m_case->publish("cloud_sync", std::string(1024 * 1024, '{'));
    m_case->publish("cloud_sync",
                    notificationtest::eventDocument("sync_cloud_files", R"({"locker_id":"L-1"})",
                                                    "ev-after", *manager->appUserUid()));
    // The valid event goes last on the same topic, so its two acknowledgements show that the three
    // payloads before it have been dealt with.
    ASSERT_TRUE(runMainUntil([&] { return m_case->acknowledgements().size() >= 2; }));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"delivered", R"({"message_id": "ev-after"})"},
        {"ack", R"({"message_id": "ev-after", "track_type": "processed"})"}};
    EXPECT_EQ(m_case->acknowledgements(), expected);
    // Every bad payload gives this line, while only "abc" and the braces also give the decoder's
    // line: 3 here, 2 below.
    EXPECT_EQ(m_log.count("MQTT: error while decoding the message"), 3u);
    // The non-UTF-8 payload never reaches the decoder.
    EXPECT_EQ(m_log.count("Error: trying to decode MqttEvent"), 2u);
    EXPECT_EQ(m_log.count("MQTT: disconnect"), 0u);
}

}  // namespace

TEST_F(MqttManagerBroker, RefusesEveryBrokerWithoutThePinnedFile) {
    const auto manager =
        m_case->manager(m_log.logger(), std::nullopt, m_case->state() / "no-such-pin.cer");
    m_case->configure(*manager);
    manager->connect();
    ASSERT_TRUE(runMainUntil([&] { return m_log.count("MQTT: disconnect ") == 1; }));
    EXPECT_EQ(m_log.count("MQTT:  failed to get certificate's path"), 1u);
    // With no pinned file the attempt ends before validation starts, and the broker never sees a
    // client sign in under the uid.
    EXPECT_EQ(m_log.count("MQTT: validating NC server's certificate"), 0u);
    EXPECT_EQ(m_case->broker().logCount("as " + *manager->appUserUid()), 0u)
        << m_case->broker().log();
}
