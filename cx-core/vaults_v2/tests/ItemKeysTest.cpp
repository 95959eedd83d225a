/*
 * Tests how a reader opens an item: which sharer key is accepted, how the item key pair is
 * recovered, and how the value is decrypted with it. A table of scenarios builds served items that
 * are genuine, shared, incomplete or forged, and each runs through both get_item_key_from_json and
 * get_decrypted_item_value. The forgeries imitate a service that can rewrite the JSON and its list
 * of keys but does not hold the user's private keys. The remaining tests cover the value's own
 * signature and sealed key, items encrypted with the keys of a locker, and opening from separate
 * texts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "cxcrypto/CryptoException.h"
#include "cxexception/ZkApiException.h"
#include "support/ExpectThrow.h"
#include "support/Items.h"
#include "zkapi/item/CreateItems.h"
#include "zkapi/item/ItemKeys.h"

namespace {

using namespace vaultstest;
using zkapi::ZkApiException;
namespace item = zkapi::vaults_v2::item;

// What one run needs: who reads, what the service delivers, and the sharer keys the caller already
// knows. An empty peers map leaves the key list in the item as the source for another user's key.
struct Scenario {
    TestIdentity reader;
    ServedItem item;
    item::known_peer_keys peers;
};

// A row without an error expects the item to open. The scenario is a function and not a value, so
// its keys are generated when the test runs and not while the table is initialised.
struct KindCase {
    std::string name;
    std::function<Scenario()> make;
    std::optional<ZkApiException::ErrorCodes> error;
    std::string message;
};

// Another user shares their item with the reader: the service lists the sharer's key.
Scenario sharedByOther(TestIdentity reader, bool listSharer, bool forgeListedKey) {
    const TestIdentity sharer = personalIdentity();
    ServedItem served = createdBy(sharer);
    // The item is sealed for the reader's item recipient, which is the root folder pair for a
    // business reader, and signed by the sharer under kOtherKeyId. That differing key id is what
    // marks the item as coming from someone else.
    reshare(served, reader.itemRecipient().publicKey, sharer.keys.secretKey, kOtherKeyId);
    nlohmann::json keys = nlohmann::json::array();
    // The reader's own key is listed first, so the sharer's key has to be looked up by its id;
    // taking the first entry would fail.
    keys.push_back(
        {{"identity_key_id", kIdentityKeyId}, {"public_key", toB64(reader.keys.publicKey)}});
    if (listSharer) {
        // A forged entry has the right key id but a fresh public key, so the lookup succeeds and
        // the sharer's signature does not verify.
        const RawPair listed = forgeListedKey ? newSigningPair() : sharer.keys;
        keys.push_back({{"identity_key_id", kOtherKeyId}, {"public_key", toB64(listed.publicKey)}});
    }
    served.json["keys"] = keys;
    return {std::move(reader), std::move(served)};
}

// The sharer's key as the caller knows it.
Scenario knowingSharer(Scenario s, const RawPair& sharer) {
    // Stored under the same key id that reshare wrote, since peers are found by that id.
    s.peers.emplace(kOtherKeyId, toKeyPair(sharer).publicKey);
    return s;
}

// A service posing as another user: an item of its own, shared with the reader and signed with
// a key it lists under that user's key id.
Scenario serviceAsSharer(TestIdentity reader, bool callerKnowsSharer) {
    const TestIdentity impostor = personalIdentity();
    ServedItem served = createdBy(impostor);
    reshare(served, reader.itemRecipient().publicKey, impostor.keys.secretKey, kOtherKeyId);
    // The listed key really is the one that signed the item, so the item is consistent in itself.
    // Nothing within the JSON reveals the false sharer.
    served.json["keys"] = nlohmann::json::array(
        {{{"identity_key_id", kOtherKeyId}, {"public_key", toB64(impostor.keys.publicKey)}}});
    Scenario s{std::move(reader), std::move(served)};
    // The known key belongs to a different identity than the impostor. When the caller supplies
    // it, it must take precedence over the listed key, and the impostor's signature then fails.
    return callerKnowsSharer ? knowingSharer(std::move(s), personalIdentity().keys) : s;
}

// A service that knows only public data: its own item public key and signatures over the
// genuine sealed private key, and a value of its choice under a value key it sealed to the
// genuine item public key.
Scenario forgedValue(Scenario s) {
    const RawPair forger = newSigningPair();
    nlohmann::json& json = s.item.json;
    // The item public key is replaced, and both signatures checked with it are made anew with the
    // matching secret key, so they verify. The sealed private key and the sharer's signature over
    // it stay genuine. What gives the forgery away is that the private key from the box does not
    // belong to the new public key.
    json["public_key"] = toB64(forger.publicKey);
    json["item_key"]["item_signature"] =
        sign(forger.secretKey, json["item_key"]["encrypted_item_private_key"].get<std::string>());
    const std::vector<unsigned char> valueKey(32, 7);
    const std::string value = encryptXChaCha(valueKey, {'f', 'o', 'r', 'g', 'e', 'd'});
    json["value"] = value;
    json["value_signature"] = sign(forger.secretKey, value);
    // Sealed to the genuine item key, because that is the private key the reader recovers. The box
    // would therefore open, and without the comparison of the key pair the reader would accept the
    // forged value.
    json["encrypted_value_key"] = sealFor(s.item.itemPair.publicKey, valueKey);
    return s;
}

// A service that rewrites the user's own item: its own item key pair, signed by a key it lists
// under the user's key id.
Scenario forgedOwn(TestIdentity reader) {
    const RawPair forger = newSigningPair();
    ServedItem served = createdBy(reader);
    // The pair is swapped before reshare so that the new secret key is the one sealed for the
    // reader. Sealing takes just the recipient's public key, which is why a service could do it.
    served.itemPair = newSigningPair();
    served.json["public_key"] = toB64(served.itemPair.publicKey);
    reshare(served, reader.itemRecipient().publicKey, forger.secretKey, kIdentityKeyId);
    // The list offers the forger's key under the user's own id. The item is refused because a
    // signature in the user's own name has to match the user's own key, whatever the list says.
    served.json["keys"] = nlohmann::json::array(
        {{{"identity_key_id", kIdentityKeyId}, {"public_key", toB64(forger.publicKey)}}});
    return {std::move(reader), std::move(served)};
}

// Each row has a test name, a scenario and, for a refusal, the code and text expected. Forgeries
// end in SignatureValidationFailed, a sharer that cannot be looked up in KeyNotFound, and a
// missing JSON member in ParsingError.
const KindCase kKinds[] = {
    {"OwnPersonal",
     [] {
         TestIdentity reader = personalIdentity();
         ServedItem served = createdBy(reader);
         return Scenario{std::move(reader), std::move(served)};
     }},
    {"OwnBusiness",
     [] {
         TestIdentity reader = businessIdentity();
         ServedItem served = createdBy(reader);
         return Scenario{std::move(reader), std::move(served)};
     }},
    {"OrganisationWroteForBusinessMember",
     [] {
         TestIdentity reader = businessIdentity();
         ServedItem served = createdBy(reader);
         // Signed by the organization and sealed for the member's root folder pair, so neither the
         // user's identity key nor another user's key is involved.
         reshare(served, reader.rootFolder->publicKey, reader.organization->secretKey,
                 kOrganizationKeyId);
         served.json["keys"] =
             nlohmann::json::array({{{"identity_key_id", kOrganizationKeyId},
                                     {"public_key", toB64(reader.organization->publicKey)}}});
         return Scenario{std::move(reader), std::move(served)};
     }},
    {"SharedByOtherUser", [] { return sharedByOther(personalIdentity(), true, false); }},
    {"SharedWithBusinessMember", [] { return sharedByOther(businessIdentity(), true, false); }},
    {"ForgedSharerSignaturePersonal", [] { return forgedOwn(personalIdentity()); },
     ZkApiException::SignatureValidationFailed, "Signature validation failed"},
    {"ForgedSharerSignatureBusiness", [] { return forgedOwn(businessIdentity()); },
     ZkApiException::SignatureValidationFailed, "Signature validation failed"},
    {"ForgedListedSharerKey", [] { return sharedByOther(personalIdentity(), true, true); },
     ZkApiException::SignatureValidationFailed, "Signature validation failed"},
    {"SharedByOtherUserWithKnownKey",
     [] {
         // Built by hand instead of through sharedByOther, because the sharer's pair is needed
         // afterwards to fill the known keys.
         TestIdentity reader = personalIdentity();
         const TestIdentity sharer = personalIdentity();
         ServedItem served = createdBy(sharer);
         reshare(served, reader.itemRecipient().publicKey, sharer.keys.secretKey, kOtherKeyId);
         served.json["keys"] = nlohmann::json::array(
             {{{"identity_key_id", kOtherKeyId}, {"public_key", toB64(sharer.keys.publicKey)}}});
         return knowingSharer(Scenario{std::move(reader), std::move(served)}, sharer.keys);
     }},
    // Without the sharer's known key only the listed one can be checked.
    {"ServiceAsUnknownSharer", [] { return serviceAsSharer(personalIdentity(), false); }},
    {"ServiceAsKnownSharer", [] { return serviceAsSharer(personalIdentity(), true); },
     ZkApiException::SignatureValidationFailed, "Signature validation failed"},
    {"ForgedValueOwnPersonal",
     [] {
         TestIdentity reader = personalIdentity();
         ServedItem served = createdBy(reader);
         return forgedValue(Scenario{std::move(reader), std::move(served)});
     },
     ZkApiException::SignatureValidationFailed, "Signature validation failed"},
    {"ForgedValueOwnBusiness",
     [] {
         TestIdentity reader = businessIdentity();
         ServedItem served = createdBy(reader);
         return forgedValue(Scenario{std::move(reader), std::move(served)});
     },
     ZkApiException::SignatureValidationFailed, "Signature validation failed"},
    {"ForgedValueSharedByOther",
     [] { return forgedValue(sharedByOther(personalIdentity(), true, false)); },
     ZkApiException::SignatureValidationFailed, "Signature validation failed"},
    {"MissingSharerEntry", [] { return sharedByOther(personalIdentity(), false, false); },
     ZkApiException::KeyNotFound, "Identity key does not match any key in list"},
    {"KeysNotAnArray",
     [] {
         Scenario s = sharedByOther(personalIdentity(), true, false);
         // An object in place of the array gives a different message from a list that lacks the
         // sharer, though the code is the same.
         s.item.json["keys"] = nlohmann::json::object();
         return s;
     },
     ZkApiException::KeyNotFound, "Keys field is not an array"},
    {"MissingKeysList",
     [] {
         Scenario s = sharedByOther(personalIdentity(), true, false);
         // A missing list counts as malformed JSON and not as an unknown key, hence the other
         // error code.
         s.item.json.erase("keys");
         return s;
     },
     ZkApiException::ParsingError, "json is missing keys key"},
    {"MissingSharerIdentityKeyId",
     [] {
         TestIdentity reader = businessIdentity();
         ServedItem served = createdBy(reader);
         // Without this id the reader cannot tell whose signature to check, so the item is refused
         // even though the reader wrote it.
         served.json["item_key"].erase("sharer_identity_key_id");
         return Scenario{std::move(reader), std::move(served)};
     },
     ZkApiException::ParsingError, "json is missing sharer_identity_key_id key"},
    {"ForgedItemSignature",
     [] {
         TestIdentity reader = personalIdentity();
         ServedItem served = createdBy(reader);
         // The sharer's signature is left intact and just the item pair's signature over the
         // sealed private key is wrong. One valid signature must not make up for the other.
         served.json["item_key"]["item_signature"] =
             sign(newSigningPair().secretKey,
                  served.json["item_key"]["encrypted_item_private_key"].get<std::string>());
         return Scenario{std::move(reader), std::move(served)};
     },
     ZkApiException::SignatureValidationFailed, "Signature validation failed"},
};

class ItemKinds : public testing::TestWithParam<KindCase> {};

TEST_P(ItemKinds, OpenOnlyWithTheSharerKeyTheReaderTrusts) {
    const KindCase& c = GetParam();
    const Scenario s = c.make();
    const auto identity = s.reader.data();
    if (c.error) {
        // Both functions must report the same error. For the value this means that the item key is
        // recovered and checked first, so a bad sharer cannot be bypassed by asking for the value
        // directly.
        EXPECT_CX_THROW(item::get_item_key_from_json(identity, s.item.json, s.peers),
                        ZkApiException, *c.error, c.message);
        EXPECT_CX_THROW(item::get_decrypted_item_value(identity, s.item.json, s.peers),
                        ZkApiException, *c.error, c.message);
        return;
    }
    const auto pair = item::get_item_key_from_json(identity, s.item.json, s.peers);
    // Both halves are compared with the pair the item was made with, since a correct private key
    // next to a wrong public one would spoil later signature checks.
    EXPECT_TRUE(pair.publicKey == toKeyPair(s.item.itemPair).publicKey);
    EXPECT_TRUE(pair.privateKey == toKeyPair(s.item.itemPair).privateKey);
    const auto value = item::get_decrypted_item_value(identity, s.item.json, s.peers);
    EXPECT_EQ(std::vector<unsigned char>(
                  reinterpret_cast<const unsigned char*>(value.data()),
                  reinterpret_cast<const unsigned char*>(value.data()) + value.size()),
              s.item.plain);
}

INSTANTIATE_TEST_SUITE_P(Table, ItemKinds, testing::ValuesIn(kKinds),
                         [](const auto& info) { return info.param.name; });

TEST(ItemValue, ATamperedValueFailsOnItsSignatureBeforeAnyDecryption) {
    const TestIdentity reader = personalIdentity();
    ServedItem served = createdBy(reader);
    std::string value = served.json["value"];
    // One letter is exchanged for another, so the text stays valid Base64 and the failure cannot
    // come from decoding.
    value[10] = value[10] == 'A' ? 'B' : 'A';
    served.json["value"] = value;
    // A broken value key would fail in the sealed box if it were opened first.
    served.json["encrypted_value_key"] = "AAAA";
    EXPECT_CX_THROW(item::get_decrypted_item_value(reader.data(), served.json), ZkApiException,
                    ZkApiException::SignatureValidationFailed, "Signature validation failed");
}

TEST(ItemValue, AValueKeyForAnotherItemDoesNotOpen) {
    const TestIdentity reader = personalIdentity();
    ServedItem served = createdBy(reader);
    const ServedItem other = createdBy(reader);
    // Both items belong to the same reader and their signatures stay valid, because none of them
    // covers the value key. The box was sealed for the other item's pair, so it fails to open with
    // this one.
    served.json["encrypted_value_key"] = other.json["encrypted_value_key"];
    EXPECT_CX_THROW(item::get_decrypted_item_value(reader.data(), served.json),
                    cxcrypto::CryptoException, cxcrypto::CryptoException::SealedBoxDecryptionFailed,
                    "Sealed box decryption failed");
}

TEST(ItemValue, ATreeItemSealedWithItsLockerKeysOpensThroughTheLockerItem) {
    const TestIdentity reader = personalIdentity();
    const ServedItem locker = createdBy(reader);
    item::input_create_items input;
    const std::string tree = R"({"tree":[]})";
    input.value.assign(reinterpret_cast<const std::byte*>(tree.data()),
                       reinterpret_cast<const std::byte*>(tree.data()) + tree.size());
    // The tree item takes the locker's pair as its own item pair, which is what links the two. Its
    // secret pair and folder are left to create.
    const nlohmann::json treeItem = item::create_items::create(
        reader.data(), input, toKeyPair(locker.itemPair), std::nullopt, std::nullopt);
    // The key pair comes from locker.json and the value from treeItem, so the locker's item key is
    // checked and opened once and then used for the tree.
    const auto value = item::get_decrypted_folder_item_value(reader.data(), locker.json, treeItem);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(value.data()), value.size()), tree);
}

TEST(ItemKeypair, FourTextsOpenTheKeyPairAndTheValueKey) {
    const TestIdentity reader = personalIdentity();
    const ServedItem served = createdBy(reader);
    // A reference into served.json, which is const and outlives it.
    const nlohmann::json& key = served.json["item_key"];
    // Takes the recipient's pair and four separate texts: the item public key, the sealed private
    // key, its signature and the sealed value key. No key list or sharer signature is passed, so
    // this call checks the item's own signature and cannot tell who shared it.
    const auto opened = item::decrypt_item_keypair(
        reader.data().get_item_decryption_keypair(), served.json["public_key"].get<std::string>(),
        key["encrypted_item_private_key"].get<std::string>(),
        key["item_signature"].get<std::string>(),
        served.json["encrypted_value_key"].get<std::string>());
    EXPECT_TRUE(opened.keypair.privateKey == toKeyPair(served.itemPair).privateKey);
    // XChaCha20-Poly1305 takes a 32-byte key. Decrypting the served value with it shows that the
    // right value key was unsealed, since a wrong one would fail the authentication tag.
    const std::vector<unsigned char> valueKey(
        reinterpret_cast<const unsigned char*>(opened.value_key.data()),
        reinterpret_cast<const unsigned char*>(opened.value_key.data()) + 32);
    EXPECT_EQ(decryptXChaCha(valueKey, served.json["value"].get<std::string>()), served.plain);
}

}  // namespace
