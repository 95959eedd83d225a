// The download host's feature document as the application reads it: every key through the
// first-letter rule, then the strict reader. A document is read or refused with a
// DecodingError, never another error; one that was read writes out and reads back the same.

#include "api/components/records/FeatureDocument.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "Invariant.h"
#include "api/records/DecodingError.h"
#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    cofferix::VexoCDNResponse document;
    if (!fuzzsupport::accepted<api::DecodingError>(
            [&] { document = cofferix::VexoCDNResponse::decodeDocument(bytes); })) {
        return 0;
    }
    const nlohmann::json written = api::writeValue(document);
    const auto again = api::decodeJson<cofferix::VexoCDNResponse>(written);
    fuzzsupport::require(api::writeValue(again) == written, "the document reads back the same");
    return 0;
}
