/*
 * Builds the parameters of the core's `addIdentity` call from the stored user record and the
 * keychain's secret key. A missing input is thrown as a CommonError while the parameters are put
 * together, and `addBaseIdentity` turns that throw into a failing stream, so the client is not
 * called with half an identity.
 */
#include "core/identity/CXCoreAddBaseIdentityService.h"

#include "api/components/ComponentStreams.h"
#include "common/CommonError.h"
#include "identity/keychain/KeychainService.h"
#include "storage/user/CurrentUser.h"

namespace cofferix {

CXCoreAddBaseIdentityService::CXCoreAddBaseIdentityService(
    std::shared_ptr<const PersistentStorage> persistanceStorage,
    std::shared_ptr<const KeychainServiceProtocol> keychain,
    std::shared_ptr<CXCoreClientProtocol> client, CryptoToolbox toolbox)
    : m_persistanceStorage(std::move(persistanceStorage)),
      m_keychain(std::move(keychain)),
      m_client(std::move(client)),
      m_toolbox(std::move(toolbox)) {}

rx::Observable<rx::Unit> CXCoreAddBaseIdentityService::addBaseIdentity() {
    try {
        return m_client->addIdentity(identityParams());
    } catch (const CommonError& error) {
        return failedStream<rx::Unit>(error);
    }
}

AddIdentityParams CXCoreAddBaseIdentityService::identityParams() const {
    const auto user = currentUser(*m_persistanceStorage);
    if (!user || !user->identity || !user->identity->keys) {
        throw CommonError::identityNotFound();
    }
    if (!user->uuid) {
        throw CommonError::keyImportFailed();
    }
    auto secretKey = m_keychain->secretKey();
    if (!secretKey) {
        throw CommonError::keyImportFailed();
    }
    // Refers into `user`, which must stay in scope until the parameters are built.
    const auto& keys = *user->identity->keys;
    // Braces evaluate left to right: a public key that fails to decode throws before the secret
    // key is moved out.
    return AddIdentityParams{
        QString::fromStdString(*user->uuid), QString::fromStdString(keys.identityKeyId),
        m_toolbox.decodeOrThrow(keys.publicKey, CXBase64Variant::standard), std::move(*secretKey)};
}

}  // namespace cofferix
