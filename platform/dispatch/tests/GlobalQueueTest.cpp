/*
 * Ten tasks each block until all ten have started, so the test can finish only if they run at the
 * same time.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "dispatch/GlobalQueue.h"

namespace {

TEST(GlobalQueueTest, ConcurrentBlockingTasksAllStart) {
    constexpr int kTasks = 10;
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    int finished = 0;
    for (int i = 0; i < kTasks; ++i) {
        dispatch::globalQueue(dispatch::QoS::UserInitiated).async([&] {
            std::unique_lock lock(mutex);
            ++started;
            changed.notify_all();
            changed.wait(lock, [&] { return started == kTasks; });
            ++finished;
            changed.notify_all();
        });
    }
    std::unique_lock lock(mutex);
    // Waits for the finished count, as the tasks refer to these locals until then.
    changed.wait(lock, [&] { return finished == kTasks; });
    EXPECT_EQ(started, kTasks);
}

}  // namespace
