#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"
#include "api/records/LogSink.h"

// The shared JSON coding of records: the strict reader and writer of the wire records, with the
// type's name in the error line. Records name themselves in `kTypeName`. The API client's
// decode(fromData:logIfError:) takes the place of `decode` here once it is in the tree.
namespace cofferix {

// The record of the JSON bytes, or none; with `logIfError`, a failure logs at error level
// "Error: trying to decode <kTypeName>".
template <typename T>
std::optional<T> decode(std::string_view data, bool logIfError) {
    try {
        return api::decodeJson<T>(data);
    } catch (const api::DecodingError&) {
        if (logIfError) {
            api::logError("Error: trying to decode " + std::string(T::kTypeName));
        }
        return std::nullopt;
    }
}

// The JSON bytes of the record, or none after logging "Error: trying to encode <kTypeName>"
// (a text that is not UTF-8 cannot be written).
template <typename T>
std::optional<std::string> encode(const T& object) {
    try {
        return object.toJson().dump();
    } catch (const nlohmann::json::exception&) {
        api::logError("Error: trying to encode " + std::string(T::kTypeName));
        return std::nullopt;
    }
}

}  // namespace cofferix
