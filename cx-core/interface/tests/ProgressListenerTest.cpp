// The listener bridge: one proxy per application listener, forwarding on the core's threads,
// never letting the application's exceptions into them.
#include <gtest/gtest.h>

#include <latch>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <typeinfo>

#include "cxbridge/CxcoreInterfaceBridge.h"
#include "cxbridge/ProgressListenerBridge.h"
#include "support/FakeCore.h"
#include "support/LogCapture.h"

namespace {

using interfacetest::FakeCore;

// Keeps what it is told and on which thread.
class RecordingListener : public CXProgressListener {
public:
    // The method name tells which fields count: progress stays 0 for the two calls that carry a
    // report, and report is empty for onProgress.
    struct Event {
        std::string method;
        std::optional<CXProgressReport> report;
        std::int32_t progress = 0;
        std::thread::id thread;
    };

    void onComplete(const CXProgressReport& report) override { add({"onComplete", report}); }
    void onProgress(std::int32_t progress) override { add({"onProgress", std::nullopt, progress}); }
    void onReport(const CXProgressReport& report) override { add({"onReport", report}); }

    // Returns a copy taken under the lock, so a test can walk through it even if further calls
    // arrive.
    std::vector<Event> events() const {
        const std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    void add(Event event) {
        // Taken here because add runs on the thread that called the listener; the callers above
        // leave this field unset. It needs no lock, as the event is still local.
        event.thread = std::this_thread::get_id();
        const std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
    }

    mutable std::mutex m_mutex;
    std::vector<Event> m_events;
};

// Throws from every method: a standard exception or something else.
class ThrowingListener : public CXProgressListener {
public:
    explicit ThrowingListener(bool standard) : m_standard(standard) {}
    void onComplete(const CXProgressReport&) override { fail(); }
    void onProgress(std::int32_t) override { fail(); }
    void onReport(const CXProgressReport&) override { fail(); }

private:
    void fail() {
        if (m_standard) {
            throw std::runtime_error("listener broke");
        }
        // An int does not derive from std::exception, so it passes a handler for that type. The
        // proxy needs a catch for everything else to stop it.
        throw 42;
    }
    bool m_standard;
};

// Everything but the percentage is fixed, and the conversion test compares the received report
// with these same values.
cxcore::ProgressReport report(double percent) {
    return cxcore::ProgressReport("dir/file.bin", "0b8e4cbe-5bb1-4c59-9d5c-1f6a1f9c3d2e", 4096,
                                  percent, cxcore::ActionType::UpdateRemoteTask);
}

// Sends one report of each kind from a thread of its own, as a transfer would.
void reportFromWorker(const std::shared_ptr<cxcore::ProgressListener>& listener) {
    std::thread worker([&] {
        listener->onReport(report(50.0));
        listener->onProgress(7);
        listener->onComplete(report(100.0));
    });
    // Joining here keeps the captured reference valid and means that all three calls have ended
    // when the function returns.
    worker.join();
}

class ProgressListenerBridge : public testing::Test {
protected:
    // Declared before the interface, which is wrapped around it: members are initialised in the
    // order of their declaration.
    std::shared_ptr<FakeCore> core = std::make_shared<FakeCore>();
    std::shared_ptr<CXCxcoreInterface> interface = bridge::CxcoreInterface::wrap(core);
};

TEST_F(ProgressListenerBridge, NoListenerGivesNoProxy) {
    // The cache is reached through a static call and does not belong to the fixture, so sizes are
    // compared with this starting count and not with zero.
    const auto entries = bridge::ProgressListener::cache()->size();
    // Shows that the hook was entered at all; without it the expectations inside could be skipped
    // unnoticed.
    bool ran = false;
    core->duringSync = [&](const auto& listener) {
        EXPECT_EQ(listener, nullptr);
        EXPECT_EQ(bridge::ProgressListener::cache()->size(), entries);
        ran = true;
    };
    const auto result = interface->lockerSyncNoLoad("id", "/l", nullptr);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(result.error.has_value());
    EXPECT_EQ(bridge::ProgressListener::toCore(nullptr), nullptr);
    EXPECT_EQ(bridge::ProgressListener::fromCore(nullptr), nullptr);
}

TEST_F(ProgressListenerBridge, ReportsArriveConvertedOnTheTransferThread) {
    auto listener = std::make_shared<RecordingListener>();
    std::thread::id worker;
    core->duringSync = [&](const auto& coreListener) {
        // A fatal assertion leaves only this lambda, not the test. The test would go on and fail
        // at the event count, with 0 events instead of 3.
        ASSERT_NE(coreListener, nullptr);
        std::thread transfer([&] {
            // Written on the transfer thread and compared only after the join below, so the two
            // threads do not race on it.
            worker = std::this_thread::get_id();
            coreListener->onReport(report(50.0));
            coreListener->onProgress(7);
            coreListener->onComplete(report(100.0));
        });
        transfer.join();
    };
    interface->lockerSyncForce("id", "/l", listener, {"a"});
    const auto events = listener->events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].method, "onReport");
    ASSERT_TRUE(events[0].report.has_value());
    EXPECT_EQ(events[0].report->path, "dir/file.bin");
    EXPECT_EQ(events[0].report->nodeId, "0b8e4cbe-5bb1-4c59-9d5c-1f6a1f9c3d2e");
    EXPECT_EQ(events[0].report->fileSizeBytes, 4096);
    EXPECT_DOUBLE_EQ(events[0].report->progressPercent, 50.0);
    EXPECT_EQ(events[0].report->action, CXActionType::UpdateRemoteTask);
    EXPECT_EQ(events[1].method, "onProgress");
    EXPECT_EQ(events[1].progress, 7);
    EXPECT_EQ(events[2].method, "onComplete");
    EXPECT_DOUBLE_EQ(events[2].report->progressPercent, 100.0);
    // The proxy has to call straight through: handing a report over to another thread would show
    // here as a different id.
    for (const auto& event : events) {
        EXPECT_EQ(event.thread, worker);
    }
}

TEST_F(ProgressListenerBridge, ConcurrentSyncsWithOneListenerShareOneProxy) {
    const auto entries = bridge::ProgressListener::cache()->size();
    auto listener = std::make_shared<RecordingListener>();
    auto other = std::make_shared<RecordingListener>();
    // One count for each of the three syncs. The hook returns only when all have arrived, so a
    // bridge that let calls through one at a time would hang here.
    std::latch inside(3);
    core->duringSync = [&](const auto&) {
        // All three calls are inside the core at once before any returns.
        inside.arrive_and_wait();
    };
    std::thread first([&] { interface->lockerSyncNoLoad("id", "/a", listener); });
    std::thread second([&] { interface->lockerSyncLoad("id", "/b", listener, {}, {}); });
    std::thread third([&] { interface->lockerSyncNoLoad("id", "/c", other); });
    first.join();
    second.join();
    third.join();

    std::vector<std::shared_ptr<cxcore::ProgressListener>> proxies;
    // The threads decide the order of the recorded calls, so the proxies are told apart below by
    // the listener they wrap and not by position.
    for (const auto& call : core->calls()) {
        proxies.push_back(call.listener);
    }
    ASSERT_EQ(proxies.size(), 3u);
    std::shared_ptr<cxcore::ProgressListener> ofListener;
    std::shared_ptr<cxcore::ProgressListener> ofOther;
    for (const auto& proxy : proxies) {
        const auto wrapped = bridge::ProgressListener::fromCore(proxy);
        // Two of the three calls used the same listener. The second of them finds its slot filled
        // and must bring the very same proxy.
        auto& slot = wrapped == listener ? ofListener : ofOther;
        if (slot) {
            EXPECT_EQ(slot, proxy);
        }
        slot = proxy;
    }
    EXPECT_NE(ofListener, ofOther);
    EXPECT_EQ(bridge::ProgressListener::fromCore(ofOther), other);

    // Only the recorded calls hold the proxies now; once they go, so do the entries.
    EXPECT_EQ(bridge::ProgressListener::cache()->size(), entries + 2);
    // Every strong reference has to go before the entries can: the vector, the two slots and the
    // calls recorded in the fake. The fixture and the interface wrapped around the fake are both
    // let go for that last part.
    proxies.clear();
    ofListener.reset();
    ofOther.reset();
    core = nullptr;
    interface = nullptr;
    EXPECT_EQ(bridge::ProgressListener::cache()->size(), entries);
}

TEST_F(ProgressListenerBridge, TheProxyKeepsTheListenerAliveForTheWholeCall) {
    auto listener = std::make_shared<RecordingListener>();
    // Watches without owning, so it can tell when the last strong reference is gone.
    const std::weak_ptr<RecordingListener> watch = listener;
    core->duringSync = [&](const auto& coreListener) {
        listener.reset();  // the application lets go during the run
        ASSERT_FALSE(watch.expired());
        reportFromWorker(coreListener);
        // One event for each of the three calls the worker makes.
        EXPECT_EQ(watch.lock()->events().size(), 3u);
    };
    interface->lockerSyncNoLoad("id", "/l", listener);
    // Dropping the fake drops the calls it recorded, and with them the last proxy.
    core = nullptr;
    interface = nullptr;
    EXPECT_TRUE(watch.expired());
}

TEST_F(ProgressListenerBridge, AnotherCoreListenerIsNotTakenForAProxy) {
    // A core listener the bridge did not create wraps no application listener. Converting it back
    // must throw and not give null, because null already stands for no listener.
    class CoreListener : public cxcore::ProgressListener {
        void onComplete(cxcore::ProgressReport) override {}
        void onProgress(std::int32_t) override {}
        void onReport(cxcore::ProgressReport) override {}
    };
    EXPECT_THROW(bridge::ProgressListener::fromCore(std::make_shared<CoreListener>()),
                 std::bad_cast);
}

// The parameter is true for a listener that throws a standard exception and false for one that
// throws an int.
class ThrowingListenerCase : public ProgressListenerBridge,
                             public testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(Kinds, ThrowingListenerCase, testing::Bool(),
                         [](const auto& info) { return info.param ? "Standard" : "Other"; });

// A throw on a transfer thread would end the process; the proxy logs it and the sync goes on.
TEST_P(ThrowingListenerCase, IsLoggedAndGoesNoFurther) {
    cxtest::LogCapture log({"client"});
    bool reported = false;
    core->duringSync = [&](const auto& coreListener) {
        // The listener throws on the worker thread in all three calls. The flag after this line is
        // reached only if none of those exceptions left the thread function, which would terminate
        // the process.
        reportFromWorker(coreListener);
        reported = true;
    };
    const auto result =
        interface->lockerSyncNoLoad("id", "/l", std::make_shared<ThrowingListener>(GetParam()));
    EXPECT_TRUE(reported);
    EXPECT_FALSE(result.error.has_value());
    const auto text = log.text();
    for (const char* method : {"onReport", "onProgress", "onComplete"}) {
        // With a standard exception its text must follow the method name. The int carries no text,
        // so in that case just this first part is looked for.
        const std::string line = std::string("Progress listener failed in ") + method;
        EXPECT_NE(text.find(GetParam() ? line + ": listener broke" : line), std::string::npos)
            << text;
    }
}

}  // namespace
