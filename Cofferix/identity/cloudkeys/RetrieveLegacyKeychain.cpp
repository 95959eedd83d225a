#include "identity/cloudkeys/RetrieveLegacyKeychain.h"

#include "VexoLogger/Logger.h"
#include "api/components/KeychainApiComponent.h"
#include "common/CommonError.h"

namespace cofferix {
namespace {

constexpr const char* kLegacyKeychainFunction = "retrieveLegacyKeyChain()";

}  // namespace

RetrieveLegacyKeychain::RetrieveLegacyKeychain(
    std::shared_ptr<KeychainApiComponentProtocol> keychainAPI, vexo::Logger& logger)
    : m_keychainAPI(std::move(keychainAPI)), m_logger(logger) {}

rx::Observable<User::Keychain> RetrieveLegacyKeychain::retrieveLegacyKeyChain() {
    vexo::Logger& logger = m_logger;
    return m_keychainAPI->getUserKeychains().map(
        [&logger](const std::vector<User::Keychain>& keychains) {
            for (const auto& keychain : keychains) {
                if (keychain.active) {
                    logger.info("Clould keys: legacy keychain fetch success",
                                vexo::LogCall{.function = kLegacyKeychainFunction});
                    return keychain;
                }
            }
            logger.error("Clould keys: couldn't find active user keychain",
                         vexo::LogCall{.function = kLegacyKeychainFunction});
            throw CommonError::keychainNotFound();
        });
}

}  // namespace cofferix
