#pragma once

#include <string_view>

#include "cxinterface/CXSecretBytes.h"

namespace api {
class JsonObjectReader;
}

namespace cofferix {

// A required text member (a key's Base64 text) read straight into secret storage. Throws
// api::DecodingError when it is missing or not a text.
CXSecretBytes readSecretText(const api::JsonObjectReader& reader, std::string_view key);

}  // namespace cofferix
