#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "api/records/EnumText.h"
#include "api/records/JsonReader.h"
#include "api/records/ServiceDate.h"

namespace api {

class JsonObjectWriter;

// A record written as a JSON object: `void write(JsonObjectWriter&) const`.
template <typename T>
concept WritableRecord = requires(const T& record, JsonObjectWriter& writer) {
    record.write(writer);
};

// The JSON form of a value of any type that readValue reads (element records excepted).
template <typename T>
nlohmann::json writeValue(const T& value);

// Builds one JSON object: required members always, optional ones only when present (a null is
// never written).
class JsonObjectWriter {
public:
    template <typename T>
    void required(std::string_view key, const T& value) {
        m_object[std::string(key)] = writeValue(value);
    }

    template <typename T>
    void optional(std::string_view key, const std::optional<T>& value) {
        if (value) {
            required(key, *value);
        }
    }

    nlohmann::json take() { return std::move(m_object); }

private:
    nlohmann::json m_object = nlohmann::json::object();
};

template <typename T>
nlohmann::json writeValue(const T& value) {
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::int64_t> ||
                  std::is_same_v<T, bool>) {
        return value;
    } else if constexpr (std::is_same_v<T, std::chrono::sys_seconds>) {
        return writeServiceDate(value);
    } else if constexpr (TextEnum<T>) {
        return std::string(rawText(value));
    } else if constexpr (IsVector<T>::value) {
        auto array = nlohmann::json::array();
        for (const auto& element : value) {
            array.push_back(writeValue(element));
        }
        return array;
    } else {
        static_assert(WritableRecord<T>, "no JSON writing for this type");
        JsonObjectWriter writer;
        value.write(writer);
        return writer.take();
    }
}

}  // namespace api
