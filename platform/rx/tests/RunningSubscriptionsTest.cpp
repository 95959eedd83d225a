/*
 * Checks that a holder of running subscriptions lets go of each one when its stream ends, and
 * disposes what still runs when told to or when destroyed. Stream plays the upstream: it keeps the
 * observer it was given, so a case can end it from outside, and counts disposals. The table cases
 * watch the holder's size, the two plain tests mostly the disposal counts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "rx/Observable.h"
#include "rx/RunningSubscriptions.h"

namespace {

using rx::RunningSubscriptions;

// A stream the case ends, knowing whether its subscription was disposed.
struct Stream {
    rx::Observable<int> observable() {
        return rx::Observable<int>::create([this](rx::Observer<int> down) {
            // Kept so that the end can be sent after the subscribe call has returned.
            observer = down;
            if (endAtOnce) {
                down.onCompleted();
            }
            return rx::Disposable([this] { ++disposals; });
        });
    }

    bool endAtOnce = false;
    std::optional<rx::Observer<int>> observer;
    int disposals = 0;
};

// Holds a subscription to `stream` until the stream ends.
void hold(RunningSubscriptions& subscriptions, Stream& stream) {
    subscriptions.subscribe(stream.observable(), {});
}

struct EndCase {
    const char* name;
    bool endAtOnce;
    std::function<void(Stream&)> end;
};

void PrintTo(const EndCase& row, std::ostream* out) {
    *out << row.name;
}

class RunningSubscriptionsEnd : public testing::TestWithParam<EndCase> {};

TEST_P(RunningSubscriptionsEnd, ManyEndedSubscriptionsLeaveNoneHeld) {
    RunningSubscriptions subscriptions;
    // One holder serves all hundred runs, so an entry left behind by one run is still counted and
    // stops the test there.
    for (int run = 0; run < 100; ++run) {
        Stream stream;
        stream.endAtOnce = GetParam().endAtOnce;
        hold(subscriptions, stream);
        // The row that ends at once has an empty function, so its stream must already be gone from
        // the holder when hold() returns.
        if (GetParam().end) {
            EXPECT_EQ(subscriptions.size(), 1u);
            GetParam().end(stream);
        }
        ASSERT_EQ(subscriptions.size(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RunningSubscriptionsEnd,
    testing::Values(EndCase{"Completed", false, [](Stream& s) { s.observer->onCompleted(); }},
                    EndCase{"Failed", false,
                            [](Stream& s) {
                                s.observer->onError(std::make_exception_ptr(std::exception()));
                            }},
                    // Ended inside the subscribe call, before the holder has it.
                    EndCase{"EndedBeforeHeld", true, {}}),
    [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST(RunningSubscriptions, DisposeEndsTheRunningOnesAndLaterOnesAreHeldAgain) {
    RunningSubscriptions subscriptions;
    Stream first;
    Stream second;
    hold(subscriptions, first);
    hold(subscriptions, second);
    EXPECT_EQ(subscriptions.size(), 2u);
    subscriptions.dispose();
    EXPECT_EQ(subscriptions.size(), 0u);
    EXPECT_EQ(first.disposals, 1);
    EXPECT_EQ(second.disposals, 1);

    Stream later;
    hold(subscriptions, later);
    EXPECT_EQ(subscriptions.size(), 1u);
    EXPECT_EQ(later.disposals, 0);
}

TEST(RunningSubscriptions, TheHolderGoneEndsWhatRunsAndALateEndIsHarmless) {
    Stream stream;
    {
        RunningSubscriptions subscriptions;
        hold(subscriptions, stream);
    }
    EXPECT_EQ(stream.disposals, 1);
    // The kept observer outlives the holder. Completing through it must neither reach for the
    // destroyed holder nor count a second disposal.
    stream.observer->onCompleted();
    EXPECT_EQ(stream.disposals, 1);
}

}  // namespace
