#include "cxjson/Writer.h"

#include "cxcrypto/Helper.h"

namespace cxjson {

std::string toCompactString(const nlohmann::json& value) {
    // The library keeps object members in a sorted map, so the order needs no work here.
    return value.dump(-1, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::strict);
}

std::string toCompactString(const nlohmann::json& value, std::size_t expectedSize) {
    std::string text;
    text.reserve(expectedSize);
    // What dump does, into the caller's room.
    nlohmann::detail::serializer<nlohmann::json> writer(
        nlohmann::detail::output_adapter<char, std::string>(text), ' ',
        nlohmann::json::error_handler_t::strict);
    writer.dump(value, /*pretty_print=*/false, /*ensure_ascii=*/false, 0);
    return text;
}

void putBase64(nlohmann::json& object, std::string_view key, std::span<const std::byte> bytes) {
    object[std::string(key)] = cxcrypto::helper::toBase64(bytes);
}

void putUuid(nlohmann::json& object, std::string_view key, const cxuuid::Uuid& uuid) {
    object[std::string(key)] = cxuuid::toString(uuid);
}

}  // namespace cxjson
