/*
 * Checks that key generation leaves the main thread free and that outdated results are ignored.
 * Each test walks to the recovery step, starts one or more generations and then lets the
 * derivation queue and the main queue run. A completion callback tells whether a result was
 * accepted.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include "CreationFixture.h"
#include "dispatch/testing/MainLoop.h"

using namespace creationtest;

namespace {

class IdentityDerivationOffMainThread : public CreationFixture {
public:
    // The view model is left to the tests, since they need different derivation costs.
    void SetUp() override { storeUser(std::string(kUuid)); }

    // Stops short of generateKeys(), so that a test can start it with a callback of its own.
    void toRecoveryStep() {
        m_viewModel->updatePassword(text(QStringLiteral("secret1")));
        m_viewModel->continueFromPassword();
        m_viewModel->updateConfirmation(text(QStringLiteral("secret1")));
        m_viewModel->continueFromConfirmation();
    }
};

}  // namespace

TEST_F(IdentityDerivationOffMainThread, TheMainThreadKeepsRunningAtTheRealCost) {
    makeViewModel(nullptr, CXArgon2Cost::moderate());
    toRecoveryStep();
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    // The timer fires on the main thread's event loop, so ticks grow only while that loop is free
    // to run.
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    bool done = false;
    m_viewModel->generateKeys([&] { done = true; });
    // The call returns at once, before any derivation has ended.
    EXPECT_TRUE(m_viewModel->isGeneratingKeys());
    EXPECT_EQ(m_viewModel->identityWrapper(), nullptr);
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return done; }, std::chrono::minutes(2)));
    // Two runs of 256 MiB take far longer than a few ticks of 10 ms.
    EXPECT_GE(ticks, 3);
    ASSERT_NE(m_viewModel->identityWrapper(), nullptr);
    EXPECT_EQ(shownRecoveryKey().size(), 25);
}

TEST_F(IdentityDerivationOffMainThread, AResultAfterTheStepWasLeftIsDropped) {
    makeViewModel();
    toRecoveryStep();
    bool done = false;
    m_viewModel->generateKeys([&] { done = true; });
    // Leaves the step before the main queue has delivered the result. The late result must then
    // change nothing: no callback, no identity and no failure message.
    m_viewModel->didPressBackButton();
    m_derivations->settle();
    dispatch::testing::drainMainQueue();
    EXPECT_FALSE(done);
    EXPECT_EQ(m_viewModel->identityWrapper(), nullptr);
    EXPECT_FALSE(m_observer->calls.contains("generationFailed"));
    EXPECT_FALSE(m_viewModel->isGeneratingKeys());
}

TEST_F(IdentityDerivationOffMainThread, OnlyTheLastOfTwoGenerationsIsKept) {
    makeViewModel();
    toRecoveryStep();
    int first = 0;
    int second = 0;
    m_viewModel->generateKeys([&] { ++first; });
    // Started before the first result could be delivered, so it replaces the first request. Both
    // derivations may run to their end, but the first callback stays silent.
    m_viewModel->generateKeys([&] { ++second; });
    m_derivations->settle();
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_NE(m_viewModel->identityWrapper(), nullptr);
}
