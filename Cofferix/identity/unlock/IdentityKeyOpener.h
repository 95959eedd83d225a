#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "account/records/User.h"
#include "cxinterface/CXSecretBytes.h"
#include "identity/crypto/CryptoToolbox.h"

namespace vexo {
class Logger;
}

namespace cofferix {

// Opens the stored user's secret key with a secret the user typed (the master password or the
// recovery key). Blocking, with one Argon2id derivation at the toolbox's cost: run it on the
// derivation queue. Every failure throws a CommonError, with its reason logged at error level
// first; no key comes out that does not belong to the record it was opened from. Stateless apart
// from its collaborators; safe from any thread.
class IdentityKeyOpener {
public:
    IdentityKeyOpener(std::shared_ptr<const CryptoToolbox> toolbox, vexo::Logger& logger);

    // The salt rule: the identity keys' salt when they carry one, else the user's.
    static std::string saltOf(const User& user);

    // An identity's key through the core's identity check: the salt and the texts go over in the
    // standard alphabet, the core checks `signature` over the encrypted text before it derives,
    // then decrypts and checks that the key's public half is `publicKey`. Without a signature
    // (an older identity) the key is derived and decrypted here and still checked against
    // `publicKey`. decryptKeyFailed for a wrong secret or any damaged or mismatched part,
    // derivePasswordFailed when the derivation itself fails.
    CXSecretBytes openIdentityKey(const CXSecretBytes& secret, std::string_view salt,
                                  std::string_view publicKey, std::string_view encryptedKey,
                                  const std::optional<std::string>& signature,
                                  const char* function) const;

    // A legacy keychain record's X25519 key, derived and decrypted in `variant` first, then
    // required to have `publicKey` (the record's) as its public key. decryptKeyFailed, or the
    // toolbox's error of the derivation or the decryption.
    CXSecretBytes openLegacyKey(const CXSecretBytes& secret, std::string_view salt,
                                std::string_view publicKey, std::string_view encryptedKey,
                                CXBase64Variant variant, const char* function) const;

    const CryptoToolbox& toolbox() const { return *m_toolbox; }

private:
    [[noreturn]] void fail(const std::string& reason, const char* function) const;
    // The text in the standard alphabet, whichever it was written in.
    std::string standardText(std::string_view text, const char* what, const char* function) const;

    std::shared_ptr<const CryptoToolbox> m_toolbox;
    vexo::Logger& m_logger;
};

}  // namespace cofferix
