#pragma once

#include <stdexcept>
#include <string>

namespace api {

// A record that does not fit its wire form. The description names the key path and what was
// expected there ("items[3].item_key.status: expected one of pending, accepted"), never the value:
// values are keys, signatures and tokens, and descriptions reach log lines.
class DecodingError : public std::runtime_error {
public:
    explicit DecodingError(const std::string& description) : std::runtime_error(description) {}
};

}  // namespace api
