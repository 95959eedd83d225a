#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "core/CoreRequests.h"

namespace cofferix {

class CryptoToolbox;

// The locker and cryptography versions of every locker the application has the core create.
enum class LockerVersion : std::int32_t { v3 = 3 };
enum class CryptoVersion : std::int32_t { v1 = 1 };

std::optional<LockerVersion> lockerVersionFromRaw(std::int32_t raw);
std::optional<CryptoVersion> cryptoVersionFromRaw(std::int32_t raw);

// The one record of a new locker's properties, under the name its generator gives it.
using LockerCreationProperties = LockerCreateProperties;

// A new locker's keys: 32 random bytes for the volume, the secret halves of a new Ed25519 signing
// pair (64 bytes) and of a new Curve25519 box pair (32 bytes); the public halves are dropped.
// Throws CommonError generateRandomBytesFailed or generatingKeyPairFailed. Safe from any thread.
LockerCreationProperties generateContainerKeys(const CryptoToolbox& toolbox, const QString& uuid,
                                               const QString& name, bool isRemote);

}  // namespace cofferix
