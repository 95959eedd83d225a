#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace api {
class JsonObjectReader;
class JsonObjectWriter;
}  // namespace api

// The remote feature document of the download host and the key rule it is read with.
namespace cofferix {

// The value of one feature setting: a Boolean, an integer or a text, tried in that order.
struct FeatureTypeValue {
    std::variant<bool, std::int64_t, std::string> value;

    // Throws api::DecodingError for any other JSON value (a fraction, null, an array, ...).
    static FeatureTypeValue readElement(const nlohmann::json& element, const std::string& path);
    nlohmann::json toJson() const;
    friend bool operator==(const FeatureTypeValue&, const FeatureTypeValue&) = default;
};

struct FeatureAdditionalSettings {
    std::optional<std::string> availability;
    std::optional<std::string> userPlan;

    static FeatureAdditionalSettings read(const api::JsonObjectReader& reader);
    void write(api::JsonObjectWriter& writer) const;
};

struct FeatureConfigSettings {
    FeatureTypeValue value;
    std::int64_t weight = 0;
    std::optional<std::string> os;
    std::optional<std::string> appVersion;
    std::optional<std::string> channel;
    std::optional<FeatureAdditionalSettings> additional;

    static FeatureConfigSettings read(const api::JsonObjectReader& reader);
    void write(api::JsonObjectWriter& writer) const;
};

struct FeatureConfig {
    std::string feature;
    std::string type;
    std::vector<FeatureConfigSettings> settings;

    static FeatureConfig read(const api::JsonObjectReader& reader);
    void write(api::JsonObjectWriter& writer) const;
};

struct VexoCDNResponse {
    static constexpr std::string_view kRecordName = "VexoCDNResponse";

    std::int64_t version = 0;
    std::vector<FeatureConfig> configs;

    static VexoCDNResponse read(const api::JsonObjectReader& reader);
    void write(api::JsonObjectWriter& writer) const;

    // The document's bytes, every key at every level read through firstLetterLowercasedKey.
    // Throws api::DecodingError (not JSON, a required key missing, a value of the wrong type).
    static VexoCDNResponse decodeDocument(std::string_view bytes);
};

// A free-form coding key.
struct AnyKey {
    std::string stringValue;
    std::optional<std::int64_t> intValue;

    explicit AnyKey(std::string text) : stringValue(std::move(text)) {}
    explicit AnyKey(std::int64_t number) : stringValue(std::to_string(number)), intValue(number) {}
};

// The last key of the path with its first character lower-cased (ASCII letters: the document's
// keys are ASCII), the rest unchanged, and no integer; an empty path gives the empty key.
AnyKey firstLetterLowercasedKey(const std::vector<AnyKey>& codingPath);

// `value` with firstLetterLowercasedKey applied to every object key at every level. When two
// keys of one object meet under one converted key, the one already written in its converted
// form is kept, else the first in key order: the document's own spelling wins over a variant.
nlohmann::json withFirstLetterLowercasedKeys(const nlohmann::json& value);

}  // namespace cofferix
