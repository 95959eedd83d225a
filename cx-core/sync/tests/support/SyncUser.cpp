/*
 * Registers a throwaway user with the emulator and builds an account, a vaults client and a
 * cloud-storage client around one random bearer token. The constructor makes the token and the
 * identity known to the emulator before it builds the clients; createLocker then yields the locker
 * id that the tree and object helpers take. Ordinary traffic goes through the clients, while
 * seeding, fault rules and the request log go through the emulator's control paths. The user id
 * ties these together: the log is filtered by it and fault rules are added and removed under it.
 */
#include "support/SyncUser.h"

#include <chrono>

#include "cxcrypto/Hash.h"
#include "cxcrypto/Helper.h"
#include "cxcrypto/Identity.h"
#include "cxnet/Request.h"
#include "support/Emulator.h"
#include "tree/TreeMetadata.h"
#include "vaults/VaultsLockerProperties.h"
#include "zkapi/identity/IdentityData.h"

namespace synctest {

using cxtest::emu;

namespace {

// A version 4 UUID after the prefix keeps users that share one emulator from colliding.
std::string randomText(std::string_view prefix) {
    return std::string(prefix) + cxuuid::toString(cxuuid::makeUuidV4());
}

}  // namespace

SyncUser::SyncUser() : userId(randomText("")), token(randomText("token-")) {
    emu().addToken(token, userId);
    const auto keys = cxcrypto::ed25519::KeyPair::generatePair();
    // The same ids and public key go to the emulator and into the local account, so both sides
    // agree on the identity. The private key stays out of the control call.
    zkapi::vaults_v2::identity::input_identity_data_b64 input{
        cxuuid::toString(cxuuid::makeUuidV4()), cxuuid::toString(cxuuid::makeUuidV4()),
        cxcrypto::helper::toBase64(std::as_bytes(keys.publicKey.span())),
        cxcrypto::helper::toBase64(std::as_bytes(keys.privateKey.span()))};
    emu().control("/_emulator/vaults/identities", {{"user_id", userId},
                                                   {"identity_id", input.identity_id},
                                                   {"identity_key_id", input.identity_key_id},
                                                   {"public_key", input.public_key_b64}});
    account = std::make_shared<cxcore::Account>(
        cxcore::Account::SessionInfo(token, emu().url(), emu().url()),
        zkapi::vaults_v2::identity::identity_data::from_base64(input, std::nullopt));
    const cxnet::http::AuthData auth{cxnet::http::AuthType::Bearer, token};
    vaults = std::make_shared<cxcore::vaults_v2::VaultsApi>(auth, emu().url());
    vaults->setTransferSettings(emu().settings());
    cloud = std::make_shared<cxcs::CloudStorageApi>(auth, emu().url(), emu().settings());
    cloud->setRetryDelay(std::chrono::milliseconds(1));
}

SyncUser::~SyncUser() {
    // Fault rules live in the emulator and would outlast this object. Deleting by user id leaves
    // the rules of tests running in parallel alone.
    emu().controlDelete("/_emulator/faults?user_id=" + userId);
}

cxuuid::LockerID SyncUser::createLocker(const cxcore::vaults_v2::VaultsTree& tree,
                                        const std::string& name) const {
    const cxuuid::LockerID id(cxuuid::makeUuidV4());
    vaults->createFolderItem(
        account, id,
        cxcore::vaults_v2::VaultsLockerProperties::create(name, id, {3, 0, 0}, true, 1));
    // The tree item is created against the locker item as the service returns it, so the folder
    // item must exist before this read.
    const auto pair = vaults->resolveVaultsV2Pair(account, id);
    vaults->createTreeItem(account, pair.lockerData.item, tree);
    emu().control("/_emulator/cloudstorage/lockers",
                  {{"locker_id", id.toString()}, {"user_id", userId}});
    return id;
}

void SyncUser::writeTree(const cxuuid::LockerID& locker,
                         const cxcore::vaults_v2::VaultsTree& tree) const {
    // The new metadata is built on the current tree item, so the pair is resolved afresh for this
    // write. The locker must already have a tree item, as createLocker leaves it.
    const auto pair = vaults->resolveVaultsV2Pair(account, locker);
    vaults->updateTreeItem(
        account, cxcore::TreeMetadata::fromVaults(tree, pair.lockerData.item, *pair.treeItem));
}

cxuuid::CloudFileID SyncUser::seedObject(const cxuuid::LockerID& locker, std::string_view content,
                                         std::optional<std::string> createdAt) const {
    nlohmann::json body{
        {"locker_id", locker.toString()},
        {"content_base64",
         cxcrypto::helper::toBase64(std::as_bytes(std::span(content.data(), content.size())))}};
    if (createdAt) {
        body["created_at"] = *createdAt;
    }
    const auto answer = emu().control("/_emulator/cloudstorage/objects", body);
    // A missing field makes at() throw, so a failed seeding ends the test here and not later with
    // a bad id.
    return cxuuid::CloudFileID::fromString(answer.at("uploaded_object_id").get<std::string>());
}

std::vector<cxuuid::CloudFileID> SyncUser::seedObjects(const cxuuid::LockerID& locker,
                                                       int count) const {
    const auto answer = emu().control("/_emulator/cloudstorage/objects",
                                      {{"locker_id", locker.toString()}, {"count", count}});
    std::vector<cxuuid::CloudFileID> ids;
    for (const auto& id : answer.at("uploaded_object_ids")) {
        ids.push_back(cxuuid::CloudFileID::fromString(id.get<std::string>()));
    }
    return ids;
}

// Status 200 counts as present; another status, an error included, reads as absent.
bool SyncUser::objectExists(const cxuuid::CloudFileID& id) const {
    const cxnet::Request request(
        cxnet::http::RequestInfo(cxnet::http::RequestType::Get,
                                 emu().urlOf("/_emulator/cloudstorage/objects/" + id.toString())),
        nullptr, 0, false, emu().settings());
    return request.sendRequest("").responseCode == 200;
}

std::vector<nlohmann::json> SyncUser::requests(std::string_view pathPrefix,
                                               std::string_view method) const {
    std::vector<nlohmann::json> mine;
    for (const auto& entry : emu().requests(pathPrefix)) {
        // An entry without a user id yields a null value, which does not equal the string, so it
        // is dropped.
        if (entry.value("user_id", nlohmann::json()) == userId &&
            (method.empty() || entry.value("method", std::string()) == method)) {
            mine.push_back(entry);
        }
    }
    return mine;
}

// The rule is taken by value, so the caller's copy keeps its fields. A user id already in it is
// overwritten, which confines the fault to this user.
void SyncUser::fault(nlohmann::json rule) const {
    rule["user_id"] = userId;
    emu().control("/_emulator/faults", rule);
}

cxcore::vaults_v2::VaultsTree rootOnlyTree() {
    cxcore::vaults_v2::VaultsTree tree;
    const cxfs::RelativePath root;
    tree.tree.emplace(root, cxsync::TreeMetadataNode::createDirectory(
                                root, cxuuid::NodeID(cxuuid::makeUuidV4()), 0, false));
    return tree;
}

// Returns a lone node that callers put into a tree themselves. Size and SHA-1 both come from the
// content and so agree. The key bytes are the same fixed pattern in each node made here, which
// lets a test tell a reused key from a freshly generated one.
cxsync::TreeMetadataNode fileNode(const std::string& path, const cxsync::RemoteUrl& url,
                                  std::int64_t modtime, std::string_view content) {
    cxsync::FileKey key;
    key.key.fill(1);
    key.iv.fill(2);
    key.tag.fill(3);
    return cxsync::TreeMetadataNode::createFile(
        cxfs::RelativePath(path), cxuuid::NodeID(cxuuid::makeUuidV4()),
        cxsync::FileSize(content.size()), modtime,
        cxcrypto::sha1::calculateSha1(std::as_bytes(std::span(content.data(), content.size()))),
        url, key, false);
}

}  // namespace synctest
