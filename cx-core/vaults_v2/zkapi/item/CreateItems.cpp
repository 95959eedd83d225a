/*
 * Builds the document for a new item: a value and a secret, each encrypted under its own fresh
 * symmetric key, with the keys sealed and the texts signed. Access runs in a chain: the identity
 * or root folder key opens the item's private key, that opens the value key, and that opens the
 * value; the secret has a parallel chain with its own key pair. The Base64 overload first recovers
 * existing key pairs and then joins the same path as the plain one. For a business user the
 * private keys are sealed a second time to the organisation's keys. The to_json functions write
 * the finished structures and do no cryptography.
 */
#include "zkapi/item/CreateItems.h"

#include "cxcrypto/Helper.h"
#include "cxcrypto/Symmetric.h"
#include "cxjson/Keys.h"
#include "cxjson/Writer.h"
#include "cxuuid/Uuid.h"
#include "zkapi/internal/Signatures.h"
#include "zkapi/item/ItemKeys.h"

namespace zkapi::vaults_v2::item {
namespace {

namespace keys = cxjson::keys::item;
using cxcrypto::ed25519::KeyPair;
using cxcrypto::signature::signString;

// Plaintext of the secret of a newly created item: an empty JSON object, encrypted and signed like
// a real one.
constexpr std::string_view kEmptySecret = "{}";

// Gives the Base64 text rather than the bytes, because callers sign and send exactly this text.
std::string sealToText(const cxcrypto::X25519PublicKey& recipient,
                       std::span<const std::byte> message) {
    return cxcrypto::helper::toBase64(cxcrypto::x25519::sealedBoxEncrypt(recipient, message));
}

std::string encryptToText(const cxcrypto::XChaCha20Key& key, std::span<const std::byte> plain) {
    return cxcrypto::helper::toBase64(cxcrypto::xchacha20::encrypt(key, plain));
}

void putSignature(nlohmann::json& json, std::string_view key,
                  const cxcrypto::Ed25519Signature& signature) {
    cxjson::putBase64(json, key, signature.span());
}

void putOptionalSignature(nlohmann::json& json, std::string_view key,
                          const std::optional<cxcrypto::Ed25519Signature>& signature) {
    if (signature) {
        putSignature(json, key, *signature);
    }
}

}  // namespace

item_key item_key::create(const identity_data& identity, const KeyPair& item,
                          const std::optional<KeyPair>& secret,
                          const std::optional<std::string>& folder_id) {
    item_key key{.identity = identity};
    // Kept as raw bytes, while the signatures below cover its Base64 text; to_json has to encode
    // it the same way or they will not verify.
    key.encrypted_item_private_key = cxcrypto::x25519::sealedBoxEncrypt(
        identity.get_item_encryption_key(), item.privateKey.span());
    const std::string sealed = cxcrypto::helper::toBase64(key.encrypted_item_private_key);
    if (secret) {
        std::string sealedSecret =
            sealToText(identity.get_secret_encryption_key(), secret->privateKey.span());
        // Three keys sign the same sealed text: the identity's, the secret pair's and the item
        // pair's. The last one binds the secret key to this item.
        key.secret_sharer_signature = signString(identity.keypair.privateKey, sealedSecret);
        key.secret_signature = signString(secret->privateKey, sealedSecret);
        key.item_secret_signature = signString(item.privateKey, sealedSecret);
        // Moved only now, since the three signatures above still read the text.
        key.encrypted_secret_private_key = std::move(sealedSecret);
    }
    // An explicit folder wins, then the organisation's root folder; without either, folder_id
    // stays empty and is left out of the JSON.
    if (folder_id) {
        key.folder_id = folder_id;
    } else if (identity.b2b) {
        key.folder_id = identity.b2b->root_folder_id;
    }
    key.item_signature = signString(item.privateKey, sealed);
    key.sharer_signature = signString(identity.keypair.privateKey, sealed);
    return key;
}

organization_key organization_key::create(const identity_data& identity, const KeyPair& item,
                                          const KeyPair& secret) {
    // value() throws std::bad_optional_access for an identity without organisation data, so
    // callers check b2b first, as create_items::create does.
    const identity::b2b_data& organisation = identity.b2b.value();
    organization_key key;
    key.organization_key_uuid = organisation.organization_key_id;
    key.organization_encrypted_item_private_key =
        sealToText(cxcrypto::ed25519::toX25519PublicKey(organisation.organization_public_key),
                   item.privateKey.span());
    key.organization_encrypted_secret_private_key = sealToText(
        cxcrypto::ed25519::toX25519PublicKey(organisation.organization_secret_public_key),
        secret.privateKey.span());
    // Both organisation texts are signed by the identity key alone, unlike those in item_key,
    // which the item or secret key signs too.
    key.organization_item_signature =
        signString(identity.keypair.privateKey, key.organization_encrypted_item_private_key);
    key.organization_secret_signature =
        signString(identity.keypair.privateKey, key.organization_encrypted_secret_private_key);
    return key;
}

create_items create_items::create(const identity_data& identity, const input_create_items& input,
                                  const std::optional<KeyPair>& item_keypair,
                                  const std::optional<KeyPair>& secret_keypair,
                                  const std::optional<std::string>& folder_id) {
    // Pairs that are passed in are reused, so an item can keep its existing keys; a missing one is
    // generated independently of the other.
    const KeyPair itemPair = item_keypair ? *item_keypair : KeyPair::generatePair();
    const KeyPair secretPair = secret_keypair ? *secret_keypair : KeyPair::generatePair();

    std::optional<std::string> valueVersion = input.value_version;
    std::optional<std::string> secretVersion = input.secret_version;
    // Missing versions are filled with the current time. If both are missing they share a single
    // reading and are equal; a second reading could differ in its microseconds. If just one is
    // missing, the given one is kept and the other gets the current time.
    if (!valueVersion) {
        valueVersion = get_utc_string();
        if (!secretVersion) {
            secretVersion = valueVersion;
        }
    } else if (!secretVersion) {
        secretVersion = get_utc_string();
    }

    // Two independent keys, so holding the value key does not open the secret.
    const cxcrypto::XChaCha20Key valueKey = cxcrypto::xchacha20::generateEncryptionKey();
    const cxcrypto::XChaCha20Key secretKey = cxcrypto::xchacha20::generateEncryptionKey();
    std::string valueText = encryptToText(valueKey, input.value);
    std::string secretText = encryptToText(
        secretKey, std::as_bytes(std::span(kEmptySecret.data(), kEmptySecret.size())));

    // Needs both private keys, since it seals them for the identity; item_key::create also settles
    // the folder.
    create_items created{.item_key = item_key::create(identity, itemPair, secretPair, folder_id)};
    if (identity.b2b) {
        created.organization_key = organization_key::create(identity, itemPair, secretPair);
    }
    created.item_id = input.item_id ? *input.item_id : cxuuid::toString(cxuuid::makeUuidV4());
    created.value_version = std::move(*valueVersion);
    // Sealed to the item's own public key, so whoever can open the item's private key can reach
    // the value.
    created.encrypted_value_key = sealToText(itemPair.toX25519PublicKey(), valueKey.span());
    created.type = input.type;
    created.public_key = itemPair.publicKey;
    // The value signatures cover the Base64 ciphertext, so they can be checked without decrypting.
    created.value_signature = signString(itemPair.privateKey, valueText);
    created.editor_signature = signString(identity.keypair.privateKey, valueText);
    created.version = std::string(kVersion);
    created.secret_version = std::move(*secretVersion);
    // Held as bytes, unlike encrypted_value_key, which is already Base64 text; to_json encodes
    // only this one.
    created.encrypted_secret_key =
        cxcrypto::x25519::sealedBoxEncrypt(secretPair.toX25519PublicKey(), secretKey.span());
    created.secret_public_key = secretPair.publicKey;
    created.secret_signature = signString(secretPair.privateKey, secretText);
    created.secret_editor_signature = signString(identity.keypair.privateKey, secretText);
    // The item key signs the secret's text as well, which ties this secret to this item and not
    // just to its own key pair.
    created.value_secret_signature = signString(itemPair.privateKey, secretText);
    // Both texts are moved last, because the signatures above still read them.
    created.value = std::move(valueText);
    created.secret = std::move(secretText);
    return created;
}

create_items create_items::create(const identity_data& identity,
                                  const input_create_items_b64& input) {
    // Without an item id the shared path makes a new UUID, so this overload always creates an item
    // under a new id.
    const input_create_items plain{
        .item_id = std::nullopt,
        .value_version = input.value_version,
        .value = input.value,
        .type = input.type,
        .secret_version = input.secret_version,
    };
    // Opened with the identity's item pair; the shared path then seals the same private key anew
    // instead of reusing the text received.
    const KeyPair itemPair =
        decrypt_item_keypair(identity.get_item_decryption_keypair(), input.public_key,
                             input.encrypted_item_private_key, input.item_signature);
    std::optional<KeyPair> secretPair;
    // With no secret public key secretPair stays empty, and the shared path generates a new pair.
    if (input.secret_public_key) {
        // Without its key text or signature nothing can be verified.
        if (!input.encrypted_secret_private_key || !input.secret_signature) {
            internal::throwSignatureInvalid();
        }
        secretPair =
            decrypt_item_keypair(identity.get_secret_decryption_keypair(), *input.secret_public_key,
                                 *input.encrypted_secret_private_key, *input.secret_signature);
    }
    return create(identity, plain, itemPair, secretPair, input.folder_id);
}

void to_json(nlohmann::json& json, const item_key& key) {
    // Replaces whatever the caller's value held, so no earlier members survive.
    json = nlohmann::json::object();
    json[keys::kIdentityKeyIdKey] = key.identity.identity_key_id;
    cxjson::putBase64(json, keys::kEncryptedItemPrivateKeyKey, key.encrypted_item_private_key);
    putSignature(json, keys::kItemSignatureKey, key.item_signature);
    putSignature(json, keys::kSharerSignatureKey, key.sharer_signature);
    json[keys::kDekInfoKey] = symetric_crypto_name;
    json[keys::kVersionKey] = item_key::version;
    cxjson::putOptional(json, keys::kFolderIdKey, key.folder_id);
    // The signatures are meaningless without the text they cover, so they are written only beside
    // it, and each is left out if absent.
    if (key.encrypted_secret_private_key) {
        json[keys::kEncryptedSecretPrivateKeyKey] = *key.encrypted_secret_private_key;
        putOptionalSignature(json, keys::kSecretSharerSignatureKey, key.secret_sharer_signature);
        putOptionalSignature(json, keys::kSecretSignatureKey, key.secret_signature);
        putOptionalSignature(json, keys::kItemSecretSignatureKey, key.item_secret_signature);
    }
}

void to_json(nlohmann::json& json, const organization_key& key) {
    json = nlohmann::json::object();
    json[keys::kOrganizationKeyUuidKey] = key.organization_key_uuid;
    json[keys::kOrganizationEncryptedItemPrivateKeyKey] =
        key.organization_encrypted_item_private_key;
    json[keys::kOrganizationEncryptedSecretPrivateKeyKey] =
        key.organization_encrypted_secret_private_key;
    putSignature(json, keys::kOrganizationItemSignatureKey, key.organization_item_signature);
    putSignature(json, keys::kOrganizationSecretSignatureKey, key.organization_secret_signature);
}

// Values held as text go in as they are, while raw keys, signatures and the sealed secret key are
// encoded to Base64 here.
void to_json(nlohmann::json& json, const create_items& item) {
    json = nlohmann::json::object();
    json[keys::kItemIdKey] = item.item_id;
    json[keys::kValueKey] = item.value;
    json[keys::kValueVersionKey] = item.value_version;
    json[keys::kEncryptedValueKeyKey] = item.encrypted_value_key;
    json[keys::kTypeKey] = item_type_to_str(item.type);
    cxjson::putBase64(json, keys::kPublicKeyKey, item.public_key.span());
    putSignature(json, keys::kValueSignatureKey, item.value_signature);
    putSignature(json, keys::kEditorSignatureKey, item.editor_signature);
    json[keys::kDekInfoKey] = symetric_crypto_name;
    json[keys::kVersionKey] = item.version;
    // Converted through the item_key overload above, giving a nested object with its own version
    // and dek_info.
    json[keys::kItemKeyKey] = item.item_key;
    json[keys::kSecretKey] = item.secret;
    json[keys::kSecretVersionKey] = item.secret_version;
    cxjson::putBase64(json, keys::kEncryptedSecretKeyKey, item.encrypted_secret_key);
    cxjson::putBase64(json, keys::kSecretPublicKeyKey, item.secret_public_key.span());
    putSignature(json, keys::kSecretSignatureKey, item.secret_signature);
    putSignature(json, keys::kSecretEditorSignatureKey, item.secret_editor_signature);
    putSignature(json, keys::kValueSecretSignatureKey, item.value_secret_signature);
    // update replaces members of the same name, so the organisation's key names must stay distinct
    // from the item's.
    if (item.organization_key) {
        // Its members sit beside the item's own, not in an object of their own.
        json.update(nlohmann::json(*item.organization_key));
    }
}

}  // namespace zkapi::vaults_v2::item
