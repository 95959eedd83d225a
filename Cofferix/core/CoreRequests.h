#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "cxinterface/CXSecretBytes.h"

namespace cofferix {

// The user's base identity as the core takes it.
struct AddIdentityParams {
    QString userUuid;
    QString identityKeyId;
    std::vector<std::uint8_t> publicKey;  // Ed25519, 32 bytes
    CXSecretBytes privateKey;             // the user's secret key, 64 bytes
};

// The organisation identity of a member.
struct AddB2BIdentityParams {
    QString organizationKeyId;
    std::vector<std::uint8_t> organizationPublicKey;
    std::vector<std::uint8_t> organizationSecretPublicKey;
    QString rootFolderId;
    std::vector<std::uint8_t> rootFolderPublicKey;
    CXSecretBytes rootFolderPrivateKey;
    std::vector<std::uint8_t> rootFolderSecretPublicKey;
    CXSecretBytes rootFolderSecretPrivateKey;
};

// What a new locker is made of.
struct LockerCreateProperties {
    QString itemId;  // the locker's UUID text
    QString name;    // the container's last path component without its extension
    bool isRemote = false;
    CXSecretBytes volumeKey;            // 32 random bytes
    CXSecretBytes encryptionSecretKey;  // of a new Curve25519 box key pair
    CXSecretBytes signingSecretKey;     // of a new Ed25519 signing key pair
};

}  // namespace cofferix
