#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cxinterface/CXIdentityCrypto.h"

namespace listtest {

struct LockerOwner {
    std::string email;
    std::string keyId;
    const CXKeyPair& keys;
    QString token;
};

struct LockerRecipient {
    std::string email;
    std::string keyId;
    std::vector<std::uint8_t> publicKey;
};

// A real locker of the owner with this name, made and shared with the recipient through the
// emulator as the owner's application does it: the item's private key opened with the owner's
// keys and sealed to the recipient's. The locker value's id; none when the service refused.
std::optional<std::string> shareLocker(const LockerOwner& owner, const LockerRecipient& recipient,
                                       const std::string& name);

}  // namespace listtest
