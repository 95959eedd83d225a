/*
 * Passes both unlock calls straight to the validator, which must not be null and whose main-queue
 * rule therefore binds the callers here too.
 */
#include "identity/unlock/ValidatorKeyUnlock.h"

#include "identity/unlock/PrivateKeyValidatorService.h"

namespace cofferix {

ValidatorKeyUnlock::ValidatorKeyUnlock(
    std::shared_ptr<PrivateKeyValidatorServiceProtocol> validator)
    : m_validator(std::move(validator)) {}

void ValidatorKeyUnlock::handleKeyUnlock(const CXSecretBytes& secretKey) {
    m_validator->handleKeyUnlock(secretKey);
}

void ValidatorKeyUnlock::removeCachedPrivateData() {
    m_validator->removeCachedPrivateData();
}

}  // namespace cofferix
