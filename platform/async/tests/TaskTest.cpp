/*
 * Drives tasks on small thread pools, from a plain spawn through continuations, returned tasks and
 * when_all to waits made inside a worker, and checks the pool's own limits. Where tasks run on a
 * local pool, the pool is declared first, because a task's state keeps only a reference to its
 * scheduler.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "async/Task.h"

namespace {

TEST(TaskTest, SpawnedValueAndValueContinuation) {
    async::threadpool_scheduler pool(2);
    // Each step moves the value out of its parent: 20 becomes 21 in t, then "42". Once the second
    // continuation has run, t has no value left to read.
    auto t = async::spawn(pool, [] { return 20; }).then([](int v) { return v + 1; });
    EXPECT_EQ(t.then([](int v) { return std::to_string(v * 2); }).get(), "42");
}

TEST(TaskTest, ValueContinuationSkippedOnFailureAndErrorPassesOn) {
    async::threadpool_scheduler pool(2);
    std::atomic<bool> ran{false};
    auto t = async::spawn(pool, []() -> int { throw std::runtime_error("boom"); }).then([&](int) {
        ran = true;
        return 1;
    });
    EXPECT_THROW(t.get(), std::runtime_error);
    EXPECT_FALSE(ran);
}

TEST(TaskTest, TaskContinuationRunsAfterFailure) {
    async::threadpool_scheduler pool(2);
    auto t = async::spawn(pool, [] {
                 // The lambda accepts the task itself, so then() calls it even after the
                 // exception; get() finds the task finished and rethrows at once.
                 throw std::runtime_error("boom");
             }).then([](async::task<void> failed) {
        try {
            failed.get();
            return std::string("no error");
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
    });
    EXPECT_EQ(t.get(), "boom");
}

TEST(TaskTest, ContinuationReturningTaskIsUnwrapped) {
    async::threadpool_scheduler pool(2);
    // A task from make_task continues on the default pool unless another is passed. The result is
    // filled when the inner task finishes, 3 * 7 = 21, without a worker waiting for it.
    async::task<int> t = async::make_task(3).then(
        pool, [&pool](int v) { return async::spawn(pool, [v] { return v * 7; }); });
    EXPECT_EQ(t.get(), 21);

    async::task<void> failing = async::make_task().then(
        pool, [&pool] { return async::spawn(pool, [] { throw std::logic_error("inner"); }); });
    EXPECT_THROW(failing.get(), std::logic_error);
}

TEST(TaskTest, WhenAllWaitsForEveryTaskAndKeepsOrderAndFailures) {
    async::threadpool_scheduler pool(4);
    std::vector<async::task<int>> tasks;
    for (int i = 0; i < 20; ++i) {
        tasks.push_back(async::spawn(pool, [i] {
            if (i == 7) {
                throw std::runtime_error("seven");
            }
            return i;
        }));
    }
    // The failure of task 7 stays in its own element, so this get() does not throw.
    auto all = async::when_all(std::move(tasks)).get();
    ASSERT_EQ(all.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        if (i == 7) {
            EXPECT_THROW(all[i].get(), std::runtime_error);
        } else {
            EXPECT_EQ(all[i].get(), i);
        }
    }
    EXPECT_TRUE(async::when_all(std::vector<async::task<int>>{}).ready());
}

// Waiting on a worker of a one-thread pool for work queued on that same pool must not hang.
TEST(TaskTest, WaitOnWorkerRunsQueuedJobs) {
    async::threadpool_scheduler pool(1);
    auto outer = async::spawn(pool, [&pool] {
        auto inner = async::spawn(pool, [] { return 5; });
        // The only worker is busy here, so wait() runs the inner job itself through
        // run_one_pending(): 5 + 1 = 6.
        return inner.get() + 1;
    });
    EXPECT_EQ(outer.get(), 6);
}

TEST(TaskTest, PoolRunsAtMostItsThreadCountAtOnce) {
    async::threadpool_scheduler pool(3);
    std::atomic<int> running{0};
    std::atomic<int> peak{0};
    std::vector<async::task<void>> tasks;
    for (int i = 0; i < 30; ++i) {
        tasks.push_back(async::spawn(pool, [&] {
            const int now = ++running;
            int seen = peak.load();
            // A failed exchange reloads seen, so the loop ends once peak is at least now.
            while (now > seen && !peak.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::yield();
            --running;
        }));
    }
    async::when_all(std::move(tasks)).wait();
    EXPECT_LE(peak.load(), 3);
    EXPECT_GE(peak.load(), 1);
}

TEST(TaskTest, DestructorRunsQueuedJobs) {
    std::atomic<int> done{0};
    {
        // The inner block ends the pool before done is read, and done outlives the jobs that refer
        // to it.
        async::threadpool_scheduler pool(1);
        for (int i = 0; i < 50; ++i) {
            pool.schedule([&] { ++done; });
        }
    }
    EXPECT_EQ(done.load(), 50);
}

TEST(TaskTest, EmptyTaskIsAnError) {
    async::task<int> empty;
    EXPECT_FALSE(empty.valid());
    EXPECT_THROW(empty.get(), std::logic_error);
}

}  // namespace
