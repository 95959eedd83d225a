/*
 * Builds the JSON for item updates, deletions and listings. An update or deletion opens the item's
 * existing keys, seals the new value under the existing value key and signs the resulting Base64
 * text twice, with the item's key and with the identity's. An update first proves the value key
 * against the current value. It can be built as a record for to_json, or by update_items::body,
 * which assembles the finished request text in a single buffer for large values. A listing opens
 * no keys and carries no signature.
 */
#include "zkapi/item/ItemRequests.h"

#include <cstring>
#include <stdexcept>

#include "cxcrypto/CryptoException.h"
#include "cxcrypto/Helper.h"
#include "cxcrypto/Symmetric.h"
#include "cxjson/Keys.h"
#include "cxjson/Writer.h"
#include "zkapi/internal/SecretBytes.h"
#include "zkapi/internal/Signatures.h"
#include "zkapi/item/ItemKeys.h"

namespace zkapi::vaults_v2::item {
namespace {

namespace keys = cxjson::keys::item;
using cxcrypto::signature::signString;

// A new value under the item's existing value key, signed by the item and by the writer.
struct SignedValue {
    std::string value;
    cxcrypto::Ed25519Signature value_signature;
    cxcrypto::Ed25519Signature editor_signature;
};

// The current value, signed by the item and opened by the value key, proves the value key is the
// item's own.
void requireValueKeyOpens(const item_keypair_and_value_key& keys, std::string_view value_b64,
                          std::string_view signature_b64) {
    // Anyone who has the item's public key can make a sealed box for it, so a value key that
    // merely opens says nothing about its origin. The signature ties the current value to the
    // item, and decryption then ties the key to that value.
    internal::requireSignature(keys.keypair.publicKey, value_b64, signature_b64);
    // A failed decoding or decryption is reported as SignatureValidationFailed, so callers see one
    // error for a value key that does not belong to the item.
    try {
        // Opened where it was decoded: a tree's value is as large as the whole tree.
        std::vector<std::byte> sealed = cxcrypto::helper::fromBase64(value_b64);
        // Declared after `sealed` so that it is destroyed first, while the buffer still exists,
        // also when decryption throws.
        const internal::WipedBytes wipe(sealed);
        // The plain value is discarded; only the success of the decryption matters.
        cxcrypto::xchacha20::decryptInPlace(keys.value_key, sealed);
    } catch (const cxcrypto::CryptoException&) {
        internal::throwSignatureInvalid();
    }
}

// Views of the caller's texts, which must outlive the check. Keeping them in one struct means a
// value cannot be passed without its signature.
struct CurrentValue {
    std::string_view value;
    std::string_view signature;
};

item_keypair_and_value_key openKeys(const identity::identity_data& identity,
                                    std::string_view public_key,
                                    std::string_view encrypted_item_private_key,
                                    std::string_view item_signature,
                                    std::string_view encrypted_value_key,
                                    std::optional<CurrentValue> current) {
    item_keypair_and_value_key keys =
        decrypt_item_keypair(identity.get_item_decryption_keypair(), public_key,
                             encrypted_item_private_key, item_signature, encrypted_value_key);
    // Without a current value the value key stays unproven. Only the deletion does this, as its
    // plain value is no secret.
    if (current) {
        requireValueKeyOpens(keys, current->value, current->signature);
    }
    return keys;
}

SignedValue reencrypt(const identity::identity_data& identity, std::string_view public_key,
                      std::string_view encrypted_item_private_key, std::string_view item_signature,
                      std::string_view encrypted_value_key, std::optional<CurrentValue> current,
                      std::span<const std::byte> plain) {
    const item_keypair_and_value_key keys =
        openKeys(identity, public_key, encrypted_item_private_key, item_signature,
                 encrypted_value_key, current);
    SignedValue signedValue;
    // The text must be final before the next two lines, because both signatures cover these exact
    // characters and not the sealed bytes.
    signedValue.value =
        cxcrypto::helper::toBase64(cxcrypto::xchacha20::encrypt(keys.value_key, plain));
    signedValue.value_signature = signString(keys.keypair.privateKey, signedValue.value);
    signedValue.editor_signature = signString(identity.keypair.privateKey, signedValue.value);
    return signedValue;
}

// The members an update and a deletion share.
template <typename Write>
void putSignedWrite(nlohmann::json& json, Write&& write) {
    json = nlohmann::json::object();
    json[keys::kItemIdKey] = write.item_id;
    json[keys::kIdentityKeyIdKey] = write.identity_key_id;
    json[keys::kValueVersionKey] = write.value_version;
    // Only `value` is forwarded, so an rvalue record gives up its large text while the signatures
    // read below stay intact. A const record is copied.
    json[keys::kValueKey] = std::forward<Write>(write).value;
    cxjson::putBase64(json, keys::kValueSignatureKey, write.value_signature.span());
    cxjson::putBase64(json, keys::kEditorSignatureKey, write.editor_signature.span());
}

}  // namespace

update_items update_items::create(const identity::identity_data& identity,
                                  const input_update_items& input) {
    SignedValue signedValue =
        reencrypt(identity, input.public_key, input.encrypted_item_private_key,
                  input.item_signature, input.encrypted_value_key,
                  CurrentValue{input.current_value, input.current_value_signature}, input.value);
    return update_items{
        .item_id = input.item_id,
        .identity_key_id = identity.identity_key_id,
        .value = std::move(signedValue.value),
        .value_version = input.value_version,
        .value_signature = signedValue.value_signature,
        .editor_signature = signedValue.editor_signature,
        .version = input.version,
    };
}

std::string update_items::body(const identity::identity_data& identity,
                               input_update_items&& input) {
    // Checked before anything of the new value is written or sealed, so a value key that fails the
    // check never receives it.
    const item_keypair_and_value_key keys =
        openKeys(identity, input.public_key, input.encrypted_item_private_key, input.item_signature,
                 input.encrypted_value_key,
                 CurrentValue{input.current_value, input.current_value_signature});
    // Swapping with an empty string gives the storage back, which clear() need not do. The views
    // passed to openKeys are not used after this point.
    std::string().swap(input.current_value);

    // Every member but the value, sorted as the JSON writer sorts them; the signatures, of a
    // fixed length, are written once the value they sign lies in its place.
    nlohmann::json members = nlohmann::json::object();
    members[keys::kItemIdKey] = std::move(input.item_id);
    members[keys::kIdentityKeyIdKey] = identity.identity_key_id;
    members[keys::kValueVersionKey] = std::move(input.value_version);
    members[keys::kVersionKey] = std::move(input.version);
    // Called twice: with empty signatures to learn the layout, then with the real ones. The length
    // of a Base64 text depends only on the number of bytes, so both frames have the same size and
    // the same positions.
    const auto frameWith = [&](const cxcrypto::Ed25519Signature& valueSignature,
                               const cxcrypto::Ed25519Signature& editorSignature) {
        cxjson::putBase64(members, keys::kValueSignatureKey, valueSignature.span());
        cxjson::putBase64(members, keys::kEditorSignatureKey, editorSignature.span());
        return cxjson::toCompactString(nlohmann::json::array({members}));
    };
    // "value" sorts right before "value_signature"; ',"' never occurs inside a JSON text.
    constexpr std::string_view kNext = ",\"value_signature\":";
    constexpr std::string_view kOpen = "\"value\":\"";
    constexpr std::string_view kClose = "\",";
    std::string frame = frameWith({}, {});
    // The search stops at the comma, and adding 1 puts `head` just behind it. In
    // [{"a":"b","value_signature": the comma is at index 9, so `head` is 10: the front part keeps
    // its comma and the rest begins with "value_signature".
    const std::size_t head = frame.find(kNext) + 1;

    const std::size_t plainSize = input.write_value ? input.write_value->size : input.value.size();
    const std::size_t sealedSize = cxcrypto::xchacha20::sealedSize(plainSize);
    const std::size_t textSize = cxcrypto::helper::base64Length(sealedSize);
    // Allocated once at its final size and never grown, because the spans below point into it. A
    // sealed value of 300 bytes makes 400 characters of text; with 9 for kOpen and 2 for kClose
    // the body is 411 longer than the frame.
    std::string body(frame.size() + kOpen.size() + textSize + kClose.size(), '\0');
    const std::span<char> text(body.data() + head + kOpen.size(), textSize);
    // The sealed bytes use the front of the text's own area. Base64 writes four characters for
    // three bytes, so they always fit: 300 of the 400 above.
    const auto sealed = std::as_writable_bytes(text.first(sealedSize));
    // The writer puts the plain value where encryption expects it, and encryptInPlace then
    // overwrites it, so no plain copy is left in the body. A value given as a vector is sealed
    // from its own storage, which is then released.
    if (input.write_value) {
        input.write_value->write(cxcrypto::xchacha20::plainPlaceOf(sealed));
        cxcrypto::xchacha20::encryptInPlace(keys.value_key, sealed);
    } else {
        cxcrypto::xchacha20::encryptInto(keys.value_key, input.value, sealed);
        std::vector<std::byte>().swap(input.value);
    }
    // Expands the sealed bytes to text over the same area. `value` then views the very characters
    // that are signed and sent, so nothing may write to them afterwards.
    cxcrypto::helper::toBase64InPlace(text, sealedSize);
    const std::string_view value(text.data(), text.size());

    frame = frameWith(signString(keys.keypair.privateKey, value),
                      signString(identity.keypair.privateKey, value));
    // The copies below rely on sizes and on `head` taken from the first frame. Had the signed
    // frame another length or its comma elsewhere, they would write to wrong places, so this check
    // has to precede them.
    if (frame.size() + kOpen.size() + textSize + kClose.size() != body.size() ||
        frame.compare(head - 1, kNext.size(), kNext) != 0) {
        throw std::logic_error("The update's members moved when signed");
    }
    // The parts are laid around the text already in place. With a frame of 300, `head` at 120 and
    // a text of 400, the front fills 0..119, kOpen 120..128, the text 129..528, kClose 529..530
    // and the remaining 180 bytes 531..710, which is 711 in all.
    std::memcpy(body.data(), frame.data(), head);
    std::memcpy(body.data() + head, kOpen.data(), kOpen.size());
    std::memcpy(text.data() + text.size(), kClose.data(), kClose.size());
    std::memcpy(text.data() + text.size() + kClose.size(), frame.data() + head,
                frame.size() - head);
    return body;
}

delete_items delete_items::create(const identity::identity_data& identity,
                                  const encrypted_item& item,
                                  const std::optional<std::string>& value_version) {
    constexpr std::byte kDeletedValue[1] = {std::byte{0}};
    // One zero byte tells nothing, whichever key seals it.
    SignedValue signedValue =
        reencrypt(identity, item.public_key, item.encrypted_item_private_key, item.item_signature,
                  item.encrypted_value_key, std::nullopt, kDeletedValue);
    // Only an absent version is replaced by the current time; a version that is present is used as
    // it is, even when empty.
    return delete_items{
        .item_id = item.item_id,
        .identity_key_id = identity.identity_key_id,
        .value = std::move(signedValue.value),
        .value_version = value_version ? *value_version : get_utc_string(),
        .value_signature = signedValue.value_signature,
        .editor_signature = signedValue.editor_signature,
    };
}

get_items get_items::create(const identity::identity_data& identity, const input_get_items& input) {
    // Names the identity by identity_id, whereas updates and deletions carry the identity_key_id
    // of the signing key.
    return get_items{
        .identity_id = identity.identity_id,
        .type = input.type,
        .updated_at = input.updated_at,
        .with_deleted = input.with_deleted,
        .with_secrets = input.with_secrets,
        .page = input.page,
    };
}

void to_json(nlohmann::json& json, const update_items& item) {
    putSignedWrite(json, item);
    json[keys::kVersionKey] = item.version;
}

void to_json(nlohmann::json& json, update_items&& item) {
    // Taken out before the record is passed on as an rvalue, so the version does not depend on
    // what putSignedWrite moves from it.
    auto version = std::move(item.version);
    putSignedWrite(json, std::move(item));
    json[keys::kVersionKey] = std::move(version);
}

void to_json(nlohmann::json& json, const delete_items& item) {
    // Unlike an update, a deletion has no "version" member, only the value's version.
    putSignedWrite(json, item);
}

void to_json(nlohmann::json& json, const get_items& items) {
    json = nlohmann::json::object();
    json[keys::kIdentityIdKey] = items.identity_id;
    json[keys::kTypeKey] = item_types_to_str(items.type);
    // The qualification is needed: the to_json overloads of this namespace hide those of zkapi
    // from an unqualified call.
    zkapi::to_json(json, keys::kUpdatedAtKey, items.updated_at);
    zkapi::to_json(json, keys::kWithDeletedKey, items.with_deleted);
    zkapi::to_json(json, keys::kWithSecretsKey, items.with_secrets);
    zkapi::to_json(json, keys::kPageKey, items.page);
}

}  // namespace zkapi::vaults_v2::item
