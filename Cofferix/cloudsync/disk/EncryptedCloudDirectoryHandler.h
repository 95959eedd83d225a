#pragma once

#include <QString>
#include <QUrl>
#include <optional>

#include "cxinterface/CXSecretBytes.h"
#include "identity/crypto/CryptoToolbox.h"

namespace cofferix {

class CloudDirectoryProvider;

// The older layout's cloud folder of one user.
class EncryptedDirectoryURLProviding {
public:
    virtual ~EncryptedDirectoryURLProviding() = default;
    virtual std::optional<QUrl> encryptedDirectoryURL(const QString& userId,
                                                      const CXSecretBytes& secretKey) = 0;
};

// The older layout names a user's folder in the cloud root by the hexadecimal text of the user
// id's bytes sealed under the key (nonce, ciphertext and tag). The caller's thread; touches only
// the file system.
class EncryptedCloudDirectoryHandler final : public EncryptedDirectoryURLProviding {
public:
    EncryptedCloudDirectoryHandler(CloudDirectoryProvider& directoryProvider,
                                   CryptoToolbox toolbox = CryptoToolbox());

    // The first folder in name order whose name opens to the user id under the key; else one made
    // under a fresh nonce (a creation error is dropped). None when the id cannot be sealed, so that
    // nothing is moved from the cloud root, which holds every user's lockers.
    std::optional<QUrl> encryptedDirectoryURL(const QString& userId,
                                              const CXSecretBytes& secretKey) override;

private:
    CloudDirectoryProvider& m_directoryProvider;
    CryptoToolbox m_toolbox;
};

}  // namespace cofferix
