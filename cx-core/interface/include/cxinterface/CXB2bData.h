/*
 * Carries one set of organisation and root folder keys in two parallel shapes, one with the keys
 * as text and one with them as raw bytes. CXCxcoreInterface takes the first in addB2BIdentityB64
 * and the second in addB2BIdentity. The constructors only move their arguments into place and
 * check neither length nor encoding.
 */
#pragma once

// The organisation (business) keys that a member hands to the core, as Base64 text or as bytes.
// The two private keys are secret: their descriptions show their length only.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cxinterface/CXSecretBytes.h"

struct CXB2bB64Data {
    // The first five parameters are all strings, so two swapped arguments still compile; keep to
    // the field order. In each initialiser the outer name is the member and the inner one the
    // parameter, which is moved from and must not be read afterwards.
    CXB2bB64Data(std::string organizationKeyId, std::string organizationPublicKeyB64,
                 std::string organizationSecretPublicKeyB64, std::string rootFolderId,
                 std::string rootFolderPublicKeyB64, CXSecretBytes rootFolderPrivateKeyB64,
                 std::string rootFolderSecretPublicKeyB64,
                 CXSecretBytes rootFolderSecretPrivateKeyB64)
        : organizationKeyId(std::move(organizationKeyId)),
          organizationPublicKeyB64(std::move(organizationPublicKeyB64)),
          organizationSecretPublicKeyB64(std::move(organizationSecretPublicKeyB64)),
          rootFolderId(std::move(rootFolderId)),
          rootFolderPublicKeyB64(std::move(rootFolderPublicKeyB64)),
          rootFolderPrivateKeyB64(std::move(rootFolderPrivateKeyB64)),
          rootFolderSecretPublicKeyB64(std::move(rootFolderSecretPublicKeyB64)),
          rootFolderSecretPrivateKeyB64(std::move(rootFolderSecretPrivateKeyB64)) {}

    std::string description() const;

    std::string organizationKeyId;
    std::string organizationPublicKeyB64;
    std::string organizationSecretPublicKeyB64;
    std::string rootFolderId;
    std::string rootFolderPublicKeyB64;
    // Holds the Base64 text itself, not the decoded key: 32 key bytes would take 44 characters
    // with padding.
    CXSecretBytes rootFolderPrivateKeyB64;
    std::string rootFolderSecretPublicKeyB64;
    CXSecretBytes rootFolderSecretPrivateKeyB64;
};

// Same field order as the text form, but the ids stay strings while the public keys become byte
// vectors. A field added to one form usually needs its partner in the other.
struct CXB2bData {
    CXB2bData(std::string organizationKeyId, std::vector<std::uint8_t> organizationPublicKey,
              std::vector<std::uint8_t> organizationSecretPublicKey, std::string rootFolderId,
              std::vector<std::uint8_t> rootFolderPublicKey, CXSecretBytes rootFolderPrivateKey,
              std::vector<std::uint8_t> rootFolderSecretPublicKey,
              CXSecretBytes rootFolderSecretPrivateKey)
        : organizationKeyId(std::move(organizationKeyId)),
          organizationPublicKey(std::move(organizationPublicKey)),
          organizationSecretPublicKey(std::move(organizationSecretPublicKey)),
          rootFolderId(std::move(rootFolderId)),
          rootFolderPublicKey(std::move(rootFolderPublicKey)),
          rootFolderPrivateKey(std::move(rootFolderPrivateKey)),
          rootFolderSecretPublicKey(std::move(rootFolderSecretPublicKey)),
          rootFolderSecretPrivateKey(std::move(rootFolderSecretPrivateKey)) {}

    std::string description() const;

    std::string organizationKeyId;
    std::vector<std::uint8_t> organizationPublicKey;
    std::vector<std::uint8_t> organizationSecretPublicKey;
    std::string rootFolderId;
    std::vector<std::uint8_t> rootFolderPublicKey;
    CXSecretBytes rootFolderPrivateKey;
    std::vector<std::uint8_t> rootFolderSecretPublicKey;
    CXSecretBytes rootFolderSecretPrivateKey;
};
