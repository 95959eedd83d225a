#pragma once

#include <string>
#include <string_view>

#include "cxinterface/CXSecretBytes.h"

namespace api {
class JsonObjectReader;
class JsonObjectWriter;
}  // namespace api

namespace cofferix {

// The account service's records of a locker of an older generation, outermost first. Every
// member is required; binary values are Base64 texts in either alphabet.

// One element of the user's container list: a sealed box holding a ContainerIds.
struct LockerGuid {
    static constexpr std::string_view kRecordName = "LockerGuid";

    std::string guid;

    static LockerGuid read(const api::JsonObjectReader& reader);
    void write(api::JsonObjectWriter& writer) const;
};

// The filters that fetch a container's configuration.
struct ContainerIds {
    static constexpr std::string_view kRecordName = "ContainerIds";

    std::string guid;
    std::string mappingId;
    std::string salt;

    static ContainerIds read(const api::JsonObjectReader& reader);
    void write(api::JsonObjectWriter& writer) const;
};

// The user's opened container configuration; `containerKeys` is an authenticated box from the
// sender's key. The sender's keychain and the signature are carried but not checked: their form
// is not known, so the service could substitute the keys unnoticed.
struct FetchedContainerConfig {
    static constexpr std::string_view kRecordName = "FetchedContainerConfig";

    std::string guid;
    std::string senderKeychainGUID;
    std::string senderEncryptionPublicKey;
    std::string nonce;
    std::string encryptedSignature;
    std::string containerKeys;

    static FetchedContainerConfig read(const api::JsonObjectReader& reader);
    void write(api::JsonObjectWriter& writer) const;
};

// The locker's keys as Base64 texts. The first member's key is spelt
// "ContainertEncryptionSecretKey" by the service; the spelling without the t does not read.
struct ContainerKeys {
    static constexpr std::string_view kRecordName = "ContainerKeys";

    CXSecretBytes encryptionSecretKey;
    CXSecretBytes signingSecretKey;
    CXSecretBytes volumeKey;

    static ContainerKeys read(const api::JsonObjectReader& reader);
};

}  // namespace cofferix
