/*
 * Decodes the remote feature document and writes its records back to JSON. decodeDocument parses
 * the bytes, rewrites the object keys at every level through convert, and only then lets the
 * nested read methods ask for their keys. The write methods use the lower-case spelling, so a
 * document that came with capitalised keys is not reproduced letter for letter.
 */
#include "api/components/records/FeatureDocument.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace cofferix {

FeatureTypeValue FeatureTypeValue::readElement(const nlohmann::json& element,
                                               const std::string& path) {
    if (element.is_boolean()) {
        return {element.get<bool>()};
    }
    // A number written with a fraction part is stored as floating point, so even 1.0 misses this
    // branch and is refused below.
    if (element.is_number_integer() || element.is_number_unsigned()) {
        return {api::readValue<std::int64_t>(element, path)};
    }
    if (element.is_string()) {
        return {element.get<std::string>()};
    }
    api::detail::failType(path, "Boolean, integer or text", element);
}

nlohmann::json FeatureTypeValue::toJson() const {
    return std::visit([](const auto& v) { return nlohmann::json(v); }, value);
}

FeatureAdditionalSettings FeatureAdditionalSettings::read(const api::JsonObjectReader& r) {
    return {r.optional<std::string>("availability"), r.optional<std::string>("userPlan")};
}

void FeatureAdditionalSettings::write(api::JsonObjectWriter& w) const {
    w.optional("availability", availability);
    w.optional("userPlan", userPlan);
}

FeatureConfigSettings FeatureConfigSettings::read(const api::JsonObjectReader& r) {
    return {
        r.required<FeatureTypeValue>("value"), r.required<std::int64_t>("weight"),
        r.optional<std::string>("os"),         r.optional<std::string>("appVersion"),
        r.optional<std::string>("channel"),    r.optional<FeatureAdditionalSettings>("additional")};
}

void FeatureConfigSettings::write(api::JsonObjectWriter& w) const {
    // Writes the alternative held at the moment directly under "value": an integer 5 becomes
    // "value": 5, with no wrapping object.
    std::visit([&](const auto& v) { w.required("value", v); }, value.value);
    w.required("weight", weight);
    w.optional("os", os);
    w.optional("appVersion", appVersion);
    w.optional("channel", channel);
    w.optional("additional", additional);
}

FeatureConfig FeatureConfig::read(const api::JsonObjectReader& r) {
    return {r.required<std::string>("feature"), r.required<std::string>("type"),
            r.required<std::vector<FeatureConfigSettings>>("settings")};
}

void FeatureConfig::write(api::JsonObjectWriter& w) const {
    w.required("feature", feature);
    w.required("type", type);
    w.required("settings", settings);
}

VexoCDNResponse VexoCDNResponse::read(const api::JsonObjectReader& r) {
    return {r.required<std::int64_t>("version"), r.required<std::vector<FeatureConfig>>("configs")};
}

void VexoCDNResponse::write(api::JsonObjectWriter& w) const {
    w.required("version", version);
    w.required("configs", configs);
}

VexoCDNResponse VexoCDNResponse::decodeDocument(std::string_view bytes) {
    // The keys must be converted before decoding, because the records look up "version" and would
    // not find "Version".
    return api::decodeJson<VexoCDNResponse>(withFirstLetterLowercasedKeys(api::parseJson(bytes)));
}

AnyKey firstLetterLowercasedKey(const std::vector<AnyKey>& codingPath) {
    if (codingPath.empty()) {
        return AnyKey(std::string());
    }
    std::string text = codingPath.back().stringValue;
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') {
        // Plain ASCII arithmetic does not depend on the locale. Only the first letter changes, so
        // "AppVersion" becomes "appVersion" and "URL" becomes "uRL".
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return AnyKey(std::move(text));
}

namespace {

// Each entry pushed on the path is popped after its child is done, so siblings start from the same
// path.
nlohmann::json convert(const nlohmann::json& value, std::vector<AnyKey>& path) {
    if (value.is_array()) {
        nlohmann::json array = nlohmann::json::array();
        for (std::size_t index = 0; index < value.size(); ++index) {
            // The index only keeps the path complete. Keys are converted from the last entry,
            // which inside an object is that object's own key.
            path.emplace_back(static_cast<std::int64_t>(index));
            array.push_back(convert(value[index], path));
            path.pop_back();
        }
        return array;
    }
    if (!value.is_object()) {
        return value;
    }
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, member] : value.items()) {
        path.emplace_back(key);
        const std::string converted = firstLetterLowercasedKey(path).stringValue;
        // For {"Os": 1, "os": 2} key order brings "Os" first, which stores 1 under "os"; then "os"
        // equals its converted form and overwrites it with 2. Without the second condition the
        // variant would win.
        if (!object.contains(converted) || key == converted) {
            object[converted] = convert(member, path);
        }
        path.pop_back();
    }
    return object;
}

}  // namespace

nlohmann::json withFirstLetterLowercasedKeys(const nlohmann::json& value) {
    std::vector<AnyKey> path;
    return convert(value, path);
}

}  // namespace cofferix
