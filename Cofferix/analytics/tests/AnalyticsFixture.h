#pragma once

#include <QSize>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>

#include "ApiHarness.h"
#include "SwitchableNetwork.h"
#include "analytics/AnalyticsHit.h"
#include "analytics/Tracker.h"
#include "storage/settings/PersistentStorage.h"

namespace analyticstest {

// The real request service, noting each request's record as it is started: what was sent, in
// the order the client sent it, whatever order parallel connections bring them to the emulator.
class NotingService final : public cofferix::APIServiceProtocol {
public:
    explicit NotingService(std::shared_ptr<cofferix::APIServiceProtocol> inner)
        : m_inner(std::move(inner)) {}

    std::shared_ptr<cofferix::APIRequestCancallable> executeRequest(
        const cofferix::ApiRequest& request, dispatch::Queue* queue,
        cofferix::APICompletion completion, const cofferix::RequestOptions& options) override;
    void checkUserSession(std::function<void(bool)> completion) override {
        m_inner->checkUserSession(std::move(completion));
    }

    // The parameters of every request so far, and how many have completed.
    std::vector<nlohmann::json> started;
    int completed = 0;
    std::vector<cofferix::RequestOptions> options;

private:
    std::shared_ptr<cofferix::APIServiceProtocol> m_inner;
};

// The tracker and its sender over the emulator, with a settings folder and a network of the
// case's own; the network is online and no locker is shown at the start.
class AnalyticsTest : public apitest::ApiHarness {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets up the tracker over `settings` (the case's own unless given), as a start does.
    void startTracker(std::shared_ptr<cofferix::PersistentStorage> settings = nullptr);
    std::shared_ptr<cofferix::PersistentStorage> reopenedSettings();

    // Waits until `count` requests have completed; then the emulator's log entries of this
    // case's hits (its client identifier), in arrival order.
    nlohmann::json loggedHits(int count);
    // The hit parameters the client started, in order.
    const std::vector<nlohmann::json>& sentHits() const { return m_noting->started; }
    QString clientIdentifier() { return cofferix::analyticsClientIdentifier(*m_settings); }

    QTemporaryDir m_folder;
    std::shared_ptr<cofferix::PersistentStorage> m_settings;
    std::shared_ptr<NotingService> m_noting;
    std::unique_ptr<SwitchableNetwork> m_network;
    std::optional<QSize> m_windowSize;
    std::optional<cofferix::PresentedLockerKind> m_locker;
    std::int64_t m_since = 0;
    // The analytics service's base URL; the emulator's (with a trailing slash) unless changed.
    QString m_baseURL;
};

// The short version and identifier of the bundle the cases' hits carry.
inline constexpr const char* kVersion = "1.2.3";
inline constexpr const char* kBundleIdentifier = "com.cofferix.Cofferix";

}  // namespace analyticstest
