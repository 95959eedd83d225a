/*
 * Registers a factory that builds a user's encrypted settings store from the shared settings, the
 * program's logger and the SecretKeyGate found in the dependency set.
 */
#include "storage/user/UserSettingsStorageFactory.h"

#include "VexoLogger/Logger.h"
#include "foundation/DependencySet.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/EncryptedUserSettingsStorage.h"
#include "storage/user/SecretKeyGate.h"

namespace cofferix {
namespace {

class SetUserSettingsStorageFactory final : public EncryptedUserSettingsStorageFactory {
public:
    explicit SetUserSettingsStorageFactory(const DependencySet& set) : m_set(set) {}

    std::shared_ptr<EncryptedUserSettingsStorage> makeUserSettings(
        const QString& userId, const CXSecretBytes& secretKey) const override {
        // Resolved on each call, not in the constructor, so the gate may be registered after the
        // factory. Without one the caller gets null.
        auto gate = m_set.resolve<SecretKeyGate>();
        if (!gate) {
            return nullptr;
        }
        return EncryptedUserSettingsStorage::create(userId, secretKey, std::move(gate),
                                                    PersistentStorage::shared(), vexo::appLogger());
    }

private:
    // A reference back to the set that stores this factory; it keeps nothing alive.
    const DependencySet& m_set;
};

}  // namespace

void registerUserSettingsStorageFactory(DependencySet& set) {
    set.store<EncryptedUserSettingsStorageFactory>(
        std::make_shared<SetUserSettingsStorageFactory>(set));
}

}  // namespace cofferix
