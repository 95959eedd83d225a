#pragma once

#include <QByteArray>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace vexo {
class Logger;
}

namespace cofferix {

// The name a record shows in "Error: trying to decode <name>": a record's `kRecordName`, or a
// specialisation of RecordName for records that carry none; arrays and sets show their
// container word with the element's name in angle brackets.
template <class T>
struct RecordName;

template <class T>
std::string recordName() {
    if constexpr (api::IsVector<T>::value) {
        return "Array<" + recordName<typename T::value_type>() + ">";
    } else if constexpr (requires { typename T::key_compare; }) {
        return "Set<" + recordName<typename T::value_type>() + ">";
    } else if constexpr (requires { T::kRecordName; }) {
        return std::string(T::kRecordName);
    } else {
        return std::string(RecordName<T>::value);
    }
}

// Logs "Error: trying to decode <name>" at error level with the function
// "decode(fromData:logIfError:)".
void logDecodeFailure(vexo::Logger& logger, const std::string& name);
// Logs "Error: trying to encode <name>" at error level with the function "encode(fromObject:)".
void logEncodeFailure(vexo::Logger& logger, const std::string& name);
vexo::Logger& decodeLogger();

// The record T read from a response body with the one strict reader, or none. A body that does
// not fit logs the record's name when `logIfError` (never the reader's description, which
// callers do not need). Safe from any thread.
template <class T>
std::optional<T> decode(const QByteArray& fromData, bool logIfError, vexo::Logger& logger) {
    try {
        return api::decodeJson<T>(
            std::string_view(fromData.constData(), static_cast<std::size_t>(fromData.size())));
    } catch (const api::DecodingError&) {
        if (logIfError) {
            logDecodeFailure(logger, recordName<T>());
        }
        return std::nullopt;
    }
}

// The same through the application's logger.
template <class T>
std::optional<T> decode(const QByteArray& fromData, bool logIfError) {
    return decode<T>(fromData, logIfError, decodeLogger());
}

// The JSON bytes of a record (its `toJson()`, else the one writer's form), or none after logging
// its name: a text that is not UTF-8 cannot be written. Safe from any thread.
template <class T>
std::optional<QByteArray> encode(const T& fromObject, vexo::Logger& logger) {
    try {
        nlohmann::json json;
        if constexpr (requires { fromObject.toJson(); }) {
            json = fromObject.toJson();
        } else {
            json = api::writeValue(fromObject);
        }
        const std::string text = json.dump();
        if (text.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max())) {
            return QByteArray(text.data(), static_cast<int>(text.size()));
        }
    } catch (const nlohmann::json::exception&) {
    }
    logEncodeFailure(logger, recordName<T>());
    return std::nullopt;
}

template <class T>
std::optional<QByteArray> encode(const T& fromObject) {
    return encode(fromObject, decodeLogger());
}

}  // namespace cofferix
