/*
 * Remembers the keys first seen for an address and compares later sightings with them. check()
 * turns the service's answer into a JSON pin, opens the user's entry with a key made from the
 * identity secret key, and looks for the address in the array inside. A known address is compared
 * and nothing is written; an unknown one is appended and the whole array is sealed again.
 */
#include "identity/trust/TrustedIdentityKeys.h"

#include <mutex>
#include <nlohmann/json.hpp>

#include "VexoLogger/Logger.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/UserEntryCipher.h"

namespace cofferix {

namespace {

std::string asciiLower(std::string text) {
    for (char& c : text) {
        // Touches only A to Z and ignores the locale, so an address gives the same pin on any
        // machine; bytes of non-ASCII characters stay as they are.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// One pinned address as the entry keeps it.
nlohmann::json pinOf(const api::IdentitiesTrustKeysResponse& seen) {
    // These fields alone decide a match; the answer's version is not among them. A missing public
    // key is kept as empty text.
    nlohmann::json pin{{"email", asciiLower(seen.email)},
                       {"identity_key_id", seen.identityKeyId},
                       {"public_key", seen.publicKey.value_or("")}};
    // Without a root folder the member is left out, so one that appears or goes later makes the
    // two objects unequal.
    if (seen.rootFolder) {
        pin["root_folder"] = {{"item_id", seen.rootFolder->itemId},
                              {"public_key", seen.rootFolder->publicKey},
                              {"secret_public_key", seen.rootFolder->secretPublicKey}};
    }
    return pin;
}

// Two services sharing at once read and write the same entry.
std::mutex& trustedKeysMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

TrustedIdentityKeys::TrustedIdentityKeys(std::shared_ptr<PersistentStorage> storage,
                                         vexo::Logger& logger, CryptoToolbox toolbox)
    : m_storage(std::move(storage)), m_logger(logger), m_toolbox(std::move(toolbox)) {}

TrustedIdentityKeys::Verdict TrustedIdentityKeys::check(
    const QString& userId, const CXSecretBytes& identitySecretKey,
    const api::IdentitiesTrustKeysResponse& seen) {
    const UserEntryCipher entries(m_storage, defaultsKeys::trustedIdentityKeys, m_toolbox);
    const CXSecretBytes key = entries.entryKey(identitySecretKey);
    const nlohmann::json pin = pinOf(seen);

    // Held from the read to the write: two threads pinning different addresses would otherwise
    // each write an array that lacks the other's pin.
    std::lock_guard lock(trustedKeysMutex());
    nlohmann::json pins = nlohmann::json::array();
    const std::optional<CXSecretBytes> plain =
        entries.read(userId, key, UserEntryCipher::MapReading::perUserMap);
    if (plain) {
        // With exceptions turned off, malformed text gives a discarded value, which is no array
        // and takes the branch below.
        pins = nlohmann::json::parse(plain->text(), nullptr, false);
    }
    // Tells a user without an entry, which is normal, from one whose entry does not open.
    const bool stored = m_storage->get(defaultsKeys::trustedIdentityKeys).contains(userId);
    if ((stored && !plain) || !pins.is_array()) {
        if (!m_loggedUnreadable.exchange(true)) {
            m_logger.error("The trusted identity keys do not open; read as none");
        }
        pins = nlohmann::json::array();
    }
    for (const nlohmann::json& known : pins) {
        // value() throws on anything but an object, hence the test before it.
        if (known.is_object() && known.value("email", std::string()) == pin["email"]) {
            return known == pin ? Verdict::matches : Verdict::differs;
        }
    }
    pins.push_back(pin);
    const std::string text = pins.dump();
    if (!entries.write(userId, key,
                       {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()})) {
        m_logger.error("The trusted identity keys could not be written");
    }
    return Verdict::pinnedNow;
}

}  // namespace cofferix
