/*
 * Helpers for the record tests: they tell whether a body decodes, list an object's keys, and show
 * what a record keeps after a round trip.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace api::sharetest {

template <typename T>
bool decodes(const nlohmann::json& body) {
    try {
        decodeJson<T>(body);
        return true;
    } catch (const DecodingError&) {
        // Only DecodingError counts as a refusal; another exception escapes and fails the test.
        return false;
    }
}

inline std::vector<std::string> keysOf(const nlohmann::json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) {
        keys.push_back(key);
    }
    // Sorted so that tests can compare against a fixed order.
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Decodes and writes again: what the record keeps of `body`.
template <typename T>
nlohmann::json roundTrip(const nlohmann::json& body) {
    return writeValue(decodeJson<T>(body));
}

}  // namespace api::sharetest
