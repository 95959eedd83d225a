/*
 * Signs one share action with the stored user's secret key and returns the signature with the
 * values that go with it. The user and the key are looked up on every call, so a change of account
 * takes effect at the next one.
 */
#include "sharing/services/ShareCommonPayload.h"

#include "common/CommonError.h"
#include "identity/crypto/CryptoToolbox.h"
#include "identity/keychain/KeychainService.h"
#include "storage/user/CurrentUser.h"

namespace cofferix {

ShareCommonPayload::ShareCommonPayload(
    std::shared_ptr<const PersistentStorage> persistanceStorage,
    std::shared_ptr<const KeychainServiceProtocol> keychainService,
    std::shared_ptr<const CryptoToolbox> toolbox, Clock clock)
    : m_persistanceStorage(std::move(persistanceStorage)),
      m_keychainService(std::move(keychainService)),
      m_toolbox(std::move(toolbox)),
      m_clock(std::move(clock)) {}

ShareActionPayload ShareCommonPayload::payload(const std::string& itemId,
                                               api::ShareAction action) const {
    const std::optional<User> user = currentUser(*m_persistanceStorage);
    if (!user || !user->identity || !user->identity->keys) {
        throw CommonError::userNotFound();
    }
    std::string identityKeyID = user->identity->keys->identityKeyId;
    const std::optional<CXSecretBytes> secretKey = m_keychainService->secretKey();
    if (!secretKey) {
        throw CommonError::userNotFound();
    }

    // Rounds down to whole milliseconds: a clock at 12.3459 seconds gives "12345".
    const auto milliseconds =
        std::chrono::floor<std::chrono::milliseconds>(m_clock().time_since_epoch()).count();
    std::string timestamp = std::to_string(milliseconds);
    // The time stamp is turned into text once, and that same text is both signed and returned; a
    // second reading of the clock could differ from what was signed.
    const std::string message = timestamp + std::string(api::rawText(action)) + itemId;
    const auto signature = m_toolbox->core().signText(*secretKey, message);
    if (!signature.ok()) {
        throw CommonError::signSignatureFailed();
    }
    // The time stamp may be moved out only now, after the message was built from it.
    return {m_toolbox->encodeBase64(signature.value()), std::move(timestamp),
            std::move(identityKeyID)};
}

}  // namespace cofferix
