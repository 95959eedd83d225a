#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "cxutils/ProgressCallback.h"

namespace {

using cxcore::ActionType;
using cxcore::ProgressReport;
using cxcore::utils::ProgressCallback;
using namespace std::chrono_literals;

struct Call {
    bool complete;
    double percent;
};

class RecordingListener : public cxcore::ProgressListener {
public:
    void onComplete(ProgressReport report) override {
        EXPECT_EQ(report.path, "docs/a.txt");
        EXPECT_EQ(report.nodeId, "node");
        EXPECT_EQ(report.fileSizeBytes, 4096);
        EXPECT_EQ(report.action, ActionType::ModifyLocalTask);
        calls.push_back({true, report.progressPercent});
    }
    void onProgress(std::int32_t) override { ADD_FAILURE() << "onProgress is not used"; }
    void onReport(ProgressReport report) override {
        EXPECT_EQ(report.path, "docs/a.txt");
        EXPECT_EQ(report.action, ActionType::ModifyLocalTask);
        calls.push_back({false, report.progressPercent});
    }

    std::vector<Call> calls;
};

// A monotonic clock that moves only when the test says so.
struct ManualClock {
    std::chrono::steady_clock::time_point now{std::chrono::steady_clock::duration(1000)};
};

class ProgressCallbackTest : public ::testing::Test {
protected:
    ProgressCallback make() {
        return ProgressCallback("docs/a.txt", "node", 4096, ActionType::ModifyLocalTask, m_listener,
                                [this] { return m_clock.now; });
    }

    std::shared_ptr<RecordingListener> m_listener = std::make_shared<RecordingListener>();
    ManualClock m_clock;
};

TEST_F(ProgressCallbackTest, NoReportAtTheInstantOfConstruction) {
    auto callback = make();
    callback(0.2);
    EXPECT_TRUE(m_listener->calls.empty());
}

TEST_F(ProgressCallbackTest, ReportsAreAtLeastOneSecondApart) {
    auto callback = make();
    m_clock.now += 1ns;
    callback(0.2);
    m_clock.now += 999ms;
    callback(0.4);
    m_clock.now += 1ms;  // exactly one second after the report: still held back
    callback(0.5);
    m_clock.now += 1ns;
    callback(0.6);
    ASSERT_EQ(m_listener->calls.size(), 2u);
    EXPECT_FALSE(m_listener->calls[0].complete);
    EXPECT_DOUBLE_EQ(m_listener->calls[0].percent, 20.0);
    EXPECT_DOUBLE_EQ(m_listener->calls[1].percent, 60.0);
}

TEST_F(ProgressCallbackTest, FinalReportIsNeverHeldBackAndComesOnce) {
    auto callback = make();
    m_clock.now += 1ns;
    callback(0.2);
    callback(1.0);
    m_clock.now += 5s;
    callback(0.5);
    callback(1.0);
    ASSERT_EQ(m_listener->calls.size(), 2u);
    EXPECT_TRUE(m_listener->calls[1].complete);
    EXPECT_DOUBLE_EQ(m_listener->calls[1].percent, 100.0);
}

TEST_F(ProgressCallbackTest, FractionAboveOneReportsExactlyHundred) {
    auto callback = make();
    callback(1.7);
    ASSERT_EQ(m_listener->calls.size(), 1u);
    EXPECT_TRUE(m_listener->calls[0].complete);
    EXPECT_DOUBLE_EQ(m_listener->calls[0].percent, 100.0);
}

}  // namespace
