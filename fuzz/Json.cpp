// The core's JSON layer over service response bodies: parsing and the typed member getters.
// Only the core's own exceptions may leave it; anything else (a library exception that slipped
// through, a crash) is a finding, and so is a text that the core's fast reader reads otherwise
// than nlohmann's parser does.

#include "cxjson/Json.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Invariant.h"
#include "cxexception/CxException.h"

namespace {

// Keys the core reads, and two that no record has.
constexpr std::string_view kKeys[] = {"id",      "url",  "size", "items", "next",
                                      "version", "tree", "key",  "",      "\xff"};

template <typename F>
void guarded(F&& f) {
    try {
        f();
    } catch (const cxexception::CxException&) {
    }
}

void probe(const nlohmann::json& doc) {
    for (std::string_view key : kKeys) {
        guarded([&] { (void)cxjson::getValue<std::string>(doc, key); });
        guarded([&] { (void)cxjson::getValue<bool>(doc, key); });
        guarded([&] { (void)cxjson::getValue<std::int32_t>(doc, key); });
        guarded([&] { (void)cxjson::getValue<std::uint32_t>(doc, key); });
        guarded([&] { (void)cxjson::getValue<std::int64_t>(doc, key); });
        guarded([&] { (void)cxjson::getValue<std::uint64_t>(doc, key); });
        guarded([&] { (void)cxjson::getOptionalValue<std::string>(doc, key); });
        guarded([&] { (void)cxjson::getOptionalValue<std::uint64_t>(doc, key); });
        guarded([&] { (void)cxjson::getArray(doc, key); });
        guarded([&] { (void)cxjson::getObject(doc, key); });
        guarded([&] { (void)cxjson::getObjectOrNull(doc, key); });
        guarded([&] { (void)cxjson::getB64Bytes<32>(doc, key, 32); });
        guarded([&] { (void)cxjson::getB64Bytes<16>(doc, key, 24); });
    }
}

}  // namespace

// The fast reader gives the value nlohmann's parser gives, or hands the text over to it.
void compareReaders(const std::string& body) {
    const auto fast = cxjson::tryParse(body);
    const auto full = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false,
                                            /*ignore_comments=*/false);
    fuzzsupport::require(fast.has_value() == !full.is_discarded(),
                         "tryParse accepts what nlohmann's parser accepts");
    if (fast) {
        const auto dump = [](const nlohmann::json& value) {
            return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        };
        fuzzsupport::require(*fast == full && dump(*fast) == dump(full),
                             "tryParse reads the value nlohmann's parser reads");
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    compareReaders(body);
    for (bool required : {false, true}) {
        guarded([&] {
            const nlohmann::json doc = cxjson::parseResponse(body, required);
            probe(doc);
            if (doc.is_object()) {
                for (const auto& [key, value] : doc.items()) {
                    probe(value);
                }
            }
        });
    }
    return 0;
}
