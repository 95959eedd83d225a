#pragma once

#include <string>
#include <string_view>

#include "cxinterface/CXSecretBytes.h"

namespace api {
class JsonObjectReader;
class JsonObjectWriter;
}  // namespace api

namespace cofferix {

// The user's cloud keys as the settings list keeps them: each member the Base64 of a key text.
// The private one stays in CXSecretBytes once read.
struct CloudKeys {
    static constexpr std::string_view kRecordName = "CloudKeys";

    CXSecretBytes privateKey;
    std::string publicKey;

    static CloudKeys read(const api::JsonObjectReader& reader);
    void write(api::JsonObjectWriter& writer) const;
};

}  // namespace cofferix
