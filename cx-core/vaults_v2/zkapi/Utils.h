#pragma once

#include <chrono>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Small pieces every vaults item operation rests on. Pure functions, safe from any thread.
namespace zkapi {

enum class item_type : std::int32_t { item = 1, folder = 2, option = 4 };

// "folder" for 2, "option" for 4, "item" for 1 and for every value not defined.
std::string item_type_to_str(item_type type);
std::vector<std::string> item_types_to_str(std::span<const item_type> types);

// The time in UTC as "%Y-%m-%d %H:%M:%S" followed by "." and six digits of microseconds,
// always 26 characters. Throws ZkApiException FailedToReadTime or FailedToConvertTime.
std::string get_utc_string();
std::string get_utc_string(std::chrono::system_clock::time_point time);

// A copy of the member; throws ZkApiException ParsingError ("json is missing <key> key") when
// the value is not an object or lacks the member.
nlohmann::json get_json(const nlohmann::json& object, std::string_view key);
// The JSON string as text; any other value throws the JSON library's type error.
std::string to_string(const nlohmann::json& value);
std::string to_string(const nlohmann::json& object, std::string_view key);
// The same text without a copy: a tree item's value is as large as the whole tree. Raises as
// to_string; the reference lives as long as the object.
const std::string& string_ref(const nlohmann::json& object, std::string_view key);

// Store the value under the key when present; an absent value writes nothing, not even the key.
void to_json(nlohmann::json& object, std::string_view key, const std::optional<std::string>& value);
void to_json(nlohmann::json& object, std::string_view key, const std::optional<bool>& value);
void to_json(nlohmann::json& object, std::string_view key,
             const std::optional<std::uint32_t>& value);

namespace vaults_v2 {
// The cipher of values and secrets, written as "dek_info".
inline constexpr std::string_view symetric_crypto_name = "XChaCha20-Poly1305-IETF";
}  // namespace vaults_v2

}  // namespace zkapi
