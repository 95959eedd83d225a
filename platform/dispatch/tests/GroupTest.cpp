/*
 * Observes notify() through a serial queue, using an empty sync() as a barrier: once it returns, a
 * notification posted before it has run.
 */
#include <gtest/gtest.h>

#include "dispatch/Group.h"
#include "dispatch/SerialQueue.h"

namespace {

TEST(GroupTest, NotifyRunsOnceBothLeftOnTheQueue) {
    dispatch::SerialQueue queue("test.group");
    dispatch::Group group;
    bool notified = false;  // written on the queue, read after a sync
    group.enter();
    group.enter();
    group.notify(queue, [&] { notified = dispatch::currentQueue() == &queue; });
    group.leave();
    queue.sync([] {});
    // The count is still 1 here, so the barrier must have found nothing to run.
    EXPECT_FALSE(notified);
    group.leave();
    queue.sync([] {});
    EXPECT_TRUE(notified);
}

TEST(GroupTest, NotifyAtCountZeroPostsAtOnce) {
    dispatch::SerialQueue queue("test.group.zero");
    dispatch::Group group;
    bool notified = false;
    group.notify(queue, [&] { notified = true; });
    queue.sync([] {});
    EXPECT_TRUE(notified);
}

TEST(GroupDeathTest, LeaveWithoutEnterEndsTheProcess) {
    dispatch::Group group;
    group.enter();
    group.leave();
    // The statement runs in a child process, so its abort does not end the test run.
    EXPECT_DEATH(group.leave(), "Group::leave\\(\\) without enter\\(\\)");
}

}  // namespace
