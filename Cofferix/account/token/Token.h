#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace api {
class JsonObjectReader;
}

namespace cofferix {

// The token pair the account service hands out at sign-in and at each renewal. Every key is
// required; only `token` and `renewToken` are kept (in the keychain, never in the settings).
struct Token {
    static constexpr std::string_view kRecordName = "Token";

    std::int64_t userId = 0;
    std::string token;
    std::string renewToken;
    std::string expiresToken;
    std::string expiresRenewToken;
    std::string createdAt;
    std::string updatedAt;

    // Throws api::DecodingError when a key is missing or of another type.
    static Token read(const api::JsonObjectReader& reader);
};

}  // namespace cofferix
