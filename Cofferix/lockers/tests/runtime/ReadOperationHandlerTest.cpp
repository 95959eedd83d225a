/*
 * Checks the two halves of noticing reads: the callback handed to the file system, and the proxy
 * that turns a read into a flag for its delegate.
 */
#include <gtest/gtest.h>

#include "lockers/runtime/LockerFSProxy.h"
#include "lockers/testing/RuntimeHarness.h"

namespace {

using cofferix::LockerFSProxy;

class CapturingFs final : public cofferix::LockerFsCalls {
public:
    std::int32_t mount(const cofferix::LockerMountArguments&, CXSecretBytes&) override { return 0; }
    std::int32_t unmountSoft(const std::string&) override { return 0; }
    void unmountForce(const std::string&) override {}
    void registerReadCallback(void (*callback)()) override { registered = callback; }
    // Keeps the registered pointer so that the test can call it as the file system would.
    void (*registered)() = nullptr;
};

int g_first = 0;
int g_second = 0;

TEST(ReadOperationHandler, TheTrampolineCallsTheLatestHandler) {
    CapturingFs fs;
    cofferix::registerReadOperationHandler([] { ++g_first; }, fs);
    ASSERT_EQ(fs.registered, &cofferix::readOperationTrampoline);
    fs.registered();
    cofferix::registerReadOperationHandler([] { ++g_second; }, fs);
    // Uses the same pointer as before: replacing the handler must redirect it, so the first count
    // stays at 1.
    fs.registered();
    EXPECT_EQ(g_first, 1);
    EXPECT_EQ(g_second, 1);
}

TEST(ReadOperationHandler, AReadCountsUnlessALockerSyncsAndNeverWithoutADelegate) {
    LockerFSProxy& proxy = LockerFSProxy::shared();
    std::atomic<bool> flag{false};
    // Without a delegate this call must simply do nothing.
    proxy.readOperationPerformed();
    proxy.setDelegate(&flag);
    proxy.setAnyLockerSyncing(true);
    proxy.readOperationPerformed();
    EXPECT_FALSE(flag.load());
    proxy.setAnyLockerSyncing(false);
    proxy.readOperationPerformed();
    EXPECT_TRUE(flag.load());
    // The proxy is shared by the whole process, while the flag dies with this test.
    proxy.withdrawDelegate(&flag);
    EXPECT_EQ(proxy.delegate(), nullptr);
}

}  // namespace
