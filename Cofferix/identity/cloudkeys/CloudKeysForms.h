#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

#include "api/records/StorageValue.h"
#include "cxinterface/CXSecretBytes.h"
#include "storage/accountsettings/CloudKeys.h"

namespace vexo {
class Logger;
}

namespace cofferix {

// The account service's entry of the cloud keys sealed to the identity's X25519 key. The older
// "cloud_keys_v2" is encrypted with the published identity public key as its key, so anyone who
// knows that key can open it: it is still read, never written.
inline constexpr std::string_view kCloudKeysSealedKey = "cloud_keys_v3";

// The size of an identity key, in bytes.
inline constexpr std::size_t kIdentityKeySize = 32;

// The compact JSON text of the record; failedToDecode when a member is not UTF-8.
std::string cloudKeysJson(const CloudKeys& keys);

// Key "cloud_keys", the record's plain JSON as the option item holds it. failedToDecode.
api::StorageValue cloudKeysStorageValue(const CloudKeys& keys);

// The record in a decrypted plaintext: failedToDecode when it is not UTF-8, else the JSON
// decoder's api::DecodingError (which never names a value).
CloudKeys cloudKeysFromPlaintext(const CXSecretBytes& plaintext);

// The description a log line carries after its text; never a value.
std::string describeCloudKeysError(const std::exception_ptr& error);

}  // namespace cofferix
