/*
 * Turns the cloud keys record into JSON text and a storage value, and decrypted bytes back into
 * the record; text that is not UTF-8 is refused in both directions.
 */
#include "identity/cloudkeys/CloudKeysForms.h"

#include <QByteArray>
#include <limits>

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"
#include "common/CommonError.h"
#include "identity/unlock/UnlockErrors.h"
#include "storage/settings/TextReading.h"

namespace cofferix {

std::string cloudKeysJson(const CloudKeys& keys) {
    try {
        return api::writeValue(keys).dump();
    } catch (const nlohmann::json::exception&) {
        throw CommonError::failedToDecode();
    }
}

api::StorageValue cloudKeysStorageValue(const CloudKeys& keys) {
    return {std::string(api::rawText(api::StorageValueKey::cloudKeys)), cloudKeysJson(keys)};
}

CloudKeys cloudKeysFromPlaintext(const CXSecretBytes& plaintext) {
    const std::string_view text = plaintext.text();
    // The size test comes first, so the cast to int in the second operand cannot overflow.
    // fromRawData wraps the buffer without copying it.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        !isUtf8(QByteArray::fromRawData(text.data(), static_cast<int>(text.size())))) {
        throw CommonError::failedToDecode();
    }
    return api::decodeJson<CloudKeys>(text);
}

std::string describeCloudKeysError(const std::exception_ptr& error) {
    return describeError(error).toStdString();
}

}  // namespace cofferix
