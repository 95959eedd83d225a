// The client against Debian's mosquitto: TLS with the emulator's certificate, password and ACL
// files, a TLS context that pins the broker's certificate.
#include <gtest/gtest.h>

#include <memory>

#include "MqttTestSupport.h"
#include "mqtt/MosquittoClient.h"
#include "mqtt/testing/TestBroker.h"

using mqtt::ConnectionState;
using mqtt::MosquittoClient;
using mqtt::MqttSettings;
using mqtt::testing::TestBroker;
using mqtttest::Events;
using mqtttest::waitFor;

namespace {

const std::string kClientPassword = "client-pw-7c1f";
const std::string kPublisherPassword = "publisher-pw-29ad";

// Each test gets its own folder and its own broker. Members are destroyed in reverse order of
// declaration, so m_broker goes before the m_folder it was given, and the clients a test holds as
// locals go before both.
class MqttClientBroker : public ::testing::Test {
protected:
    // A skip or a failed ASSERT here returns from SetUp with m_broker possibly still null; gtest
    // then does not run the test's body, so the tests use m_broker without checking it.
    void SetUp() override {
        const auto state = mqtt::testing::emulatorStateFolder();
        if (!state) {
            GTEST_SKIP() << "no emulator info (run through ctest, which starts the emulator)";
        }
        m_state = *state;
        // The path is empty when the folder could not be made, and the broker must not be started
        // without one.
        ASSERT_FALSE(m_folder.path().empty());
        // cx-client may read every topic but write just "delivered" and "ack", so a test that
        // publishes to another topic has to log in as cx-publisher.
        m_broker = std::make_unique<TestBroker>(mqtt::testing::TestBrokerConfig{
            .folder = m_folder.path(),
            .certificateFile = m_state / "server.pem",
            .keyFile = m_state / "server-key.pem",
            .users = {{"cx-client", kClientPassword}, {"cx-publisher", kPublisherPassword}},
            .acl = "user cx-client\ntopic read #\ntopic write delivered\ntopic write ack\n"
                   "user cx-publisher\ntopic readwrite #\n"});
        ASSERT_TRUE(m_broker->ready()) << m_broker->log();
    }

    // Clients alive together need different identifiers: under MQTT a second connection with the
    // same identifier makes the broker close the first.
    MqttSettings settings(const std::string& identifier, const std::string& user = "cx-client",
                          const std::string& password = kClientPassword) const {
        return MqttSettings{.host = "127.0.0.1",
                            .port = m_broker->port(),
                            .clientIdentifier = identifier,
                            .username = user,
                            .password = password,
                            .tls = true,
                            .keepAliveSeconds = 60};
    }

    // A client whose context trusts only `pem`: the broker's own certificate, by default.
    struct Client {
        Events events;
        MosquittoClient client;
    };
    // The client is built on the heap because the callbacks keep references to its events and its
    // MosquittoClient. Moving the unique_ptr leaves both at their address.
    std::unique_ptr<Client> client(const MqttSettings& settings,
                                   std::filesystem::path pem = {}) const {
        auto made = std::make_unique<Client>();
        if (pem.empty()) {
            pem = m_state / "server.pem";
        }
        made->client.setSettings(settings);
        // The lambda copies `pem`, since it runs during a later connect(), when this function has
        // returned.
        made->client.setCallbacks(mqtttest::recordInto(
            made->events, made->client,
            [pem](SSL_CTX* context) { return mqtttest::trustOnly(context, pem); }));
        return made;
    }

    // `count` is the total of CONNACKs since the client was made, not since the last connect(),
    // and the code checked is that of the latest one. A second connection therefore has to ask for
    // 2; with 1 the first CONNACK would satisfy it at once.
    static bool accepted(Client& c, std::size_t count = 1) {
        return waitFor([&] { return c.events.connacks.size() >= count; }) &&
               c.events.connacks.back() == 0;
    }

    std::filesystem::path m_state;
    mqtttest::ScratchFolder m_folder;
    std::unique_ptr<TestBroker> m_broker;
};

TEST_F(MqttClientBroker, TheStateGoesThroughAConnectionAndBack) {
    auto c = client(settings("cx-states"));
    EXPECT_EQ(c->client.connectionState(), ConnectionState::disconnected);
    ASSERT_TRUE(c->client.connect());
    // Connected only once the main queue has prepared the TLS context and the CONNACK is in.
    EXPECT_EQ(c->client.connectionState(), ConnectionState::connecting);
    ASSERT_TRUE(accepted(*c));
    EXPECT_EQ(c->client.connectionState(), ConnectionState::connected);
    // The end is reported through the main queue, so the test has to run the main loop before it
    // can look at the disconnection.
    c->client.disconnect();
    ASSERT_TRUE(waitFor([&] { return !c->events.disconnections.empty(); }));
    EXPECT_TRUE(c->events.disconnections[0].requested);
    EXPECT_FALSE(c->events.disconnections[0].error.has_value());
    using State = std::pair<char, ConnectionState>;
    // The states were read inside the callbacks, so this also checks that the client changes its
    // state before it calls back: a handler of the CONNACK may already publish or subscribe.
    EXPECT_EQ(c->events.states, (std::vector<State>{{'a', ConnectionState::connected},
                                                    {'d', ConnectionState::disconnected}}));
    EXPECT_EQ(c->events.tlsPreparations, 1);
}

// Five topics go out in one SUBSCRIBE and must come back in one SUBACK report, as a map of topic
// to granted QoS with nothing refused.
TEST_F(MqttClientBroker, OneSubscribeOfFiveTopicsGrantsEachAtQos1) {
    auto c = client(settings("cx-five"));
    ASSERT_TRUE(c->client.connect());
    ASSERT_TRUE(accepted(*c));
    const std::vector<std::string> topics = {"cloud_sync", "item_share", "vault_operation", "mac",
                                             "3.2.1"};
    ASSERT_TRUE(c->client.subscribe(topics, 1));
    ASSERT_TRUE(waitFor([&] { return !c->events.subscriptions.empty(); }));
    ASSERT_EQ(c->events.subscriptions.size(), 1U);
    std::map<std::string, int> expected;
    for (const auto& topic : topics) {
        expected[topic] = 1;
    }
    EXPECT_EQ(c->events.subscriptions[0].successful, expected);
    EXPECT_TRUE(c->events.subscriptions[0].failed.empty());
}

TEST_F(MqttClientBroker, AQos1PublishReachesASecondClientByteForByteOnTheMainThread) {
    auto subscriber = client(settings("cx-subscriber"));
    auto publisher = client(settings("cx-publisher-1", "cx-publisher", kPublisherPassword));
    ASSERT_TRUE(subscriber->client.connect());
    ASSERT_TRUE(publisher->client.connect());
    ASSERT_TRUE(accepted(*subscriber));
    ASSERT_TRUE(accepted(*publisher));
    // The SUBACK has to be in before the publish: the message is not retained, so a broker that
    // got it ahead of the subscription would drop it for this client.
    ASSERT_TRUE(subscriber->client.subscribe({"item_share"}, 1));
    ASSERT_TRUE(waitFor([&] { return !subscriber->events.subscriptions.empty(); }));

    // The length is given because the text holds a zero byte: 8 bytes of JSON, then 00, ff, a line
    // feed, c3 and 28 make 13. Without it the string would end after the 8. The bytes after the
    // JSON are not valid UTF-8, so handling the payload as text anywhere would show.
    const std::string payload("{\"a\": 1}\x00\xff\n\xc3\x28", 13);
    ASSERT_TRUE(publisher->client.publish("item_share", payload, 1, false));
    ASSERT_TRUE(waitFor([&] { return !subscriber->events.messages.empty(); }));
    const auto& message = subscriber->events.messages[0];
    EXPECT_EQ(message.topic, "item_share");
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(message.payload.data()), message.payload.size()),
        payload);
    // The flag is sticky over all recorded callbacks, so one look at the end covers the
    // acknowledgement, the subscription and the message.
    EXPECT_FALSE(subscriber->events.offMainThread);
    EXPECT_FALSE(publisher->events.offMainThread);
}

TEST_F(MqttClientBroker, AWrongPasswordGetsConnack5FromTheBroker) {
    auto c = client(settings("cx-wrong", "cx-client", "not-the-password"));
    ASSERT_TRUE(c->client.connect());
    // Waiting for the disconnection is enough to see the CONNACK too, because a refusal calls
    // connectAcknowledged first.
    ASSERT_TRUE(waitFor([&] { return !c->events.disconnections.empty(); }));
    EXPECT_EQ(c->events.connacks, std::vector<int>{5});
    EXPECT_FALSE(c->events.disconnections[0].requested);
    EXPECT_EQ(c->events.disconnections[0].error, "Connection Refused: not authorised.");
    EXPECT_EQ(c->client.connectionState(), ConnectionState::disconnected);
}

TEST_F(MqttClientBroker, ABrokerThatStopsIsALostConnectionAndOnceBackItAcceptsAgain) {
    auto c = client(settings("cx-restart"));
    ASSERT_TRUE(c->client.connect());
    ASSERT_TRUE(accepted(*c));
    m_broker->stop();
    ASSERT_TRUE(waitFor([&] { return !c->events.disconnections.empty(); }));
    EXPECT_FALSE(c->events.disconnections[0].requested);
    EXPECT_EQ(c->events.disconnections[0].error, "The connection was lost.");
    EXPECT_EQ(c->client.connectionState(), ConnectionState::disconnected);

    ASSERT_TRUE(m_broker->start());
    ASSERT_TRUE(m_broker->ready());
    // The client keeps its settings, port included, so the restarted broker is reached only if it
    // listens on the same port. Nothing reconnects until this call.
    ASSERT_TRUE(c->client.connect());
    // The first connection's CONNACK is still recorded, hence the count of 2.
    EXPECT_TRUE(accepted(*c, 2));
}

// A stop right after ready() meets the broker before its main loop, where it drops a SIGTERM;
// the stop must end it all the same (a test's tear-down hung there).
TEST_F(MqttClientBroker, StopsABrokerThatWasJustReady) {
    // Whether the stop meets that moment is a matter of timing, so it is tried 20 times; the first
    // round stops the broker that SetUp has just seen ready.
    for (int round = 0; round < 20; ++round) {
        m_broker->stop();
        ASSERT_TRUE(m_broker->start());
        ASSERT_TRUE(m_broker->ready()) << m_broker->log();
    }
    m_broker->stop();
    EXPECT_FALSE(mqtt::testing::acceptsOnLoopback(m_broker->port()));
}

// The preparation itself succeeds here: it loads a certificate that does not vouch for the
// broker's, and the handshake then fails on verification. That is why tlsPreparations is 1
// although the connection never came up.
TEST_F(MqttClientBroker, AContextThatRefusesTheChainSendsNoConnect) {
    auto c = client(settings("cx-refused"), m_state / "other-ca.pem");
    ASSERT_TRUE(c->client.connect());
    ASSERT_TRUE(waitFor([&] { return !c->events.disconnections.empty(); }));
    EXPECT_FALSE(c->events.disconnections[0].requested);
    EXPECT_EQ(c->events.disconnections[0].error,
              "The TLS handshake failed: certificate verify failed.");
    EXPECT_TRUE(c->events.connacks.empty());
    EXPECT_EQ(c->events.tlsPreparations, 1);
    // With the broker stopped, its log can no longer grow between the counts below.
    m_broker->stop();
    EXPECT_EQ(m_broker->logCount("Received CONNECT"), 0U) << m_broker->log();
    EXPECT_EQ(m_broker->logCount("New client connected"), 0U) << m_broker->log();
}

}  // namespace
