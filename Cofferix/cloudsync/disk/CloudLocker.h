#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "api/records/EnumText.h"

namespace api {
class JsonObjectReader;
class JsonObjectWriter;
}  // namespace api

namespace cofferix {

// A locker as the reconciliation of the cloud locker list passes it around: a description of a
// locker found on disk (no instruction), or one instruction that brings the disk in line with the
// account service. A value; any thread.
struct CloudLocker {
    static constexpr std::string_view kRecordName = "CloudLocker";

    // The action of an instruction. `delete` is a keyword: its case is `delete_`, its text
    // "delete".
    enum class InstructionType { null, create, delete_, rename, removeAccess };

    // The GUID, lower case in every record the program makes.
    std::string id;
    // The ".locker" folder's name without the extension; empty when none is known.
    std::string name;
    // "1.0.0", "2.0.0" or "3.0.0"; none when it was not found.
    std::optional<std::string> version;
    std::optional<InstructionType> instruction;

    bool operator==(const CloudLocker&) const = default;

    // Throws api::DecodingError for a missing or non-text "id" or "name" and an "instruction"
    // that is none of the five texts; a null optional reads as absent.
    static CloudLocker read(const api::JsonObjectReader& reader);
    // Absent optionals are left out.
    void write(api::JsonObjectWriter& writer) const;
};

// The instruction of its raw text (case-sensitive); none for any other text.
std::optional<CloudLocker::InstructionType> instructionTypeFromRaw(std::string_view raw);
std::string_view rawValue(CloudLocker::InstructionType type);

}  // namespace cofferix

template <>
struct api::EnumText<cofferix::CloudLocker::InstructionType> {
    using Type = cofferix::CloudLocker::InstructionType;
    static constexpr std::pair<Type, std::string_view> cases[] = {
        {Type::null, "null"},
        {Type::create, "create"},
        {Type::delete_, "delete"},
        {Type::rename, "rename"},
        {Type::removeAccess, "removeAccess"},
    };
};

// Hashed by the raw text, as the instructions are kept in sets.
template <>
struct std::hash<cofferix::CloudLocker::InstructionType> {
    std::size_t operator()(cofferix::CloudLocker::InstructionType type) const noexcept {
        return std::hash<std::string_view>()(cofferix::rawValue(type));
    }
};
