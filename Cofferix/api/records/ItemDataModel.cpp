/*
 * Sorts one list element into a removed share or a full item, turning decoding errors inside the
 * object into an absent value.
 */
#include "api/records/ItemDataModel.h"

#include "api/records/JsonReader.h"
#include "api/records/LogSink.h"

namespace api {

ItemDataModel ItemDataModel::readElement(const nlohmann::json& element, const std::string& path) {
    // Stands outside the try so that this failure reaches the caller instead of being logged.
    if (!element.is_object()) {
        detail::failType(path, "object", element);
    }
    const JsonObjectReader reader(element, path);
    try {
        if (reader.optional<std::string>("identity_key_item_deleted_at")) {
            return {LockerItemRemovedShare::read(reader)};
        }
        return {LockerItem::read(reader)};
    } catch (const DecodingError& error) {
        logError(std::string("Failed to decode Locker item: ") + error.what());
        return {};
    }
}

}  // namespace api
