#include "cxjson/Writer.h"

#include "cxcrypto/Helper.h"

namespace cxjson {

std::string toCompactString(const nlohmann::json& value) {
    // The library keeps object members in a sorted map, so the order needs no work here.
    return value.dump(-1, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::strict);
}

void putBase64(nlohmann::json& object, std::string_view key, std::span<const std::byte> bytes) {
    object[std::string(key)] = cxcrypto::helper::toBase64(bytes);
}

void putUuid(nlohmann::json& object, std::string_view key, const cxuuid::Uuid& uuid) {
    object[std::string(key)] = cxuuid::toString(uuid);
}

}  // namespace cxjson
