/*
 * Checks a SerialQueue from outside: plain tests for order, sync and destruction, death tests for
 * the two misuses that end the process, and a table of worker thread names. The tasks write to
 * locals of the test without a lock, as the queue runs one task at a time. An empty or reading
 * sync() then waits for those writes before the test looks at them.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "dispatch/SerialQueue.h"

namespace {

using namespace std::chrono_literals;

TEST(SerialQueueTest, ConcurrentAsyncRunsEachThreadsTasksInOrder) {
    constexpr int kThreads = 8;
    constexpr int kTasks = 500;
    dispatch::SerialQueue queue("test.fifo");
    std::vector<std::vector<int>> seen(kThreads);  // touched only on the queue
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kTasks; ++i) {
                // t and i are copied because the loops change them before the task runs; seen is
                // shared by reference and outlives the queue's work.
                queue.async([&, t, i] { seen[t].push_back(i); });
            }
        });
    }
    // Joining first puts all 8 * 500 async() calls ahead of the sync() below. Without it, a thread
    // could still be adding tasks while seen is read.
    for (auto& thread : threads) {
        thread.join();
    }
    queue.sync([] {});
    for (const auto& s : seen) {
        ASSERT_EQ(s.size(), kTasks);
        for (int i = 0; i < kTasks; ++i) {
            ASSERT_EQ(s[i], i);
        }
    }
}

// Each thread counts in its own ran, so the other threads' tasks may interleave freely. The tasks
// hold a reference to that loop local, so sync() must not return before all five have run.
TEST(SerialQueueTest, ConcurrentSyncReturnsAfterEverythingQueuedBefore) {
    dispatch::SerialQueue queue("test.sync");
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 50; ++round) {
                int ran = 0;  // written on the queue, read here after sync
                for (int i = 0; i < 5; ++i) {
                    queue.async([&] { ++ran; });
                }
                int seenBySync = -1;
                queue.sync([&] { seenBySync = ran; });
                // seenBySync proves the order on the queue, ran the value visible to the caller
                // after the wait.
                failures += (seenBySync == 5 && ran == 5) ? 0 : 1;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, 0);
}

// ran lives outside the inner scope because the queue's destructor may still run tasks that write
// to it. The 24 h task would add -1 if it were run instead of dropped.
TEST(SerialQueueTest, DestructionRunsDueTasksAndDropsDelayedOnes) {
    std::vector<int> ran;
    {
        dispatch::SerialQueue queue("test.end");
        for (int i = 0; i < 3; ++i) {
            queue.async([&ran, i] { ran.push_back(i); });
        }
        queue.asyncAfter(24h, [&ran] { ran.push_back(-1); });
    }
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

TEST(SerialQueueDeathTest, SyncFromItsOwnThreadEndsTheProcess) {
    EXPECT_DEATH(
        {
            dispatch::SerialQueue queue("test.death");
            queue.sync([&] { queue.sync([] {}); });
        },
        "sync onto queue \"test.death\" from its own thread");
}

TEST(SerialQueueDeathTest, AnExceptionEscapingATaskEndsTheProcessNamingTheQueue) {
    // The queue is made inside the statement so that its worker thread exists in the child process
    // that is expected to die.
    EXPECT_DEATH(
        {
            dispatch::SerialQueue queue("test.throws");
            queue.sync([] { throw std::runtime_error("boom"); });
        },
        "task on queue \"test.throws\": boom");
}

struct NameCase {
    std::string label;
    std::string name;
};

class SerialQueueThreadNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(SerialQueueThreadNameTest, WorkerIsNamedAfterTheLabelCutToFifteenBytes) {
    dispatch::SerialQueue queue(GetParam().label);
    char name[64] = {};
    // The name is read on the worker, since pthread_self() means the calling thread. The assertion
    // leaves only the lambda when it fails.
    queue.sync([&] { ASSERT_EQ(pthread_getname_np(pthread_self(), name, sizeof name), 0); });
    EXPECT_EQ(std::string(name), GetParam().name);
}

// Linux allows 16 bytes for a thread name with its final NUL, so 15 remain: the 16-byte
// "com.cxcore.queue" loses its last letter, and a UTF-8 character that would be split is dropped
// whole.
INSTANTIATE_TEST_SUITE_P(Table, SerialQueueThreadNameTest,
                         testing::Values(NameCase{"com.cxcore.queue", "com.cxcore.queu"},
                                         NameCase{"short", "short"},
                                         NameCase{"fifteen-bytes-x", "fifteen-bytes-x"},
                                         // "é" is two bytes at offsets 14 and 15: it goes whole.
                                         NameCase{"abcdefghijklmn\xC3\xA9z", "abcdefghijklmn"},
                                         // "€" is three bytes at offsets 13 to 15.
                                         NameCase{"abcdefghijklm\xE2\x82\xAC", "abcdefghijklm"},
                                         NameCase{"abcdefghijklmn\xC3\xA9", "abcdefghijklmn"}));

}  // namespace
