/*
 * Converts a cloud locker to and from its JSON record, and its instruction to and from raw text
 * through the enumeration's table of texts.
 */
#include "cloudsync/disk/CloudLocker.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace cofferix {

std::optional<CloudLocker::InstructionType> instructionTypeFromRaw(std::string_view raw) {
    return api::enumFromRaw<CloudLocker::InstructionType>(raw);
}

std::string_view rawValue(CloudLocker::InstructionType type) {
    return api::rawText(type);
}

CloudLocker CloudLocker::read(const api::JsonObjectReader& reader) {
    // The values follow the struct's field order; swapping id and name would still compile, as
    // both are strings.
    return {reader.required<std::string>("id"), reader.required<std::string>("name"),
            reader.optional<std::string>("version"),
            reader.optional<InstructionType>("instruction")};
}

void CloudLocker::write(api::JsonObjectWriter& writer) const {
    writer.required("id", id);
    writer.required("name", name);
    writer.optional("version", version);
    writer.optional("instruction", instruction);
}

}  // namespace cofferix
