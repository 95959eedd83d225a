/*
 * Turns an identity's key record into JSON and back, and supplies the version text given to new
 * records. Reading takes four members strictly and lets the other five fall away when unusable, so
 * a damaged optional text costs that text and not the whole record. Writing goes through the
 * shared object writer, apart from the salt.
 */
#include "identity/records/CofferixIdentityKeys.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"
#include "semver/SemanticVersion.h"

namespace cofferix {
namespace {

// Looks into the raw JSON object instead of using the reader's typed calls, so a value such as 5
// or null gives none and raises no error.
std::optional<std::string> lenientText(const api::JsonObjectReader& reader, std::string_view key) {
    const auto found = reader.object().find(key);
    if (found == reader.object().end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

}  // namespace

CofferixIdentityKeys CofferixIdentityKeys::read(const api::JsonObjectReader& r) {
    CofferixIdentityKeys keys;
    keys.identityKeyId = r.required<std::string>("identity_key_id");
    keys.publicKey = r.required<std::string>("public_key");
    keys.encryptedPrivateKey = lenientText(r, "encrypted_private_key");
    keys.encryptedRecoveryKey = lenientText(r, "encrypted_recovery_key");
    keys.privateSignature = lenientText(r, "private_signature");
    keys.recoverySignature = lenientText(r, "recovery_signature");
    keys.salt = lenientText(r, "salt");
    keys.dekInfo = r.required<EncryptionAlgorithm>("dek_info");
    keys.versionString = r.required<std::string>("version");
    return keys;
}

nlohmann::json CofferixIdentityKeys::toJson() const {
    api::JsonObjectWriter w;
    w.required("identity_key_id", identityKeyId);
    w.required("public_key", publicKey);
    w.optional("encrypted_private_key", encryptedPrivateKey);
    w.optional("encrypted_recovery_key", encryptedRecoveryKey);
    w.optional("private_signature", privateSignature);
    w.optional("recovery_signature", recoverySignature);
    w.required("dek_info", dekInfo);
    w.required("version", versionString);
    auto object = w.take();
    // Set on the finished object because this member must exist even without a value; w.optional
    // would leave it out.
    object["salt"] = salt ? nlohmann::json(*salt) : nlohmann::json(nullptr);
    return object;
}

const std::string& identityKeysVersion() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::string text = semver::SemanticVersion(1, 2, 0).text();
    return text;
}

}  // namespace cofferix
