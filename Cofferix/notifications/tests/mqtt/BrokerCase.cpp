/*
 * Runs a TLS MQTT broker for one test, using the emulator's certificate, and connects both sides
 * of the conversation to it. BrokerCase::make starts the broker, `manager` and `configure` set up
 * the application's side, and startPublisher connects a second client that plays the service. That
 * client sends events and collects what arrives on "delivered" and "ack". The state is shared
 * through the case object, whose callbacks hold a bare pointer to it, so the clients must go
 * before the rest.
 */
#include "BrokerCase.h"

#include <nlohmann/json.hpp>
#include <random>

#include "dispatch/GlobalQueue.h"
#include "dispatch/testing/MainLoop.h"

namespace notificationtest {

namespace {
const std::string kPublisherUser = "cx-publisher";
const std::string kPublisherPassword = "publisher-pw-91c4";
}  // namespace

cofferix::User signedInUser() {
    cofferix::User user;
    user.id = 42;
    user.email = "me@example.com";
    return user;
}

Scratch::Scratch() {
    std::random_device random;
    // Two random numbers make a clash between test processes running at the same time unlikely.
    m_path = std::filesystem::temp_directory_path() /
             ("cx-notifications-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(m_path);
}

Scratch::~Scratch() {
    std::error_code ignored;
    // The overload with an error code reports failures instead of throwing, which matters in a
    // destructor.
    std::filesystem::remove_all(m_path, ignored);
}

// Gives null when the emulator's state folder is not known, as its certificate and key are needed
// for the broker. BrokerFixture turns that into a skipped test.
std::unique_ptr<BrokerCase> BrokerCase::make() {
    const auto state = mqtt::testing::emulatorStateFolder();
    if (!state) {
        return nullptr;
    }
    std::unique_ptr<BrokerCase> made(new BrokerCase());
    made->m_state = *state;
    // The access list lets the client read every topic but write only to "delivered" and "ack";
    // the publisher may do both everywhere.
    made->m_broker = std::make_unique<mqtt::testing::TestBroker>(mqtt::testing::TestBrokerConfig{
        .folder = made->m_folder.path(),
        .certificateFile = *state / "server.pem",
        .keyFile = *state / "server-key.pem",
        .users = {{kClientUser, kClientPassword}, {kPublisherUser, kPublisherPassword}},
        .acl = "user " + kClientUser + "\ntopic read #\ntopic write delivered\ntopic write ack\n" +
               "user " + kPublisherUser + "\ntopic readwrite #\n"});
    return made;
}

BrokerCase::~BrokerCase() {
    // The clients first: none of their callbacks may reach the case once it goes.
    m_publisher.reset();
    m_clients.clear();
    m_broker.reset();
}

std::string BrokerCase::endpoint() const {
    return "mqtts://127.0.0.1:" + std::to_string(m_broker->port());
}

// An empty `pinned` means the case's own certificate; a test can pass another path to pin
// something else.
std::shared_ptr<cofferix::MqttManager> BrokerCase::manager(vexo::Logger& logger,
                                                           std::optional<QString> shortVersion,
                                                           std::filesystem::path pinned) {
    if (pinned.empty()) {
        pinned = pinnedCertificate();
    }
    auto client = std::make_shared<mqtt::MosquittoClient>();
    // The case keeps its own reference, so a client can outlast its manager until the destructor
    // clears the list.
    m_clients.push_back(client);
    return cofferix::MqttManager::create(
        {.client = client,
         .currentUser = [] { return std::optional<cofferix::User>(signedInUser()); },
         .platformUUID = [] { return std::optional<QString>(kPlatformUUID); },
         .shortVersion = std::move(shortVersion),
         .pinnedCertificatePath = [pinned] { return pinned; },
         .logger = &logger});
}

void BrokerCase::configure(cofferix::MqttManager& manager) const {
    // The manager must already have an app user uid, as it is dereferenced without a check.
    manager.configure(QUrl(QString::fromStdString(endpoint())), *manager.appUserUid(), kClientUser,
                      kClientPassword);
}

bool BrokerCase::startPublisher() {
    m_validator = std::make_unique<cofferix::net::SSLCertificateValidator>(
        dispatch::globalQueue(dispatch::QoS::Background));
    m_publisher = std::make_unique<mqtt::MosquittoClient>();
    m_publisher->setSettings({.host = "127.0.0.1",
                              .port = m_broker->port(),
                              .clientIdentifier = "cx-publisher-case",
                              .username = kPublisherUser,
                              .password = kPublisherPassword,
                              .tls = true});
    mqtt::MqttCallbacks callbacks;
    // Subscribes only once the broker has accepted the connection, and again after each later
    // acknowledgement with code 0.
    callbacks.connectAcknowledged = [this](int code) {
        if (code == 0) {
            ++m_publisherConnacks;
            (void)m_publisher->subscribe({"delivered", "ack"}, 1);
        }
    };
    callbacks.subscribed = [this](const auto&, const auto&) { m_publisherSubscribed = true; };
    callbacks.messageReceived = [this](const std::string& topic,
                                       const std::vector<std::byte>& payload, int) {
        m_acks.emplace_back(
            topic, std::string(reinterpret_cast<const char*>(payload.data()), payload.size()));
    };
    callbacks.prepareTlsContext = [this](SSL_CTX* context) {
        return m_validator->configure(context, pinnedCertificate(), "127.0.0.1");
    };
    m_publisher->setCallbacks(std::move(callbacks));
    // Waits for the subscription and not just the connection; an acknowledgement sent before it
    // took effect would not be collected.
    return m_publisher->connect() &&
           dispatch::testing::runMainUntil([this] { return m_publisherSubscribed; });
}

// Sent with QoS 1 and not retained, so a client that subscribes later does not get it.
void BrokerCase::publish(const std::string& topic, const std::string& payload) {
    (void)m_publisher->publish(topic, payload, 1, false);
}

std::vector<std::pair<std::string, std::string>> BrokerCase::acknowledgements() const {
    return m_acks;
}

void BrokerFixture::SetUp() {
    m_case = BrokerCase::make();
    if (!m_case) {
        // Skipping in SetUp also keeps the test body from running, so tests can use m_case without
        // a null check.
        GTEST_SKIP() << "no emulator info (run through ctest, which starts the emulator)";
    }
    ASSERT_TRUE(m_case->broker().ready()) << m_case->broker().log();
}

// `attributesJson` must be valid JSON, since parsing throws otherwise. It is nested as an object,
// not as a string: {"a":1} ends up as "attributes":{"a":1}.
std::string eventDocument(const std::string& type, const std::string& attributesJson,
                          const std::string& messageId, const std::string& targetUid) {
    const nlohmann::json document = {
        {"message",
         {{"data",
           {{"event", {{"type", type}, {"attributes", nlohmann::json::parse(attributesJson)}}},
            {"metadata",
             {{"acked", false},
              {"created_at", 1767052800},
              {"message_id", messageId},
              {"target_uid", targetUid}}}}}}}};
    return document.dump();
}

}  // namespace notificationtest
