// The hub over scripted sources and the real read status and filters in a settings file of the
// case's own.
#include <gtest/gtest.h>

#include <QThread>
#include <functional>
#include <thread>

#include "HubDoubles.h"
#include "ListSettings.h"
#include "account/user/UserState.h"
#include "api/testing/RecordingDoubles.h"
#include "dispatch/testing/MainLoop.h"
#include "notifications/list/NotificationCenterMessageService.h"
#include "notifications/list/NotificationCenterStatusService.h"
#include "notifications/list/NotificationFilterService.h"
#include "notifications/list/NotificationStatusViewModel.h"
#include "notifications/list/NotificationViewModel.h"
#include "notifications/list/NotificationsCreateService.h"
#include "storage/keychain/KeychainStringStore.h"

using namespace cofferix;

namespace {

using Status = NotificationCenterListStatus;
using Type = NotificationCenterMessageType;

// Pushes connection changes, share messages, unlocks and sign-outs into a hub and watches what it
// publishes. A trigger makes the hub ask the invite and pending sources, join their answers with
// the removed shares, drop the filtered waiting shares and publish the list on its subject. From
// there it reaches the fixture's record, the hub's delegate and the status stream. The scripted
// sources answer within the call unless told to hold, so most checks follow the trigger directly.
// The view models deliver on the main queue, so their cases have to run it before checking.
const QDateTime kStart(QDate(2021, 5, 4), QTime(10, 0, 0), Qt::UTC);

// All messages carry the same date, so sorting by date leaves them in the order in which the lists
// are joined: invites, pending shares, removed shares. That is why the cases can expect I, P, R.
NotificationCenterMessage messageOf(const std::string& uuid, Type kind) {
    return {.lockerName = std::string("Locker ") + uuid,
            .itemUUID = uuid,
            .sharerEmail = "b@example.com",
            .updatedAt = "",
            .updatedAtDate = kStart,
            .shareStatus = kind};
}

// Locker and sharer are fixed, so two of these messages differ by their event type alone.
ShareMessage shareMessage(EventType type) {
    return {.lockerID = "L-1", .type = type, .sharerEmail = "b@example.com"};
}

class CountingHubDelegate final : public NotificationCenterMessageServiceDelegate {
public:
    void messagesDidChange() override { ++calls; }
    // Atomic because some cases run a rebuild on a thread of their own, and the hub may call from
    // there.
    std::atomic<int> calls = 0;
};

class NotificationHub : public ::testing::Test {
protected:
    // The sources get their answers before the hub exists, one message each, so a full list has
    // exactly three entries and a missing letter names the source that was left out.
    void SetUp() override {
        invites->source.answer = {messageOf("I", Type::newInvite)};
        pending->source.answer = {messageOf("P", Type::waitingForShareSourceToLogin)};
        removed->current = {messageOf("R", Type::sharedLockerRemoved)};
        hub = NotificationCenterMessageService::create(
            {.mqttClient = mqtt,
             .userStateService = userState,
             .statusService = status,
             .removedShareService = removed,
             .filterService = filters,
             .notificationCreateService =
                 std::make_shared<NotificationsCreateService>(invites, pending, removed),
             .logger = &log.logger()});
        hub->setDelegate(delegate);
        hub->currentMessagesSubject()
            .asObservable()
            .subscribe(
                [this](const std::optional<Notifications>& list) { published.push_back(list); })
            .disposed(bag);
        // Subscribing delivers the subject's current value, which is still an absent list.
        // Dropping it lets published hold only what the case itself causes.
        published.clear();
    }

    // Gives an empty vector both for an absent list and for a list without messages. A case that
    // has to tell the two apart asks the subject for has_value().
    std::vector<std::string> heldUuids() const {
        std::vector<std::string> uuids;
        const auto held = hub->currentMessagesSubject().value();
        if (held) {
            for (const auto& message : held->allMessages()) {
                uuids.push_back(message.itemUUID);
            }
        }
        return uuids;
    }
    // The plainest trigger: it carries no share message. With sources that answer at once, the new
    // list is already published when this returns.
    void rebuildByConnection() { mqtt->changes.onNext(MqttConnectionChange::accepted); }
    void signOut() {
        // Walks a copy, so a listener that adds or removes listeners while it runs cannot
        // invalidate the loop.
        for (const auto& listener : std::vector(userState->userLogoutListeners)) {
            listener();
        }
    }
    // Subscribes to the status stream and records what it gives.
    rx::Disposable recordStatus() {
        return hub->notificationStatus().subscribe([this](Status s) { statuses.push_back(s); });
    }

    // Order matters in these members: the log, the settings and the clock value come first because
    // the services below are built from them or read them. The bag comes last and so is destroyed
    // first, while the vector its subscription writes to still exists.
    apitest::LogCapture log;
    listtest::ListSettings settings;
    QDateTime now = kStart;
    std::shared_ptr<listtest::ScriptedMqtt> mqtt = std::make_shared<listtest::ScriptedMqtt>();
    std::shared_ptr<UserState> userState = std::make_shared<UserState>(
        nullptr, nullptr, settings.storage(), KeychainStringStore::shared(), log.logger());
    // The clock is a lambda that reads the fixture's moment at each call, so a case moves time by
    // assigning to now.
    std::shared_ptr<NotificationCenterStatusService> status =
        std::make_shared<NotificationCenterStatusService>(settings.storage(),
                                                          [this] { return now; });
    std::shared_ptr<NotificationFilterService> filters =
        std::make_shared<NotificationFilterService>(settings.storage());
    std::shared_ptr<listtest::ScriptedInvites> invites =
        std::make_shared<listtest::ScriptedInvites>();
    std::shared_ptr<listtest::ScriptedPendingShares> pending =
        std::make_shared<listtest::ScriptedPendingShares>();
    std::shared_ptr<listtest::RecordingRemovedShares> removed =
        std::make_shared<listtest::RecordingRemovedShares>();
    std::shared_ptr<CountingHubDelegate> delegate = std::make_shared<CountingHubDelegate>();
    // Null until SetUp has built it from the members above.
    std::shared_ptr<NotificationCenterMessageService> hub;
    std::vector<std::optional<Notifications>> published;
    std::vector<Status> statuses;
    rx::DisposeBag bag;
};

struct TriggerCase {
    std::string name;
    // Receives both inputs, so one table can hold connection, message and unlock triggers; a row
    // uses the one it needs.
    std::function<void(listtest::ScriptedMqtt&, UserState&)> trigger;
    bool rebuilds;
    // The message the removed-share source was handed, when it rebuilds.
    std::optional<ShareMessage> passedOn;

    // Found by the test library through the argument's type; a failing row is then shown by its
    // name instead of as raw bytes.
    friend void PrintTo(const TriggerCase& row, std::ostream* out) { *out << row.name; }
};

class NotificationHubTriggers : public NotificationHub,
                                public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(NotificationHubTriggers, RebuildOnlyForTheirOwnTriggers) {
    GetParam().trigger(*mqtt, *userState);
    // Building the hub in SetUp asks the sources for nothing, so a single request here comes from
    // the trigger.
    EXPECT_EQ(invites->source.requests, GetParam().rebuilds ? 1 : 0);
    EXPECT_EQ(pending->source.requests, invites->source.requests);
    if (!GetParam().rebuilds) {
        EXPECT_TRUE(published.empty());
        // Not even an empty list may appear: the subject must still hold the absent value.
        EXPECT_FALSE(hub->currentMessagesSubject().value().has_value());
        return;
    }
    // A rebuild calls the removed-share source once whether or not a message came with the
    // trigger. After an unlock the vector therefore holds one empty optional and is not itself
    // empty.
    EXPECT_EQ(removed->received, (std::vector<std::optional<ShareMessage>>{GetParam().passedOn}));
    EXPECT_EQ(heldUuids(), (std::vector<std::string>{"I", "P", "R"}));
    EXPECT_EQ(published.size(), 1u);
}

// Of the share events only creation and removal rebuild; accepting, rejecting and a new pending
// user are left out, like a cloud sync. The row names become part of the test names, so they have
// to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, NotificationHubTriggers,
    ::testing::Values(
        TriggerCase{"AcceptedConnection",
                    [](auto& m, auto&) { m.changes.onNext(MqttConnectionChange::accepted); }, true,
                    std::nullopt},
        TriggerCase{"Unlock", [](auto&, UserState& u) { u.notifyUnlockLockerAction(); }, true,
                    std::nullopt},
        TriggerCase{
            "ShareCreated",
            [](auto& m, auto&) { m.messages.onNext(shareMessage(EventType::itemShareCreate)); },
            true, shareMessage(EventType::itemShareCreate)},
        TriggerCase{
            "ShareRemoved",
            [](auto& m, auto&) { m.messages.onNext(shareMessage(EventType::itemShareRemove)); },
            true, shareMessage(EventType::itemShareRemove)},
        TriggerCase{
            "ServerUnavailable",
            [](auto& m, auto&) { m.changes.onNext(MqttConnectionChange::serverUnavailable); },
            false, std::nullopt},
        TriggerCase{"CloudSync", [](auto& m, auto&) { m.messages.onNext(CloudSyncMessage{"L-1"}); },
                    false, std::nullopt},
        TriggerCase{
            "ShareAccepted",
            [](auto& m, auto&) { m.messages.onNext(shareMessage(EventType::itemShareAccept)); },
            false, std::nullopt},
        TriggerCase{
            "ShareRejected",
            [](auto& m, auto&) { m.messages.onNext(shareMessage(EventType::itemShareReject)); },
            false, std::nullopt},
        TriggerCase{
            "NewPendingUser",
            [](auto& m, auto&) { m.messages.onNext(shareMessage(EventType::itemShareNewPending)); },
            false, std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST_F(NotificationHub, ANewerTriggerReplacesARebuildStillWaitingForItsSource) {
    // While holding, the source keeps its requests open, and the case answers them by their index
    // in the order of asking.
    invites->source.holding = true;
    rebuildByConnection();
    userState->notifyUnlockLockerAction();
    ASSERT_EQ(invites->source.held.size(), 2u);
    invites->source.answerHeld(1, {messageOf("second", Type::newInvite)});
    // The older request is answered last on purpose. Were its rebuild still listening, this would
    // publish a second list and put "first" in the place of "second".
    invites->source.answerHeld(0, {messageOf("first", Type::newInvite)});
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(heldUuids(), (std::vector<std::string>{"second", "P", "R"}));
}

TEST_F(NotificationHub, AFailingSourceKeepsTheListAndTheStatusAndTheNextTriggerRebuilds) {
    // Recording has to start before the rebuild, since the status stream does not repeat the state
    // of a list that is already out.
    const rx::Disposable recording = recordStatus();
    rebuildByConnection();
    ASSERT_EQ(statuses, (std::vector<Status>{Status::unreadedMessages}));
    const int calls = delegate->calls;
    pending->source.failing = true;
    // One failing source is enough to drop the whole rebuild, although the invites still answer.
    // No partial list is published, so the record, the status and the delegate count all stay as
    // they were.
    rebuildByConnection();
    EXPECT_EQ(published.size(), 1u);
    EXPECT_EQ(heldUuids(), (std::vector<std::string>{"I", "P", "R"}));
    EXPECT_EQ(statuses.size(), 1u);
    EXPECT_EQ(delegate->calls, calls);
    pending->source.failing = false;
    pending->source.answer = {};
    // The source's error must not end the hub's subscription to its triggers, or this rebuild
    // would not happen. The pending source now answers with nothing, so the missing P shows that
    // the list is new and not the old one kept.
    rebuildByConnection();
    EXPECT_EQ(heldUuids(), (std::vector<std::string>{"I", "R"}));
    recording.dispose();
}

TEST_F(NotificationHub, OnlyTheWaitingSharesAreFiltered) {
    for (const Type kind : {Type::newInvite, Type::sharedLockerRemoved}) {
        filters->addFilter("I", {kind});
        filters->addFilter("R", {kind});
        rebuildByConnection();
        EXPECT_EQ(heldUuids(), (std::vector<std::string>{"I", "P", "R"}));
    }
    filters->addFilter("P", {Type::waitingForShareSourceToLogin});
    rebuildByConnection();
    EXPECT_EQ(heldUuids(), (std::vector<std::string>{"I", "R"}));
}

TEST_F(NotificationHub, ADiscardedWaitingShareIsHiddenAtOnceAndAfterTheNextRebuild) {
    rebuildByConnection();
    const std::size_t before = published.size();
    // Stores a filter for P and publishes the shortened list exactly once, without asking for
    // another trigger.
    hub->discardMessage(messageOf("P", Type::waitingForShareSourceToLogin));
    EXPECT_EQ(published.size(), before + 1);
    EXPECT_EQ(heldUuids(), (std::vector<std::string>{"I", "R"}));
    // The pending source still answers with P here, so only the stored filter can keep it out of
    // the new list.
    rebuildByConnection();
    EXPECT_EQ(heldUuids(), (std::vector<std::string>{"I", "R"}));
    EXPECT_EQ(log.count("Can't set filter for message: "), 0u);
}

TEST_F(NotificationHub, AFilterThatCannotBeStoredIsLoggedAndHidesNothing) {
    rebuildByConnection();
    // The identifier is not UTF-8 and cannot be encoded, so storing the filter throws. The hub
    // catches that and logs it; the case would fail if the exception came through.
    hub->discardMessage(messageOf("\xff not text", Type::waitingForShareSourceToLogin));
    EXPECT_EQ(log.count("Can't set filter for message: "), 1u);
    EXPECT_EQ(heldUuids(), (std::vector<std::string>{"I", "P", "R"}));
}

TEST_F(NotificationHub, BeforeTheFirstRebuildNothingIsPublished) {
    const rx::Disposable recording = recordStatus();
    // The absent first value came before the delegate was set.
    EXPECT_EQ(delegate->calls, 0);
    // Adding the filter and the three calls after it each touch a hub without a list. An absent
    // list must stay absent: publishing an empty one instead would show up in published and give a
    // status.
    filters->addFilter("P", {Type::waitingForShareSourceToLogin});
    hub->filtersDidChange();
    hub->removedSharesDidChange();
    hub->updateNotificationStatus().onNext(rx::Unit{});
    EXPECT_TRUE(published.empty());
    EXPECT_TRUE(statuses.empty());
    EXPECT_EQ(delegate->calls, 0);
    recording.dispose();
}

TEST_F(NotificationHub, ARemovedShareChangeRepublishesTheServicesList) {
    rebuildByConnection();
    // The source's list changes before the call, because the hub reads it when it is told of the
    // change. The delegate is held weakly; lock() succeeds here because the fixture keeps the hub.
    removed->current = {};
    removed->delegate.lock()->removedSharesDidChange();
    EXPECT_EQ(heldUuids(), (std::vector<std::string>{"I", "P"}));
}

TEST_F(NotificationHub, TheSignOutPublishesAnEmptyListWhoseStatusIsNoMessages) {
    rebuildByConnection();
    // Starts after the rebuild, so the only status recorded is the one of the sign-out.
    const rx::Disposable recording = recordStatus();
    signOut();
    // Sign-out leaves a list without messages, not an absent one; heldUuids() alone could not tell
    // them apart, and only a present list has a status.
    ASSERT_TRUE(hub->currentMessagesSubject().value().has_value());
    EXPECT_TRUE(heldUuids().empty());
    EXPECT_EQ(statuses, (std::vector<Status>{Status::noMessages}));
    recording.dispose();
}

TEST_F(NotificationHub, ALateStatusSubscriberWaitsForTheNextListOrSignal) {
    rebuildByConnection();
    const rx::Disposable recording = recordStatus();
    EXPECT_TRUE(statuses.empty());
    // The signal works the status out again from the list already held; no source is asked for a
    // new one.
    hub->updateNotificationStatus().onNext(rx::Unit{});
    EXPECT_EQ(statuses, (std::vector<Status>{Status::unreadedMessages}));
    // The click stores the last-seen date, then signals.
    settings.storage()->set(defaultsKeys::seenNotificationCenterLastSeenDate, kStart.addSecs(60));
    // The message was first seen at kStart, the click came 60 seconds later and the clock now
    // stands at 120. Seen before the click means read, so the status changes to newMessages.
    now = kStart.addSecs(120);
    hub->updateNotificationStatus().onNext(rx::Unit{});
    EXPECT_EQ(statuses, (std::vector<Status>{Status::unreadedMessages, Status::newMessages}));
    recording.dispose();
}

class RecordingStatusDelegate final : public NotificationStatusViewModelDelegate {
public:
    void notificationStatusChanged(NotificationCenterListStatus s) override {
        statuses.push_back(s);
        // Once a call arrives on another thread the flag stays false, so a later correct call
        // cannot hide it.
        onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
    }
    std::vector<NotificationCenterListStatus> statuses;
    bool onMainThread = true;
};

TEST_F(NotificationHub, TheStatusViewModelTellsItsDelegateOnTheMainThread) {
    NotificationStatusViewModel viewModel(hub, log.logger());
    const auto statusDelegate = std::make_shared<RecordingStatusDelegate>();
    viewModel.setDelegate(statusDelegate);
    viewModel.startListeningForStatusUpdates();
    // A rebuild that publishes on another thread, as the sources' responses arrive.
    std::thread rebuild([&] { hub->createMessages(std::nullopt).subscribe(); });
    // After the join the list is published, but the status is still to be delivered through the
    // main queue, which runs only inside the wait below.
    rebuild.join();
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return !statusDelegate->statuses.empty(); }));
    EXPECT_EQ(statusDelegate->statuses, (std::vector<Status>{Status::unreadedMessages}));
    EXPECT_TRUE(statusDelegate->onMainThread);
}

TEST_F(NotificationHub, AStatusErrorIsLoggedAndEndsTheViewModelsUpdates) {
    // Unwritable seen data: a text that is not UTF-8 cannot be encoded.
    invites->source.answer = {messageOf("\xff", Type::newInvite)};
    NotificationStatusViewModel viewModel(hub, log.logger());
    const auto statusDelegate = std::make_shared<RecordingStatusDelegate>();
    viewModel.setDelegate(statusDelegate);
    viewModel.startListeningForStatusUpdates();
    rebuildByConnection();
    ASSERT_TRUE(dispatch::testing::runMainUntil(
        [&] { return log.count("Error while fetching the notification status ") == 1; }));
    invites->source.answer = {messageOf("I", Type::newInvite)};
    // This list could be encoded and would give a status if the stream had survived the error.
    rebuildByConnection();
    // Empties the queue first, so that a status still waiting there would be seen by the check.
    dispatch::testing::drainMainQueue();
    EXPECT_TRUE(statusDelegate->statuses.empty());
}

class CountingPopoverObserver final : public QObject, public NotificationViewModelDelegate {
public:
    void notificationsDidChange() override {
        ++calls;
        onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
    }
    int calls = 0;
    bool onMainThread = true;
};

TEST_F(NotificationHub, ThePopoversViewModelServesRowsByIndexAndAcknowledgesOnlyRemovedShares) {
    const auto viewModel = NotificationViewModel::create(hub);
    CountingPopoverObserver observer;
    viewModel->delegates().add(&observer);
    EXPECT_EQ(viewModel->messageCount(), 0);
    // Row 0 is out of range as long as there is no list, and the answer is empty rather than a
    // failure.
    EXPECT_FALSE(viewModel->messageAtIndex(0));
    std::thread rebuild([&] { hub->createMessages(std::nullopt).subscribe(); });
    rebuild.join();
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return observer.calls == 1; }));
    EXPECT_TRUE(observer.onMainThread);
    ASSERT_EQ(viewModel->messageCount(), 3);
    // The three rows have the indices 0 to 2, so these are the nearest values outside on either
    // side. Both calls must pass without effect.
    for (const int outside : {-1, 3}) {
        EXPECT_FALSE(viewModel->messageAtIndex(outside));
        viewModel->discardRemovedShareMessage(outside);
    }
    // The rows are I, P and R in that order, so only index 2 is a removed share. A single
    // acknowledgement after five calls shows that the kind and the range are both checked.
    for (int index = 0; index < 3; ++index) {
        viewModel->discardRemovedShareMessage(index);
    }
    ASSERT_EQ(removed->acknowledged.size(), 1u);
    EXPECT_EQ(removed->acknowledged.front().itemUUID, "R");
}

}  // namespace
