// The client against a scripted server: what a real broker cannot be made to answer.
#include <gtest/gtest.h>

#include <functional>

#include "MqttTestSupport.h"
#include "mqtt/MosquittoClient.h"
#include "mqtt/testing/ScriptedMqttServer.h"
#include "mqtt/testing/TestBroker.h"

using mqtt::ConnectionState;
using mqtt::MosquittoClient;
using mqtt::MqttSettings;
using mqtt::testing::ScriptedMqttServer;
using mqtt::testing::ServerScript;
using mqtttest::Events;
using mqtttest::waitFor;

namespace {

// Plain TCP unless a test sets `tls` itself, so most tests here need no certificates and no
// preparation callback.
MqttSettings scriptedSettings(int port, int keepAlive = 60) {
    return MqttSettings{.host = "127.0.0.1",
                        .port = port,
                        .clientIdentifier = "cx-scripted-client",
                        .username = "scripted-user",
                        .password = "scripted-password",
                        .tls = false,
                        .keepAliveSeconds = keepAlive};
}

// A client with its recorded events; the events outlive the client.
struct ScriptedClient {
    // The callbacks keep references to both members, so the object has to stay where it was built.
    // The tests hold it as a local and do not move it.
    explicit ScriptedClient(const MqttSettings& settings) {
        client.setSettings(settings);
        client.setCallbacks(mqtttest::recordInto(events, client));
    }
    // `count` is the total since the object was made, so a second disconnection would have to be
    // awaited with 2.
    bool waitDisconnected(std::size_t count = 1) {
        return waitFor([&] { return events.disconnections.size() >= count; });
    }
    Events events;
    MosquittoClient client;
};

class MqttClientScriptedConnack : public ::testing::TestWithParam<int> {};

// One body serves acceptance and refusal; `code == 0` decides which end is expected. For 0 the
// test asks for the end: requested is true and there is no error. For 5 the client ends by itself:
// requested is false and an error is set.
TEST_P(MqttClientScriptedConnack, EachReturnCodeReachesTheCallback) {
    const int code = GetParam();
    ScriptedMqttServer server({ServerScript{.connackCode = code}});
    ScriptedClient scripted(scriptedSettings(server.port()));
    ASSERT_TRUE(scripted.client.connect());
    ASSERT_TRUE(waitFor([&] { return !scripted.events.connacks.empty(); }));
    EXPECT_EQ(scripted.events.connacks, std::vector<int>{code});
    // An accepted connection stays open until it is told to end, so without this disconnect() the
    // wait below would run into its bound.
    if (code == 0) {
        EXPECT_EQ(scripted.client.connectionState(), ConnectionState::connected);
        scripted.client.disconnect();
    }
    ASSERT_TRUE(scripted.waitDisconnected());
    // A refusal ends the connection by itself: not asked for, with the refusal's text.
    EXPECT_EQ(scripted.events.disconnections[0].requested, code == 0);
    EXPECT_EQ(scripted.events.disconnections[0].error.has_value(), code != 0);
    EXPECT_EQ(scripted.client.connectionState(), ConnectionState::disconnected);
    EXPECT_FALSE(scripted.events.offMainThread);
}

INSTANTIATE_TEST_SUITE_P(Codes, MqttClientScriptedConnack, ::testing::Range(0, 7));

class MqttClientScriptedConnect : public ::testing::TestWithParam<int> {};

TEST_P(MqttClientScriptedConnect, CarriesTheConfiguredIdentifierUserAndKeepAlive) {
    ScriptedMqttServer server({ServerScript{}});
    ScriptedClient scripted(scriptedSettings(server.port(), GetParam()));
    ASSERT_TRUE(scripted.client.connect());
    // Called on the main thread, this runs the main loop while it waits, so the client's callbacks
    // go on being served.
    ASSERT_TRUE(server.waitForConnects(1));
    // connects() returns a copy, so the checks below read a record the server's thread cannot
    // touch.
    const auto connect = server.connects().at(0);
    EXPECT_EQ(connect.protocolName, "MQTT");
    EXPECT_EQ(connect.protocolLevel, 4);  // 3.1.1
    EXPECT_TRUE(connect.cleanSession);
    EXPECT_FALSE(connect.hasWill);
    EXPECT_EQ(connect.keepAliveSeconds, GetParam());
    EXPECT_EQ(connect.clientIdentifier, "cx-scripted-client");
    EXPECT_EQ(connect.username, "scripted-user");
    EXPECT_EQ(connect.password, "scripted-password");
}

// With 0 keep-alive is off, and the CONNECT must carry that 0 rather than a default of the
// library.
INSTANTIATE_TEST_SUITE_P(KeepAlive, MqttClientScriptedConnect, ::testing::Values(0, 60));

TEST(MqttClientScripted, OverTlsTheConnectFollowsTheHandshakeThePreparationAllowed) {
    const auto state = mqtt::testing::emulatorStateFolder();
    if (!state) {
        GTEST_SKIP() << "no emulator info (run through ctest, which starts the emulator)";
    }
    // The server presents the very certificate that the client's context is made to trust below.
    ScriptedMqttServer server({ServerScript{}}, ScriptedMqttServer::Tls{*state / "server.pem",
                                                                        *state / "server-key.pem"});
    MqttSettings settings = scriptedSettings(server.port());
    settings.tls = true;
    // The events and `state` are declared before the client and so outlive it; the callbacks refer
    // to both.
    Events events;
    MosquittoClient client;
    client.setSettings(settings);
    client.setCallbacks(mqtttest::recordInto(events, client, [&](SSL_CTX* context) {
        return mqtttest::trustOnly(context, *state / "server.pem");
    }));
    ASSERT_TRUE(client.connect());
    ASSERT_TRUE(waitFor([&] { return !events.connacks.empty(); }));
    EXPECT_EQ(events.connacks, std::vector<int>{0});
    EXPECT_EQ(events.tlsPreparations, 1);
    // The server stores the CONNECT before it writes the CONNACK, so once the acknowledgement has
    // been seen the record is there and needs no wait of its own.
    ASSERT_EQ(server.connects().size(), 1U);
    EXPECT_EQ(server.connects()[0].password, "scripted-password");
}

TEST(MqttClientScripted, AServerSilentOnPingsIsALostConnection) {
    ScriptedMqttServer server({ServerScript{.answerPings = false}});
    // The smallest keep-alive the library sends; the loss shows within twice that.
    ScriptedClient scripted(scriptedSettings(server.port(), 5));
    ASSERT_TRUE(scripted.client.connect());
    ASSERT_TRUE(waitFor([&] { return !scripted.events.connacks.empty(); }));
    ASSERT_TRUE(scripted.waitDisconnected());
    EXPECT_FALSE(scripted.events.disconnections[0].requested);
    EXPECT_EQ(scripted.events.disconnections[0].error,
              "The server did not answer within the keep-alive.");
    // The server counts a ping before it decides whether to answer, so the count shows that the
    // client did ask and was met with silence.
    EXPECT_GE(server.pingRequests(), 1);
}

TEST(MqttClientScripted, ARefusedTopicOfTheSubackIsReportedAsFailed) {
    // The server grants the QoS asked for unless a topic is listed here, so the SUBACK's codes are
    // 1, 0x80, 1 in the order of the topics. The client has to match them to the topics by
    // position.
    ScriptedMqttServer server({ServerScript{.subscribeCodes = {{"item_share", 0x80}}}});
    ScriptedClient scripted(scriptedSettings(server.port()));
    ASSERT_TRUE(scripted.client.connect());
    ASSERT_TRUE(waitFor([&] { return !scripted.events.connacks.empty(); }));
    ASSERT_TRUE(scripted.client.subscribe({"cloud_sync", "item_share", "mac"}, 1));
    ASSERT_TRUE(waitFor([&] { return !scripted.events.subscriptions.empty(); }));
    const auto& subscription = scripted.events.subscriptions[0];
    EXPECT_EQ(subscription.successful, (std::map<std::string, int>{{"cloud_sync", 1}, {"mac", 1}}));
    EXPECT_EQ(subscription.failed, std::vector<std::string>{"item_share"});
}

TEST(MqttClientScripted, NothingListeningIsAFailedAttemptNotAConnack) {
    // The port was free when it was asked for and no server is started on it, so the TCP connect
    // is refused by the system.
    ScriptedClient scripted(scriptedSettings(mqtt::testing::freeLoopbackPort()));
    ASSERT_TRUE(scripted.client.connect());
    ASSERT_TRUE(scripted.waitDisconnected());
    EXPECT_TRUE(scripted.events.connacks.empty());
    EXPECT_FALSE(scripted.events.disconnections[0].requested);
    // This is the system's text for the failed connect, not one of the MQTT refusals, whose texts
    // come with a CONNACK.
    EXPECT_EQ(scripted.events.disconnections[0].error, "Connection refused");
    EXPECT_EQ(scripted.client.connectionState(), ConnectionState::disconnected);
}

TEST(MqttClientScripted, ConnectStartsNothingWithoutHostPortOrWhileConnecting) {
    // Without a CONNACK code the server reads the CONNECT and stays silent. That holds the client
    // in `connecting` for as long as the test needs it there.
    ScriptedMqttServer server({ServerScript{.connackCode = std::nullopt}});
    const MqttSettings good = scriptedSettings(server.port());
    // Each entry spoils one field of settings that are otherwise good, so a connect() that returns
    // false can be put down to that field.
    const std::vector<std::pair<const char*, std::function<void(MqttSettings&)>>> spoilers = {
        {"no host", [](MqttSettings& s) { s.host.clear(); }},
        {"no port", [](MqttSettings& s) { s.port = 0; }},
        {"no client identifier", [](MqttSettings& s) { s.clientIdentifier.clear(); }},
        // the library sends no keep-alive from 1 to 4 s
        {"keep-alive 2 s", [](MqttSettings& s) { s.keepAliveSeconds = 2; }},
    };
    for (const auto& [name, spoil] : spoilers) {
        MqttSettings settings = good;
        spoil(settings);
        ScriptedClient scripted(settings);
        EXPECT_FALSE(scripted.client.connect()) << name;
        EXPECT_EQ(scripted.client.connectionState(), ConnectionState::disconnected) << name;
    }
    // The good settings connect against the same server, which shows that the refusals above came
    // from the spoiled fields.
    ScriptedClient scripted(good);
    ASSERT_TRUE(scripted.client.connect());
    EXPECT_EQ(scripted.client.connectionState(), ConnectionState::connecting);
    EXPECT_FALSE(scripted.client.connect());
    // The CONNECT is awaited first so that the disconnect() below ends an attempt that has reached
    // the server, not one that has yet to start.
    ASSERT_TRUE(server.waitForConnects(1));
    scripted.client.disconnect();
    ASSERT_TRUE(scripted.waitDisconnected());
    EXPECT_TRUE(scripted.events.disconnections[0].requested);
    EXPECT_TRUE(scripted.events.connacks.empty());
    EXPECT_EQ(server.connects().size(), 1U);
}

const std::string kProtocolError =
    "A network protocol error occurred when communicating with the broker.";

// One broken answer and the outcome expected of it. `bytes` go out raw right after an accepting
// CONNACK; `closeAfter` makes the server hang up after them, otherwise it keeps the connection
// open and the client has to end it on its own.
struct BrokenPacket {
    const char* name;
    // A std::string made with an explicit length, because the packets contain zero bytes.
    std::string bytes;
    bool closeAfter;
    std::string error;
    // gtest finds this through the argument's type and prints the name in its messages instead of
    // the raw bytes.
    friend void PrintTo(const BrokenPacket& packet, std::ostream* out) { *out << packet.name; }
};

class MqttClientScriptedBroken : public ::testing::TestWithParam<BrokenPacket> {};

TEST_P(MqttClientScriptedBroken, EndsTheConnectionWithAnErrorAndTheNextConnectWorks) {
    // The first connection gets the broken packet, the second the default script, which accepts
    // and behaves. One client object goes through both, so anything left over from the failure
    // would show in the second.
    ScriptedMqttServer server(
        {ServerScript{.afterConnack = GetParam().bytes, .closeAfterRaw = GetParam().closeAfter},
         ServerScript{}});
    ScriptedClient scripted(scriptedSettings(server.port()));
    ASSERT_TRUE(scripted.client.connect());
    ASSERT_TRUE(scripted.waitDisconnected());
    EXPECT_FALSE(scripted.events.disconnections[0].requested);
    EXPECT_EQ(scripted.events.disconnections[0].error, GetParam().error);

    ASSERT_TRUE(scripted.client.connect());
    // The first connection was accepted before its broken packet, so its CONNACK counts as one of
    // the two.
    ASSERT_TRUE(waitFor([&] { return scripted.events.connacks.size() == 2; }));
    EXPECT_EQ(scripted.events.connacks[1], 0);
    EXPECT_EQ(scripted.client.connectionState(), ConnectionState::connected);
}

// The lengths passed to the strings are part of the cases. In the first, 6 keeps the two header
// bytes and 00 03 't' 'o', so 4 of the 10 announced bytes arrive. In the last, the literal is
// split because "\x10ab" would be read as one hex escape. The final lambda turns the names into
// test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Packets, MqttClientScriptedBroken,
    ::testing::Values(
        // a PUBLISH of 10 bytes cut after 4
        BrokenPacket{"ClosedMidPacket", std::string("\x30\x0a\x00\x03top", 6), true,
                     "The server closed the connection."},
        // packet type 0 is reserved
        BrokenPacket{"ReservedPacketType", std::string("\x00\x00", 2), false, kProtocolError},
        // a remaining length of five digits
        BrokenPacket{"LengthTooLong", std::string("\x30\xff\xff\xff\xff\x01", 6), false,
                     kProtocolError},
        // a topic of 16 bytes in a packet of 4
        BrokenPacket{"TopicLongerThanItsPacket",
                     std::string("\x30\x04\x00\x10"
                                 "ab",
                                 6),
                     false, kProtocolError}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
