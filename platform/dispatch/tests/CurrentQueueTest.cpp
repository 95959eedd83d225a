/*
 * Checks what the three thread queries answer on four kinds of thread. Each table entry gets
 * itself onto its thread, stores the answers in `seen` and returns the label and queue to expect;
 * the test body then compares them.
 */
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <functional>
#include <latch>
#include <string>
#include <thread>

#include "dispatch/GlobalQueue.h"
#include "dispatch/MainQueue.h"
#include "dispatch/SerialQueue.h"

namespace {

struct Seen {
    std::string label;
    dispatch::Queue* queue = nullptr;
    bool main = false;
};

// Has to be called on the thread under test, because all three answers depend on the caller.
Seen here() {
    return {dispatch::currentQueueLabel(), dispatch::currentQueue(), dispatch::isMainThread()};
}

struct Place {
    std::string name;
    // Runs `look` where the case is and returns the expected label and queue.
    std::function<std::pair<std::string, dispatch::Queue*>(Seen&)> look;
};

class CurrentQueueTest : public testing::TestWithParam<Place> {};

TEST_P(CurrentQueueTest, ReportsTheQueueOfTheCallingThread) {
    Seen seen;
    const auto [label, queue] = GetParam().look(seen);
    EXPECT_EQ(seen.label, label);
    EXPECT_EQ(seen.queue, queue);
    // The main flag needs no column of its own: it is expected exactly when the expected queue is
    // the main one.
    EXPECT_EQ(seen.main, queue == &dispatch::main());
}

INSTANTIATE_TEST_SUITE_P(
    Table, CurrentQueueTest,
    testing::Values(
        Place{"GuiThread",
              [](Seen& seen) {
                  seen = here();
                  return std::pair<std::string, dispatch::Queue*>("main", &dispatch::main());
              }},
        Place{"SerialWorker",
              [](Seen& seen) {
                  // Never deleted, so the returned pointer is still valid when the test body
                  // compares it.
                  static dispatch::SerialQueue* queue = new dispatch::SerialQueue("test.current");
                  queue->sync([&] { seen = here(); });
                  return std::pair<std::string, dispatch::Queue*>("test.current", queue);
              }},
        Place{"GlobalWorker",
              [](Seen& seen) {
                  std::latch done(1);
                  dispatch::globalQueue(dispatch::QoS::Background).async([&] {
                      seen = here();
                      done.count_down();
                  });
                  // async() returns at once, so the latch keeps `seen` and `done` alive until the
                  // worker has written its answers.
                  done.wait();
                  return std::pair<std::string, dispatch::Queue*>("global-background", nullptr);
              }},
        Place{"PlainThread",
              [](Seen& seen) {
                  long tid = 0;
                  std::thread([&] {
                      seen = here();
                      // Read inside the thread, as the expected label contains the id of that very
                      // thread; the join makes the value ready to use.
                      tid = ::syscall(SYS_gettid);
                  }).join();
                  return std::pair<std::string, dispatch::Queue*>("thread-" + std::to_string(tid),
                                                                  nullptr);
              }}),
    [](const auto& info) { return info.param.name; });

}  // namespace
