/*
 * Tests the invitations view model and its items against the services of the shared harness, from
 * the user's answer to what the delegates are told. The items find their invitation service
 * through the process-wide dependency set, so a router registered there once forwards to the
 * service of the running case. Answers arrive through the main queue, which does not run by itself
 * here: a case triggers an action, runs the queue until the recording delegate has enough calls,
 * and then checks states, requests and the held key.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <algorithm>
#include <memory>

#include "OrganizationsHarness.h"
#include "foundation/Injected.h"
#include "organizations/invitations/OrganizationsInvitationsViewModel.h"
#include "uikit/strings/Localization.h"

namespace itemstest {
namespace {

using AllowedAction = OrganizationInviteViewModel::AllowedAction;
using ProcessingState = OrganizationsInvitationsViewModel::InviteProcessingState;

// The dependency set is filled once a process; its invitation service passes each call on to the
// running case's real service.
class RoutedInviteService final : public OrganizationInviteServiceProtocol {
public:
    // The function-local static makes the registration happen once, on the first call, however
    // many cases follow. The resolver is given a shared_ptr to the same object that is returned
    // here, so changing `target` reaches everyone who resolved the service.
    static RoutedInviteService& shared() {
        static const auto routed = [] {
            auto service = std::make_shared<RoutedInviteService>();
            dependencyResolver().registerDependencies(
                [&](DependencySet& set) { set.store<OrganizationInviteServiceProtocol>(service); });
            return service;
        }();
        return *routed;
    }

    void acceptInvite(const std::string& uuid, const std::optional<CXSecretBytes>& key,
                      InviteCompletion completion) override {
        // Valid only while a case is running: SetUp sets the target and TearDown clears it.
        target->acceptInvite(uuid, key, std::move(completion));
    }
    void declineInvites(const std::vector<std::string>& uuids,
                        InviteCompletion completion) override {
        target->declineInvites(uuids, std::move(completion));
    }

    std::shared_ptr<OrganizationInviteServiceProtocol> target;
};

// What the view model's delegates are told, with the key it still held at that moment.
class RecordingInviteDelegate final : public QObject, public OrganizationInviteViewModelDelegate {
public:
    struct Call {
        bool declined;
        std::vector<std::string> uuids;
        std::optional<OrganizationInviteError> error;
        // Whether the model still had its key when the delegate was called, which can no longer be
        // seen once the call is over.
        bool keyHeld;
    };

    // Registers itself and keeps a reference to the model, so the model must outlive it. The cases
    // declare the delegate after the model, and it is therefore destroyed first.
    explicit RecordingInviteDelegate(OrganizationsInvitationsViewModel& model) : m_model(model) {
        model.delegates.add(this);
    }

    void didProcessInvites(bool declined, const std::vector<OrganizationInvite>& invites,
                           const std::optional<OrganizationInviteError>& error) override {
        // The key is looked at inside the callback, because the model may release it right after
        // telling its delegates.
        Call call{declined, {}, error, m_model.key().has_value()};
        for (const auto& invite : invites) {
            call.uuids.push_back(invite.organization.uuid);
        }
        calls.push_back(std::move(call));
    }

    std::vector<Call> calls;

private:
    OrganizationsInvitationsViewModel& m_model;
};

// Fills in only the uuid, which must match the seeded organization for a request to find it, and
// the title shown on the screen.
OrganizationInvite inviteTo(const std::string& uuid, const std::string& title) {
    OrganizationInvite invite;
    invite.organization.uuid = uuid;
    invite.organization.title = title;
    return invite;
}

class InvitationsViewModel : public OrganizationServices {
public:
    void SetUp() override {
        OrganizationServices::SetUp();
        // The base SetUp has to run first, since the router takes over the service that belongs to
        // this case.
        RoutedInviteService::shared().target = m_invites;
        // "%@" is where the organization's title goes: "Acme" gives "Join Acme". The second text
        // has no placeholder.
        uikit::StringTable::main().add({{"org_invite_screen_title_one", "Join %@"},
                                        {"org_invite_screen_title_few", "Join them"}});
    }
    void TearDown() override {
        // Lets go of the service before the harness is taken down, so the router, which lives as
        // long as the process, does not keep it alive.
        RoutedInviteService::shared().target.reset();
        OrganizationServices::TearDown();
    }

    // The model gets the case's service directly; only what is resolved through the dependency set
    // passes through the router.
    std::unique_ptr<OrganizationsInvitationsViewModel> makeModel(
        std::vector<OrganizationInvite> invites = {}) {
        return std::make_unique<OrganizationsInvitationsViewModel>(std::move(invites), m_invites,
                                                                   m_logout);
    }

    // Runs the main queue until `count` answers have reached the delegate.
    void waitForCalls(const RecordingInviteDelegate& delegate, std::size_t count) {
        EXPECT_TRUE(
            dispatch::testing::runMainUntil([&] { return delegate.calls.size() >= count; }));
        // Runs whatever is still queued after the last expected answer. A surplus call would
        // arrive here, which is what makes the exact counts checked afterwards meaningful.
        dispatch::testing::drainMainQueue();
    }

    // Kept by the fixture so that a case can log out through the same object the model listens to.
    std::shared_ptr<NobodySignedInLogout> m_logout = std::make_shared<NobodySignedInLogout>();
};

// The expected numbers follow from the bits. The union is 6 (110); with 3 (011), exclusive-or
// gives 5 (101) and intersection gives 2 (010), which is accept. Taking 2 from 6 leaves 4 for
// termsAccepted.
TEST(InviteAllowedActions, SetAlgebraOverTheRawValue) {
    const AllowedAction both{AllowedAction::accept(), AllowedAction::termsAccepted()};
    EXPECT_EQ(both.rawValue(), 6);
    const AllowedAction none{};
    EXPECT_EQ(none.rawValue(), 0);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(both.contains(AllowedAction::accept()));
    EXPECT_FALSE(both.contains(AllowedAction::termsNotAccepted()));
    EXPECT_EQ((both - AllowedAction::accept()), AllowedAction::termsAccepted());
    EXPECT_EQ((both ^ AllowedAction(3)).rawValue(), 5);
    EXPECT_EQ((both & AllowedAction(3)), AllowedAction::accept());
}

TEST_F(InvitationsViewModel, AnItemReplaysOneAndFollowsWhatIsPushed) {
    OrganizationInviteViewModel item(inviteTo(newUuid(), "A"));
    std::vector<std::int64_t> seen;
    // Declared after `seen`, so the subscription ends before the vector it writes to is destroyed.
    rx::DisposeBag bag;
    bag.insert(item.allowed.asObservable().subscribe(
        [&](const AllowedAction& value) { seen.push_back(value.rawValue()); }));
    // The subscriber has already received the starting value, 1, although nothing has been pushed
    // yet.
    EXPECT_EQ(seen, std::vector<std::int64_t>{1});
    item.allowed.accept({AllowedAction::accept(), AllowedAction::termsAccepted()});
    EXPECT_TRUE(item.allowed.value().contains(AllowedAction::accept()));
    item.allowed.accept(AllowedAction::termsNotAccepted());
    // A pushed value replaces the old set and is not merged with it, so accept is gone again.
    EXPECT_FALSE(item.allowed.value().contains(AllowedAction::accept()));
    // Shows that the item resolves its service from the dependency set and gets the router.
    EXPECT_EQ(item.organizationInviteService.get().get(), &RoutedInviteService::shared());
}

// Only exactly one invitation uses the text with the title; none and two both give the general
// one. A single model goes through all the rows, so the title must follow each setInvites.
TEST_F(InvitationsViewModel, TheTitleByTheNumberOfInvitations) {
    const struct {
        std::vector<std::string> titles;
        QString expected;
    } cases[] = {{{}, "Join them"}, {{"Acme"}, "Join Acme"}, {{"Acme", "Beta"}, "Join them"}};
    auto model = makeModel();
    for (const auto& each : cases) {
        std::vector<OrganizationInvite> invites;
        for (const auto& title : each.titles) {
            invites.push_back(inviteTo(newUuid(), title));
        }
        model->setInvites(invites);
        EXPECT_EQ(model->screenTitle(), each.expected) << each.titles.size();
    }
}

TEST_F(InvitationsViewModel, AllowedReachesTheCurrentItemsAndNewItemsStartAtOne) {
    auto model = makeModel({inviteTo(newUuid(), "A"), inviteTo(newUuid(), "B")});
    model->allowed.accept({AllowedAction::accept(), AllowedAction::termsAccepted()});
    // A copy of the list, which keeps these items for the check while the queue runs.
    const auto first = model->invitations();
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] {
        return std::all_of(first.begin(), first.end(),
                           [](const auto& item) { return item->allowed.value().rawValue() == 6; });
    }));
    model->setInvites({inviteTo(newUuid(), "C")});
    ASSERT_EQ(model->invitations().size(), 1u);
    // The model was last given 6, yet an item made by setInvites starts at 1: the earlier value is
    // not replayed to new items.
    EXPECT_EQ(model->invitations()[0]->allowed.value().rawValue(), 1);
}

// Both declines are started before the queue runs, so they overlap. The state covers the whole
// batch, with one processing and one completed, while the delegate hears about each invitation
// separately.
TEST_F(InvitationsViewModel, TwoAnswersBackToBackReportOnceAndTellTheDelegateTwice) {
    const auto a = newUuid();
    const auto b = newUuid();
    seed(a, {{"invited", {me.email}}});
    seed(b, {{"invited", {me.email}}});
    auto model = makeModel({inviteTo(a, "A"), inviteTo(b, "B")});
    std::vector<ProcessingState> states;
    model->onInviteProcessingStateChange = [&](ProcessingState state) { states.push_back(state); };
    RecordingInviteDelegate delegate(*model);

    model->declineInvite(model->invitations()[0]);
    model->declineInvite(model->invitations()[1]);
    waitForCalls(delegate, 2);

    EXPECT_EQ(states, (std::vector<ProcessingState>{ProcessingState::processing,
                                                    ProcessingState::completed}));
    ASSERT_EQ(delegate.calls.size(), 2u);
    for (const auto& call : delegate.calls) {
        EXPECT_TRUE(call.declined);
        EXPECT_FALSE(call.error);
        // Each answer names only its own invitation, although the two overlapped.
        ASSERT_EQ(call.uuids.size(), 1u);
    }
    EXPECT_EQ(model->state(), ProcessingState::completed);
}

// Without invitations the call has no effect at all: no state change, no request, and the model
// stays idle. With two, both go out in a single request and come back as a single delegate call.
TEST_F(InvitationsViewModel, DeclineAllSendsOneRequestAndNothingWithoutInvitations) {
    auto empty = makeModel();
    std::vector<ProcessingState> states;
    empty->onInviteProcessingStateChange = [&](ProcessingState state) { states.push_back(state); };
    empty->declineAllInvites();
    dispatch::testing::drainMainQueue();
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(empty->state(), ProcessingState::idle);
    EXPECT_TRUE(ourRequests().empty());

    const std::vector<std::string> uuids{newUuid(), newUuid()};
    for (const auto& uuid : uuids) {
        seed(uuid, {{"invited", {me.email}}});
    }
    auto model = makeModel({inviteTo(uuids[0], "A"), inviteTo(uuids[1], "B")});
    RecordingInviteDelegate delegate(*model);
    model->declineAllInvites();
    waitForCalls(delegate, 1);
    ASSERT_EQ(delegate.calls.size(), 1u);
    EXPECT_TRUE(delegate.calls[0].declined);
    // The vectors are compared whole, so the order of the invitations must be kept as well.
    EXPECT_EQ(delegate.calls[0].uuids, uuids);
    EXPECT_EQ(sent("/v1/ecp/invites/decline").size(), 1u);
}

// A refused acceptance keeps the key, so the retry can make the root folder; a success releases
// it after the delegates have seen it.
TEST_F(InvitationsViewModel, TheKeyOutlivesARefusalAndGoesAfterASuccess) {
    const auto colleague = newPerson();
    const auto uuid = newUuid();
    // A copy, so that the record shared with other cases keeps its own number of seats.
    auto oneSeat = kRecord;
    oneSeat["purchased_seats"] = 1;
    // The colleague takes the only seat, so the acceptance must be refused with the users limit
    // error.
    seed(uuid, {{"organization", oneSeat},
                {"members", {colleague.account.userId}},
                {"invited", {me.email}}});
    auto model = makeModel({inviteTo(uuid, "Full")});
    model->setKey(me.keys.secretKey);
    RecordingInviteDelegate delegate(*model);

    model->acceptInvite(model->invitations()[0]);
    waitForCalls(delegate, 1);
    ASSERT_EQ(delegate.calls.size(), 1u);
    EXPECT_EQ(delegate.calls[0].error, OrganizationInviteError::usersLimitExcceded());
    EXPECT_TRUE(model->key());

    seed(uuid);  // more seats bought

    // The same item is used again: a refusal leaves the invitation in the model, and the key is
    // still there for the folder step.
    model->acceptInvite(model->invitations()[0]);
    waitForCalls(delegate, 2);
    ASSERT_EQ(delegate.calls.size(), 2u);
    // The message is evaluated only if the expectation fails, that is, when there is an error to
    // read; on success the empty optional is never dereferenced.
    EXPECT_FALSE(delegate.calls[1].error)
        << (delegate.calls[1].error->error() ? delegate.calls[1].error->error()->what() : "");
    EXPECT_TRUE(delegate.calls[1].keyHeld);
    // The key was still held during the delegate's call and is gone once the queue has been
    // drained.
    EXPECT_FALSE(model->key());
}

// The model has to keep listening after the first logout: the second one must call onLogout again,
// even though the key has already been released. The results are checked without running the
// queue, so both effects must happen within the logout call.
TEST_F(InvitationsViewModel, EveryLogoutCallsOnLogoutOnceAndReleasesTheKey) {
    auto model = makeModel();
    model->setKey(me.keys.secretKey);
    int logouts = 0;
    model->onLogout = [&] { ++logouts; };
    m_logout->logout(ActionSelectedFrom::mainApp);
    EXPECT_EQ(logouts, 1);
    EXPECT_FALSE(model->key());
    m_logout->logout(ActionSelectedFrom::mainApp);
    EXPECT_EQ(logouts, 2);
}

}  // namespace
}  // namespace itemstest
