#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "foundation/ServiceName.h"
#include "sharing/records/ShareAction.h"

namespace cofferix {

class CryptoToolbox;
class KeychainServiceProtocol;
class PersistentStorage;

// What a signed share action carries: the signature (standard Base64), the signed time stamp
// (milliseconds since 1970 in decimal) and the signed-in user's identity key id.
struct ShareActionPayload {
    std::string actionSignature;
    std::string authTimestamp;
    std::string identityKeyID;
};

// Signs share actions for the signed-in user. Stateless; safe from any thread.
class ShareCommonPayloadProtocol {
public:
    virtual ~ShareCommonPayloadProtocol() = default;
    // The signature of the time stamp, the action's text and `itemId` written one after the
    // other, made now on the caller's thread; sends nothing. Throws CommonError userNotFound
    // without a stored user with identity keys or without a secret key, signSignatureFailed when
    // signing fails.
    virtual ShareActionPayload payload(const std::string& itemId,
                                       api::ShareAction action) const = 0;
};

class ShareCommonPayload final : public ShareCommonPayloadProtocol {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    ShareCommonPayload(std::shared_ptr<const PersistentStorage> persistanceStorage,
                       std::shared_ptr<const KeychainServiceProtocol> keychainService,
                       std::shared_ptr<const CryptoToolbox> toolbox,
                       Clock clock = std::chrono::system_clock::now);

    ShareActionPayload payload(const std::string& itemId, api::ShareAction action) const override;

private:
    const std::shared_ptr<const PersistentStorage> m_persistanceStorage;
    const std::shared_ptr<const KeychainServiceProtocol> m_keychainService;
    const std::shared_ptr<const CryptoToolbox> m_toolbox;
    const Clock m_clock;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, ShareCommonPayloadProtocol);
