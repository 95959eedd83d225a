/*
 * Drives the invitation and root-folder services against an emulated backend and checks both what
 * they send and what they leave in settings and the folder cache. Most cases seed an organisation,
 * call accept or decline, then compare the returned error, the request log and the stored user. An
 * acceptance runs as a chain: answer the invite, refresh user and items, build and post a root
 * folder if none is stored, refresh again. RootFolderSteps starts after the first refresh, so that
 * building and posting the folder can be tested apart from the invite. The last two cases need no
 * emulator.
 */
#include <gtest/gtest.h>

#include <QUuid>
#include <algorithm>
#include <functional>
#include <regex>
#include <thread>

#include "OrganizationsHarness.h"
#include "account/testsupport/OrganizationFixtures.h"
#include "api/records/JsonReader.h"
#include "dispatch/testing/MainLoop.h"
#include "identity/items/IdentityItemFactory.h"
#include "identity/items/RootFolderItemCreationError.h"
#include "organizations/services/OrganizationInviteService.h"
#include "organizations/services/RootFolderService.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/user/CurrentUser.h"
#include "storage/user/FolderItemsStorageRepository.h"

namespace itemstest {
namespace {

using namespace cofferix;
using Json = nlohmann::json;

// The full successful path, checked from four sides: request order, posted bodies, cryptography of
// the new item, and local state afterwards.
TEST_F(OrganizationServices, AcceptInviteMakesAndCreatesTheRootFolder) {
    const auto uuid = newUuid();
    const auto seeded = seed(uuid, {{"invited", {me.email}}});
    const auto failure = accept(uuid, me.keys.secretKey);
    ASSERT_FALSE(failure) << (failure->error() ? failure->error()->what() : "");

    // User and items are fetched twice. The first pair follows the answer and brings the
    // organisation key that the folder is built from; the second follows the POST and brings the
    // new folder into the local state.
    EXPECT_EQ(ourRequests(),
              (std::vector<std::string>{"POST /v1/ecp/invites/accept", "GET /v2/users/current",
                                        "GET /v2/users/identities/items",
                                        "POST /v2/users/identities/items", "GET /v2/users/current",
                                        "GET /v2/users/identities/items"}));
    const auto answer = sent("/v1/ecp/invites/accept");
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(Json::parse(answer[0]["body"].get<std::string>()),
              (Json{{"organization_uuid", uuid}, {"identity_key_id", me.keyId}}));

    // The same path serves GET and POST, so the log has to be filtered by method before a body is
    // parsed.
    const auto posts = sent("/v2/users/identities/items");
    Json body;
    for (const auto& post : posts) {
        if (post["method"] == "POST") {
            body = Json::parse(post["body"].get<std::string>());
        }
    }
    // The route takes an array even for one item. Had no POST been logged, body would still be
    // null with size 0, and the test stops here instead of indexing into it.
    ASSERT_EQ(body.size(), 1u);
    const Json& item = body[0];
    const std::string id = item["item_id"];
    // regex_match needs the whole string to fit, so this also rejects braces, and lower-case hex
    // such as newUuid() yields.
    EXPECT_TRUE(std::regex_match(
        id, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")))
        << id;
    EXPECT_EQ(item["type"], "folder");
    EXPECT_EQ(item["version"], "1.2.0");
    EXPECT_EQ(item["dek_info"], "XChaCha20-Poly1305-IETF");
    const Json& organizationKey = item["organization_key"];
    EXPECT_EQ(organizationKey.size(), 11u);
    EXPECT_EQ(organizationKey["identity_key_id"], nilIdentityKeyId);
    // The folder is hung under the organisation's vault, so its parent id and key id must be the
    // ones the seeding answer gave.
    EXPECT_EQ(organizationKey["folder_id"], seeded["vault_item_id"]);
    EXPECT_EQ(item["organization_key_uuid"], seeded["key_uuid"]);

    // The organisation opens the item's private key with its own item key.
    const auto keys = apitest::emulatorCall(
        "GET", QString::fromStdString("/_emulator/organizations/" + uuid + "/keys"));
    ASSERT_EQ(keys.status, 200);
    const auto orgSecret = m_toolbox->decodeOrThrow(
        keys.body["item_private_key"].get<std::string>(), CXBase64Variant::standard);
    // The decoded secret key carries its public key from byte 32 on, so the pair needed to open
    // the sealed box comes from this one value.
    const std::vector<std::uint8_t> orgPublic(orgSecret.begin() + 32, orgSecret.end());
    const auto opened = m_toolbox->openSealedBoxWithSigningKeys(
        item["organization_encrypted_item_private_key"].get<std::string>(),
        CXSecretBytes(orgSecret), orgPublic);
    ASSERT_EQ(opened.size(), 64u);
    const auto itemPublic =
        m_toolbox->decodeOrThrow(item["public_key"].get<std::string>(), CXBase64Variant::standard);
    // The opened private key has the same layout: 64 bytes with the public half from byte 32.
    // Matching that half against the posted public_key proves that the sealed key and the
    // published key belong together.
    EXPECT_TRUE(std::equal(itemPublic.begin(), itemPublic.end(), opened.bytes().begin() + 32));
    // The signature covers the Base64 text of the sealed key as it is sent, not the decoded bytes.
    // Signing the bytes instead would fail here.
    const auto signature = m_toolbox->decodeOrThrow(
        item["organization_item_signature"].get<std::string>(), CXBase64Variant::standard);
    EXPECT_TRUE(m_toolbox->core().verifyText(
        me.keys.publicKey, item["organization_encrypted_item_private_key"].get<std::string>(),
        signature));

    ASSERT_TRUE(m_cache->folderItem());
    EXPECT_EQ(m_cache->folderItem()->id, id);
    const auto user = storedUser();
    ASSERT_TRUE(user && user->organizationUser);
    EXPECT_EQ(user->organizationUser->organization.uuid, uuid);
    EXPECT_FALSE(userHasPendingOrganizationInvites(user));
}

// A folder already on the server turns up in the refresh after the answer, and the build and POST
// are then left out.
TEST_F(OrganizationServices, AcceptInviteWithAStoredFolderCreatesNothing) {
    postItem(makeItem({}, "folder"));
    const auto uuid = newUuid();
    seed(uuid, {{"invited", {me.email}}});
    EXPECT_FALSE(accept(uuid, me.keys.secretKey));
    // The log holds the test's own postItem() call too, so the expected count is 1 and not 0.
    std::size_t posts = 0;
    for (const auto& call : sent("/v2/users/identities/items")) {
        posts += call["method"] == "POST" ? 1 : 0;
    }
    EXPECT_EQ(posts, 1u) << "only the stored folder was ever posted";
}

// The missing secret key is only noticed once the answer has been sent and the user refreshed. The
// call therefore reports an error although the account has joined, which is why organizationUser
// is expected in the stored user.
TEST_F(OrganizationServices, AcceptInviteWithoutAKeyAnswersAndRefreshesThenFails) {
    const auto uuid = newUuid();
    seed(uuid, {{"invited", {me.email}}});
    const auto failure = accept(uuid, std::nullopt);
    ASSERT_TRUE(failure && failure->error());
    EXPECT_EQ(failure->error()->kind(), CommonError::Case::identityAndIdentityKeysNotFound);
    EXPECT_EQ(sent("/v1/ecp/invites/accept").size(), 1u);
    EXPECT_EQ(sent("/v2/users/current").size(), 1u);
    EXPECT_TRUE(storedUser()->organizationUser);
}

// The identity is looked up before anything is sent, so the unseeded organisation id never reaches
// the emulator.
TEST_F(OrganizationServices, AcceptInviteWithoutAStoredIdentitySendsNothing) {
    forgetUser();
    const auto failure = accept(newUuid(), me.keys.secretKey);
    ASSERT_TRUE(failure && failure->error());
    EXPECT_EQ(failure->error()->kind(), CommonError::Case::identityNotFound);
    EXPECT_TRUE(ourRequests().empty());
}

// The steps share one account and depend on their order: it must not belong to an organisation
// until the refresh fault below, and must belong to one for the last refusal.
TEST_F(OrganizationServices, InviteErrorMappingOfRealRefusalsAndFaults) {
    const auto colleague = newPerson();
    const auto full = newUuid();
    // With one purchased seat and the colleague as a member, 1 of 1 seats is taken and the invitee
    // can't be let in. kRecord itself stays at 5 seats for the other cases.
    auto oneSeat = kRecord;
    oneSeat["purchased_seats"] = 1;
    seed(full, {{"organization", oneSeat},
                {"members", {colleague.account.userId}},
                {"invited", {me.email}}});
    // Comparing an optional with a plain error is false when the optional is empty, so an
    // unexpected success fails these lines as well.
    EXPECT_EQ(accept(full, me.keys.secretKey), OrganizationInviteError::usersLimitExcceded());
    EXPECT_EQ(accept(newUuid(), me.keys.secretKey),
              OrganizationInviteError::organizationNotFound());
    EXPECT_EQ(decline({newUuid()}), OrganizationInviteError::organizationNotFound());

    const auto open = newUuid();
    seed(open, {{"invited", {me.email}}});
    {
        // The fault lasts until the end of the block. Code 4100 has no case of its own in the
        // mapping, so it must arrive as other, wrapping a custom error that still carries the
        // number.
        apitest::ScopedFault fault(Json{{"path", "/v1/ecp/invites/accept"},
                                        {"user_id", std::to_string(me.account.userId)},
                                        {"status", 400},
                                        {"error_code", 4100},
                                        {"message", "not today"}});
        const auto failure = accept(open, me.keys.secretKey);
        ASSERT_TRUE(failure && failure->error());
        EXPECT_EQ(failure->kind(), OrganizationInviteError::Case::other);
        EXPECT_EQ(failure->error()->kind(), CommonError::Case::custom);
        EXPECT_EQ(failure->error()->backendErrorCode(), 4100);
    }
    {
        // A refusal of the user refresh after the answer maps the same way.
        apitest::ScopedFault fault(Json{{"path", "/v2/users/current"},
                                        {"user_id", std::to_string(me.account.userId)},
                                        {"status", 409},
                                        {"error_code", 4024}});
        // The accept itself gets through this time and only the refresh is refused, with 4024. The
        // account is thus a member of this organisation from here on, even though an error came
        // back.
        EXPECT_EQ(accept(open, me.keys.secretKey),
                  OrganizationInviteError::userIsMemberOtherOrganization());
    }
    // No fault is set here: the emulator refuses by itself, because the step before left the
    // account in another organisation.
    const auto other = newUuid();
    seed(other, {{"invited", {me.email}}});
    EXPECT_EQ(accept(other, me.keys.secretKey),
              OrganizationInviteError::userIsMemberOtherOrganization());
}

// A failure while building the item is reported as a failed acceptance whose text is the
// description of the underlying error, here the failed Base64 conversion.
TEST_F(OrganizationServices, AFailedRootFolderBuildCarriesItsDescription) {
    const auto uuid = newUuid();
    seed(uuid, {{"invited", {me.email}}});
    // An identity key the account service lists but no Base64 reads.
    m_settings->update(defaultsKeys::currentUserIdentityData, [](std::optional<QByteArray>& data) {
        auto json = Json::parse(data.value().toStdString());
        json["keys"][0]["public_key"] = "not*base64";
        data = QByteArray::fromStdString(json.dump());
    });
    const auto failure = accept(uuid, me.keys.secretKey);
    ASSERT_TRUE(failure && failure->error());
    EXPECT_EQ(failure->error()->kind(), CommonError::Case::failedToAcceptInviteToOrganization);
    EXPECT_EQ(failure->error()->text(), CommonError::convertToBinFailed().errorDescription());
    // GET requests to this path are expected from the refresh; what must not appear is a POST of a
    // half-built item.
    for (const auto& post : sent("/v2/users/identities/items")) {
        EXPECT_NE(post["method"], "POST");
    }
}

// Three invites go out in one body, not in three requests. The JSON arrays are compared in order,
// so the ids must also keep the order given.
TEST_F(OrganizationServices, DeclineInvitesSendsOnePostThenRefreshes) {
    const std::vector<std::string> uuids{newUuid(), newUuid(), newUuid()};
    for (const auto& uuid : uuids) {
        seed(uuid, {{"invited", {me.email}}});
    }
    EXPECT_FALSE(decline(uuids));
    EXPECT_EQ(ourRequests(),
              (std::vector<std::string>{"POST /v1/ecp/invites/decline", "GET /v2/users/current"}));
    EXPECT_EQ(Json::parse(sent("/v1/ecp/invites/decline")[0]["body"].get<std::string>()),
              (Json{{"organization_uuids", uuids}}));
    const auto user = storedUser();
    ASSERT_TRUE(user);
    EXPECT_FALSE(user->organizationInvites && !user->organizationInvites->empty());

    // An empty list is not short-cut: it still posts, with an empty array and not null. Index 1 is
    // used because the log keeps the first decline at index 0.
    EXPECT_FALSE(decline({}));
    EXPECT_EQ(Json::parse(sent("/v1/ecp/invites/decline")[1]["body"].get<std::string>()),
              (Json{{"organization_uuids", Json::array()}}));
}

// Status 200 alone doesn't count as success. A body that can't be read as a user gives
// failedToUpdateUser, and the settings must hold the same bytes as before.
TEST_F(OrganizationServices, AUserAnswerThatIsNoUserKeepsTheStoredOne) {
    const auto before = m_settings->get(defaultsKeys::currentUserData);
    apitest::ScopedFault fault(Json{{"path", "/v2/users/current"},
                                    {"user_id", std::to_string(me.account.userId)},
                                    {"status", 200},
                                    {"body", "{\"users\": []}"}});
    const auto failure = decline({});
    ASSERT_TRUE(failure && failure->error());
    EXPECT_EQ(failure->error()->kind(), CommonError::Case::failedToUpdateUser);
    EXPECT_EQ(m_settings->get(defaultsKeys::currentUserData), before);
}

// An error body without an error_code still maps to other and custom, but the backend code stays
// empty instead of becoming some default number.
TEST_F(OrganizationServices, AFaultWithoutACodeIsOtherCustom) {
    const auto uuid = newUuid();
    seed(uuid, {{"invited", {me.email}}});
    apitest::ScopedFault fault(Json{{"path", "/v1/ecp/invites/accept"},
                                    {"user_id", std::to_string(me.account.userId)},
                                    {"status", 400},
                                    {"body", R"({"errors": {"message": "refused"}})"}});
    const auto failure = accept(uuid, me.keys.secretKey);
    ASSERT_TRUE(failure && failure->error());
    EXPECT_EQ(failure->kind(), OrganizationInviteError::Case::other);
    EXPECT_EQ(failure->error()->kind(), CommonError::Case::custom);
    EXPECT_FALSE(failure->error()->backendErrorCode());
}

// An identity with an empty key list differs from no identity at all: the invite is still
// answered, with identity_key_id present and null, and the failure comes later, when the folder is
// to be built.
TEST_F(OrganizationServices, AnIdentityWithoutKeysAnswersWithANullKeyId) {
    m_settings->update(defaultsKeys::currentUserIdentityData, [](std::optional<QByteArray>& data) {
        auto json = Json::parse(data.value().toStdString());
        json["keys"] = Json::array();
        data = QByteArray::fromStdString(json.dump());
    });
    const auto uuid = newUuid();
    seed(uuid, {{"invited", {me.email}}});
    const auto failure = accept(uuid, me.keys.secretKey);
    const auto answer = sent("/v1/ecp/invites/accept");
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(Json::parse(answer[0]["body"].get<std::string>()),
              (Json{{"organization_uuid", uuid}, {"identity_key_id", nullptr}}));
    // Without identity keys no root folder can be made.
    ASSERT_TRUE(failure && failure->error());
    EXPECT_EQ(failure->error()->kind(), CommonError::Case::failedToAcceptInviteToOrganization);
}

// The stored user after an acceptance at the service, without its root folder.
class RootFolderSteps : public OrganizationServices {
public:
    // Joins the account as a member directly, with no invite, then runs one refresh to bring the
    // organisation key into the stored user. That refresh logs two requests, which the counts in
    // the cases below include. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        OrganizationServices::SetUp();
        m_organization = newUuid();
        m_seeded = seed(m_organization, {{"members", {me.account.userId}}});
        // Starts as an error so that only a callback that really reports success can clear it.
        std::optional<CommonError> failed = CommonError::unknown();
        bool done = false;
        m_roots->refreshUserAndFolderItems([&](const auto& result) {
            failed = result;
            done = true;
        });
        ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return done; }));
        ASSERT_FALSE(failed);
        m_user = storedUser().value();
        ASSERT_TRUE(m_user.organizationKey);
    }

    // Turns the callback into a return value; empty means success. EXPECT is used because ASSERT
    // needs a function returning void, so a wait that runs out also returns empty but marks the
    // test as failed.
    std::optional<RootFolderServiceError> create(const api::LockerItem& item) {
        bool done = false;
        std::optional<RootFolderServiceError> result;
        m_roots->createRootFolder(item, [&](const auto& outcome) {
            result = outcome;
            done = true;
        });
        EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return done; }));
        return result;
    }

    // Matches the whole entry, method included, as in "GET /v2/users/current".
    std::size_t count(const std::string& request) const {
        const auto calls = ourRequests();
        return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), request));
    }

    std::string m_organization;
    // The emulator's answer to the seeding, kept for its vault_item_id.
    Json m_seeded;
    User m_user;
};

// The build is synchronous and reports by throwing. Each case breaks one part of a valid user and
// compares the error text.
TEST_F(RootFolderSteps, RootFolderItemBuild) {
    // Flattens the outcome to a string, since the build throws two unrelated error types that
    // could not be compared otherwise.
    const auto kindOf = [&](const User& user) -> std::string {
        try {
            m_roots->makeRootFolderItem(user, me.keys.secretKey);
            return "made";
        } catch (const CommonError& error) {
            return error.what();
        } catch (const RootFolderItemCreationError& error) {
            return error.what();
        }
    };
    // Changes a copy, so every case starts again from the intact m_user.
    const auto with = [&](const std::function<void(User&)>& change) {
        auto user = m_user;
        change(user);
        return kindOf(user);
    };
    const auto message = [](const auto& error) { return std::string(error.what()); };
    EXPECT_EQ(with([](User& u) { u.identity.reset(); }),
              message(CommonError::identityAndIdentityKeysNotFound()));
    // With both the identity keys and the organisation key gone, the identity error wins, which
    // pins the order of the two checks.
    EXPECT_EQ(with([](User& u) {
                  u.identity->keys.reset();
                  u.organizationKey.reset();
              }),
              message(CommonError::identityAndIdentityKeysNotFound()));
    EXPECT_EQ(with([](User& u) { u.organizationKey.reset(); }),
              message(CommonError::organizationKeyNotFound()));
    // The decoder accepts both alphabets but insists on padding. For example "ab+/" turned into
    // "ab-_" is still readable, while "QUI=" cut to "QUI" is not.
    const std::string standard = m_user.identity->keys->publicKey;
    std::string urlSafe = standard;
    std::replace(urlSafe.begin(), urlSafe.end(), '+', '-');
    std::replace(urlSafe.begin(), urlSafe.end(), '/', '_');
    EXPECT_EQ(with([&](User& u) { u.identity->keys->publicKey = urlSafe; }), "made");
    std::string unpadded = standard;
    unpadded.erase(unpadded.find_last_not_of('=') + 1);
    EXPECT_EQ(with([&](User& u) { u.identity->keys->publicKey = unpadded; }),
              message(CommonError::convertToBinFailed()));
    EXPECT_EQ(with([](User& u) {
                  auto& items = u.organizationKey->items;
                  items.erase(std::remove_if(items.begin(), items.end(),
                                             [](const auto& i) { return i.itemType == "vaults"; }),
                              items.end());
              }),
              message(RootFolderItemCreationError::missingOrganizationVault()));
    // The item type is compared case-sensitively: "Vaults" doesn't count as a vault.
    EXPECT_EQ(with([](User& u) {
                  for (auto& item : u.organizationKey->items) {
                      item.itemType = item.itemType == "vaults" ? "Vaults" : item.itemType;
                  }
              }),
              message(RootFolderItemCreationError::missingOrganizationVault()));

    // Two vaults: the first is taken. Two calls: new ids and keys.
    auto twoVaults = m_user;
    // Taken as a copy, not a reference, because push_back may move the vector's elements.
    auto second = twoVaults.organizationKey->items.back();
    second.itemId = "SECOND-VAULT";
    twoVaults.organizationKey->items.push_back(second);
    const auto first = m_roots->makeRootFolderItem(twoVaults, me.keys.secretKey);
    const auto again = m_roots->makeRootFolderItem(twoVaults, me.keys.secretKey);
    ASSERT_TRUE(first.organizationItemKey);
    EXPECT_EQ(first.organizationItemKey->folderId, m_seeded["vault_item_id"]);
    EXPECT_NE(first.id, again.id);
    EXPECT_NE(first.publicKey, again.publicKey);
    EXPECT_TRUE(ourRequests().size() == 2u) << "no input or output beyond the set-up";
}

// Fails each of the three requests in turn: the POST, the user refresh and the items refresh. Only
// the first two make the call fail.
TEST_F(RootFolderSteps, CreateRootFolder) {
    const auto item = m_roots->makeRootFolderItem(m_user, me.keys.secretKey);
    const auto before = m_settings->get(defaultsKeys::currentUserData);
    // Matching on the method keeps a fault on the items path from also hitting the GET. Comparing
    // against a std::string compares the characters, not the pointers.
    const auto rule = [&](const char* path, int status) {
        return Json{{"path", path},
                    {"method", path == std::string("/v2/users/current") ? "GET" : "POST"},
                    {"user_id", std::to_string(me.account.userId)},
                    {"status", status}};
    };
    {
        apitest::ScopedFault fault(rule("/v2/users/identities/items", 500));
        const auto refused = create(item);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->kind, RootFolderServiceError::Case::unableToCreateRootFolder);
        // A refused POST ends the call: no refresh follows and the stored user is untouched.
        EXPECT_EQ(count("GET /v2/users/current"), 1u) << "only the set-up's";
        EXPECT_EQ(m_settings->get(defaultsKeys::currentUserData), before);
    }
    {
        apitest::ScopedFault fault(rule("/v2/users/current", 500));
        // Counted just before the call, so the check says that a failed user refresh stops the
        // items fetch, however many came earlier.
        const auto itemsBefore = count("GET /v2/users/identities/items");
        const auto refused = create(item);
        ASSERT_TRUE(refused);
        EXPECT_FALSE(refused->localizedDescription.isEmpty());
        EXPECT_EQ(count("GET /v2/users/identities/items"), itemsBefore);
    }
    // The first item already got through to the POST route in the block above, so a new one with
    // its own id is posted here.
    const auto otherItem = m_roots->makeRootFolderItem(m_user, me.keys.secretKey);
    apitest::ScopedFault fault(Json{{"path", "/v2/users/identities/items"},
                                    {"method", "GET"},
                                    {"user_id", std::to_string(me.account.userId)},
                                    {"status", 500}});
    // The items fetch failing after the user was stored is no failure.
    EXPECT_FALSE(create(otherItem));
}

// Membership outranks invites: the member still has an invite listed and yet counts as having none
// pending. A missing user, a missing list and an empty list are all false too.
TEST(PendingInvites, OnlyAnInviteeWhoIsNoMember) {
    const Json base{
        {"id", 7},           {"email", "ada@example.com"}, {"salt", "c2FsdHNhbHRzYWx0c2FsdA=="},
        {"created_at", "c"}, {"updated_at", "u"},          {"verified", true}};
    auto invitee = base;
    invitee["organization_invites"] = Json::array({accounttest::organizationInviteJson()});
    auto member = invitee;
    member["organization_user"] = accounttest::organizationUserJson("user");
    auto none = base;
    none["organization_invites"] = Json::array();
    EXPECT_FALSE(userHasPendingOrganizationInvites(std::nullopt));
    EXPECT_FALSE(userHasPendingOrganizationInvites(api::decodeJson<User>(base)));
    EXPECT_FALSE(userHasPendingOrganizationInvites(api::decodeJson<User>(member)));
    EXPECT_FALSE(userHasPendingOrganizationInvites(api::decodeJson<User>(none)));
    EXPECT_TRUE(userHasPendingOrganizationInvites(api::decodeJson<User>(invitee)));
}

// Calls from a worker thread to show that the callback is queued to the main thread and not run in
// place.
TEST(CompleteOnMainQueue, RunsOnTheMainThreadAfterTheCallReturned) {
    const auto mainThread = std::this_thread::get_id();
    std::atomic<bool> returned = false;
    std::atomic<bool> ranAfterReturn = false;
    std::atomic<bool> onMain = false;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        completeOnMainQueue(OrganizationInviteError::organizationNotFound(),
                            [&](const std::optional<OrganizationInviteError>& result) {
                                ranAfterReturn = returned.load();
                                onMain = std::this_thread::get_id() == mainThread;
                                EXPECT_EQ(result, OrganizationInviteError::organizationNotFound());
                                // Set last, so that the wait below can't end before the other
                                // results are recorded.
                                done = true;
                            });
        returned = true;
    });
    // The main thread is blocked in join() and runs no queued work, so done must still be false
    // afterwards. A callback run directly on the worker would already have set it.
    worker.join();
    EXPECT_FALSE(done);
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return done.load(); }));
    EXPECT_TRUE(ranAfterReturn);
    EXPECT_TRUE(onMain);
}

}  // namespace
}  // namespace itemstest
