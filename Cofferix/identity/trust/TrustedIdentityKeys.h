#pragma once

#include <QString>
#include <atomic>
#include <memory>

#include "api/records/IdentitiesTrustKeys.h"
#include "cxinterface/CXSecretBytes.h"
#include "identity/crypto/CryptoToolbox.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class PersistentStorage;

// The keys of the people a user shares with, pinned on first use: per signed-in user, each
// address (ASCII lower-cased) with its identity key id, identity public key and root folder keys
// as first seen. Kept under "trustedIdentityKeys", one entry per user sealed with that user's
// identity secret key, so the settings file neither shows nor silently changes whom the user
// shares with. Safe from any thread: one lock of the process, over every instance, covers each
// read, comparison and write.
class TrustedIdentityKeys {
public:
    enum class Verdict { pinnedNow, matches, differs };

    TrustedIdentityKeys(std::shared_ptr<PersistentStorage> storage, vexo::Logger& logger,
                        CryptoToolbox toolbox = CryptoToolbox());

    // Compares `seen` with what `userId` trusts for its address: the first sight pins it, any
    // later difference in key, key id or root folder (one that appears, changes or goes) is
    // `differs`. An entry that does not open reads as empty (logged once). Throws CommonError
    // convertPrivateKeyFailed for an unusable secret key. Logs no address and no key.
    Verdict check(const QString& userId, const CXSecretBytes& identitySecretKey,
                  const api::IdentitiesTrustKeysResponse& seen);

private:
    const std::shared_ptr<PersistentStorage> m_storage;
    vexo::Logger& m_logger;
    const CryptoToolbox m_toolbox;
    std::atomic<bool> m_loggedUnreadable{false};
};

}  // namespace cofferix
