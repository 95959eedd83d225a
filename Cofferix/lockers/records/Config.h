#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace api {
class JsonObjectReader;
}  // namespace api

namespace cofferix {

// The configuration file of a locker of an older generation. Read (by the migration) but never
// written by the application; every member is required.
struct Config {
    static constexpr std::string_view kRecordName = "Config";

    struct User {
        static constexpr std::string_view kRecordName = "User";

        std::string mappingID;
        std::string shareInfo;
        std::string containerConfig;

        static User read(const api::JsonObjectReader& reader);
    };

    std::string uuid;
    std::int64_t configVersion = 0;
    std::int32_t cryptoConfigVersion = 0;
    std::string encryptionPublicKey;
    std::string signingPublicKey;
    std::vector<User> users;

    static Config read(const api::JsonObjectReader& reader);
};

// A required member that is a JSON integer within 32 bits; DecodingError otherwise.
std::int32_t readInt32(const api::JsonObjectReader& reader, std::string_view key);

}  // namespace cofferix
