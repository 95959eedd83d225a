#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace cofferix {

// A JSON object kept as received: only its kind is checked, its members are not read. Any
// other JSON type fails the containing record, naming the key path.
struct JsonObjectValue {
    nlohmann::json value = nlohmann::json::object();

    static JsonObjectValue readElement(const nlohmann::json& element, const std::string& path);

    friend bool operator==(const JsonObjectValue&, const JsonObjectValue&) = default;
};

}  // namespace cofferix
