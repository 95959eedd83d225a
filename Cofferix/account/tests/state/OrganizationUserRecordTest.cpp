/*
 * Checks how refreshing the current user turns organisation data from the emulator into the stored
 * user record. SetUp builds the user service from a subset of the program's registration table and
 * gives the account an identity. Each test then seeds organisations, calls refresh(), and reads
 * the outcome back from the shared settings rather than from the service. Two tests cover a member
 * and an invitee; the last one replaces the reply with a damaged record and expects the stored
 * user to stay as it was.
 */
#include <QUuid>
#include <set>

#include "AccountHarness.h"
#include "StoredRecords.h"
#include "account/user/UserService.h"
#include "dispatch/testing/MainLoop.h"
#include "foundation/DependencySet.h"
#include "shell/app/ServiceRegistration.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/CurrentUser.h"

namespace accounttest {
namespace {

using namespace cofferix;
using Json = nlohmann::json;

// Leaves out the braces that QUuid writes by default, so the text can be compared directly with
// the uuid in the stored record.
std::string newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

// The refresh of the stored user by the user service that the program's registration makes,
// over the emulator's organisations.
class OrganizationUserRecordFromService : public AccountHarness {
public:
    void SetUp() override {
        // The base step comes first because it creates m_account, whose userId the identity
        // request and serviceRecord() below need.
        AccountHarness::SetUp();
        // The settings are shared by the whole process, so a user stored by an earlier test could
        // otherwise satisfy this test's checks.
        forgetStoredUser();
        // The rows the user service stands on, in the table's order.
        const std::set<std::string_view> rows{"UserAPIStateListenerServiceProtocol",
                                              "CofferixAPIDependencyModule",
                                              "MainWindowAccessProviderProtocol",
                                              "ModalViewsCoordinatorProtocol",
                                              "DialogPresenter",
                                              "KeyStoreServices",
                                              "FolderItemsStorageProtocol",
                                              "SubscriptionStatusServiceProtocol",
                                              "UserServiceProtocol"};
        std::vector<RegistrationRow> chosen;
        // Walks the table, not the set, so the chosen rows keep the table's order; the set is
        // sorted by name and serves only as a lookup.
        for (const RegistrationRow& row : registrationTable()) {
            if (rows.count(row.name) != 0) {
                chosen.push_back(row);
            }
        }
        // Catches a name that no longer matches a row: with nine names and one renamed row, eight
        // rows are chosen and setup stops here instead of at a later lookup.
        ASSERT_EQ(chosen.size(), rows.size());
        registerDependencies(m_set, chosen);
        m_userService = m_set.require<UserServiceProtocol>();

        const auto identity = apitest::emulatorCall(
            "POST", "/_emulator/identities",
            Json{{"user_id", m_account.userId},
                 {"identity", {{"keys", Json::array({identityKeysJson(true)})}}}});
        ASSERT_EQ(identity.status, 201) << identity.body.dump();
        // Kept because invitations are addressed by email, while members are given by user id.
        m_email = serviceRecord()["email"].get<std::string>();
    }

    // The user record of this account as the service answers it.
    Json serviceRecord() const {
        // Asks the emulator directly, without the user service, so reading the record leaves the
        // stored user alone.
        const auto answer = apitest::emulatorCall(
            "GET", "/_emulator/accounts/" + QString::number(m_account.userId));
        // EXPECT is used because the ASSERT macros return without a value and so can't stand in a
        // function that returns one.
        EXPECT_EQ(answer.status, 200);
        return answer.body["user"];
    }

    // Members are objects with a user id and role. An invited entry is either a bare email or an
    // object that also sets the type and creator. The returned body carries the generated ids that
    // tests compare with the stored record.
    Json seedOrganization(const std::string& uuid, const std::string& title, Json members,
                          Json invited) {
        const auto answer = apitest::emulatorCall("POST", "/_emulator/organizations",
                                                  Json{{"organization_uuid", uuid},
                                                       {"organization",
                                                        {{"title", title},
                                                         {"purchased_seats", 5},
                                                         {"free", false},
                                                         {"type", "business"},
                                                         {"quota_id", 2}}},
                                                       {"members", std::move(members)},
                                                       {"invited", std::move(invited)},
                                                       {"settings_entries", {"sso"}}});
        EXPECT_EQ(answer.status, 201) << answer.body.dump();
        return answer.body;
    }

    // Makes the asynchronous fetch look synchronous: the callback fills the two locals while the
    // main loop runs until done is set. An empty result means the fetch reported no error, so
    // tests assert false for success.
    std::optional<CommonError> refresh() {
        bool done = false;
        std::optional<CommonError> result;
        m_userService->fetchCurrentUser([&](const std::optional<CommonError>& failure) {
            done = true;
            result = failure;
        });
        EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return done; }));
        // Runs what is still queued on the main queue after the callback, so the caller reads the
        // settings once that work is finished.
        dispatch::testing::drainMainQueue();
        return result;
    }

    // Declared before m_userService, so it is destroyed after it.
    DependencySet m_set;
    std::shared_ptr<UserServiceProtocol> m_userService;
    std::string m_email;
};

TEST_F(OrganizationUserRecordFromService, AMemberIsStoredWithItsMembershipAndKey) {
    const auto uuid = newUuid();
    const auto seeded = seedOrganization(
        uuid, "Member Ltd", Json::array({{{"user_id", m_account.userId}, {"role", "owner"}}}),
        Json::array());
    const auto failure = refresh();
    ASSERT_FALSE(failure) << failure->errorDescription().toStdString();

    const auto user = currentUser(*PersistentStorage::shared());
    ASSERT_TRUE(user);
    ASSERT_TRUE(user->organizationUser);
    EXPECT_EQ(user->organizationUser->organization.title, "Member Ltd");
    EXPECT_EQ(user->organizationUser->organization.uuid, uuid);
    // Ids are taken from the seeding reply because the emulator assigns them; only the uuid and
    // title are chosen by the test.
    EXPECT_EQ(user->organizationUser->organization.id, seeded["id"].get<std::int64_t>());
    EXPECT_EQ(user->organizationUser->userId, m_account.userId);
    EXPECT_EQ(user->organizationUserRole(), User::OrganizationUserRole::owner);
    ASSERT_TRUE(user->organizationKey);
    EXPECT_EQ(user->organizationKey->uuid, seeded["key_uuid"]);
    // The order of the items matters here: the groups item is expected first and the vaults item
    // second.
    ASSERT_EQ(user->organizationKey->items.size(), 2u);
    EXPECT_EQ(user->organizationKey->items[0].itemId, seeded["group_item_id"]);
    EXPECT_EQ(user->organizationKey->items[0].organizationItemType(), OrganizationItemType::groups);
    EXPECT_EQ(user->organizationKey->items[1].itemId, seeded["vault_item_id"]);
    EXPECT_EQ(user->organizationKey->items[1].organizationItemType(), OrganizationItemType::vaults);
    ASSERT_TRUE(user->organizationSettings);
    ASSERT_EQ(user->organizationSettings->size(), 1u);
    EXPECT_EQ(user->organizationSettings->at(0).key, "sso");
    // A member without invitations has a list that is present but empty, which differs from an
    // absent one.
    ASSERT_TRUE(user->organizationInvites);
    EXPECT_TRUE(user->organizationInvites->empty());
}

TEST_F(OrganizationUserRecordFromService, AnInviteeIsStoredWithItsInvitationsInOrder) {
    const auto first = newUuid();
    const auto second = newUuid();
    // A bare email leaves the type open, and the stored invitation is expected to have type
    // "user"; the second organisation sets "admin" and creator 5 explicitly.
    seedOrganization(first, "First Ltd", Json::array(), Json::array({m_email}));
    seedOrganization(second, "Second Ltd", Json::array(),
                     Json::array({{{"email", m_email}, {"type", "admin"}, {"creator_id", 5}}}));
    const auto failure = refresh();
    ASSERT_FALSE(failure) << failure->errorDescription().toStdString();

    const auto user = currentUser(*PersistentStorage::shared());
    ASSERT_TRUE(user);
    // Being invited must not look like membership: one of these three being present is enough to
    // fail the check.
    EXPECT_FALSE(user->organizationUser || user->organizationKey || user->organizationSettings);
    ASSERT_TRUE(user->organizationInvites);
    ASSERT_EQ(user->organizationInvites->size(), 2u);
    const auto& invites = *user->organizationInvites;
    EXPECT_EQ(invites[0].organization.uuid, first);
    EXPECT_EQ(invites[0].organization.title, "First Ltd");
    EXPECT_EQ(invites[0].type, "user");
    EXPECT_EQ(invites[1].organization.uuid, second);
    EXPECT_EQ(invites[1].organization.title, "Second Ltd");
    EXPECT_EQ(invites[1].type, "admin");
    EXPECT_EQ(invites[1].creatorId, 5);
    for (const auto& invite : invites) {
        EXPECT_EQ(invite.status, "pending");
        EXPECT_EQ(invite.organizationId, invite.organization.id);
        EXPECT_FALSE(invite.organization.expirationDate);
    }
}

// A record with one undecodable invitation must be refused as a whole. The first refresh stores
// two good invitations, and the second gets a reply in which only the first invitation is damaged.
TEST_F(OrganizationUserRecordFromService, AnInvitationWithoutQuotaLeavesTheStoredUser) {
    seedOrganization(newUuid(), "Kept Ltd", Json::array(), Json::array({m_email}));
    seedOrganization(newUuid(), "Other Ltd", Json::array(), Json::array({m_email}));
    ASSERT_FALSE(refresh());
    // Keeps the raw stored value, so the later comparison covers the whole record and not just the
    // fields read back below.
    const auto before = PersistentStorage::shared()->get(defaultsKeys::currentUserData);
    ASSERT_TRUE(before);

    auto broken = serviceRecord();
    ASSERT_EQ(broken["organization_invites"].size(), 2u);
    broken["organization_invites"][0]["organization"].erase("quota_id");
    // Marks the intact invitation, so a partial update would show: if the bad entry were skipped
    // and the rest saved, the second title would read "Changed Ltd" instead of "Other Ltd".
    broken["organization_invites"][1]["organization"]["title"] = "Changed Ltd";
    // The reply has status 200, so the error expected next has to come from the body's content and
    // not from the HTTP status.
    addFault({{"path", "/v2/users/current"}, {"status", 200}, {"body", broken.dump()}});
    EXPECT_TRUE(refresh());

    EXPECT_EQ(PersistentStorage::shared()->get(defaultsKeys::currentUserData), before);
    const auto user = currentUser(*PersistentStorage::shared());
    ASSERT_TRUE(user);
    ASSERT_TRUE(user->organizationInvites);
    EXPECT_EQ(user->organizationInvites->at(0).organization.title, "Kept Ltd");
    EXPECT_EQ(user->organizationInvites->at(1).organization.title, "Other Ltd");
}

}  // namespace
}  // namespace accounttest
