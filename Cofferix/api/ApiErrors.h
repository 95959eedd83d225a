#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace api {
class JsonObjectReader;
}

namespace cofferix {

// One refusal of the account service: its backend code and message. Decoded only.
struct ApiError {
    std::int64_t code = 0;
    std::string message;

    static ApiError read(const api::JsonObjectReader& reader);
};

// The account service's error body: {"errors": {"code", "message"}}, one object, not a list;
// other keys are ignored.
struct ApiErrors {
    static constexpr std::string_view kRecordName = "ApiErrors";

    ApiError error;

    static ApiErrors read(const api::JsonObjectReader& reader);
};

}  // namespace cofferix
