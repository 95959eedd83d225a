#include "lockers/records/Config.h"

#include <limits>

#include "api/records/JsonReader.h"

namespace cofferix {

std::int32_t readInt32(const api::JsonObjectReader& r, std::string_view key) {
    const std::int64_t value = r.required<std::int64_t>(key);
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        api::detail::fail(api::detail::memberPath(r.path(), key), "expected 32-bit integer");
    }
    return static_cast<std::int32_t>(value);
}

Config::User Config::User::read(const api::JsonObjectReader& r) {
    return {r.required<std::string>("MappingId"), r.required<std::string>("ShareInfo"),
            r.required<std::string>("ContainerConfig")};
}

Config Config::read(const api::JsonObjectReader& r) {
    Config config;
    config.uuid = r.required<std::string>("GUID");
    config.configVersion = r.required<std::int64_t>("ContainerConfigVersion");
    config.cryptoConfigVersion = readInt32(r, "CryptoConfigVersion");
    config.encryptionPublicKey = r.required<std::string>("ContainerEncryptionPublicKey");
    config.signingPublicKey = r.required<std::string>("ContainerSigningPublicKey");
    config.users = r.required<std::vector<User>>("Users");
    return config;
}

}  // namespace cofferix
