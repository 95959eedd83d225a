#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "FeatureFixture.h"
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

}  // namespace
}  // namespace flagstest
