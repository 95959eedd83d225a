/*
 * Sets up a feature repository that talks to the emulator's host over a real network session, and
 * lets a case change what that host serves. serve() and withdraw() alter the document behind the
 * case's path, fetch() pulls it through a repository, and storeUser() writes the settings that
 * hold the user. Repositories from makeRepository() share one service, settings store and log, so
 * log counts add up across them.
 */
#include "FeatureFixture.h"

#include <QUuid>
#include <atomic>
#include <mutex>

#include "api/APIErrorHandler.h"
#include "api/APIRequestExecutor.h"
#include "api/ApiBaseURLs.h"
#include "api/NetworkSession.h"
#include "api/UserAPIStateListenerService.h"
#include "api/components/VexoCDNEndpoint.h"
#include "api/testing/EmulatorAccount.h"
#include "dispatch/Queue.h"
#include "dispatch/testing/MainLoop.h"
#include "storage/keychain/KeychainStringStore.h"

namespace flagstest {

using namespace cofferix;

// The initialisers run in the header's declaration order: m_settings uses m_folder and m_log, so
// both must stay declared above it. The random UUID in the path keeps cases apart on a shared
// emulator.
FeatureFixture::FeatureFixture()
    : m_path("/apps/test/" + QUuid::createUuid().toString(QUuid::Id128).toStdString() + ".json"),
      m_settings(std::make_shared<PersistentStorage>(SettingsFile(m_folder.path(), m_log.logger()),
                                                     m_log.logger())) {
    auto handler = std::make_shared<APIErrorHandler>(
        std::make_shared<UserAPIStateListenerService>(), m_log.logger(),
        std::make_shared<apitest::RecordingCrashReporter>());
    auto executor = std::make_shared<APIRequestExecutor>(
        std::make_shared<NetworkSession>(apitest::emulator().ca), KeychainStringStore::shared(),
        QStringLiteral("VexoApp Linux (regular/1.4.2) Linux/6.1.0"), apiBaseURL());
    m_service = APIService::create(executor, handler);
    // Comes last because makeRepository() reads m_service.
    m_repository = makeRepository("1.4.2");
}

// The lambdas capture the version and path by value, so they stay valid after this call returns.
// Each document request gets a new endpoint for the same path.
std::shared_ptr<FeatureRepository> FeatureFixture::makeRepository(std::string applicationVersion) {
    const QString path = QString::fromStdString(m_path);
    return FeatureRepository::create(
        {.apiService = m_service,
         .testGroup = storedTestGroup(m_settings),
         .applicationVersion = [applicationVersion]() -> std::optional<std::string> {
             return applicationVersion;
         },
         .documentRequest =
             [path] { return std::make_shared<VexoCDNEndpoint>(apitest::emulator().origin, path); },
         .logger = m_log.logger()});
}

void FeatureFixture::serve(const nlohmann::json& body) const {
    const auto answer = apitest::emulatorCall(
        "POST", "/_emulator/cdn/document?path=" + QString::fromStdString(m_path), body);
    // A failed ASSERT returns from this helper only; the calling case keeps running.
    ASSERT_EQ(answer.status, 204);
}

void FeatureFixture::withdraw() const {
    const auto answer = apitest::emulatorCall(
        "DELETE", "/_emulator/cdn/document?path=" + QString::fromStdString(m_path));
    ASSERT_EQ(answer.status, 204);
}

// The callbacks share ownership of the outcome, mutex and flag, so one that fires after the wait
// has given up still writes to live memory. The mutex guards the outcome because a callback may
// run on another thread than the one waiting here.
FetchOutcome FeatureFixture::fetch(FeatureRepository& repository) const {
    auto outcome = std::make_shared<FetchOutcome>();
    auto mutex = std::make_shared<std::mutex>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto subscription = repository.fetchFeatures().subscribe(
        [outcome, mutex](const VexoCDNResponse& document) {
            std::lock_guard lock(*mutex);
            outcome->document = document;
            outcome->queueLabel = dispatch::currentQueueLabel();
        },
        [outcome, mutex, done](rx::Error error) {
            {
                std::lock_guard lock(*mutex);
                outcome->error = error;
            }
            *done = true;
        },
        [done] { *done = true; });
    // EXPECT, since ASSERT cannot be used in a function that returns a value. After a timeout the
    // outcome is returned as far as it was filled.
    EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return done->load(); }));
    std::lock_guard lock(*mutex);
    return *outcome;
}

void FeatureFixture::storeUser(std::optional<std::int64_t> testGroup) const {
    nlohmann::json user = {{"id", 7},
                           {"email", "user7@example.com"},
                           {"salt", "c2FsdHNhbHRzYWx0c2FsdA=="},
                           {"created_at", "2024-01-02T03:04:05+0000"},
                           {"updated_at", "2024-01-02T03:04:05+0000"},
                           {"verified", true}};
    // Without a group the key is left out altogether, not written as null.
    if (testGroup) {
        user["test_group"] = *testGroup;
    }
    const std::string text = user.dump();
    m_settings->set(defaultsKeys::currentUserData,
                    QByteArray(text.data(), static_cast<int>(text.size())));
}

nlohmann::json document(const nlohmann::json& configs) {
    return {{"version", 1}, {"configs", configs}};
}

nlohmann::json config(const std::string& feature, const nlohmann::json& settings) {
    return {{"feature", feature}, {"type", "bool"}, {"settings", settings}};
}

}  // namespace flagstest
