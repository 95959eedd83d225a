/*
 * Drives both resets through a failed and then a successful save, then searches the captured log
 * lines and tracked event labels for the passwords and recovery keys used. The search runs last,
 * so it also covers what the failures and retries wrote.
 */
#include <gtest/gtest.h>

#include "ResetFixture.h"
#include "dispatch/testing/MainLoop.h"

using namespace cofferix;
using namespace resettest;

namespace {

std::string grouped(std::string key) {
    // Works from the back so that an inserted space does not shift the places still to come: 20,
    // 15, 10 and 5 give "K7PQR X2ZMW B4HNC 9TDVF J3LYE". A key under 20 characters would make
    // insert throw.
    for (std::size_t at = 20; at > 0; at -= 5) {
        key.insert(at, " ");
    }
    return key;
}

class ResetLogCheck : public ResetFixture {
public:
    void SetUp() override {
        ResetFixture::SetUp();
        if (!HasFatalFailure()) {
            seedIdentity();
            makeViewModels();
        }
    }
};

}  // namespace

// PUT attempts count across both resets: 1 and 3 fail, 2 and 4 pass, hence the four PUTs expected
// below.
TEST_F(ResetLogCheck, NeitherRecoveryKeysNorPasswordsReachTheLog) {
    // Each reset fails its first save, so the log holds their own lines too.
    addFault({{"path", kIdentities}, {"method", "PUT"}, {"status", 500}, {"attempts", {1, 3}}});

    reachConfirmation();
    confirm();
    ASSERT_TRUE(m_masterObserver->calls.contains("hideProgress"));
    confirm();
    ASSERT_TRUE(
        dispatch::testing::runMainUntil([&] { return !m_masterObserver->finishedKey.empty(); }));

    // The master-password reset changed the stored private fields; the recovery-key reset
    // unlocks with the new password.
    reachRecoveryPresentation(kNewPassword);
    ASSERT_TRUE(m_recovery->generatedRecoveryKey());
    // Copied before the upload, because a finished save drops the generated key.
    const std::string newKey = plain(m_recovery->generatedRecoveryKey()->plainRecoveryKey);
    m_recoveryObserver->calls.clear();
    m_recovery->uploadUpdatedIdentity(m_recovery->updatedIdentity());
    await([&] { return m_recoveryObserver->calls.contains("updateFailed"); });
    m_recovery->uploadUpdatedIdentity(m_recovery->updatedIdentity());
    await([&] { return m_recoveryObserver->calls.contains("finished"); });
    ASSERT_EQ(requests("PUT", kIdentities).size(), 4u);

    // Proves the failure line was captured; over an empty log the search below would pass without
    // checking anything.
    ASSERT_GE(m_log.count("Failed to save the new master password: "), 1u);
    const std::vector<std::string> secrets = {
        kPassword, kNewPassword, kRecoveryKey, grouped(kRecoveryKey), newKey, grouped(newKey)};
    for (const std::string& line : m_log.lines()) {
        for (const std::string& secretText : secrets) {
            EXPECT_EQ(line.find(secretText), std::string::npos) << line;
        }
    }
    for (const TrackableEvent& event : *m_events) {
        for (const std::string& secretText : secrets) {
            EXPECT_EQ(event.label.toStdString().find(secretText), std::string::npos);
        }
    }
}
