/*
 * Turns single JSON members into typed values and back, with cxjson for access and cxcrypto and
 * cxuuid for decoding. Each reader has an optional twin that gives nullopt where cxjson finds no
 * value. The optional writers leave the member out when there is no value, so an empty optional
 * never becomes a null member.
 */
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cxcrypto/Helper.h"
#include "cxjson/Json.h"
#include "cxjson/Writer.h"
#include "cxuuid/Uuid.h"

// Readers and writers of the member kinds that the vaults records share: UUID texts, Base64
// byte lists and fixed-size values. The errors are those of cxjson, cxcrypto and cxuuid.
namespace cxcore::vaults_v2::fields {

inline cxuuid::Uuid uuid(const nlohmann::json& json, std::string_view key) {
    return cxuuid::fromString(cxjson::getValue<std::string>(json, key));
}

inline std::optional<cxuuid::Uuid> optionalUuid(const nlohmann::json& json, std::string_view key) {
    const auto text = cxjson::getOptionalValue<std::string>(json, key);
    if (!text) {
        return std::nullopt;
    }
    // A text that is present must be a UUID: a malformed one raises and does not count as absent.
    return cxuuid::fromString(*text);
}

inline std::vector<std::byte> bytes(const nlohmann::json& json, std::string_view key) {
    return cxcrypto::helper::fromBase64(cxjson::getValue<std::string>(json, key));
}

inline std::optional<std::vector<std::byte>> optionalBytes(const nlohmann::json& json,
                                                           std::string_view key) {
    const auto text = cxjson::getOptionalValue<std::string>(json, key);
    if (!text) {
        return std::nullopt;
    }
    return cxcrypto::helper::fromBase64(*text);
}

// A BaseKey-like value of exactly Key::kSize bytes.
template <typename Key>
Key fixed(const nlohmann::json& json, std::string_view key) {
    return Key(cxjson::getB64Bytes<Key::kSize>(json, key, Key::kSize));
}

// Decodes into Key::Array, so Key must name that type and be constructible from it; fixed goes by
// Key::kSize instead.
template <typename Key>
std::optional<Key> optionalFixed(const nlohmann::json& json, std::string_view key) {
    const auto text = cxjson::getOptionalValue<std::string>(json, key);
    if (!text) {
        return std::nullopt;
    }
    return Key(cxcrypto::helper::fromBase64<typename Key::Array>(*text));
}

template <typename Key>
void putFixed(nlohmann::json& json, std::string_view key, const Key& value) {
    cxjson::putBase64(json, key, std::as_bytes(value.span()));
}

// Without a value json is not touched: a member already there under that key stays.
template <typename Key>
void putOptionalFixed(nlohmann::json& json, std::string_view key, const std::optional<Key>& value) {
    if (value) {
        putFixed(json, key, *value);
    }
}

// An empty vector counts as a value and is still written; only nullopt leaves the member out.
inline void putOptionalBytes(nlohmann::json& json, std::string_view key,
                             const std::optional<std::vector<std::byte>>& value) {
    if (value) {
        cxjson::putBase64(json, key, *value);
    }
}

inline void putOptionalUuid(nlohmann::json& json, std::string_view key,
                            const std::optional<cxuuid::Uuid>& value) {
    if (value) {
        cxjson::putUuid(json, key, *value);
    }
}

}  // namespace cxcore::vaults_v2::fields
