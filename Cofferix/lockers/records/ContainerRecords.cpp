#include "lockers/records/ContainerRecords.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"
#include "lockers/records/SecretMember.h"

namespace cofferix {

LockerGuid LockerGuid::read(const api::JsonObjectReader& r) {
    return {r.required<std::string>("encrypted_container_guids")};
}

void LockerGuid::write(api::JsonObjectWriter& w) const {
    w.required("encrypted_container_guids", guid);
}

ContainerIds ContainerIds::read(const api::JsonObjectReader& r) {
    return {r.required<std::string>("GUID"), r.required<std::string>("LocalUserId"),
            r.required<std::string>("Salt")};
}

void ContainerIds::write(api::JsonObjectWriter& w) const {
    w.required("GUID", guid);
    w.required("LocalUserId", mappingId);
    w.required("Salt", salt);
}

FetchedContainerConfig FetchedContainerConfig::read(const api::JsonObjectReader& r) {
    return {r.required<std::string>("GUID"),
            r.required<std::string>("SenderKeychainGUID"),
            r.required<std::string>("SenderEncryptionPublicKey"),
            r.required<std::string>("ConfigNonce"),
            r.required<std::string>("EncryptedSignature"),
            r.required<std::string>("Encrypted")};
}

void FetchedContainerConfig::write(api::JsonObjectWriter& w) const {
    w.required("GUID", guid);
    w.required("SenderKeychainGUID", senderKeychainGUID);
    w.required("SenderEncryptionPublicKey", senderEncryptionPublicKey);
    w.required("ConfigNonce", nonce);
    w.required("EncryptedSignature", encryptedSignature);
    w.required("Encrypted", containerKeys);
}

ContainerKeys ContainerKeys::read(const api::JsonObjectReader& r) {
    ContainerKeys keys;
    keys.encryptionSecretKey = readSecretText(r, "ContainertEncryptionSecretKey");
    keys.signingSecretKey = readSecretText(r, "ContainerSigningSecretKey");
    keys.volumeKey = readSecretText(r, "VolumeKey");
    return keys;
}

}  // namespace cofferix
