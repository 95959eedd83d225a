/*
 * Gives each test its own user on the shared emulator: a random id and token, a fresh identity,
 * and vault and storage clients that use them. The constructor registers the token and the
 * identity before the clients are built, so they can send requests at once. Tests then act through
 * the clients, while faults, shares and raw items are set up by the helper methods. Requests and
 * faults are tied to the user id, which keeps users apart within a test and between tests.
 */
#include "support/VaultsUser.h"

#include <gtest/gtest.h>

#include "cxnet/Request.h"
#include "support/Emulator.h"
#include "zkapi/item/CreateItems.h"
#include "zkapi/item/ItemKeys.h"
#include "zkapi/payload/Payload.h"

namespace lockerstest {

using nlohmann::json;

namespace {

// The UUID keeps ids and tokens unique, so the emulator's log can be filtered by user even though
// it is shared.
std::string randomText(const std::string& prefix) {
    return prefix + cxuuid::toString(cxuuid::makeUuidV4());
}

// Keeps only the service's versioned paths, so that control calls and other traffic do not count
// as requests of a user.
bool isApiPath(const std::string& path) {
    return path.starts_with("/v2/") || path.starts_with("/v1/");
}

}  // namespace

VaultsUser::VaultsUser(bool business)
    : userId(randomText("user-")), token(randomText("token-")), keys(vaultstest::newSigningPair()) {
    const auto& emulator = cxtest::Emulator::instance();
    emulator.addToken(token, userId);
    const zkapi::vaults_v2::identity::input_identity_data_b64 input{
        cxuuid::toString(cxuuid::makeUuidV4()), cxuuid::toString(cxuuid::makeUuidV4()),
        vaultstest::toB64(keys.publicKey), vaultstest::toB64(keys.secretKey)};
    // The emulator receives the public key only; the secret key stays in the account and in keys,
    // where share needs it for signing.
    json seed{{"user_id", userId},
              {"identity_id", input.identity_id},
              {"identity_key_id", input.identity_key_id},
              {"public_key", input.public_key_b64}};
    // Stays empty for a private user and is handed to from_base64 in either case.
    std::optional<zkapi::vaults_v2::identity::input_b2b_data_b64> b2b;
    // A business user also gets an organisation and a root folder. For the organisation just the
    // public halves are passed on, for the root folder both halves. rootFolderId is set only here,
    // so it must not be dereferenced for other users.
    if (business) {
        const auto pair = [] { return vaultstest::newSigningPair(); };
        const auto organization = pair();
        const auto organizationSecret = pair();
        const auto root = pair();
        const auto rootSecret = pair();
        rootFolderId = cxuuid::toString(cxuuid::makeUuidV4());
        b2b = zkapi::vaults_v2::identity::input_b2b_data_b64{
            cxuuid::toString(cxuuid::makeUuidV4()),
            vaultstest::toB64(organization.publicKey),
            vaultstest::toB64(organizationSecret.publicKey),
            *rootFolderId,
            vaultstest::toB64(root.publicKey),
            vaultstest::toB64(root.secretKey),
            vaultstest::toB64(rootSecret.publicKey),
            vaultstest::toB64(rootSecret.secretKey)};
        seed["organization"] = {{"organization_key_id", b2b->organization_key_id},
                                {"root_folder_id", *rootFolderId}};
    }
    emulator.control("/_emulator/vaults/identities", seed);
    // Kept because share needs the key ids of both sides: the reader's as the receiver, the
    // owner's as the sharer.
    keyId = input.identity_key_id;
    account = std::make_shared<cxcore::Account>(
        cxcore::Account::SessionInfo(token, emulator.url(), emulator.url()),
        zkapi::vaults_v2::identity::identity_data::from_base64(input, b2b));
    const cxnet::http::AuthData auth{cxnet::http::AuthType::Bearer, token};
    vaults = std::make_shared<cxcore::vaults_v2::VaultsApi>(auth, emulator.url());
    vaults->setTransferSettings(emulator.settings());
    cloud = std::make_shared<cxcs::CloudStorageApi>(auth, emulator.url(), emulator.settings());
}

// Faults live in the emulator, not in this object, so they are removed here and do not pile up
// over the run.
VaultsUser::~VaultsUser() {
    cxtest::Emulator::instance().controlDelete("/_emulator/faults?user_id=" + userId);
}

std::vector<std::string> VaultsUser::requests(std::size_t from) const {
    std::vector<std::string> mine;
    for (const auto& entry : cxtest::Emulator::instance().requests("/v")) {
        const auto path = entry["path"].get<std::string>();
        // An entry without a user_id yields a null JSON value, which never equals the string, so
        // it is skipped instead of throwing.
        if (entry.value("user_id", json()) == userId && isApiPath(path)) {
            mine.push_back(entry["method"].get<std::string>() + " " + path);
        }
    }
    // Drops the first from entries, usually a count taken earlier by the test. The minimum keeps
    // the range valid: with from 5 and 3 entries, 3 are erased and the result is empty.
    mine.erase(mine.begin(),
               mine.begin() + static_cast<std::ptrdiff_t>(std::min(from, mine.size())));
    return mine;
}

void VaultsUser::fault(json rule) const {
    // Added to the by-value copy of the rule, so the fault hits this user's requests only and the
    // caller's JSON is unchanged.
    rule["user_id"] = userId;
    cxtest::Emulator::instance().control("/_emulator/faults", rule);
}

// Does by hand what sharing needs: opens the item's private key as the owner, seals it for the
// reader's public key, and signs the sealed text with both the item's key and the sharer's. The
// locker must exist and be readable by this user.
void VaultsUser::share(const VaultsUser& reader, const cxuuid::LockerID& lockerId,
                       cxcore::ShareRole role) const {
    const auto item = vaults->resolveVaultsV2Pair(account, lockerId).lockerData.item;
    json itemJson;
    to_json(itemJson, item);
    const auto pair =
        zkapi::vaults_v2::item::get_item_key_from_json(account->getIdentityData(), itemJson);
    // Copies exactly 64 bytes, so the private key must be at least that long.
    const std::vector<unsigned char> itemSecret(
        reinterpret_cast<const unsigned char*>(pair.privateKey.data()),
        reinterpret_cast<const unsigned char*>(pair.privateKey.data()) + 64);
    const auto sealed = vaultstest::sealFor(reader.keys.publicKey, itemSecret);
    // Indexed by the numeric value of the role, so the order must match ShareRole: owner 0, user
    // 1, readonly 2. A role added or moved there has to be changed here too.
    const char* roles[] = {"owner", "user", "readonly"};
    cxtest::Emulator::instance().control(
        "/_emulator/vaults/shares", {{"item_id", lockerId.toString()},
                                     {"identity_key_id", reader.keyId},
                                     {"sharer_identity_key_id", keyId},
                                     {"encrypted_item_private_key", sealed},
                                     {"item_signature", vaultstest::sign(itemSecret, sealed)},
                                     {"sharer_signature", vaultstest::sign(keys.secretKey, sealed)},
                                     {"acls", {roles[static_cast<int>(role)]}}});
}

// Stores any JSON as a folder item, bypassing the typed properties of VaultsApi, which could not
// leave out a field. The payload is still built with the user's identity, so the item can be
// opened and only its content is unusual.
void VaultsUser::createRawFolderItem(const cxuuid::LockerID& id, const json& value) const {
    zkapi::vaults_v2::item::input_create_items input;
    input.item_id = id.toString();
    const auto text = value.dump();
    const auto* bytes = reinterpret_cast<const std::byte*>(text.data());
    input.value.assign(bytes, bytes + text.size());
    input.type = zkapi::item_type::folder;
    const auto payload =
        zkapi::vaults_v2::payload::make_create_item_payload(account->getIdentityData(), input);
    const auto& emulator = cxtest::Emulator::instance();
    const cxnet::http::RequestInfo info(
        cxnet::http::RequestType::Post, emulator.urlOf("/v2/users/identities/items"),
        cxnet::http::ContentType::Json, cxnet::http::AuthData{cxnet::http::AuthType::Bearer, token},
        {});
    const cxnet::Request request(info, nullptr, 0, false, emulator.settings());
    const auto response = request.sendRequest(payload.body);
    // A fatal assertion returns from this function only; the calling test goes on, but is reported
    // as failed.
    ASSERT_EQ(response.responseCode, 201) << response.body.value_or("");
}

cxcore::vaults_v2::VaultsLockerProperties VaultsUser::cloudProperties(
    const std::string& name) const {
    // A new id on each call, so two lockers made from the same name do not collide.
    const cxuuid::LockerID id(cxuuid::makeUuidV4());
    return cxcore::vaults_v2::VaultsLockerProperties::create(name, id, {3, 0, 0}, true, 1);
}

}  // namespace lockerstest
