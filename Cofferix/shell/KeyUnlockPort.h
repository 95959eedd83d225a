#pragma once

class CXSecretBytes;

namespace cofferix {

// Where an unlocked secret key goes: the private-key validator and the option item service's
// settings observer. GUI thread.
class KeyUnlockPort {
public:
    virtual ~KeyUnlockPort() = default;

    virtual bool storageObserverStarted() const = 0;
    // Marks the observer started and appends it to the settings storage's observers.
    virtual void startStorageObserver() = 0;
    virtual void handleKeyUnlock(const CXSecretBytes& secretKey) = 0;
    // Forgets the unlocked key: at every start, so a key left by an earlier run never counts.
    virtual void removeCachedPrivateData() = 0;
};

}  // namespace cofferix
