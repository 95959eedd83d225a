#include <gtest/gtest.h>

#include <cstring>

#include "MainViewModelHarness.h"
#include "dispatch/testing/MainLoop.h"
#include "shell/MainViewModel.h"

namespace {

using namespace cofferix;
using namespace cofferix::testing;
using State = MainViewModelState;
using Harness = MainViewModelHarness;

// The inputs as letters, '-' where one is false: a stored user (u), R, K, L, V, A, B and the
// business flag F (the flag's own rule is the feature repository's).
struct StateCase {
    const char* name;
    const char* inputs;
    State expected;
};

class StateDecision : public ::testing::TestWithParam<StateCase> {};

TEST_P(StateDecision, FirstMatchingRuleChoosesTheScreen) {
    const StateCase& c = GetParam();
    ASSERT_EQ(std::strlen(c.inputs), 8u);
    const auto holds = [&](int i) { return c.inputs[i] != '-'; };
    Harness h;
    h.account->currentUser = holds(0);
    h.account->ready = holds(1);
    h.account->keys = holds(2);
    h.account->signedIn = holds(3);
    h.account->verified = holds(4);
    h.account->admin = holds(5);
    h.account->business = holds(6);
    h.account->businessFeature = holds(7);
    h.viewModel.determineMainViewModelState(std::nullopt);
    EXPECT_EQ(h.viewModel.mainViewModelState(), c.expected);
    EXPECT_EQ(h.events, QStringList{"didChangeState:" + toString(c.expected)});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    MainViewModel, StateDecision,
    ::testing::Values(
        StateCase{"NothingStored",                 "--------", State::userIsLoggedOut},
        StateCase{"KeysBeforeRefresh",             "u-KLV---", State::showMasterPasswordScreen},
        StateCase{"KeysReadySignedInVerified",     "uRKLV---", State::userIsLoggedInAndHasKeys},
        StateCase{"KeysReadyNotVerified",          "uRKL----", State::userIsLoggedOut},
        StateCase{"KeysReadyNoToken",              "uRK-V---", State::userIsLoggedOut},
        StateCase{"NoKeysSignedInAdmin",           "uR-LVA--", State::showOrganizationOwnerSignupScreen},
        StateCase{"NoKeysSignedInUser",            "uR-LV---", State::showCreateIdentity},
        StateCase{"BusinessFeatureOff",            "uRKLV-B-", State::showB2bAlertScreen},
        StateCase{"BusinessFeatureOffBeforeRefresh", "u-KLV-B-", State::showB2bAlertScreen},
        StateCase{"BusinessFeatureOn",             "uRKLV-BF", State::userIsLoggedInAndHasKeys},
        StateCase{"FeatureOnWithoutBusiness",      "uRKLV--F", State::userIsLoggedInAndHasKeys},
        StateCase{"BusinessWithoutStoredUser",     "------B-", State::userIsLoggedOut}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(MainViewModel, SignedOutWithAURLWritesItBackAndSignInWritesNothing) {
    Harness h;
    h.viewModel.determineMainViewModelState(QUrl::fromLocalFile("/home/a/My Lockers"));
    EXPECT_EQ(h.account->savedURLs, QStringList{"file:///home/a/My%20Lockers"});
    h.viewModel.signInFinished();
    EXPECT_EQ(h.account->savedURLs.size(), 1);
    EXPECT_EQ(h.events.last(), "startAutolockTimer");
}

TEST(MainViewModel, AcknowledgementsAreSentButNeverStored) {
    Harness h;
    h.viewModel.determineMainViewModelState(std::nullopt);
    h.viewModel.acknowledgementsRequested();
    EXPECT_EQ(h.events.last(), "didChangeState:showAcknowledgements");
    EXPECT_EQ(h.viewModel.mainViewModelState(), State::userIsLoggedOut);
}

TEST(MainViewModel, LockSendsItsThreeMessagesInOrder) {
    Harness h;
    h.viewModel.lockApplication();
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return h.events.size() == 3; }));
    EXPECT_EQ(h.events,
              (QStringList{"presentUnlockScreen:noChange",
                           "didChangeState:showMasterPasswordScreen", "didLockApplication"}));
    EXPECT_EQ(h.viewModel.mainViewModelState(), State::showMasterPasswordScreen);
}

TEST(MainViewModel, LocksForBothServicesAndTellsWhenTheLockIsDone) {
    auto screenLock = std::make_shared<FakeOSSystemService>();
    auto inactivity = std::make_shared<FakeInactivityService>();
    {
        MainViewModel viewModel({.accountState = std::make_shared<FakeAccountState>(),
                                 .inactivityService = inactivity,
                                 .appLock = std::make_shared<FakeLockService>(),
                                 .osSystemService = screenLock});
        ASSERT_EQ(inactivity->lockingDelegate, &viewModel);
        ASSERT_EQ(screenLock->lockingDelegate, &viewModel);
        viewModel.startServices({});
        EXPECT_EQ(screenLock->observingStarts, 1);
        bool finished = false;
        screenLock->lockingDelegate->lockApplication([&] { finished = true; });
        ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return finished; }));
        EXPECT_EQ(viewModel.mainViewModelState(), State::showMasterPasswordScreen);
    }
    EXPECT_EQ(inactivity->lockingDelegate, nullptr);
    EXPECT_EQ(screenLock->lockingDelegate, nullptr);
}

TEST(MainViewModel, LogoutClearsTheTimerBeforeTheDelegatesHear) {
    Harness h;
    h.viewModel.loggedOut();
    EXPECT_EQ(h.events, QStringList{"clearAutolockTimer"});
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return h.events.size() == 2; }));
    EXPECT_EQ(h.events, (QStringList{"clearAutolockTimer", "didLogOut"}));
}

TEST(MainViewModel, TraySignInShowsTheSignInScreenAndOpenAsksTheDelegates) {
    Harness h;
    h.viewModel.trayDidRequestSignIn();
    h.viewModel.trayDidRequestOpenApplication();
    EXPECT_EQ(h.events, (QStringList{"didChangeState:userIsLoggedOut", "openMainWindow"}));
}

TEST(MainViewModel, WithoutAFeatureRepositoryServicesCompleteTrueOnTheNextTurn) {
    Harness h;
    std::optional<bool> result;
    h.viewModel.startServices([&](bool ok) { result = ok; });
    EXPECT_FALSE(result);
    // A key an earlier run left in the key store never unlocks this one.
    EXPECT_EQ(h.events, QStringList{"removeCachedPrivateData"});
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
}

}  // namespace
