#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cxjson/CxJsonException.h"
#include "cxjson/Keys.h"

namespace cxjson {

// Every failure below is a CxJsonException: 1000 for a member of the wrong type, the key's
// row of keys::jsonKeyToErrorCode for a missing member (also when the value is not an object),
// 1001 and 1002 for bodies. Results are copies. Safe from any thread.

nlohmann::json getArray(const nlohmann::json& object, std::string_view key);
// The same checks, moving the member out of the object instead of copying it: a listing's page
// can hold a value as large as a whole tree.
nlohmann::json takeArray(nlohmann::json& object, std::string_view key);
nlohmann::json getObject(const nlohmann::json& object, std::string_view key);
nlohmann::json getObjectOrNull(const nlohmann::json& object, std::string_view key);

// What an error text or log line may show of a reply body: its length and a short prefix with
// letters and digits masked, never a token, key or address it may carry.
std::string describeBody(std::string_view body);

// No body: an empty object, or 1001 "Empty JSON object" when a body is required. A body that
// is not one complete JSON text: 1002, with its length and a short masked prefix only, as
// bodies carry tokens, keys and addresses.
nlohmann::json parseResponse(const std::optional<std::string>& body, bool bodyRequired);
// The value nlohmann::json::parse makes of one complete JSON text (no comments), or nothing
// when the text is not one.
std::optional<nlohmann::json> tryParse(std::string_view text);

// A required member: texts accept strings ("string"), booleans booleans ("bool"), the integer
// types any JSON number that fits ("number"; a fraction is cut toward zero).
template <typename T>
T getValue(const nlohmann::json& object, std::string_view key);

// getValue<std::string> without the copy: the text is the object's, valid while it lives.
const std::string& getStringRef(const nlohmann::json& object, std::string_view key);

// Empty when the value is not an object, lacks the member or holds null there.
template <typename T>
std::optional<T> getOptionalValue(const nlohmann::json& object, std::string_view key);

namespace detail {
void getB64Into(const nlohmann::json& object, std::string_view key, std::size_t expectedSize,
                std::span<std::byte> out);
}  // namespace detail

// A required text member decoded from Base64 into exactly N bytes. An expected size other
// than N is 1001; decoding errors are the CryptoException of the fixed-size decoder.
template <std::size_t N>
std::array<std::byte, N> getB64Bytes(const nlohmann::json& object, std::string_view key,
                                     std::size_t expectedSize) {
    std::array<std::byte, N> out{};
    detail::getB64Into(object, key, expectedSize, out);
    return out;
}

#define CXJSON_DECLARE_GETTERS(T)                                           \
    extern template T getValue<T>(const nlohmann::json&, std::string_view); \
    extern template std::optional<T> getOptionalValue<T>(const nlohmann::json&, std::string_view);
CXJSON_DECLARE_GETTERS(std::string)
CXJSON_DECLARE_GETTERS(bool)
CXJSON_DECLARE_GETTERS(std::int32_t)
CXJSON_DECLARE_GETTERS(std::uint32_t)
CXJSON_DECLARE_GETTERS(std::int64_t)
CXJSON_DECLARE_GETTERS(std::uint64_t)
#undef CXJSON_DECLARE_GETTERS

}  // namespace cxjson
