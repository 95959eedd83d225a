#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "api/records/JsonReader.h"
#include "api/records/LogSink.h"

namespace api {

// One list element read on its own: holds T, or nothing when the element does not read as T
// (then "Failed to decode <T::kTypeName>: <description>" is logged). Never fails itself.
template <typename T>
struct FailableDecodable {
    std::optional<T> base;

    static FailableDecodable readElement(const nlohmann::json& element, const std::string& path) {
        try {
            return {readValue<T>(element, path)};
        } catch (const DecodingError& error) {
            logError("Failed to decode " + std::string(T::kTypeName) + ": " + error.what());
            return {};
        }
    }
};

}  // namespace api
