/*
 * Checks the request builders for creating, updating, deleting and listing items, and the base
 * address put before their paths. Most tests take a served item made by a test identity, copy its
 * texts into a builder's input, and parse the body that comes back. Values are then decrypted and
 * signatures verified with the item's and the writer's real keys, so a body that merely looks
 * right does not pass. The table tests damage one part of a valid input and expect a signature
 * validation exception instead of a request. The base address is state of the whole process, so
 * its test sets it back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <regex>
#include <span>

#include "cxexception/ZkApiException.h"
#include "support/ExpectThrow.h"
#include "support/Items.h"
#include "zkapi/item/ItemKeys.h"
#include "zkapi/payload/Payload.h"

namespace {

using namespace vaultstest;
using namespace zkapi::vaults_v2;
using cxnet::http::RequestType;
using nlohmann::json;
using zkapi::ZkApiException;

// Checks the shape only, such as "2024-01-01 00:00:00.000000"; a month 99 would match too. It is
// used with regex_match, so nothing may stand before or after the time.
const std::regex kUtcText(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{6})");

// The current texts of a served item, as the callers pass them to the builders.
item::encrypted_item keysOf(const ServedItem& served) {
    // Filled by position, and the members are all texts: two swapped entries would still compile
    // and only show up as failing signatures.
    return {served.json["item_id"], served.json["public_key"],
            served.json["item_key"]["encrypted_item_private_key"],
            served.json["item_key"]["item_signature"], served.json["encrypted_value_key"]};
}

// The value key is sealed to the item's key pair, so it takes that pair and not the writer's to
// open it. Tests use it to read a built value independently of the builder.
std::vector<unsigned char> valueKeyOf(const ServedItem& served) {
    return openSealed(served.itemPair, served.json["encrypted_value_key"].get<std::string>())
        .value();
}

// A body {"b":1,"a":2} would fail here, as it is dumped again as {"a":2,"b":1}; so would one with
// a space after a colon.
void expectCompactSorted(const std::string& body) {
    // The library's own compact dump keeps members sorted: the body must be exactly that.
    EXPECT_EQ(body, json::parse(body).dump());
    EXPECT_EQ(body.find('\n'), std::string::npos);
}

TEST(CreatePayload, PostsAnArrayOfTheOneSignedItem) {
    const TestIdentity writer = personalIdentity();
    item::input_create_items input;
    input.value = {std::byte{'x'}};
    const payload::payload_info request = payload::make_create_item_payload(writer.data(), input);
    EXPECT_EQ(request.auth_requested, 1);
    EXPECT_EQ(request.request_type, RequestType::Post);
    EXPECT_EQ(request.uri, "v2/users/identities/items");
    EXPECT_TRUE(request.body.starts_with("[{\""));
    EXPECT_TRUE(request.body.ends_with("}]"));
    expectCompactSorted(request.body);
    const json body = json::parse(request.body);
    // Has to stop the test on failure: body is const, and indexing a const json array past its end
    // is undefined.
    ASSERT_EQ(body.size(), 1u);
    // The signature covers the value's text as it stands in the body, not the plain bytes that
    // were sealed.
    EXPECT_TRUE(verifies(writer.keys.publicKey, body[0]["value"].get<std::string>(),
                         body[0]["editor_signature"].get<std::string>()));
}

TEST(CreatePayload, FromAnExistingItemKeepsItsPublicKeyAndDrawsTheRest) {
    const TestIdentity writer = businessIdentity();
    const ServedItem existing = createdBy(writer);
    const json& key = existing.json["item_key"];
    // secret_version is left empty and value_version is given, to show both paths: the given text
    // goes out unchanged, the absent one is replaced by a time stamp.
    item::input_create_items_b64 input{
        .value_version = "vv",
        .value = {std::byte{7}},
        .public_key = existing.json["public_key"],
        .encrypted_item_private_key = key["encrypted_item_private_key"],
        .item_signature = key["item_signature"],
        .type = zkapi::item_type::option,
        .folder_id = "f-1",
        .secret_version = std::nullopt,
        .secret_public_key = existing.json["secret_public_key"].get<std::string>(),
        .encrypted_secret_private_key = key["encrypted_secret_private_key"].get<std::string>(),
        .secret_signature = key["secret_signature"].get<std::string>()};
    const payload::payload_info request = payload::make_create_item_payload(writer.data(), input);
    const json created = json::parse(request.body)[0];
    EXPECT_EQ(created["public_key"], existing.json["public_key"]);
    EXPECT_EQ(created["secret_public_key"], existing.json["secret_public_key"]);
    // The item's pair is reused, but the new item must not share its id or its value key with the
    // old one.
    EXPECT_NE(created["item_id"], existing.json["item_id"]);
    EXPECT_NE(created["encrypted_value_key"], existing.json["encrypted_value_key"]);
    EXPECT_EQ(created["type"], "option");
    EXPECT_EQ(created["value_version"], "vv");
    EXPECT_TRUE(std::regex_match(created["secret_version"].get<std::string>(), kUtcText));
    EXPECT_EQ(created["item_key"]["folder_id"], "f-1");
    // Verifying against the existing pair proves that the builder got the private key out of the
    // encrypted text it was given and signed with it.
    EXPECT_TRUE(verifies(existing.itemPair.publicKey, created["value"].get<std::string>(),
                         created["value_signature"].get<std::string>()));
    // This signature lies beside "secret" and signs that text. The one of the same name passed in
    // came from inside "item_key", so copying the input through would fail.
    EXPECT_TRUE(verifies(existing.secretPair.publicKey, created["secret"].get<std::string>(),
                         created["secret_signature"].get<std::string>()));
}

struct BadB64Case {
    // Also becomes part of the test's name, for which GoogleTest requires unique names of letters,
    // digits and underscores.
    std::string name;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    void (*damage)(item::input_create_items_b64& input);
};

class CreateFromBadTexts : public testing::TestWithParam<BadB64Case> {};

TEST_P(CreateFromBadTexts, FailOnTheSignatureAndBuildNothing) {
    const TestIdentity writer = personalIdentity();
    const ServedItem existing = createdBy(writer);
    const json& key = existing.json["item_key"];
    // Complete and consistent before the damage, so the failure can only come from the one thing a
    // case changes.
    item::input_create_items_b64 input{
        .public_key = existing.json["public_key"],
        .encrypted_item_private_key = key["encrypted_item_private_key"],
        .item_signature = key["item_signature"],
        .secret_public_key = existing.json["secret_public_key"].get<std::string>(),
        .encrypted_secret_private_key = key["encrypted_secret_private_key"].get<std::string>(),
        .secret_signature = key["secret_signature"].get<std::string>()};
    GetParam().damage(input);
    EXPECT_CX_THROW(payload::make_create_item_payload(writer.data(), input), ZkApiException,
                    ZkApiException::SignatureValidationFailed, "Signature validation failed");
}

INSTANTIATE_TEST_SUITE_P(Table, CreateFromBadTexts,
                         testing::Values(BadB64Case{"ItemSignatureOfAnotherText",
                                                    [](item::input_create_items_b64& in) {
                                                        // Wrong in two ways: another key made it, and it
                                                        // signs "x" instead of the encrypted private key.
                                                        in.item_signature =
                                                            sign(newSigningPair().secretKey, "x");
                                                    }},
                                         BadB64Case{"ForeignPublicKey",
                                                    [](item::input_create_items_b64& in) {
                                                        // The item signature stays genuine, but no longer
                                                        // verifies under the public key beside it.
                                                        in.public_key =
                                                            toB64(newSigningPair().publicKey);
                                                    }},
                                         BadB64Case{"SecretSignatureMissing",
                                                    [](item::input_create_items_b64& in) {
                                                        // A secret given in part is refused. It must neither
                                                        // count as an item without a secret nor lead to a
                                                        // fresh secret pair.
                                                        in.secret_signature.reset();
                                                    }},
                                         BadB64Case{"SecretPrivateKeyMissing",
                                                    [](item::input_create_items_b64& in) {
                                                        in.encrypted_secret_private_key.reset();
                                                    }}),
                         [](const auto& info) { return info.param.name; });

// A valid update that replaces the served value with "new". The served value and its signature go
// in as the current ones, which lets the builder check the value key against something the item
// itself signed. The order of the entries is that of the struct's members.
item::input_update_items updateOf(const ServedItem& served) {
    const item::encrypted_item keys = keysOf(served);
    return {keys.item_id,
            keys.public_key,
            keys.encrypted_item_private_key,
            keys.item_signature,
            keys.encrypted_value_key,
            served.json["value"],
            served.json["value_signature"],
            {std::byte{'n'}, std::byte{'e'}, std::byte{'w'}},
            "2024-01-01 00:00:00.000000",
            "1.2.0"};
}

// Built from a kept input, from one handed over, whose value is sealed in the body itself, and
// from one whose value is written straight into the body; values of every length a Base64 group
// can end with.
TEST(UpdatePayload, PutsTheNewValueUnderTheItemsOwnValueKey) {
    const TestIdentity writer = personalIdentity();
    const ServedItem served = createdBy(writer);
    enum class Given { Kept, HandedOver, WrittenInPlace };
    for (const Given given : {Given::Kept, Given::HandedOver, Given::WrittenInPlace}) {
        // Lengths 0, 1 and 2 cover each remainder of a division by three, and so each Base64
        // padding; a fixed number of bytes added by the encryption only shifts which length gives
        // which. The 1000 bytes add a longer value.
        for (const std::size_t size : {0, 1, 2, 3, 1000}) {
            SCOPED_TRACE(testing::Message()
                         << "given " << static_cast<int>(given) << ", size " << size);
            item::input_update_items input = updateOf(served);
            input.value.resize(size);
            for (std::size_t i = 0; i < size; ++i) {
                // Repeats the alphabet, so lost or shifted bytes show up: byte 26 is 'a' again,
                // and the last of 1000 is 'l', as 999 % 26 is 11.
                input.value[i] = std::byte(static_cast<unsigned char>('a' + i % 26));
            }
            // Copied before the input is moved from or its value replaced; the comparison with the
            // decrypted text needs the original bytes.
            const std::vector<unsigned char> plain(
                reinterpret_cast<const unsigned char*>(input.value.data()),
                reinterpret_cast<const unsigned char*>(input.value.data()) + size);
            if (given == Given::WrittenInPlace) {
                // The writer holds a reference to plain, so it must not run after this iteration.
                // The request is built within it.
                input.write_value =
                    item::value_writer{size, [&plain](std::span<std::byte> place) {
                                           ASSERT_EQ(place.size(), plain.size());
                                           // An empty vector may give a null pointer, which memcpy
                                           // does not allow even for a length of zero.
                                           if (!plain.empty()) {
                                               std::memcpy(place.data(), plain.data(), place.size());
                                           }
                                       }};
                // It differs from every plain value tried, whose first letter is 'a', so sealing
                // it by mistake would show in the decrypted text.
                input.value = {std::byte{'x'}};  // left aside when a writer is given
            }
            const payload::payload_info request =
                given == Given::Kept
                    ? payload::make_update_item_payload(writer.data(), input)
                    : payload::make_update_item_payload(writer.data(), std::move(input));
            EXPECT_EQ(request.request_type, RequestType::Put);
            EXPECT_EQ(request.uri, "v2/users/identities/items");
            expectCompactSorted(request.body);
            const json body = json::parse(request.body);
            ASSERT_EQ(body.size(), 1u);
            const json& update = body[0];
            std::vector<std::string> members;
            for (const auto& [key, value] : update.items()) {
                members.push_back(key);
            }
            // Compares the full list, which is sorted because json iterates its members by key. An
            // extra member, such as the value key or the encrypted private key, would fail as
            // surely as a missing one.
            EXPECT_EQ(members, (std::vector<std::string>{"editor_signature", "identity_key_id",
                                                         "item_id", "value", "value_signature",
                                                         "value_version", "version"}));
            EXPECT_EQ(update["identity_key_id"], kIdentityKeyId);
            EXPECT_EQ(update["item_id"], keysOf(served).item_id);
            EXPECT_EQ(update["value_version"], "2024-01-01 00:00:00.000000");
            EXPECT_EQ(update["version"], "1.2.0");
            const std::string value = update["value"];
            // Decrypting with the served value key shows that the update kept that key; a newly
            // drawn one would leave the value unreadable for holders of the old.
            EXPECT_EQ(decryptXChaCha(valueKeyOf(served), value), plain);
            EXPECT_TRUE(verifies(served.itemPair.publicKey, value,
                                 update["value_signature"].get<std::string>()));
            // The same text is signed twice: with the item's key, and with the writer's to tell
            // who made the change.
            EXPECT_TRUE(verifies(writer.keys.publicKey, value,
                                 update["editor_signature"].get<std::string>()));
        }
    }
}

struct ForgedUpdateCase {
    std::string name;
    // Gets the served item as well, since some forgeries seal a key to its real public key.
    std::function<void(const ServedItem&, item::input_update_items&)> forge;
};

class UpdateOfForgedItem : public testing::TestWithParam<ForgedUpdateCase> {};

// What a service can forge from public data alone; the new value must never be sealed with a
// key it chose.
TEST_P(UpdateOfForgedItem, BuildsNothing) {
    const TestIdentity writer = personalIdentity();
    const ServedItem served = createdBy(writer);
    item::input_update_items input = updateOf(served);
    GetParam().forge(served, input);
    EXPECT_CX_THROW(payload::make_update_item_payload(writer.data(), input), ZkApiException,
                    ZkApiException::SignatureValidationFailed, "Signature validation failed");
    // The moving overload runs second because it may empty the input. Both overloads have to
    // refuse, as each seals the new value.
    EXPECT_CX_THROW(payload::make_update_item_payload(writer.data(), std::move(input)),
                    ZkApiException, ZkApiException::SignatureValidationFailed,
                    "Signature validation failed");
}

// Has the 32 bytes XChaCha20 takes as a key, so the forgeries do not fail on its length. At
// namespace scope the lambdas can use it without capturing it.
const std::vector<unsigned char> kChosenValueKey(32, 9);

INSTANTIATE_TEST_SUITE_P(
    Table, UpdateOfForgedItem,
    testing::Values(ForgedUpdateCase{"ServicesOwnPublicKey",
                                     [](const ServedItem&, item::input_update_items& in) {
                                         // Public key and signature fit each other here, so
                                         // checking that signature alone would pass. The encrypted
                                         // private key and the current value still belong to the
                                         // real item and do not fit the new public key.
                                         const RawPair forger = newSigningPair();
                                         in.public_key = toB64(forger.publicKey);
                                         in.item_signature =
                                             sign(forger.secretKey, in.encrypted_item_private_key);
                                     }},
                    ForgedUpdateCase{"ValueKeyOfItsChoice",
                                     [](const ServedItem& served, item::input_update_items& in) {
                                         // Sealing takes only the public key, so this opens
                                         // without error. What gives it away is the current value,
                                         // which is still encrypted under the real value key.
                                         in.encrypted_value_key =
                                             sealFor(served.itemPair.publicKey, kChosenValueKey);
                                     }},
                    ForgedUpdateCase{"ValueKeyOfItsChoiceWithAValueUnderIt",
                                     [](const ServedItem& served, item::input_update_items& in) {
                                         in.encrypted_value_key =
                                             sealFor(served.itemPair.publicKey, kChosenValueKey);
                                         // Now the current value does decrypt under the chosen
                                         // key, so successful decryption is no proof. Only its
                                         // signature fails, because making a good one takes the
                                         // item's private key.
                                         in.current_value = encryptXChaCha(kChosenValueKey, {'x'});
                                         in.current_value_signature =
                                             sign(newSigningPair().secretKey, in.current_value);
                                     }}),
    [](const auto& info) { return info.param.name; });

TEST(DeletePayload, OverwritesTheValueWithOneZeroByteSignedAndStamped) {
    const TestIdentity writer = personalIdentity();
    const ServedItem served = createdBy(writer);
    const payload::payload_info request =
        payload::make_delete_item_payload(writer.data(), keysOf(served), std::nullopt);
    EXPECT_EQ(request.request_type, RequestType::Delete);
    const json deletion = json::parse(request.body).at(0);
    EXPECT_FALSE(deletion.contains("version"));
    // The seven members of an update without "version".
    EXPECT_EQ(deletion.size(), 6u);
    EXPECT_TRUE(std::regex_match(deletion["value_version"].get<std::string>(), kUtcText));
    const std::string value = deletion["value"];
    // The plain value is one zero byte and not empty, sealed under the item's existing value key
    // like any other value.
    EXPECT_EQ(decryptXChaCha(valueKeyOf(served), value), (std::vector<unsigned char>{0}));
    EXPECT_TRUE(
        verifies(served.itemPair.publicKey, value, deletion["value_signature"].get<std::string>()));
    EXPECT_TRUE(
        verifies(writer.keys.publicKey, value, deletion["editor_signature"].get<std::string>()));

    const payload::payload_info stamped =
        payload::make_delete_item_payload(writer.data(), keysOf(served), "given");
    // A given version is used as it is, without a check that it looks like a time.
    EXPECT_EQ(json::parse(stamped.body)[0]["value_version"], "given");
}

TEST(DeletePayload, AnItemKeyThatDoesNotVerifyBuildsNothing) {
    const TestIdentity writer = personalIdentity();
    const ServedItem served = createdBy(writer);
    item::encrypted_item keys = keysOf(served);
    // Signs the right text with the wrong key, so the signature is well formed and fails only on
    // who made it.
    keys.item_signature = sign(newSigningPair().secretKey, keys.encrypted_item_private_key);
    EXPECT_CX_THROW(payload::make_delete_item_payload(writer.data(), keys, std::nullopt),
                    ZkApiException, ZkApiException::SignatureValidationFailed,
                    "Signature validation failed");
}

struct ListCase {
    std::string name;
    item::input_get_items input;
    std::string body;
};

class ListPayload : public testing::TestWithParam<ListCase> {};

TEST_P(ListPayload, IsTheBareObjectWithOnlyThePresentMembers) {
    const payload::payload_info request =
        payload::make_get_items_payload(personalIdentity().data(), GetParam().input);
    EXPECT_EQ(request.request_type, RequestType::Get);
    EXPECT_EQ(request.uri, "v2/users/identities/items");
    // Compared as text, which also fixes the member order. The identity's id comes from the writer
    // and not from the input, so the test identity must have the same id on each call.
    EXPECT_EQ(request.body, GetParam().body);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ListPayload,
    testing::Values(
        ListCase{
            "TypeAndPage",
            {.type = {zkapi::item_type::item}, .page = 3},
            R"({"identity_id":"0f8fad5b-d9cb-469f-a165-70867728950e","page":3,"type":["item"]})"},
        ListCase{"Everything",
                 {{zkapi::item_type::folder, zkapi::item_type::option, zkapi::item_type::item},
                  "2024-05-06 07:08:09.000010",
                  false,
                  true,
                  0},
                 R"({"identity_id":"0f8fad5b-d9cb-469f-a165-70867728950e","page":0,)"
                 R"("type":["folder","option","item"],"updated_at":"2024-05-06 07:08:09.000010",)"
                 R"("with_deleted":false,"with_secrets":true})"},
        ListCase{
            "NoTypes", {}, R"({"identity_id":"0f8fad5b-d9cb-469f-a165-70867728950e","type":[]})"}),
    [](const auto& info) { return info.param.name; });

struct BaseUrlCase {
    std::string name;
    std::string base;
    std::string stored;
};

class BaseAddress : public testing::TestWithParam<BaseUrlCase> {};

TEST_P(BaseAddress, GainsExactlyOneSlashBeforeThePath) {
    // The checks that follow must be EXPECT and not ASSERT: a failure that left the test early
    // would skip the reset and leave this address to later tests.
    payload::set_base_url(GetParam().base);
    EXPECT_EQ(payload::get_base_url(), GetParam().stored);
    EXPECT_EQ(payload::build_api_uri("v2/x"), GetParam().stored + "v2/x");
    // Back to the process's start state: nothing in the system sets the address.
    payload::set_base_url("");
}

INSTANTIATE_TEST_SUITE_P(
    Table, BaseAddress,
    testing::Values(BaseUrlCase{"NoSlash", "https://a.example", "https://a.example/"},
                    BaseUrlCase{"Slash", "https://a.example/", "https://a.example/"},
                    BaseUrlCase{"Empty", "", "/"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
