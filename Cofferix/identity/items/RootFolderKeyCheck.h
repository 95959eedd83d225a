#pragma once

#include <cstdint>
#include <span>

#include "cxinterface/CXSecretBytes.h"
#include "identity/crypto/CryptoToolbox.h"

namespace vexo {
class Logger;
}

namespace cofferix {

// The two keys of an organisation root folder item that a member opens.
enum class RootFolderKey { item, secret };

// Whether a private key opened from the root folder item is the one the item's public key of
// that kind belongs to. A substituted or damaged root folder must not route the member's data to
// a key nobody expects, so a mismatch is logged, naming the key, and the key is not to be used.
[[nodiscard]] bool rootFolderKeyMatches(const CryptoToolbox& toolbox, RootFolderKey key,
                                        std::span<const std::uint8_t> publicKey,
                                        const CXSecretBytes& privateKey, vexo::Logger& logger);

}  // namespace cofferix
