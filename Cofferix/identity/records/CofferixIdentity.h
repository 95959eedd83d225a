#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "identity/records/CofferixIdentityKeys.h"

namespace vexo {
class Logger;
}

namespace cofferix {

// The user's identity: the account's uuid and its current key record.
struct CofferixIdentity {
    std::string id;
    std::optional<CofferixIdentityKeys> keys;

    static constexpr std::string_view kRecordName = "CofferixIdentity";

    // "keys" must be an array of key records (a null element fails); the first one is kept.
    static CofferixIdentity read(const api::JsonObjectReader& reader);
    // "keys" is an array of one element: the keys, or null without them.
    nlohmann::json toJson() const;

    // Stored bytes: a JSON array of identities (its first), else one identity object (logged
    // "Error: trying to decode CofferixIdentity" when that fails too). No bytes: none.
    static std::optional<CofferixIdentity> decodeStored(std::optional<std::string_view> data);
    static std::optional<CofferixIdentity> decodeStored(std::optional<std::string_view> data,
                                                        vexo::Logger& logger);

    friend bool operator==(const CofferixIdentity&, const CofferixIdentity&) = default;
};

}  // namespace cofferix
