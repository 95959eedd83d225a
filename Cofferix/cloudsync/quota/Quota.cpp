/*
 * Reads and writes the JSON record of a Quota.
 */
#include "cloudsync/quota/Quota.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace cofferix {

Quota Quota::read(const api::JsonObjectReader& reader) {
    // Only an exact 0 becomes none; a negative total is kept as it is.
    const auto total = reader.required<std::int64_t>("total");
    return {total == 0 ? std::nullopt : std::optional<std::int64_t>(total),
            reader.required<std::int64_t>("used")};
}

void Quota::write(api::JsonObjectWriter& writer) const {
    writer.optional("total", total);
    writer.required("used", used);
}

}  // namespace cofferix
