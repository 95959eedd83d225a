/*
 * Gathers the properties of a new locker: freshly made keys plus the identifier, name and remote
 * flag passed in. The version helpers turn stored numbers into enum values and give an empty
 * result for a number they do not know, such as 2 for the locker version.
 */
#include "lockers/records/NewLockerKeys.h"

#include <utility>

#include "common/CommonError.h"
#include "identity/crypto/CryptoToolbox.h"

namespace cofferix {
namespace {

constexpr std::size_t kVolumeKeySize = 32;

}  // namespace

std::optional<LockerVersion> lockerVersionFromRaw(std::int32_t raw) {
    if (raw == static_cast<std::int32_t>(LockerVersion::v3)) {
        return LockerVersion::v3;
    }
    return std::nullopt;
}

std::optional<CryptoVersion> cryptoVersionFromRaw(std::int32_t raw) {
    if (raw == static_cast<std::int32_t>(CryptoVersion::v1)) {
        return CryptoVersion::v1;
    }
    return std::nullopt;
}

LockerCreationProperties generateContainerKeys(const CryptoToolbox& toolbox, const QString& uuid,
                                               const QString& name, bool isRemote) {
    CXSecretBytes volumeKey = toolbox.core().randomBytes(kVolumeKeySize);
    // A short or empty result is the sign of failure here; it ends the call before a key pair is
    // generated.
    if (volumeKey.size() != kVolumeKeySize) {
        throw CommonError::generateRandomBytesFailed();
    }
    CXKeyPair signing = toolbox.generateSigningKeyPair();
    CXKeyPair box = toolbox.generateBoxKeyPair();
    LockerCreationProperties properties;
    properties.itemId = uuid;
    properties.name = name;
    properties.isRemote = isRemote;
    properties.volumeKey = std::move(volumeKey);
    properties.encryptionSecretKey = std::move(box.secretKey);
    properties.signingSecretKey = std::move(signing.secretKey);
    return properties;
}

}  // namespace cofferix
