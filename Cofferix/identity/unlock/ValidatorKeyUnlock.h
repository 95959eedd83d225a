#pragma once

#include <memory>

#include "shell/KeyUnlockPort.h"

namespace cofferix {

class PrivateKeyValidatorServiceProtocol;

// The main view model's way to the validator. The option item's settings observer is the account
// services' to start; here it only counts as started once asked.
class ValidatorKeyUnlock final : public KeyUnlockPort {
public:
    explicit ValidatorKeyUnlock(std::shared_ptr<PrivateKeyValidatorServiceProtocol> validator);

    bool storageObserverStarted() const override { return m_observerStarted; }
    void startStorageObserver() override { m_observerStarted = true; }
    void handleKeyUnlock(const CXSecretBytes& secretKey) override;
    void removeCachedPrivateData() override;

private:
    std::shared_ptr<PrivateKeyValidatorServiceProtocol> m_validator;
    bool m_observerStarted = false;
};

}  // namespace cofferix
