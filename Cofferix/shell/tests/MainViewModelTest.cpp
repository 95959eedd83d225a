/*
 * Drives a main view model over fakes and checks the state it settles on and the calls it makes,
 * in order. The fakes and the delegate append to one `events` list, so comparing the whole list
 * also catches a call too many. The table cases set the account's inputs and ask for a decision;
 * the others go through lock, logout, tray and launch. Checks made before runMainUntil see what
 * happened within the call itself, and those after it see what came through the main loop.
 */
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
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // The position decides and the letter is only for the reader: "u-KLV---" sets the user, the
    // keys, signed in and verified, and leaves `ready` at position 1 false.
    const char* inputs;
    State expected;
};

class StateDecision : public ::testing::TestWithParam<StateCase> {};

// The table pins which rule wins. "uRKLV-B-" has all that "uRKLV---" has, yet a business user
// without the feature gets the alert instead of the unlocked state, and gets it before the refresh
// too.
TEST_P(StateDecision, FirstMatchingRuleChoosesTheScreen) {
    const StateCase& c = GetParam();
    // The positions 0 to 7 are read below, so a shorter string would be read past its end and a
    // longer one would hide a slip in the table.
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
    // The whole list is compared: a decision sends one state change and, for these inputs, makes
    // no other recorded call.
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
    // The URL is stored in its encoded form, so the space in the folder's name comes back as %20.
    EXPECT_EQ(h.account->savedURLs, QStringList{"file:///home/a/My%20Lockers"});
    h.viewModel.signInFinished();
    // Still the one entry from the decision above: finishing the sign-in starts the timer but
    // leaves the stored URL alone.
    EXPECT_EQ(h.account->savedURLs.size(), 1);
    EXPECT_EQ(h.events.last(), "startAutolockTimer");
}

TEST(MainViewModel, AcknowledgementsAreSentButNeverStored) {
    Harness h;
    h.viewModel.determineMainViewModelState(std::nullopt);
    h.viewModel.acknowledgementsRequested();
    EXPECT_EQ(h.events.last(), "didChangeState:showAcknowledgements");
    // The delegate was told to show the acknowledgements while the model kept the state before
    // them, so the stored state is not always the screen last sent.
    EXPECT_EQ(h.viewModel.mainViewModelState(), State::userIsLoggedOut);
}

TEST(MainViewModel, LockSendsItsThreeMessagesInOrder) {
    Harness h;
    h.viewModel.lockApplication();
    // The wait ends as soon as three messages are in; the comparison then fixes their order.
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
        // Built by hand because the shared harness has no screen lock service. The inner block
        // ends the model's life while the test still holds both services.
        MainViewModel viewModel({.accountState = std::make_shared<FakeAccountState>(),
                                 .inactivityService = inactivity,
                                 .appLock = std::make_shared<FakeLockService>(),
                                 .osSystemService = screenLock});
        ASSERT_EQ(inactivity->lockingDelegate, &viewModel);
        ASSERT_EQ(screenLock->lockingDelegate, &viewModel);
        // An empty completion is allowed here; the call is needed because it starts the observing
        // of the screen lock.
        viewModel.startServices({});
        EXPECT_EQ(screenLock->observingStarts, 1);
        bool finished = false;
        // The lock is asked for through the service's own delegate pointer, the way a real service
        // would reach the model.
        screenLock->lockingDelegate->lockApplication([&] { finished = true; });
        ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return finished; }));
        EXPECT_EQ(viewModel.mainViewModelState(), State::showMasterPasswordScreen);
    }
    // The model takes itself out of both services when it is destroyed; otherwise they would keep
    // a pointer to a dead object and lock through it.
    EXPECT_EQ(inactivity->lockingDelegate, nullptr);
    EXPECT_EQ(screenLock->lockingDelegate, nullptr);
}

TEST(MainViewModel, LogoutClearsTheTimerBeforeTheDelegatesHear) {
    Harness h;
    h.viewModel.loggedOut();
    // Compared before the main loop turns: the timer is already cleared when loggedOut returns,
    // while didLogOut comes on a later turn.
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
    // An optional tells "not answered yet" from "answered false", which a plain bool could not.
    std::optional<bool> result;
    h.viewModel.startServices([&](bool ok) { result = ok; });
    EXPECT_FALSE(result);
    // A key an earlier run left in the key store never unlocks this one.
    EXPECT_EQ(h.events, QStringList{"removeCachedPrivateData"});
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
}

// A view model with the launch's account services, each call written into `events`.
struct LaunchHarness {
    // By default the feature fetch succeeds at once with one value; a test passes an error to
    // stand for a failed fetch.
    explicit LaunchHarness(rx::Observable<rx::Unit> features = rx::Observable<rx::Unit>::just({}))
        : fetched(std::move(features)) {
        viewModel.delegates().add(&delegate);
    }
    std::shared_ptr<FakeAccountState> account = std::make_shared<FakeAccountState>();
    // Declared before the view model and the delegate because both are built with its address, and
    // members are initialised in the order written.
    QStringList events;
    rx::Observable<rx::Unit> fetched;
    // Keeps the refresh's callback so that a test decides when the refresh ends. It is empty until
    // startServices has run, and calling it earlier would throw.
    std::function<void()> refreshed;
    MainViewModel viewModel{{
        .accountState = account,
        .keyUnlock = std::make_shared<FakeKeyUnlock>(&events),
        .startUserRefresh =
            [this](std::function<void()> ready) {
                events << "startUserRefresh";
                refreshed = std::move(ready);
            },
        .fetchFeatures =
            [this] {
                events << "fetchFeatures";
                return fetched;
            },
        .createCoreSession =
            [this] {
                events << "createCoreSession";
                return rx::Observable<rx::Unit>::just({});
            },
    }};
    RecordingMainViewModelDelegate delegate{&events};
};

TEST(MainViewModel, TheLaunchStartsTheRefreshAndAnswersWithTheFeatureFetch) {
    // The two rounds differ only in the fetch: one value, or an error as when offline.
    for (const bool arrives : {true, false}) {
        LaunchHarness h(arrives ? rx::Observable<rx::Unit>::just({})
                                : rx::Observable<rx::Unit>::error(
                                      std::make_exception_ptr(std::runtime_error("offline"))));
        std::optional<bool> result;
        h.viewModel.startServices([&](bool ok) { result = ok; });
        // The main loop has not turned yet, so all three calls are made within startServices, the
        // refresh first.
        EXPECT_EQ(h.events, (QStringList{"startUserRefresh", "fetchFeatures",
                                         "removeCachedPrivateData"}));
        ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return result.has_value(); }));
        // A failed fetch still answers, with false, so a caller waiting for the launch is not left
        // hanging.
        EXPECT_EQ(*result, arrives);
        EXPECT_TRUE(h.refreshed);
    }
}

TEST(MainViewModel, EveryUnlockScreenOfAUserWithKeysOpensTheCoreSession) {
    struct Case {
        bool ready, signedIn, verified;
        State state;
        QStringList calls;
    };
    // Before the refresh the features are fetched ahead of the session; once the account is ready,
    // only the session is opened.
    const QStringList beforeRefresh{"fetchFeatures", "createCoreSession"};
    // The last two cases each lack one condition, the sign-in or the verification, and must open
    // no session although the user has keys.
    for (const Case& c : {Case{false, true, true, State::showMasterPasswordScreen, beforeRefresh},
                          Case{true, true, true, State::userIsLoggedInAndHasKeys,
                               {"createCoreSession"}},
                          Case{true, false, true, State::userIsLoggedOut, {}},
                          Case{true, true, false, State::userIsLoggedOut, {}}}) {
        LaunchHarness h;
        h.account->currentUser = h.account->keys = true;
        h.account->ready = c.ready;
        h.account->signedIn = c.signedIn;
        h.account->verified = c.verified;
        h.viewModel.determineMainViewModelState(std::nullopt);
        EXPECT_EQ(h.viewModel.mainViewModelState(), c.state);
        // The state change comes last: the session is asked for before the delegates show the
        // screen.
        EXPECT_EQ(h.events, c.calls + QStringList{"didChangeState:" + toString(c.state)});
    }
}

TEST(MainViewModel, ARefreshThatNoLongerAcceptsTheUserTurnsTheUnlockScreenIntoTheSignIn) {
    for (const bool stillVerified : {true, false}) {
        LaunchHarness h;
        h.account->currentUser = h.account->keys = h.account->signedIn = h.account->verified =
            true;
        // Must come first, as it is what hands the refresh's callback to the harness.
        h.viewModel.startServices({});
        h.viewModel.determineMainViewModelState(std::nullopt);
        ASSERT_EQ(h.viewModel.mainViewModelState(), State::showMasterPasswordScreen);
        // From here on the list holds only what the refresh causes.
        h.events.clear();
        // The account changes before the callback, since the model judges the refresh by what the
        // account says at that moment. With the user still verified, a fresh decision would give
        // userIsLoggedInAndHasKeys, as in the table above, but the unlock screen on show is kept.
        h.account->ready = true;
        h.account->verified = stillVerified;
        h.refreshed();
        if (stillVerified) {
            // The unlock screen stays, with what the user may have typed.
            EXPECT_EQ(h.viewModel.mainViewModelState(), State::showMasterPasswordScreen);
            EXPECT_EQ(h.events, QStringList());
        } else {
            EXPECT_EQ(h.viewModel.mainViewModelState(), State::userIsLoggedOut);
            EXPECT_EQ(h.events, QStringList{"didChangeState:userIsLoggedOut"});
        }
    }
}

TEST(MainViewModel, ARefreshAfterALockOrAnUnlockChangesNoScreen) {
    LaunchHarness h;
    h.account->currentUser = h.account->keys = h.account->signedIn = h.account->verified = true;
    h.viewModel.startServices({});
    h.viewModel.determineMainViewModelState(std::nullopt);
    // The one difference from the test before: after an unlock, the same refusal by the refresh no
    // longer sends the user to the sign-in screen.
    h.viewModel.unlocked(CXSecretBytes::fromText("key"), CXSecretBytes::fromText("password"));
    h.events.clear();
    h.account->ready = true;
    h.account->verified = false;
    h.refreshed();
    EXPECT_EQ(h.events, QStringList());
}

}  // namespace
