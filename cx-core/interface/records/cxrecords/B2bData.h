/*
 * Bundles one set of organisation and root folder keys in two parallel forms, which
 * checkOrganizationKeys accepts through one overload each. The constructors only move their
 * arguments into place, so a bundle may hold empty or mismatched keys until that check has run.
 */
#pragma once

// The organisation (business) keys that a member hands to the core, as Base64 text or as bytes.
// The two private keys are secret: their interface descriptions show their length only.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cxrecords/RecordTypes.h"

namespace cxcore {

// The text form. Neighbouring arguments are mostly plain strings, so the compiler does not notice
// a public key given in place of an id; only the SecretBytes positions differ in type.
struct B2bB64Data {
    B2bB64Data(std::string organizationKeyId, std::string organizationPublicKeyB64,
               std::string organizationSecretPublicKeyB64, std::string rootFolderId,
               std::string rootFolderPublicKeyB64, SecretBytes rootFolderPrivateKeyB64,
               std::string rootFolderSecretPublicKeyB64, SecretBytes rootFolderSecretPrivateKeyB64)
        : organizationKeyId(std::move(organizationKeyId)),
          organizationPublicKeyB64(std::move(organizationPublicKeyB64)),
          organizationSecretPublicKeyB64(std::move(organizationSecretPublicKeyB64)),
          rootFolderId(std::move(rootFolderId)),
          rootFolderPublicKeyB64(std::move(rootFolderPublicKeyB64)),
          rootFolderPrivateKeyB64(std::move(rootFolderPrivateKeyB64)),
          rootFolderSecretPublicKeyB64(std::move(rootFolderSecretPublicKeyB64)),
          rootFolderSecretPrivateKeyB64(std::move(rootFolderSecretPrivateKeyB64)) {}

    std::string organizationKeyId;
    std::string organizationPublicKeyB64;
    std::string organizationSecretPublicKeyB64;
    std::string rootFolderId;
    std::string rootFolderPublicKeyB64;
    // Holds the Base64 characters and not the decoded key; the check reads them through text().
    SecretBytes rootFolderPrivateKeyB64;
    std::string rootFolderSecretPublicKeyB64;
    SecretBytes rootFolderSecretPrivateKeyB64;
};

// The byte form, with the same eight values in the same order. A field added here needs its
// partner in B2bB64Data and a step in both checks.
struct B2bData {
    B2bData(std::string organizationKeyId, std::vector<std::uint8_t> organizationPublicKey,
            std::vector<std::uint8_t> organizationSecretPublicKey, std::string rootFolderId,
            std::vector<std::uint8_t> rootFolderPublicKey, SecretBytes rootFolderPrivateKey,
            std::vector<std::uint8_t> rootFolderSecretPublicKey,
            SecretBytes rootFolderSecretPrivateKey)
        : organizationKeyId(std::move(organizationKeyId)),
          organizationPublicKey(std::move(organizationPublicKey)),
          organizationSecretPublicKey(std::move(organizationSecretPublicKey)),
          rootFolderId(std::move(rootFolderId)),
          rootFolderPublicKey(std::move(rootFolderPublicKey)),
          rootFolderPrivateKey(std::move(rootFolderPrivateKey)),
          rootFolderSecretPublicKey(std::move(rootFolderSecretPublicKey)),
          rootFolderSecretPrivateKey(std::move(rootFolderSecretPrivateKey)) {}

    // Stays text in this form too, and so does rootFolderId; the check parses both as UUIDs.
    std::string organizationKeyId;
    std::vector<std::uint8_t> organizationPublicKey;
    std::vector<std::uint8_t> organizationSecretPublicKey;
    std::string rootFolderId;
    std::vector<std::uint8_t> rootFolderPublicKey;
    // Holds the raw key bytes, read through bytes(); it must pair with rootFolderPublicKey, as
    // rootFolderSecretPrivateKey must with rootFolderSecretPublicKey.
    SecretBytes rootFolderPrivateKey;
    std::vector<std::uint8_t> rootFolderSecretPublicKey;
    SecretBytes rootFolderSecretPrivateKey;
};

}  // namespace cxcore
