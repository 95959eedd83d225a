#include "AnalyticsFixture.h"

#include "VexoLogger/Bundle.h"
#include "api/testing/EmulatorAccount.h"
#include "dispatch/testing/MainLoop.h"
#include "net/ReachabilityHandler.h"

namespace analyticstest {

using namespace cofferix;

std::shared_ptr<APIRequestCancallable> NotingService::executeRequest(const ApiRequest& request,
                                                                     dispatch::Queue* queue,
                                                                     APICompletion completion,
                                                                     const RequestOptions& given) {
    started.push_back(request->params().value_or(nullptr));
    options.push_back(given);
    return m_inner->executeRequest(
        request, queue,
        [this, completion = std::move(completion)](RequestResult result) {
            ++completed;
            completion(std::move(result));
        },
        given);
}

void AnalyticsTest::SetUp() {
    ApiHarness::SetUp();
    ASSERT_TRUE(m_folder.isValid());
    m_settings = reopenedSettings();
    m_noting = std::make_shared<NotingService>(m_service);
    m_network = std::make_unique<SwitchableNetwork>(true);
    m_since = apitest::lastLoggedId();
    m_baseURL = apitest::emulator().origin + "/";
    startTracker();
}

void AnalyticsTest::TearDown() {
    // Every answer comes in while the case's log and service still exist.
    EXPECT_TRUE(dispatch::testing::runMainUntil(
        [&] { return m_noting->completed == static_cast<int>(m_noting->started.size()); }));
    dispatch::testing::drainMainQueue();
    // The handler goes before the monitor it watches.
    startTracker();
}

void AnalyticsTest::startTracker(std::shared_ptr<PersistentStorage> settings) {
    auto bundle = std::make_shared<const vexo::Bundle>(
        kBundleIdentifier, vexo::Bundle::InfoDictionary{{"CFBundleShortVersionString", kVersion}});
    auto sender = std::make_shared<AnalyticsSender>(AnalyticsSender::Collaborators{
        HitEnvironment{settings ? settings : m_settings, bundle, [this] { return m_windowSize; }},
        [noting = m_noting] { return noting; }, m_baseURL, m_log.logger()});
    Tracker::configure(Tracker::Collaborators{settings ? settings : m_settings, sender,
                                              [this] {
                                                  return std::make_unique<net::ReachabilityHandler>(
                                                      m_network->monitor(), m_log.logger());
                                              },
                                              [this] { return m_locker; }, &m_log.logger()});
}

std::shared_ptr<PersistentStorage> AnalyticsTest::reopenedSettings() {
    return std::make_shared<PersistentStorage>(SettingsFile(m_folder.path(), m_log.logger()),
                                               m_log.logger());
}

nlohmann::json AnalyticsTest::loggedHits(int count) {
    EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return m_noting->completed >= count; }));
    const std::string cid = clientIdentifier().toStdString();
    nlohmann::json mine = nlohmann::json::array();
    for (const auto& entry : apitest::loggedRequests(QStringLiteral("/appevent"), m_since)) {
        const auto body = nlohmann::json::parse(entry["body"].get<std::string>(), nullptr, false);
        if (body.is_object() && body.value("cid", "") == cid) {
            auto kept = entry;
            kept["hit"] = body;
            mine.push_back(kept);
        }
    }
    return mine;
}

}  // namespace analyticstest
