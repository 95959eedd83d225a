// The vaults client against the local emulator's items endpoint.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "account/Account.h"
#include "cxexception/CxCoreException.h"
#include "cxexception/ZkApiException.h"
#include "cxnet/CxNetException.h"
#include "cxnet/Request.h"
#include "support/Emulator.h"
#include "support/ExpectThrow.h"
#include "support/Sodium.h"
#include "tree/TreeMetadata.h"
#include "vaults/VaultsApi.h"
#include "zkapi/item/ItemKeys.h"

namespace {

using cxcore::CxCoreException;
using cxcore::vaults_v2::VaultsApi;
using cxcore::vaults_v2::VaultsItem;
using cxcore::vaults_v2::VaultsLockerProperties;
using cxcore::vaults_v2::VaultsTree;
using nlohmann::json;

// Besides naming the endpoint, this path selects entries from the emulator's request log and aims
// the faults, so all three uses must stay equal.
const std::string kItemsPath = "/v2/users/identities/items";

// Drives the emulator's control endpoints for test setup. The status check is an EXPECT, so a
// failed setup is reported with its path and body, but the calling test still runs on.
json post(const std::string& path, const json& body) {
    const auto& emulator = cxtest::Emulator::instance();
    const cxnet::Request request(
        cxnet::http::RequestInfo(cxnet::http::RequestType::Post, emulator.urlOf(path)), nullptr, 0,
        false, emulator.settings());
    const auto response = request.sendRequest(body.dump());
    EXPECT_EQ(response.responseCode, 201) << path << ": " << response.body.value_or("");
    return cxtest::bodyJson(response);
}

// A signed-in user with a fresh identity, and the client of that user.
struct User {
    // Registers the token, seeds the identity and only then builds the account and client, so both
    // sides know the same ids when the first vaults call is made. Fresh UUIDs keep users of
    // different tests apart on the shared emulator.
    explicit User(json extra = json::object()) {
        const auto& emulator = cxtest::Emulator::instance();
        const auto userId = cxuuid::toString(cxuuid::makeUuidV4());
        token = "token-" + cxuuid::toString(cxuuid::makeUuidV4());
        // Ties the token to the user id. The request log is filtered by that id later, so a token
        // registered for another id would make requests() miss this user's calls.
        emulator.addToken(token, userId);
        keys = vaultstest::newSigningPair();
        zkapi::vaults_v2::identity::input_identity_data_b64 input{
            cxuuid::toString(cxuuid::makeUuidV4()), cxuuid::toString(cxuuid::makeUuidV4()),
            vaultstest::toB64(keys.publicKey), vaultstest::toB64(keys.secretKey)};
        // Only the public half of the pair is posted. The secret half stays in the test, in keys
        // and in the account's identity data.
        json seed = {{"user_id", userId},
                     {"identity_id", input.identity_id},
                     {"identity_key_id", input.identity_key_id},
                     {"public_key", input.public_key_b64}};
        // Members of extra are added to the seed and replace those of the same name. With
        // page_size 1, for example, three lockers are listed as three pages.
        seed.update(extra);
        post("/_emulator/vaults/identities", seed);
        this->userId = userId;
        keyId = input.identity_key_id;
        account = std::make_shared<cxcore::Account>(
            cxcore::Account::SessionInfo(token, emulator.url(), emulator.url()),
            zkapi::vaults_v2::identity::identity_data::from_base64(input, std::nullopt));
        api = std::make_unique<VaultsApi>(
            cxnet::http::AuthData{cxnet::http::AuthType::Bearer, token}, emulator.url());
        api->setTransferSettings(emulator.settings());
    }

    // The requests this user sent to the items endpoint.
    std::vector<json> requests() const {
        // The emulator's log also holds what other users sent, so the entries are filtered by user
        // id. It includes creations as well as listings, which is why tests compare counts taken
        // before and after a call.
        std::vector<json> mine;
        for (const auto& entry : cxtest::Emulator::instance().requests(kItemsPath)) {
            if (entry["user_id"] == userId) {
                mine.push_back(entry);
            }
        }
        return mine;
    }

    std::string token;
    std::string userId;
    std::string keyId;
    vaultstest::RawPair keys;
    std::shared_ptr<cxcore::Account> account;
    std::unique_ptr<VaultsApi> api;
};

// The default root id is fixed, so two separate calls give trees that compare equal and a test can
// rebuild the expected tree instead of keeping it. Pass another id when two trees must be told
// apart.
VaultsTree rootOnlyTree(const char* rootId = "11111111-1111-4111-8111-111111111111") {
    VaultsTree tree;
    const cxfs::RelativePath root;
    tree.tree.emplace(root, cxsync::TreeMetadataNode::createDirectory(
                                root, cxuuid::NodeID::fromString(rootId), 0, false));
    return tree;
}

// The id goes in twice, as the id of the item and inside the locker's properties. The two must
// agree, or the locker is created but can't be resolved afterwards.
cxuuid::LockerID createLocker(const User& user, const std::string& name) {
    const auto id = cxuuid::LockerID(cxuuid::makeUuidV4());
    user.api->createFolderItem(user.account, id,
                               VaultsLockerProperties::create(name, id, {3, 0, 0}, true, 1));
    return id;
}

// Walks one locker through its whole life: created without a tree, given one, updated, refused a
// stale update, and renamed. Each step uses what the step before it read or returned, so the order
// matters.
TEST(VaultsApi, CreatesResolvesAndUpdatesALocker) {
    User owner;
    const auto id = createLocker(owner, "Photos");
    auto pair = owner.api->resolveVaultsV2Pair(owner.account, id);
    EXPECT_EQ(pair.lockerData.properties.name, std::optional<std::string>("Photos"));
    EXPECT_EQ(pair.lockerData.role, cxcore::ShareRole::owner);
    EXPECT_FALSE(pair.treeItem);
    EXPECT_FALSE(pair.tree);
    // A locker without a tree is a valid state for resolveVaultsV2Pair, which leaves both tree
    // members empty, but an error for the call that must return tree metadata.
    EXPECT_CX_THROW(owner.api->resolveVaultsV2LockerTreeAndData(owner.account, id), CxCoreException,
                    2004, "Tree item of VaultsV2 Json not initialized (Locker is not initialized)");

    owner.api->createTreeItem(owner.account, pair.lockerData.item, rootOnlyTree());
    pair = owner.api->resolveVaultsV2Pair(owner.account, id);
    ASSERT_TRUE(pair.treeItem && pair.tree);
    EXPECT_EQ(pair.tree->tree, rootOnlyTree().tree);
    // The tree item is tied to its locker by folderId, which holds the locker's id.
    EXPECT_EQ(pair.treeItem->itemKey->folderId, std::optional(id.bytes()));

    auto bigger = rootOnlyTree();
    const cxfs::RelativePath docs("docs");
    bigger.tree.emplace(docs, cxsync::TreeMetadataNode::createDirectory(
                                  docs, cxuuid::NodeID(cxuuid::makeUuidV4()), 5, false));
    // Built from the tree item read before the update, so it carries that item's version. It is
    // sent twice: the first update matches the stored version, the second no longer does.
    const auto stale =
        cxcore::TreeMetadata::fromVaults(bigger, pair.lockerData.item, *pair.treeItem);
    const auto version = owner.api->updateTreeItem(owner.account, stale);
    EXPECT_NE(version, pair.treeItem->valueVersion);
    const auto again = owner.api->resolveVaultsV2Pair(owner.account, id);
    EXPECT_EQ(again.tree->tree, bigger.tree);
    EXPECT_EQ(again.treeItem->valueVersion, version);

    // The tree item read before the update is stale now.
    try {
        owner.api->updateTreeItem(owner.account, stale);
        // Reached only when nothing was thrown. Without it the test would pass even if the service
        // took the stale update.
        ADD_FAILURE() << "a stale update went through";
    } catch (const cxnet::CxNetException& e) {
        EXPECT_EQ(e.errorCode(), 504409u);
    }

    const auto [metadata, data] = owner.api->resolveVaultsV2LockerTreeAndData(owner.account, id);
    // The metadata's etag is the version of the tree item's value, the same text that
    // updateTreeItem returned.
    EXPECT_EQ(metadata.getEtag().get(), version);
    EXPECT_EQ(metadata.getSyncTree()->getNativeTree(), bigger.tree);

    // The locker item read before the tree's refused second update still serves here, because tree
    // updates leave the locker's own version alone.
    auto renamed = again.lockerData.properties;
    renamed.name = "Pictures";
    const auto lockerVersion =
        owner.api->updateLockerItem(owner.account, again.lockerData.item, renamed);
    EXPECT_NE(lockerVersion, again.lockerData.item.valueVersion);
    EXPECT_EQ(owner.api->resolveVaultsV2Pair(owner.account, id).lockerData.properties.name,
              std::optional<std::string>("Pictures"));
}

TEST(VaultsApi, ListsEveryPageInOrder) {
    User user(json{{"page_size", 1}});
    std::vector<cxuuid::LockerID> ids;
    for (int i = 0; i < 3; ++i) {
        ids.push_back(createLocker(user, "L" + std::to_string(i)));
    }
    // Creating lockers also sends requests to this endpoint, so the count starts after them. Three
    // lockers at one per page then take exactly three listing requests.
    const auto before = user.requests().size();
    const auto items = user.api->fetchPagedItems(user.account, {zkapi::item_type::folder});
    // An ASSERT, because the loop below indexes three items and must not run on a shorter list.
    ASSERT_EQ(items.items.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(items.items[i].itemId, ids[i].bytes());
    }
    EXPECT_EQ(user.requests().size() - before, 3u);
}

// The client must stop after the first answer when there is nothing more to fetch, also when the
// listing is empty.
TEST(VaultsApi, EmptyOrOnePageListingMakesOneRequest) {
    User user;
    EXPECT_TRUE(user.api->fetchPagedItems(user.account, {zkapi::item_type::folder}).items.empty());
    EXPECT_EQ(user.requests().size(), 1u);
    createLocker(user, "One");
    EXPECT_EQ(user.api->fetchPagedItems(user.account, {zkapi::item_type::folder}).items.size(), 1u);
    EXPECT_EQ(user.requests().size(), 3u);  // the listing, the creation, the listing
}

// The listing's answers as a hostile service gives them.
void answerListingWith(const User& user, const json& overrides) {
    // The fault is limited to this user's GET requests, so creations and other users are
    // unaffected. It names no attempts, unlike serveOnce, and so it also covers the request for
    // the second page, on which the RepeatedPage case depends.
    post("/_emulator/faults", {{"method", "GET"},
                               {"path", kItemsPath},
                               {"user_id", user.userId},
                               {"overrides", overrides}});
}

// The overrides are made when the case runs: the item bomb's 100,001 objects, made where the
// table is registered, cost every process of this program two seconds under ASan.
struct BadListingCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique in the table.
    std::string name;
    std::function<json()> overrides;
    std::string message;
    std::size_t requests;  // listing requests sent before the failure
};

class BadListing : public testing::TestWithParam<BadListingCase> {};

// Two lockers at one per page give a real listing of two pages, which the case's overrides then
// distort. The request count proves that the client gives up at the bad answer instead of asking
// for further pages.
TEST_P(BadListing, FailsAsAnInvalidResponse) {
    User user(json{{"page_size", 1}});
    createLocker(user, "A");
    createLocker(user, "B");
    auto overrides = GetParam().overrides();
    // The emulator takes raw_body as text, while the table writes it as JSON, so it is serialised
    // here. The other overrides are passed on as they are.
    if (overrides.contains("raw_body")) {
        overrides["raw_body"] = overrides["raw_body"].dump();
    }
    answerListingWith(user, overrides);
    const auto before = user.requests().size();
    EXPECT_CX_THROW(user.api->fetchPagedItems(user.account, {zkapi::item_type::folder}),
                    CxCoreException, CxCoreException::InvalidResponseCode, GetParam().message);
    EXPECT_EQ(user.requests().size() - before, GetParam().requests);
}

json emptyObjects(std::size_t count) {
    // The parentheses choose the vector constructor that repeats a value. Braces would give an
    // array of two elements, the number and one object.
    return json::array_t(count, json::object());
}

// Each row breaks one rule of paging. In RepeatedPage the first answer, page 1 of 3, is accepted;
// the request for page 2 is answered with page 1 again, so two requests are sent. In
// PageBehindTheAskedOne the very first answer is already wrong. The page limit is 10000 and the
// item limit 100000.
INSTANTIATE_TEST_SUITE_P(
    Table, BadListing,
    testing::Values(
        BadListingCase{"PageCountBomb",
                       [] { return json{{"pages", 4000000000u}}; },
                       "Invalid items listing: more than 10000 pages",
                       1},
        BadListingCase{"RepeatedPage",
                       [] { return json{{"page", 1}, {"pages", 3}}; },
                       "Invalid items listing: page 1 answered when page 2 was asked for",
                       2},
        BadListingCase{"PageBehindTheAskedOne",
                       [] { return json{{"page", 0}, {"pages", 3}}; },
                       "Invalid items listing: page 0 answered when page 1 was asked for",
                       1},
        BadListingCase{"ItemBomb",
                       [] {
                           // Page and pages are consistent and the item count is one over the
                           // limit, so only that limit can fail. The empty objects are no valid
                           // items, yet the count is what gets reported.
                           const json body{
                               {"items", emptyObjects(100001)}, {"page", 1}, {"pages", 1}};
                           return json{{"raw_body", body}};
                       },
                       "Invalid items listing: more than 100000 items",
                       1}),
    [](const auto& info) { return info.param.name; });

// Skipping is what fetchPagedItems does. Reading a whole VaultsPagedItems with from_json raises an
// error for a malformed element instead.
TEST(VaultsApi, AMalformedItemIsSkippedAndTheOthersAreListed) {
    User user;
    const auto id = createLocker(user, "Kept");
    // A genuine item from the service is the base, so each bad copy differs from it in a single
    // member.
    const auto good =
        user.api->fetchPagedItems(user.account, {zkapi::item_type::folder}).items.at(0);
    json goodJson;
    to_json(goodJson, good);
    json wrongType = goodJson;
    wrongType["public_key"] = 12;
    json wrongId = goodJson;
    wrongId["item_id"] = 42;
    // The good item stands between bad ones, so the test fails if reading stops at the first bad
    // element or drops what follows it.
    answerListingWith(
        user,
        {{"raw_body",
          json{{"items", {wrongType, goodJson, wrongId, "no item"}}, {"page", 1}, {"pages", 1}}
              .dump()}});
    const auto items = user.api->fetchPagedItems(user.account, {zkapi::item_type::folder});
    ASSERT_EQ(items.items.size(), 1u);
    EXPECT_EQ(items.items[0].itemId, id.bytes());
    // A malformed element isn't counted as a deleted item either; it leaves no trace in the
    // result.
    EXPECT_TRUE(items.deletedItems.empty());
}

TEST(VaultsApi, SuccessWithABodyThatIsNotJsonIsRefused) {
    User user;
    post("/_emulator/faults", {{"method", "GET"},
                               {"path", kItemsPath},
                               {"user_id", user.userId},
                               {"overrides", {{"raw_body", "<html>busy</html>"}}}});
    // The message gives the size of the body and a masked beginning. The text has 6 + 4 + 7 = 17
    // bytes; its first 16 characters are shown with letters as asterisks, so the closing bracket
    // is missing.
    EXPECT_CX_THROW(user.api->fetchPagedItems(user.account, {zkapi::item_type::folder}),
                    CxCoreException, 2006,
                    "Response contains invalid JSON string: 17 bytes, begins with: "
                    "<****>****</****");
}

TEST(VaultsApi, LockerValueNamingAnotherItemIsRefused) {
    User owner;
    const auto id = cxuuid::LockerID(cxuuid::makeUuidV4());
    const auto other = cxuuid::LockerID(cxuuid::makeUuidV4());
    // The item is filed under id while its properties name other. Creation doesn't object; the
    // mismatch is found when the locker is read back.
    owner.api->createFolderItem(owner.account, id,
                                VaultsLockerProperties::create("Moved", other, {3, 0, 0}, true, 1));
    EXPECT_CX_THROW(owner.api->resolveVaultsV2Pair(owner.account, id), zkapi::ZkApiException,
                    zkapi::ZkApiException::SignatureValidationFailed,
                    "Signature validation failed");
}

template <typename Record>
json jsonOf(const Record& record) {
    json text;
    // The unqualified call finds the to_json that belongs to the record's own type. The result has
    // the form the service lists, so a test can change a member and serve the item back.
    to_json(text, record);
    return text;
}

// The service answers the user's next listing with these items instead of the stored ones.
void serveOnce(const User& user, const std::vector<json>& items) {
    // The attempts member limits the fault to the first matching request, so the listing after it
    // gets the stored items again. Page 1 of 1 keeps the client from asking for more and using up
    // that attempt.
    post("/_emulator/faults",
         {{"method", "GET"},
          {"path", kItemsPath},
          {"user_id", user.userId},
          {"attempts", {1}},
          {"overrides", {{"raw_body", json{{"items", items}, {"page", 1}, {"pages", 1}}.dump()}}}});
}

// Rolled-back, swapped and relabelled items all end in this one error, so a test has to change a
// single thing to show which check refused it.
void expectSignatureRefusal(const std::function<void()>& call) {
    EXPECT_CX_THROW(call(), zkapi::ZkApiException, zkapi::ZkApiException::SignatureValidationFailed,
                    "Signature validation failed");
}

// An older value of the locker item, as the service stored it, labelled with its own version,
// the newer one's or a later one: refused once the newer one was accepted; the genuine newer
// one still opens.
TEST(VaultsApi, ALockerItemRolledBackIsRefused) {
    User owner;
    const auto id = createLocker(owner, "Before");
    const auto before = owner.api->resolveVaultsV2Pair(owner.account, id).lockerData;
    auto renamed = before.properties;
    renamed.name = "After";
    const auto version = owner.api->updateLockerItem(owner.account, before.item, renamed);
    // The renamed value is read through the same client before the old one is replayed, so the
    // client has accepted the newer value by then.
    EXPECT_EQ(owner.api->resolveVaultsV2Pair(owner.account, id).lockerData.properties.name,
              std::optional<std::string>("After"));

    // The old value comes under its own version, the current one and one far in the future. A
    // check that only compared version labels would let the last two through.
    for (const std::string& label :
         {before.item.valueVersion, version, std::string("9999-12-31 23:59:59.999999")}) {
        SCOPED_TRACE(label);
        json old = jsonOf(before.item);
        old["value_version"] = label;
        serveOnce(owner, {old});
        expectSignatureRefusal([&] { owner.api->resolveVaultsV2Pair(owner.account, id); });
        // The first refusal used up the fault, so it is set again for the second call.
        serveOnce(owner, {old});
        // A listing fails as a whole here, while a malformed item is merely skipped: a value that
        // was rolled back must not vanish silently.
        expectSignatureRefusal(
            [&] { owner.api->fetchPagedItems(owner.account, {zkapi::item_type::folder}); });
    }
    // No fault is left, so this reads the stored item. It shows that the refusals didn't disturb
    // what the client holds about the newer value.
    const auto again = owner.api->resolveVaultsV2Pair(owner.account, id).lockerData;
    EXPECT_EQ(again.properties.name, std::optional<std::string>("After"));
    EXPECT_EQ(again.item.valueVersion, version);
}

TEST(VaultsApi, ATreeItemRolledBackIsRefused) {
    User owner;
    const auto id = createLocker(owner, "Tree");
    const auto locker = owner.api->resolveVaultsV2Pair(owner.account, id).lockerData.item;
    owner.api->createTreeItem(owner.account, locker, rootOnlyTree());
    const auto first = owner.api->resolveVaultsV2Pair(owner.account, id);
    auto bigger = rootOnlyTree();
    const cxfs::RelativePath docs("docs");
    bigger.tree.emplace(docs, cxsync::TreeMetadataNode::createDirectory(
                                  docs, cxuuid::NodeID(cxuuid::makeUuidV4()), 5, false));
    owner.api->updateTreeItem(owner.account,
                              cxcore::TreeMetadata::fromVaults(bigger, locker, *first.treeItem));
    EXPECT_EQ(owner.api->resolveVaultsV2Pair(owner.account, id).tree->tree, bigger.tree);

    // The locker item is the current one and only the tree item is old, so the refusal can come
    // only from the tree item.
    serveOnce(owner, {jsonOf(locker), jsonOf(*first.treeItem)});
    expectSignatureRefusal([&] { owner.api->resolveVaultsV2Pair(owner.account, id); });
    EXPECT_EQ(owner.api->resolveVaultsV2Pair(owner.account, id).tree->tree, bigger.tree);
}

// Another locker's tree item filed under this locker: its value is not signed by this locker.
TEST(VaultsApi, ATreeItemOfAnotherLockerIsRefused) {
    User owner;
    const auto id = createLocker(owner, "Mine");
    const auto other = createLocker(owner, "Other");
    const auto locker = owner.api->resolveVaultsV2Pair(owner.account, id).lockerData.item;
    const auto otherLocker = owner.api->resolveVaultsV2Pair(owner.account, other).lockerData.item;
    owner.api->createTreeItem(owner.account, otherLocker, rootOnlyTree());
    json swapped = jsonOf(*owner.api->resolveVaultsV2Pair(owner.account, other).treeItem);
    // Only the folder id is changed. It makes the item look like this locker's tree, while its
    // value and signatures remain those of the other locker.
    swapped["item_key"]["folder_id"] = id.toString();
    serveOnce(owner, {jsonOf(locker), swapped});
    expectSignatureRefusal([&] { owner.api->resolveVaultsV2Pair(owner.account, id); });
}

// One locker's item served under the other's id: its value names the other locker.
TEST(VaultsApi, ALockerItemServedUnderAnotherIdIsRefused) {
    User owner;
    const auto id = createLocker(owner, "Mine");
    const auto other = createLocker(owner, "Other");
    json swapped = jsonOf(owner.api->resolveVaultsV2Pair(owner.account, other).lockerData.item);
    // The outer id is all that changes. The value inside still carries the other locker's id.
    swapped["item_id"] = id.toString();
    serveOnce(owner, {swapped});
    expectSignatureRefusal([&] { owner.api->resolveVaultsV2Pair(owner.account, id); });
}

TEST(VaultsApi, ResolveRefusesUnknownLockersAndTheFirstTreeItemWins) {
    User owner;
    const auto missing = cxuuid::LockerID(cxuuid::makeUuidV4());
    // The listing itself succeeds here; the error comes from the client, which finds no such
    // locker in it.
    EXPECT_CX_THROW(owner.api->resolveVaultsV2Pair(owner.account, missing), CxCoreException, 2002,
                    "Locker with id: " + missing.toString() + " not found");

    const auto id = createLocker(owner, "Two trees");
    const auto pair = owner.api->resolveVaultsV2Pair(owner.account, id);
    // The service accepts two tree items for one locker. Their different root ids show which one
    // was taken: the one created first.
    owner.api->createTreeItem(owner.account, pair.lockerData.item,
                              rootOnlyTree("22222222-2222-4222-8222-222222222222"));
    owner.api->createTreeItem(owner.account, pair.lockerData.item,
                              rootOnlyTree("33333333-3333-4333-8333-333333333333"));
    const auto resolved = owner.api->resolveVaultsV2Pair(owner.account, id);
    EXPECT_EQ(resolved.tree->tree, rootOnlyTree("22222222-2222-4222-8222-222222222222").tree);
}

TEST(VaultsApi, DeleteWithoutOwnKeySendsNothing) {
    User owner;
    const auto id = createLocker(owner, "Gone");
    auto item = owner.api->resolveVaultsV2Pair(owner.account, id).lockerData.item;
    // Counted after the resolve, so any request sent by the refused delete would show up as a
    // difference.
    const auto sent = owner.requests().size();
    auto keyless = item;
    // Works on a copy, because the original with its key is needed for the delete that must
    // succeed.
    keyless.itemKey.reset();
    EXPECT_CX_THROW(owner.api->deleteItem(owner.account, keyless), CxCoreException, 2020,
                    "You don't have access to this VaultsV2 item");
    EXPECT_EQ(owner.requests().size(), sent);

    owner.api->deleteItem(owner.account, item);
    EXPECT_TRUE(
        owner.api->fetchPagedItems(owner.account, {zkapi::item_type::folder}).items.empty());
}

// Grants the item to the reader as its owner would, read-only.
void shareReadOnly(const User& owner, const User& reader, const VaultsItem& keyedBy,
                   const VaultsItem& item) {
    const auto ownerIdentity = owner.account->getIdentityData();
    json keyedJson;
    to_json(keyedJson, keyedBy);
    // keyedBy supplies the private key to hand over, and item is what gets shared. For a tree item
    // the callers pass the locker as keyedBy, because the tree item is signed with the locker's
    // key. The key is opened with the owner's identity from the item's JSON form.
    const auto pair = zkapi::vaults_v2::item::get_item_key_from_json(ownerIdentity, keyedJson);
    // 64 bytes is the length of an Ed25519 secret key in libsodium, which holds the seed followed
    // by the public key.
    const std::vector<unsigned char> itemSecret(
        reinterpret_cast<const unsigned char*>(pair.privateKey.data()),
        reinterpret_cast<const unsigned char*>(pair.privateKey.data()) + 64);
    const auto sealed = vaultstest::sealFor(reader.keys.publicKey, itemSecret);
    // The sealed key is signed twice, by the item's key and by the owner's identity key. Both
    // signatures cover its Base64 text, not the raw bytes, and the reader can open the share only
    // if they match that text.
    post("/_emulator/vaults/shares",
         {{"item_id", cxuuid::toString(item.itemId)},
          {"identity_key_id", reader.keyId},
          {"sharer_identity_key_id", owner.keyId},
          {"encrypted_item_private_key", sealed},
          {"item_signature", vaultstest::sign(itemSecret, sealed)},
          {"sharer_signature", vaultstest::sign(owner.keys.secretKey, sealed)},
          {"acls", {"readonly"}}});
}

TEST(VaultsApi, LockerSharedReadOnlyOpensForASecondIdentity) {
    User owner;
    User reader;
    const auto id = createLocker(owner, "Shared");
    const auto created = owner.api->resolveVaultsV2Pair(owner.account, id);
    owner.api->createTreeItem(owner.account, created.lockerData.item, rootOnlyTree());
    // Read again after the tree was created, since the earlier pair has no tree item to share.
    const auto pair = owner.api->resolveVaultsV2Pair(owner.account, id);
    shareReadOnly(owner, reader, pair.lockerData.item, pair.lockerData.item);
    // Locker and tree are separate items, so each needs its own grant.
    shareReadOnly(owner, reader, pair.lockerData.item, *pair.treeItem);

    const auto seen = reader.api->resolveVaultsV2Pair(reader.account, id);
    EXPECT_EQ(seen.lockerData.role, cxcore::ShareRole::readonly);
    // Compared inside EXPECT_TRUE, so a failure doesn't print the key's bytes, as EXPECT_EQ would.
    EXPECT_TRUE(seen.lockerData.properties.volumeKey.get() ==
                pair.lockerData.properties.volumeKey.get());
    ASSERT_TRUE(seen.tree);
    EXPECT_EQ(seen.tree->tree, rootOnlyTree().tree);

    // A read-only holder's write is refused by the service.
    try {
        reader.api->updateTreeItem(
            reader.account,
            cxcore::TreeMetadata::fromVaults(rootOnlyTree(), seen.lockerData.item, *seen.treeItem));
        ADD_FAILURE() << "a read-only write went through";
    } catch (const cxnet::CxNetException& e) {
        EXPECT_EQ(e.errorCode(), 504403u);
    }
}

template <typename Key>
std::vector<unsigned char> rawOf(const Key& key) {
    // Views the key's memory and copies it, so the result doesn't depend on the key's lifetime.
    const auto bytes = std::as_bytes(key.span());
    return {reinterpret_cast<const unsigned char*>(bytes.data()),
            reinterpret_cast<const unsigned char*>(bytes.data()) + bytes.size()};
}

cxcore::vaults_v2::Bytes bytesOf(const std::string& b64) {
    // Kept in a named variable, because the pointer taken from it must stay valid until the return
    // has copied the bytes.
    const auto raw = vaultstest::fromB64(b64).value();
    const auto* data = reinterpret_cast<const std::byte*>(raw.data());
    return {data, data + raw.size()};
}

// The key type appears only in the result, so callers must name it, as in
// keyOf<cxcrypto::Ed25519PublicKey>(text).
template <typename Key>
Key keyOf(const std::string& b64) {
    const auto bytes = bytesOf(b64);
    return Key::fromBytes(std::span<const std::byte>(bytes));
}

// What a service can swap in from public data alone, for the owner and for a reader of a shared
// locker: an update fails on the item's signature before anything is sent.
TEST(VaultsApi, NoUpdateIsSentUnderKeysTheServiceChose) {
    User owner;
    User reader;
    const auto id = createLocker(owner, "Forged");
    owner.api->createTreeItem(owner.account,
                              owner.api->resolveVaultsV2Pair(owner.account, id).lockerData.item,
                              rootOnlyTree());
    const auto shared = owner.api->resolveVaultsV2Pair(owner.account, id);
    shareReadOnly(owner, reader, shared.lockerData.item, shared.lockerData.item);
    shareReadOnly(owner, reader, shared.lockerData.item, *shared.treeItem);

    // The reader holds a read-only share, but that isn't what fails here: the refusal must come
    // from the client, before the service could judge the reader's rights.
    for (const User* user : {&owner, &reader}) {
        const auto pair = user->api->resolveVaultsV2Pair(user->account, id);
        const auto sent = user->requests().size();

        // A value key of the service's choice, sealed to the genuine public key.
        auto treeItem = *pair.treeItem;
        // Sealing needs nothing but the public key, so this value key opens normally. That it
        // opens proves nothing about who chose it; the signature check has to refuse it.
        treeItem.encryptedValueKey = bytesOf(vaultstest::sealFor(
            rawOf(pair.lockerData.item.publicKey), std::vector<unsigned char>(32, 5)));
        EXPECT_CX_THROW(user->api->updateTreeItem(
                            user->account, cxcore::TreeMetadata::fromVaults(
                                               rootOnlyTree(), pair.lockerData.item, treeItem)),
                        zkapi::ZkApiException, zkapi::ZkApiException::SignatureValidationFailed,
                        "Signature validation failed");

        // A public key of the service's, signing the genuine sealed private key.
        auto lockerItem = pair.lockerData.item;
        const auto forger = vaultstest::newSigningPair();
        lockerItem.publicKey =
            keyOf<cxcrypto::Ed25519PublicKey>(vaultstest::toB64(forger.publicKey));
        const auto& sealed = lockerItem.itemKey->encryptedItemPrivateKey;
        const std::vector<unsigned char> sealedRaw(
            reinterpret_cast<const unsigned char*>(sealed.data()),
            reinterpret_cast<const unsigned char*>(sealed.data()) + sealed.size());
        // Signs the Base64 text, as a genuine item signature does. The swapped public key and this
        // signature therefore match each other, and checking only that pair would accept the item.
        lockerItem.itemKey->itemSignature = keyOf<cxcrypto::Ed25519Signature>(
            vaultstest::sign(forger.secretKey, vaultstest::toB64(sealedRaw)));
        EXPECT_CX_THROW(
            user->api->updateLockerItem(user->account, lockerItem, pair.lockerData.properties),
            zkapi::ZkApiException, zkapi::ZkApiException::SignatureValidationFailed,
            "Signature validation failed");
        // One count covers both attempts: neither the tree update nor the locker update may reach
        // the service.
        EXPECT_EQ(user->requests().size(), sent);
    }
}

TEST(VaultsApi, ListingOfAnotherIdentityIsRefused) {
    User user;
    // Created only so that its token is registered. The test needs its own client, because
    // user.api would send the token that fits the account.
    User other;
    // The account of one user with the other's token: the service sees a foreign identity.
    VaultsApi api(cxnet::http::AuthData{cxnet::http::AuthType::Bearer, other.token},
                  cxtest::Emulator::instance().url());
    api.setTransferSettings(cxtest::Emulator::instance().settings());
    try {
        // The token decides who the caller is for the service, while the account names the
        // identity whose items are asked for. Here the two disagree.
        api.fetchPagedItems(user.account, {zkapi::item_type::folder});
        ADD_FAILURE() << "a foreign listing went through";
    } catch (const cxnet::CxNetException& e) {
        EXPECT_EQ(e.errorCode(), 504403u);
    }
}

}  // namespace
