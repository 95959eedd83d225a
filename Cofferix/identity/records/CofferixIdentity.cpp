/*
 * Converts an identity between its JSON form and the record, which carries at most one set of keys
 * although the JSON holds an array.
 */
#include "identity/records/CofferixIdentity.h"

#include <vector>

#include "api/records/JsonReader.h"
#include "api/ResponseDecoding.h"

namespace cofferix {

CofferixIdentity CofferixIdentity::read(const api::JsonObjectReader& r) {
    CofferixIdentity identity;
    identity.id = r.required<std::string>("identity_id");
    auto keys = r.required<std::vector<CofferixIdentityKeys>>("keys");
    // Only the first entry is kept. An empty array is accepted and leaves the identity without
    // keys.
    if (!keys.empty()) {
        identity.keys = std::move(keys.front());
    }
    return identity;
}

nlohmann::json CofferixIdentity::toJson() const {
    return {{"identity_id", id},
            {"keys", nlohmann::json::array({keys ? keys->toJson() : nlohmann::json(nullptr)})}};
}

std::optional<CofferixIdentity> CofferixIdentity::decodeStored(
    std::optional<std::string_view> data) {
    return decodeStored(data, decodeLogger());
}

std::optional<CofferixIdentity> CofferixIdentity::decodeStored(
    std::optional<std::string_view> data, vexo::Logger& logger) {
    if (!data) {
        return std::nullopt;
    }
    // Stored data may be a list, of which the first identity is taken, or a single object. A
    // failed list decoding is therefore no error yet: it falls through to the object decoding
    // below, as does an empty list.
    try {
        auto list = api::decodeJson<std::vector<CofferixIdentity>>(*data);
        if (!list.empty()) {
            return std::move(list.front());
        }
    } catch (const api::DecodingError&) {
    }
    return decode<CofferixIdentity>(QByteArray(data->data(), static_cast<int>(data->size())), true,
                                    logger);
}

}  // namespace cofferix
