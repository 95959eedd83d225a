#pragma once

#include <QString>
#include <memory>

#include "cxinterface/CXSecretBytes.h"
#include "foundation/ServiceName.h"

namespace cofferix {

class DependencySet;
class EncryptedUserSettingsStorage;

// Makes the signed-in user's encrypted settings when the user's key is unlocked.
class EncryptedUserSettingsStorageFactory {
public:
    virtual ~EncryptedUserSettingsStorageFactory() = default;

    // For the user's decimal id and identity secret key; null when the secret-key gate is not
    // registered.
    virtual std::shared_ptr<EncryptedUserSettingsStorage> makeUserSettings(
        const QString& userId, const CXSecretBytes& secretKey) const = 0;
};

// Stores the factory of the program's stores, over PersistentStorage::shared() and the set's
// SecretKeyGate, which it looks up when it makes a store (so it may be registered later). The
// set must outlive the factory.
void registerUserSettingsStorageFactory(DependencySet& set);

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, EncryptedUserSettingsStorageFactory);
