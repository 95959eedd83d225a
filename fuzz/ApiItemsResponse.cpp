// The account service's items response, strict and lenient, its shares list and trust-key
// arrays, as the application reads them: a reader returns records or refuses the body with a
// DecodingError, never another error; a strict item that was read writes out and reads back.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>
#include <vector>

#include "Invariant.h"
#include "api/records/CofferixItems.h"
#include "api/records/DecodingError.h"
#include "api/records/GetSharesResponseBody.h"
#include "api/records/IdentitiesTrustKeys.h"
#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"
#include "api/records/LogSink.h"
#include "api/records/NoShareCofferixItems.h"

namespace {

using fuzzsupport::require;

template <typename Read>
bool accepted(Read&& read) {
    return fuzzsupport::accepted<api::DecodingError>(std::forward<Read>(read));
}

void items(const nlohmann::json& body) {
    api::CofferixItems read;
    if (!accepted([&] { read = api::decodeJson<api::CofferixItems>(body); })) {
        return;
    }
    for (const auto& item : read.items) {
        api::JsonObjectWriter writer;
        item.write(writer);
        const nlohmann::json written = writer.take();
        require(accepted([&] { api::decodeJson<api::LockerItem>(written); }),
                "a written item reads back");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        api::setLogSink([](std::string_view) {});  // a dropped element logs a line
        return true;
    }();
    (void)quiet;

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    nlohmann::json body;
    if (!accepted([&] { body = api::parseJson(bytes); })) {
        return 0;
    }
    items(body);
    accepted([&] { api::decodeJson<api::NoShareCofferixItems>(body); });
    accepted([&] { api::decodeJson<std::vector<api::GetSharesResponseBody>>(body); });
    accepted([&] { api::decodeJson<std::vector<api::IdentitiesTrustKeysResponse>>(body); });
    return 0;
}
