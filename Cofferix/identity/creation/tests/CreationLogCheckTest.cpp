/*
 * Runs a failed and then a successful identity save against the emulator and searches the captured
 * log lines for the password and the recovery key. Two logs are involved, the harness's and the
 * rig's own, and both are searched. The view model's state after the save and after a reset is
 * checked too, so that nothing typed carries over to the next account.
 */
#include <gtest/gtest.h>

#include "ApiHarness.h"
#include "CreationFixture.h"
#include "api/testing/EmulatorAccount.h"
#include "dispatch/testing/MainLoop.h"
#include "storage/settings/DefaultsKey.h"

using namespace cofferix;
using namespace creationtest;

namespace {

// A text unlikely to occur in a log by chance, so a match means that the password itself was
// written.
const QString kLoggedPassword = QStringLiteral("Unmistakable-Passw0rd");

class CreationLogCheck : public apitest::ApiHarness, public CreationRig {
public:
    void SetUp() override {
        ApiHarness::SetUp();
        ASSERT_FALSE(storeEmulatorUser(m_account.token).is_null());
        makeViewModel(m_service);
    }
    void TearDown() override { settle(); }

    // The harness's lines followed by the rig's; the order between the two logs is lost, which a
    // plain search does not mind.
    std::vector<std::string> allLines() const {
        std::vector<std::string> lines = m_log.lines();
        const std::vector<std::string> own = m_ownLog.lines();
        lines.insert(lines.end(), own.begin(), own.end());
        return lines;
    }
};

}  // namespace

TEST_F(CreationLogCheck, NeitherPasswordNorRecoveryKeyReachTheLog) {
    // One failed save first, so the log holds the creation's own lines too.
    addFault(
        {{"path", "/v2/users/identities"}, {"method", "POST"}, {"status", 500}, {"attempts", {1}}});
    reachRecoveryStep(kLoggedPassword);
    const std::string key = shownRecoveryKey().toStdString();
    // The key as a reader sees it, in groups of five. Spaces go in from the back, because one
    // inserted at 5 first would shift the later places by one.
    const std::string grouped = shownRecoveryKey()
                                    .insert(20, ' ')
                                    .insert(15, ' ')
                                    .insert(10, ' ')
                                    .insert(5, ' ')
                                    .toStdString();
    save();
    ASSERT_TRUE(m_observer->calls.contains("saveFailed"));
    // Nothing is typed or generated again: the identity outlives a failed save and is sent once
    // more.
    save();
    ASSERT_TRUE(m_observer->calls.contains("created 64"));

    const std::vector<std::string> lines = allLines();
    // Proves that the failure was really logged; with an empty log the search below would pass
    // without testing anything.
    ASSERT_GE(m_ownLog.count("Failed to save keys: "), 1u);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find(kLoggedPassword.toStdString()), std::string::npos) << line;
        EXPECT_EQ(line.find(key), std::string::npos) << line;
        EXPECT_EQ(line.find(grouped), std::string::npos) << line;
    }
    EXPECT_TRUE(m_viewModel->createIdentityPasswordDTO().isEmpty());
    EXPECT_EQ(m_viewModel->identityWrapper(), nullptr);

    // Signed out; the next account's flow starts empty, on the first step.
    m_viewModel->reset();
    EXPECT_TRUE(m_viewModel->createIdentityPasswordDTO().isEmpty());
    EXPECT_EQ(m_viewModel->identityCreationFlowStep(),
              IdentityCreationFlowStep::createMasterPasswordScreen);
    EXPECT_FALSE(m_viewModel->passwordLongEnough());
}
