#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>

#include "FeatureFixture.h"
#include "api/APIErrorHandler.h"
#include "api/UserAPIStateListenerService.h"
#include "api/testing/ScriptedTransport.h"
#include "dispatch/testing/MainLoop.h"

namespace flagstest {
namespace {

using namespace cofferix;
using json = nlohmann::json;

// Document A: four flags that need the premium plan; document B: six that need nothing, with
// false values. Within one list every feature has the same state.
json documentA() {
    const json premium =
        json::array({{{"value", true}, {"weight", 1}, {"additional", {{"userPlan", "Premium"}}}}});
    return document(json::array(
        {config("forceUpdate", premium), config("businessAccountsEnabled", premium),
         config("shareOptionEnabled", premium), config("shareComingSoonEnabled", premium)}));
}

json documentB() {
    const json off = json::array({{{"value", false}, {"weight", 1}}});
    json configs = json::array();
    for (const char* name : {"forceUpdate", "businessAccountsEnabled", "shareOptionEnabled",
                             "shareComingSoonEnabled", "applicationEnabled", "other"}) {
        configs.push_back(config(name, off));
    }
    return document(configs);
}

using FeatureSnapshots = FeatureFixture;

TEST_F(FeatureSnapshots, ReadersSeeOnlyWholeLists) {
    std::atomic<bool> stop = false;
    std::atomic<int> torn = 0;
    std::atomic<long> reads = 0;
    std::thread reader([&] {
        while (!stop.load()) {
            const auto list = m_repository->features();
            const std::size_t size = list->size();
            if (size != 0 && size != 4 && size != 6) {
                ++torn;
            }
            for (const CofferixFeature& feature : *list) {
                if (feature.state() == FeatureState::unknown ||
                    feature.state() != list->front().state() ||
                    (size == 6 && feature.state() != FeatureState::enabled)) {
                    ++torn;
                }
            }
            // The queries read a list of their own each.
            const bool any =
                m_repository->isForceUpdateEnabled() || m_repository->isBusinessAccountsEnabled() ||
                m_repository->isShareOptionEnabled() || m_repository->isShareComingSoonEnabled();
            (void)any;
            ++reads;
        }
    });

    bool premium = false;
    for (int round = 0; round < 24; ++round) {
        serve(round % 2 == 0 ? documentA() : documentB());
        std::atomic<bool> done = false;
        auto subscription = m_repository->fetchFeatures().subscribe(
            {}, [&](rx::Error) { done = true; }, [&] { done = true; });
        // Plan changes publish while the fetch builds its list.
        ASSERT_TRUE(dispatch::testing::runMainUntil([&] {
            premium = !premium;
            m_repository->setUserPlan(premium ? UserPlan::premium : UserPlan::freemium);
            return done.load();
        }));
        // The last writer used the plan in force: nothing is evaluated with a stale one.
        const auto list = m_repository->features();
        ASSERT_FALSE(list->empty());
        const bool expectEnabled = list->size() == 6 || premium;
        EXPECT_EQ(list->front().state(),
                  expectEnabled ? FeatureState::enabled : FeatureState::disabled);
        EXPECT_EQ(m_repository->isShareOptionEnabled(), list->size() == 4 && premium);
    }
    stop = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(reads.load(), 0);
}

// The repository over the real request service on a scripted transport, so that every thread of
// the publishing is one the sanitizer follows.
class FeatureSnapshotThreads : public ::testing::Test {
protected:
    FeatureSnapshotThreads()
        : m_service(APIService::create(
              m_transport, std::make_shared<APIErrorHandler>(
                               std::make_shared<UserAPIStateListenerService>(), m_log.logger(),
                               std::make_shared<apitest::RecordingCrashReporter>()))),
          m_repository(FeatureRepository::create(
              {.apiService = m_service,
               .testGroup = {},
               .applicationVersion = [] { return std::optional<std::string>("1.4.2"); },
               .documentRequest = {},
               .logger = m_log.logger()})) {}

    // Fetches the document through the transport; true once the fetch has ended without error.
    bool fetch(const json& document) {
        std::atomic<bool> done = false;
        std::atomic<bool> failed = false;
        auto subscription = m_repository->fetchFeatures().subscribe(
            {},
            [&](rx::Error) {
                failed = true;
                done = true;
            },
            [&] { done = true; });
        if (!dispatch::testing::runMainUntil([&] { return !m_transport->paths().empty(); })) {
            return false;
        }
        const std::string text = document.dump();
        m_transport->answer(m_transport->paths().back(), 200, QByteArray::fromStdString(text));
        return dispatch::testing::runMainUntil([&] { return done.load(); }) && !failed;
    }

    apitest::LogCapture m_log;
    std::shared_ptr<apitest::ScriptedTransport> m_transport =
        std::make_shared<apitest::ScriptedTransport>();
    std::shared_ptr<APIService> m_service;
    std::shared_ptr<FeatureRepository> m_repository;
};

TEST_F(FeatureSnapshotThreads, ReadersKeepTheirListWhileTheGuiThreadReplacesIt) {
    ASSERT_TRUE(fetch(documentA()));
    constexpr int kReaders = 4;
    constexpr int kRounds = 40;
    // Round 0 is the fetched list, evaluated for the free plan; the GUI thread publishes round r
    // with the premium plan when r is odd, and the next round only once every reader has checked
    // this one. So the first list a reader takes after seeing round r is round r's.
    const auto stateOf = [](int r) {
        return r % 2 ? FeatureState::enabled : FeatureState::disabled;
    };
    std::atomic<int> round = 0;
    std::array<std::atomic<int>, kReaders> checked;
    for (std::atomic<int>& c : checked) {
        c = -1;
    }
    std::atomic<int> torn = 0;
    std::atomic<int> stale = 0;
    std::atomic<int> changed = 0;
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&, r] {
            std::shared_ptr<const FeatureRepository::FeatureList> held;
            int heldRound = -1;
            while (heldRound < kRounds) {
                const int now = round.load();
                const auto list = m_repository->features();
                if (list->size() != 4 ||
                    std::any_of(list->begin(), list->end(), [&](const CofferixFeature& feature) {
                        return feature.state() != list->front().state();
                    })) {
                    ++torn;
                    continue;
                }
                const bool any = m_repository->isForceUpdateEnabled() ||
                                 m_repository->isBusinessAccountsEnabled() ||
                                 m_repository->isShareComingSoonEnabled();
                (void)any;
                if (now == heldRound) {
                    continue;
                }
                stale += list->front().state() != stateOf(now);
                stale += m_repository->isShareOptionEnabled() != (now % 2 == 1);
                // The list of the round before, kept across its replacement, is as it was.
                if (held) {
                    for (const CofferixFeature& feature : *held) {
                        changed += feature.state() != stateOf(heldRound);
                    }
                }
                held = list;
                heldRound = now;
                checked[r] = now;
            }
        });
    }
    const auto allChecked = [&](int r) {
        return std::all_of(checked.begin(), checked.end(),
                           [r](const std::atomic<int>& c) { return c.load() == r; });
    };
    bool inStep = dispatch::testing::runMainUntil([&] { return allChecked(0); });
    for (int r = 1; inStep && r <= kRounds; ++r) {
        m_repository->setUserPlan(r % 2 ? UserPlan::premium : UserPlan::freemium);
        round = r;
        inStep = dispatch::testing::runMainUntil([&] { return allChecked(r); });
    }
    // Lets the readers end if a round was not checked in time.
    round = kRounds;
    for (std::thread& reader : readers) {
        reader.join();
    }
    ASSERT_TRUE(inStep);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(stale.load(), 0);
    EXPECT_EQ(changed.load(), 0);
}

}  // namespace
}  // namespace flagstest
