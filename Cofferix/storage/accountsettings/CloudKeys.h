#pragma once

#include <string>
#include <string_view>

namespace api {
class JsonObjectReader;
class JsonObjectWriter;
}  // namespace api

namespace cofferix {

// The user's cloud keys as the settings list keeps them: each member the Base64 of a key text.
struct CloudKeys {
    static constexpr std::string_view kRecordName = "CloudKeys";

    std::string privateKey;
    std::string publicKey;

    static CloudKeys read(const api::JsonObjectReader& reader);
    void write(api::JsonObjectWriter& writer) const;
};

}  // namespace cofferix
