// The connection service's retries over the real manager and client, timed by a fake clock:
// a broker restart, a silent peer, sign-out while a retry waits, and CONNACK refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "BrokerCase.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/SerialQueue.h"
#include "dispatch/testing/FakeClock.h"
#include "dispatch/testing/MainLoop.h"
#include "mqtt/testing/ScriptedMqttServer.h"
#include "net/RetryPolicy.h"
#include "notifications/mqtt/NotifcationCenterConnectionService.h"
#include "rx/DisposeBag.h"

using namespace cofferix;
using dispatch::testing::runMainUntil;
using mqtt::testing::ScriptedMqttServer;
using mqtt::testing::ServerScript;
using notificationtest::BrokerCase;

namespace {

// Checks when the connection service retries and when it does not, with real sockets but retry
// waits on a fake clock. `make()` wires manager, service and a recording queue together; a case
// then connects, pumps the main loop until the loss or refusal is visible, and moves the clock to
// release the retry. The clock may only be moved once the service has asked for its wait,
// otherwise the step passes before there is anything to release. With this policy one second
// covers each wait; the last case uses the program's own policy instead.
const net::RetryPolicy kOneSecond(std::vector<net::AttemptTimeout>{{{1, 1000000}, {1, 1}}});

// Times the retrier's waits on the fake clock, keeping each wait asked for and counting the waits
// that have run out.
class RecordingTiming final : public dispatch::Queue {
public:
    RecordingTiming(dispatch::testing::FakeClock& clock, dispatch::Queue& inner)
        : dispatch::Queue("recording-timing", clock), m_inner(inner) {}

    void async(dispatch::Task task) override { m_inner.async(std::move(task)); }
    // Notes the delay, then hands the task to the inner queue. The lock is dropped before the
    // hand-over, so the inner queue never runs while m_mutex is held.
    void asyncAfter(dispatch::Duration delay, dispatch::Task task) override {
        {
            const std::lock_guard lock(m_mutex);
            m_delays.push_back(delay);
        }
        // The wrapped task keeps a plain `this`, so the recorder has to outlive every wait it has
        // passed on.
        m_inner.asyncAfter(delay, [this, task = std::move(task)] {
            // Counted before the task runs, so whatever the task sets off already finds its own
            // wait counted.
            ++m_elapsed;
            task();
        });
    }

    std::vector<dispatch::Duration> delays() const {
        // Returns a copy made under the lock, because waits may be added from another thread while
        // a case reads the list.
        const std::lock_guard lock(m_mutex);
        return m_delays;
    }
    int elapsed() const { return m_elapsed.load(); }

private:
    // Borrowed: the inner queue has to outlive the recorder.
    dispatch::Queue& m_inner;
    mutable std::mutex m_mutex;
    std::vector<dispatch::Duration> m_delays;
    std::atomic<int> m_elapsed{0};
};

// The program's retry table, written out: attempts first to last wait between the two bounds.
struct DelayStep {
    long long firstAttempt;
    long long lastAttempt;
    std::chrono::seconds shortest;
    std::chrono::seconds longest;
};
// Both attempt bounds are inclusive and the steps leave no gap: attempt 3 waits 5 to 10 seconds,
// attempt 4 already 10 to 60. The table does not read the program's policy, so a change there
// makes the delay case fail.
const DelayStep kDelaySteps[] = {{1, 3, std::chrono::seconds(5), std::chrono::seconds(10)},
                                 {4, 10, std::chrono::seconds(10), std::chrono::seconds(60)},
                                 {11, 20, std::chrono::seconds(60), std::chrono::seconds(300)},
                                 {21, 1000, std::chrono::seconds(300), std::chrono::seconds(600)}};

// The attempt must lie between 1 and 1000. Outside that range no step matches and the end iterator
// would be dereferenced.
const DelayStep& delayStepOf(long long attempt) {
    return *std::find_if(std::begin(kDelaySteps), std::end(kDelaySteps), [&](const DelayStep& s) {
        return attempt >= s.firstAttempt && attempt <= s.lastAttempt;
    });
}

class MqttReconnection : public notificationtest::BrokerFixture {
protected:
    // Takes things down from the outside in: first the subscription that writes to m_changes, then
    // the service, then the manager the service works on.
    void TearDown() override {
        m_bag = rx::DisposeBag();
        m_service.reset();
        m_manager.reset();
    }

    // The manager with its service; `keepAlive` as the manager's own setting.
    void make(int keepAlive = 60, const net::RetryPolicyType& policy = kOneSecond) {
        // The fixture's helper takes no keep-alive, so any value other than 60 replaces this
        // manager with one built here from the same user, platform UUID and pin.
        m_manager = m_case->manager(m_log.logger());
        if (keepAlive != 60) {
            m_manager = MqttManager::create(
                {.client = std::make_shared<mqtt::MosquittoClient>(),
                 .currentUser =
                     [] { return std::optional<User>(notificationtest::signedInUser()); },
                 .platformUUID =
                     [] { return std::optional<QString>(notificationtest::kPlatformUUID); },
                 .pinnedCertificatePath = [pin = m_case->pinnedCertificate()] { return pin; },
                 .logger = &m_log.logger(),
                 .keepAliveSeconds = keepAlive});
        }
        m_bag.insert(m_manager->connectionChanges().subscribe(
            [this](MqttConnectionChange change) { m_changes.push_back(change); }));
        // These cases configure the manager themselves through `configureFor`, so the service gets
        // no API service. Its waits go through m_recording and therefore follow the fake clock.
        m_service = NotifcationCenterConnectionService::create(
            {.mqttClient = m_manager,
             .apiService = nullptr,
             .retryPolicy = &policy,
             .scheduling = {m_recording, dispatch::globalQueue(dispatch::QoS::Default)},
             .addUserBecameReadyListener = {},
             .logger = &m_log.logger()});
    }

    // Needs `make()` first. Only the port varies, so the real broker and the scripted servers are
    // reached with the same host and credentials.
    void configureFor(int port) {
        m_manager->configure(QUrl(QStringLiteral("mqtts://127.0.0.1:%1").arg(port)),
                             *m_manager->appUserUid(), BrokerCase::kClientUser,
                             BrokerCase::kClientPassword);
    }

    std::size_t count(MqttConnectionChange change) const {
        return static_cast<std::size_t>(std::count(m_changes.begin(), m_changes.end(), change));
    }

    // Leaves one retry waiting on the fake clock. An ASSERT that fails here only leaves this
    // helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void connectThenStopTheBroker() {
        make();
        configureFor(m_case->broker().port());
        m_manager->connect();
        ASSERT_TRUE(runMainUntil([&] { return count(MqttConnectionChange::accepted) == 1; }));
        // Stopped only after the connection was accepted, so that the end is reported as a lost
        // connection.
        m_case->broker().stop();
        ASSERT_TRUE(runMainUntil([&] { return count(MqttConnectionChange::lost) == 1; }));
    }

    // Lets the retry wait pass; the retried connect runs on the global queue.
    void passRetryWait() { m_clock.advance(std::chrono::seconds(1)); }

    apitest::LogCapture m_log;
    // The order of these four matters: the queue refers to the clock and the recorder to both, so
    // each is built after what it uses and destroyed before it.
    dispatch::testing::FakeClock m_clock;
    dispatch::SerialQueue m_timing{"reconnection-test", m_clock};
    RecordingTiming m_recording{m_clock, m_timing};
    std::shared_ptr<MqttManager> m_manager;
    std::shared_ptr<NotifcationCenterConnectionService> m_service;
    std::vector<MqttConnectionChange> m_changes;
    rx::DisposeBag m_bag;
};

TEST_F(MqttReconnection, ComesBackAfterTheBrokerRestarts) {
    ASSERT_NO_FATAL_FAILURE(connectThenStopTheBroker());
    // The loss alone counts as attempt 1, before any retry has been made.
    EXPECT_EQ(m_service->retryAttempt(), 1);
    // The broker has to be up before the clock moves: the retry connects as soon as its wait is
    // over, and a failed connect would not bring the connection back.
    ASSERT_TRUE(m_case->broker().start());
    ASSERT_TRUE(m_case->broker().ready());
    passRetryWait();
    // Both counts run over the whole case, so 2 means the first connection plus the retried one.
    ASSERT_TRUE(runMainUntil([&] {
        return count(MqttConnectionChange::accepted) == 2 &&
               m_log.count("MQTT: didSubscribeTopics success") == 2;
    })) << m_case->broker().log();
    EXPECT_EQ(m_service->retryAttempt(), 0);

    // An event sent through the new connection shows that its subscriptions work, not merely that
    // the broker accepted it.
    ASSERT_TRUE(m_case->startPublisher());
    m_case->publish("cloud_sync",
                    notificationtest::eventDocument("sync_cloud_files", R"({"locker_id":"L-1"})",
                                                    "ev-back", *m_manager->appUserUid()));
    ASSERT_TRUE(runMainUntil([&] { return m_case->acknowledgements().size() == 2; }));
    EXPECT_EQ(m_case->acknowledgements().back().second,
              R"({"message_id": "ev-back", "track_type": "processed"})");
}

TEST_F(MqttReconnection, SignOutTurnsAWaitingRetryIntoNothing) {
    ASSERT_NO_FATAL_FAILURE(connectThenStopTheBroker());
    // Signing out does not take the wait off the queue. It still runs out below, and the retry
    // then finds the sign-out and drops itself.
    m_service->disconnect();
    EXPECT_FALSE(m_manager->isConfigured());
    // The broker is brought back so that an unwanted retry would succeed and be seen; with the
    // broker down, the missing connection would prove nothing.
    ASSERT_TRUE(m_case->broker().start());
    ASSERT_TRUE(m_case->broker().ready());
    passRetryWait();
    ASSERT_TRUE(
        runMainUntil([&] { return m_log.count("MQTT: retry dropped after sign-out") == 1; }));
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(m_manager->mqtt().connectionState(), mqtt::ConnectionState::disconnected);
    EXPECT_EQ(m_log.count("MQTT: connect success: true"), 1u);
    // Only the connection from before the sign-out.
    EXPECT_EQ(m_case->broker().logCount("as " + *m_manager->appUserUid()), 1u);
}

TEST_F(MqttReconnection, NoticesASilentPeerAndRetries) {
    // Silent on PINGREQ first, a broker that answers on the retry.
    ScriptedMqttServer server(
        {ServerScript{.connackCode = 0, .answerPings = false}, ServerScript{}},
        ScriptedMqttServer::Tls{m_case->state() / "server.pem",
                                m_case->state() / "server-key.pem"});
    // The shortest keep-alive the client sends.
    make(5);
    configureFor(server.port());
    m_manager->connect();
    // The fake clock stands still here, so the loss has to come from the client's own keep-alive
    // timing once its ping goes unanswered.
    ASSERT_TRUE(runMainUntil([&] { return count(MqttConnectionChange::lost) == 1; }))
        << server.pingRequests() << " pings; " << ::testing::PrintToString(m_log.lines());
    // Still a single connect: the retry is held back until the clock moves.
    ASSERT_EQ(server.connects().size(), 1u);
    EXPECT_EQ(server.connects()[0].keepAliveSeconds, 5);
    EXPECT_EQ(m_service->retryAttempt(), 1);
    passRetryWait();
    ASSERT_TRUE(server.waitForConnects(2)) << ::testing::PrintToString(m_log.lines());
    ASSERT_TRUE(runMainUntil([&] { return count(MqttConnectionChange::accepted) == 2; }));
    // The retry carries over the keep-alive and the client identifier of the first connection.
    EXPECT_EQ(server.connects()[1].keepAliveSeconds, 5);
    EXPECT_EQ(server.connects()[1].clientIdentifier, *m_manager->appUserUid());
    EXPECT_EQ(m_service->retryAttempt(), 0);
}

TEST_F(MqttReconnection, RetriesServerUnavailableUntilAcceptedThenCountsFromZero) {
    // CONNACK code 3 is "server unavailable" in MQTT 3.1.1 and code 0 is acceptance. The scripts
    // are used in order, one for each connection.
    ScriptedMqttServer server({ServerScript{.connackCode = 3}, ServerScript{.connackCode = 3},
                               ServerScript{.connackCode = 3}, ServerScript{.connackCode = 0}},
                              ScriptedMqttServer::Tls{m_case->state() / "server.pem",
                                                      m_case->state() / "server-key.pem"});
    make();
    configureFor(server.port());
    m_manager->connect();
    // Each round waits for a refusal to finish and then releases the next connect. After round 3
    // the retry reaches the fourth script and is accepted.
    for (std::size_t refusal = 1; refusal <= 3; ++refusal) {
        // The refused CONNACK's disconnection is no second reason to retry.
        ASSERT_TRUE(runMainUntil([&] { return m_log.count("MQTT: disconnect ") == refusal; }));
        EXPECT_EQ(m_service->retryAttempt(), static_cast<long long>(refusal));
        passRetryWait();
    }
    ASSERT_TRUE(runMainUntil([&] { return count(MqttConnectionChange::accepted) == 1; }));
    // Three refusals give three changes and no loss, although each refused connection was also
    // closed.
    EXPECT_EQ(count(MqttConnectionChange::serverUnavailable), 3u);
    EXPECT_EQ(count(MqttConnectionChange::lost), 0u);
    EXPECT_EQ(m_service->retryAttempt(), 0);
    // The manager of the program keeps the client's keep-alive.
    EXPECT_EQ(server.connects()[0].keepAliveSeconds, 60);
}

TEST_F(MqttReconnection, OtherRefusalsAreOnlyLogged) {
    // Code 4 means a bad user name or password in MQTT 3.1.1, which another attempt with the same
    // credentials would not cure.
    ScriptedMqttServer server({ServerScript{.connackCode = 4}},
                              ScriptedMqttServer::Tls{m_case->state() / "server.pem",
                                                      m_case->state() / "server-key.pem"});
    make();
    configureFor(server.port());
    m_manager->connect();
    ASSERT_TRUE(runMainUntil([&] { return m_log.count("MQTT: disconnect ") == 1; }));
    EXPECT_EQ(m_log.count("MQTT: connect ack error badUsernameOrPassword"), 1u);
    // No change is emitted for this refusal, so the service has nothing to react to.
    EXPECT_TRUE(m_changes.empty());
    EXPECT_EQ(m_service->retryAttempt(), 0);
    // Moves the clock anyway: had a wait been scheduled, it would run out now and a second connect
    // would reach the server.
    passRetryWait();
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(server.connects().size(), 1u);
}

TEST_F(MqttReconnection, WaitsTheProgramsDelayForEachAttempt) {
    ScriptedMqttServer server({ServerScript{.connackCode = 3}},
                              ScriptedMqttServer::Tls{m_case->state() / "server.pem",
                                                      m_case->state() / "server-key.pem"});
    make(60, net::defaultRetryPolicy());
    configureFor(server.port());
    m_manager->connect();
    // 21 attempts touch all four steps of the table: 1 to 3, 4 to 10, 11 to 20, and the first
    // attempt of the last step.
    for (long long attempt = 1; attempt <= 21; ++attempt) {
        SCOPED_TRACE(attempt);
        // The refused connection has ended before its retry is let run.
        ASSERT_TRUE(runMainUntil(
            [&] { return m_log.count("MQTT: disconnect ") == static_cast<std::size_t>(attempt); }));
        // Exactly one wait for each refusal, which makes the last entry the wait of this attempt.
        ASSERT_EQ(m_recording.delays().size(), static_cast<std::size_t>(attempt));
        EXPECT_EQ(m_service->retryAttempt(), attempt);
        const auto delay = m_recording.delays().back();
        const DelayStep& step = delayStepOf(attempt);
        EXPECT_GE(delay, step.shortest);
        EXPECT_LE(delay, step.longest);
        // Stops one second short and then goes the rest of the way. For a wait of 7 seconds the
        // clock moves 6, the count stays at attempt - 1, and the seventh second raises it to
        // attempt.
        m_clock.advance(delay - std::chrono::seconds(1));
        EXPECT_EQ(m_recording.elapsed(), attempt - 1);
        m_clock.advance(std::chrono::seconds(1));
        EXPECT_EQ(m_recording.elapsed(), attempt);
        // The first connect was no retry, hence one more connect than attempts: 22 after attempt
        // 21. Waiting here also keeps the next round from starting before its connection exists.
        ASSERT_TRUE(runMainUntil(
            [&] { return server.connects().size() == static_cast<std::size_t>(attempt) + 1; }));
    }
}

}  // namespace
