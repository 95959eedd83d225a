/*
 * Reads and writes a setting as a JSON object whose two text members, key and value, are both
 * required.
 */
#include "api/records/StorageValue.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace api {

StorageValue StorageValue::read(const JsonObjectReader& r) {
    return {r.required<std::string>("key"), r.required<std::string>("value")};
}

void StorageValue::write(JsonObjectWriter& w) const {
    w.required("key", key);
    w.required("value", value);
}

}  // namespace api
