/*
 * Reads and writes a count as an object with one required integer member, "count".
 */
#include "api/records/ContainersCount.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace api {

ContainersCount ContainersCount::read(const JsonObjectReader& r) {
    return {r.required<std::int64_t>("count")};
}

void ContainersCount::write(JsonObjectWriter& w) const {
    w.required("count", count);
}

}  // namespace api
