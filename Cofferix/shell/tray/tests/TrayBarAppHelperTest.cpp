/*
 * Tests the tray helper together with a real popover controller and view model, while the icon,
 * the popover window and the sources of state are fakes. A test changes a value in the fake
 * sources, fires the stored listeners from another thread, drains the main queue and then compares
 * the helper's state with what the icon shows. Requests for the secret key stay unanswered until
 * the test answers them, so the time before an unlock can be examined too. Rows are chosen by
 * calling the click handlers that the controller put into its items.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <thread>
#include <utility>

#include "common/analytics/EventAction.h"
#include "common/analytics/TrackableEvent.h"
#include "cxinterface/CXSecretBytes.h"
#include "dispatch/testing/MainLoop.h"
#include "shell/testsupport/RecordingStatusItem.h"
#include "shell/tray/TrayBarAppHelper.h"
#include "uikit/alerts/WrongPasswordAlertContent.h"
#include "uikit/strings/Localization.h"

namespace {

using namespace cofferix;

using FakeStatusItem = cofferix::testing::RecordingStatusItem;

// Keeps what the helper last asked for in place of a window. It has no delay after an outside
// click, so isShown() follows showUnder() and close() directly.
class FakePopover : public TrayPopoverPort {
public:
    bool isShown() const override { return shown; }
    void showUnder(const QRect& anchor) override {
        shown = true;
        lastAnchor = anchor;
    }
    void close() override { shown = false; }
    void setContentSize(const QSizeF& newSize) override { size = newSize; }
    bool shown = false;
    QRect lastAnchor;
    QSizeF size;
};

// The sources as their areas would call them, listeners kept for the test to fire.
struct FakeSources {
    TraySyncState lockers = TraySyncState::upToDate();
    bool hasKey = true;
    bool signedIn = true;
    std::optional<QString> userId;
    std::vector<std::function<void()>> logout, lock, syncChange;
    std::vector<std::function<void(const CXSecretBytes&)>> keyRequests;
    std::function<void()> notification;
    // What showing the application did once unlocked, in order.
    QStringList unlockedSteps;

    TraySources sources() {
        TraySources s;
        // The getters read the fields at call time, so a test can change a field after set-up and
        // the next call sees it. The lambdas hold this object's address, which is why it must stay
        // in place as long as the helper uses them.
        s.cloudLockersSyncState = [this] { return lockers; };
        s.hasSecretKey = [this] { return hasKey; };
        s.requestSecretKey = [this](std::function<void(const CXSecretBytes&)> f) {
            // The request is only stored. What the helper does before the key arrives can be
            // checked until answerKeyRequests() runs.
            keyRequests.push_back(f);
        };
        s.currentUserId = [this] { return userId; };
        s.reloadLockers = [this](const QString& id, const CXSecretBytes& key) {
            unlockedSteps << "reload " + id + " with " + QString::number(key.size()) + " bytes";
        };
        s.removeUnlockScreen = [this] { unlockedSteps << "removeUnlockScreen"; };
        s.addLogoutListener = [this](std::function<void()> f) { logout.push_back(f); };
        s.addLockListener = [this](std::function<void()> f) { lock.push_back(f); };
        s.addSyncStateListener = [this](std::function<void()> f) { syncChange.push_back(f); };
        s.setOnNotificationChange = [this](std::function<void()> f) { notification = f; };
        s.hasMainWindow = [] { return true; };
        s.versionText = [] { return QStringLiteral("4.2.1"); };
        return s;
    }
    // Fires from another thread, as the owners do.
    static void fireElsewhere(const std::vector<std::function<void()>>& listeners) {
        // The join comes before the drain: by then the listeners have returned on the other
        // thread, and whatever they posted to the main queue is there to be run. The thread works
        // on its own copy of the list.
        std::thread([listeners] {
            for (const auto& listener : listeners) {
                listener();
            }
        }).join();
        dispatch::testing::drainMainQueue();
    }
    // Answers the waiting key requests as the validator does, on the main queue.
    void answerKeyRequests() {
        const CXSecretBytes key(std::vector<std::uint8_t>(64, 0x2a));
        // The list is emptied before the first answer, so a request made during an answer is kept
        // for the next round instead of changing the vector under the loop.
        for (const auto& request : std::exchange(keyRequests, {})) {
            request(key);
        }
        dispatch::testing::drainMainQueue();
    }
};

struct Tray {
    FakeSources fake;
    FakeStatusItem item;
    FakePopover popover;
    QStringList terminations;
    std::vector<TrackableEvent> tracked;
    TrayBarViewModel viewModel{nullptr, nullptr};
    std::unique_ptr<TrayBarPopoverController> controller;
    // Declared last and so destroyed first, while the view model, the controller, the icon and the
    // popover it points to still exist.
    std::unique_ptr<TrayBarAppHelper> helper;

    Tray() {
        TrayPopoverCollaborators collaborators;
        collaborators.access = [this] { return TrayAccess{fake.signedIn, fake.hasKey}; };
        collaborators.cloudLockersState = [this] { return fake.lockers; };
        collaborators.terminate = [this] {
            // Records whether the helper's flag was already up at the moment of termination. The
            // helper is created further down, which is fine because this body runs only when a
            // termination is asked for.
            terminations << (helper->trayAppRequestsToTerminate() ? "flagged" : "unflagged");
        };
        collaborators.track = [this](const TrackableEvent& event) { tracked.push_back(event); };
        controller = std::make_unique<TrayBarPopoverController>(collaborators);
        helper = std::make_unique<TrayBarAppHelper>(&viewModel, controller.get(), fake.sources());
        helper->setStatusItem(&item);
        helper->setPopover(&popover);
        // The controller and the helper share one terminate callback, so both paths of quitting
        // write to the same list.
        helper->setTerminate(collaborators.terminate);
        // The set-up runs inside the constructor, so a test starts with the listeners registered
        // and the first image on the icon.
        helper->setUp();
    }
    void choose(TrayBarTextItem type) {
        for (const auto& row : controller->items()) {
            const auto* text = row.as<TrayBarTextCellDTO>();
            if (text && text->type == type) {
                text->onClick();
                // Leaving right after the click keeps the loop off rows that the click may have
                // replaced.
                return;
            }
        }
        ADD_FAILURE() << "no row " << trayBarTextItemTitle(type).toStdString();
    }
};

QString title(const char* key) {
    return uikit::localizedString(QString::fromLatin1(key));
}

TEST(TrayBarAppHelper, TheIconShowsTheVersionAndTheState) {
    Tray tray;
    EXPECT_EQ(tray.item.image, QStringLiteral("tray_up_to_date_icon"));
    EXPECT_TRUE(tray.item.toolTip.contains(QStringLiteral("4.2.1")));
    EXPECT_TRUE(tray.item.toolTip.contains(title("left_sidebar_upToDate")));
    // A leftover %@ would mean that a placeholder of the localised text was not filled in.
    EXPECT_FALSE(tray.item.toolTip.contains(QStringLiteral("%@")));
}

TEST(TrayBarAppHelper, SetUpRegistersOnceAndEveryListenerRunsOnce) {
    Tray tray;
    // The fixture has already called setUp() once, so these are the second and third calls, yet
    // each list below must hold a single entry.
    tray.helper->setUp();
    tray.helper->setUp();
    EXPECT_EQ(tray.fake.logout.size(), 1u);
    EXPECT_EQ(tray.fake.lock.size(), 1u);
    EXPECT_EQ(tray.fake.syncChange.size(), 1u);
    EXPECT_EQ(tray.fake.keyRequests.size(), 1u);
    ASSERT_TRUE(tray.item.activate) << "a later set-up still leaves the icon clickable";
}

TEST(TrayBarAppHelper, ALogoutShowsOnTheIconOnly) {
    Tray tray;
    tray.fake.lockers = TraySyncState::syncing();
    FakeSources::fireElsewhere(tray.fake.syncChange);
    ASSERT_EQ(tray.helper->state(), TrayState::sync(TraySyncState::syncing()));
    FakeSources::fireElsewhere(tray.fake.logout);
    EXPECT_EQ(tray.item.image, QStringLiteral("tray_up_to_date_icon"));
    // The source still says syncing and so does the helper's state; the sign-out has changed the
    // image alone.
    EXPECT_EQ(tray.helper->state(), TrayState::sync(TraySyncState::syncing()));
}

TEST(TrayBarAppHelper, ALockTurnsSyncingIntoSyncedOnly) {
    Tray tray;
    tray.fake.lockers = TraySyncState::syncing();
    FakeSources::fireElsewhere(tray.fake.syncChange);
    FakeSources::fireElsewhere(tray.fake.lock);
    // The source still reports syncing here, so the change to up to date comes from the lock
    // itself. The offline half below shows that other states survive a lock.
    EXPECT_EQ(tray.helper->state(), TrayState::sync(TraySyncState::upToDate()));

    tray.fake.lockers = TraySyncState::offline();
    FakeSources::fireElsewhere(tray.fake.syncChange);
    FakeSources::fireElsewhere(tray.fake.lock);
    EXPECT_EQ(tray.helper->state(), TrayState::sync(TraySyncState::offline()));
    EXPECT_EQ(tray.item.image, QStringLiteral("tray_offline_icon"));
}

TEST(TrayBarAppHelper, ChangesWhileLockedWaitForAnUnlockOrANotification) {
    Tray tray;
    tray.fake.hasKey = false;
    tray.fake.lockers = TraySyncState::syncing();
    FakeSources::fireElsewhere(tray.fake.syncChange);
    EXPECT_EQ(tray.helper->state(), TrayState::newChangesPending());
    EXPECT_EQ(tray.item.image, QStringLiteral("tray_new_notifications_icon"));
    EXPECT_TRUE(tray.item.toolTip.contains(title("tray_state_new_updates_waiting")));

    tray.fake.hasKey = true;
    tray.fake.lockers = TraySyncState::offline();
    FakeSources::fireElsewhere(tray.fake.syncChange);
    // Having the key again is not enough: a sync change that arrives before the key request is
    // answered leaves the pending state in place.
    EXPECT_EQ(tray.helper->state(), TrayState::newChangesPending());

    tray.fake.answerKeyRequests();
    // The answer brings in the source's current state, offline, and not the syncing that was
    // reported while locked.
    EXPECT_EQ(tray.helper->state(), TrayState::sync(TraySyncState::offline()));

    tray.fake.hasKey = false;
    // A notification without the key leads back to the pending state, with no sync change
    // involved.
    FakeSources::fireElsewhere({tray.fake.notification});
    EXPECT_EQ(tray.helper->state(), TrayState::newChangesPending());
}

TEST(TrayBarAppHelper, AClickTogglesThePopoverUnderTheIcon) {
    Tray tray;
    tray.item.activate();
    ASSERT_TRUE(tray.popover.shown);
    EXPECT_EQ(tray.popover.lastAnchor, tray.item.geometry());
    EXPECT_EQ(tray.popover.size.height(), tray.controller->contentHeight());
    EXPECT_EQ(tray.popover.size.width(), trayPopoverNarrowWidth);
    // Six rows and the narrow width belong to a user who is signed in and has the key; the locked
    // layout has seven rows.
    EXPECT_EQ(tray.controller->items().size(), 6u);
    tray.item.activate();
    EXPECT_FALSE(tray.popover.shown);
}

TEST(TrayBarAppHelper, QuitFlagsTheRequestBeforeTheFirstOfTwoTerminations) {
    Tray tray;
    tray.item.activate();
    tray.choose(TrayBarTextItem::quitApp);
    // One click on the row ends in two terminations, and both see the flag raised, so it must be
    // set before the first. The event is tracked once all the same.
    EXPECT_EQ(tray.terminations, QStringList({"flagged", "flagged"}));
    ASSERT_EQ(tray.tracked.size(), 1u);
    EXPECT_EQ(tray.tracked.front().action, EventAction::quitApp);
    EXPECT_EQ(tray.tracked.front().cd2, rawValue(ActionSelectedFrom::systemTray));
}

// Listens to the view model as the main view model does.
class Requests : public QObject, public TrayBarViewModelDelegate {
public:
    void trayDidRequestOpenApplication() override { calls << "open"; }
    void trayDidRequestSignIn() override { calls << "signIn"; }
    void trayDidRequestLogOut(ActionSelectedFrom) override { calls << "logOut"; }
    void trayDidRequestMasterPasswordReset() override { calls << "reset"; }
    QStringList calls;
};

class RecordingAppMode : public AppModePort {
public:
    void showMainApp() override { ++shown; }
    int shown = 0;
};

TEST(TrayBarAppHelper, TheRowsReachTheMainViewModel) {
    Tray tray;
    Requests requests;
    RecordingAppMode appMode;
    tray.viewModel.delegates().add(&requests);
    tray.helper->setAppMode(&appMode);

    tray.item.activate();
    tray.choose(TrayBarTextItem::logOut);
    tray.choose(TrayBarTextItem::openApp);
    // Logging out and opening the app together raise it once, and the open row closes the popover.
    EXPECT_FALSE(tray.popover.shown);
    EXPECT_EQ(appMode.shown, 1);

    // The popover is opened anew after the change, because the log-in row appears only once the
    // rows have been built for a signed-out user.
    tray.fake.signedIn = false;
    tray.item.activate();
    tray.choose(TrayBarTextItem::logIn);
    // There is no "open" among the calls: the open row goes to the app mode and not to this
    // delegate.
    EXPECT_EQ(requests.calls, QStringList({"logOut", "signIn"}));
    EXPECT_EQ(appMode.shown, 2);
}

TEST(TrayBarAppHelper, ShowingTheAppUnlockedReloadsAStoredUsersLockersOnceTheKeyIsThere) {
    Tray tray;
    RecordingAppMode appMode;
    tray.helper->setAppMode(&appMode);
    // Answers the request left by the set-up, so that the counts below concern showMainApp()
    // alone.
    tray.fake.answerKeyRequests();

    tray.helper->showMainApp(false);
    EXPECT_TRUE(tray.fake.keyRequests.empty()) << "no stored user, no key asked for";
    EXPECT_EQ(appMode.shown, 1);

    tray.fake.userId = QStringLiteral("7");
    tray.helper->showMainApp(false);
    EXPECT_EQ(appMode.shown, 2) << "raised at once";
    ASSERT_EQ(tray.fake.keyRequests.size(), 1u);
    EXPECT_TRUE(tray.fake.unlockedSteps.isEmpty()) << "the key is not there yet";
    tray.fake.answerKeyRequests();
    // The unlock screen goes before the reload starts, and the size shows that the key from the
    // answer was handed on.
    EXPECT_EQ(tray.fake.unlockedSteps,
              QStringList({"removeUnlockScreen", "reload 7 with 64 bytes"}));

    // The stored user is still 7, so it is the argument true that keeps the key from being
    // requested.
    tray.helper->showMainApp(true);
    EXPECT_TRUE(tray.fake.keyRequests.empty()) << "the sign-in asks for no key";
}

TEST(TrayBarPopover, AWrongPasswordShowsTheAlertEveryTimeAndItsSecondButtonResets) {
    Tray tray;
    Requests requests;
    tray.viewModel.delegates().add(&requests);
    int alerts = 0;
    std::function<void()> forgot;
    TrayPopoverCollaborators collaborators;
    collaborators.access = [] { return TrayAccess{true, false}; };
    collaborators.showWrongPasswordAlert = [&](const uikit::WrongPasswordAlertContent& alert,
                                               std::function<void()> forgotAction) {
        ++alerts;
        EXPECT_FALSE(alert.showsForgotButton);
        forgot = std::move(forgotAction);
    };
    // This test drives a controller of its own, since the fixture's has no alert callback. Access
    // is fixed at signed in without a key, which gives the locked rows.
    TrayBarPopoverController popover(collaborators);
    popover.setViewModel(&tray.viewModel);
    popover.willAppear();
    popover.update(TrayState::newChangesPending());
    const std::vector<std::uint8_t> typed{'x'};
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The row is looked up again on each pass, because the items may have been replaced after
        // the previous attempt. In the locked layout the password field is the second row.
        const auto* field = popover.items().at(1).as<MasterPasswordCellDTO>();
        ASSERT_NE(field, nullptr);
        field->onButtonClick(CXSecretBytes(typed));
        dispatch::testing::drainMainQueue();
    }
    EXPECT_EQ(alerts, 2);
    EXPECT_EQ(popover.items().size(), 7u) << "nothing else changes";
    ASSERT_TRUE(forgot);
    // Runs the action from the latest alert; it reaches the delegate through the view model set
    // above.
    forgot();
    EXPECT_EQ(requests.calls, QStringList{"reset"});
    popover.willDisappear();
}

}  // namespace
