#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cxuuid/Uuid.h"

// The one way the core writes JSON for the services: compact text (no blank, no line break),
// object members in ascending byte order of their keys, non-ASCII text as UTF-8 without
// escapes, bytes as standard Base64 with padding, UUIDs as lower-case text with dashes.
namespace cxjson {

// Throws the JSON library's type error for a text that is not UTF-8.
std::string toCompactString(const nlohmann::json& value);
// The same, written into room for `expectedSize` bytes made up front: a large text (a tree
// item's body) then never holds its old and its grown buffer at once.
std::string toCompactString(const nlohmann::json& value, std::size_t expectedSize);

void putBase64(nlohmann::json& object, std::string_view key, std::span<const std::byte> bytes);
void putUuid(nlohmann::json& object, std::string_view key, const cxuuid::Uuid& uuid);

// Writes the member only when the value is present: an absent value leaves no key (not null).
template <typename T>
void putOptional(nlohmann::json& object, std::string_view key, const std::optional<T>& value) {
    if (value) {
        object[std::string(key)] = *value;
    }
}

}  // namespace cxjson
