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

#include "api/records/DecodingError.h"
#include "api/records/EnumText.h"
#include "api/records/ServiceDate.h"

namespace api {

class JsonObjectReader;

// A record read from a JSON object: `static T read(const JsonObjectReader&)`, which throws
// DecodingError and never returns a partial record.
template <typename T>
concept ObjectRecord = requires(const JsonObjectReader& reader) {
    { T::read(reader) } -> std::same_as<T>;
};

// A value read from any JSON element, given its key path (FailableDecodable).
template <typename T>
concept ElementRecord = requires(const nlohmann::json& element, const std::string& path) {
    { T::readElement(element, path) } -> std::same_as<T>;
};

template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};

namespace detail {
[[noreturn]] void fail(const std::string& path, std::string_view what);
[[noreturn]] void failType(const std::string& path, std::string_view expected,
                           const nlohmann::json& found);
std::string memberPath(const std::string& path, std::string_view key);
std::string elementPath(const std::string& path, std::size_t index);
}  // namespace detail

template <typename T>
T readValue(const nlohmann::json& value, const std::string& path);

// Reads the members of one JSON object. Keys are matched exactly; other keys are ignored.
class JsonObjectReader {
public:
    // `object` must be a JSON object and outlive the reader.
    JsonObjectReader(const nlohmann::json& object, std::string path)
        : m_object(&object), m_path(std::move(path)) {}

    // The key must be present with a value of T's JSON type: a missing key, a null or another
    // type throws DecodingError.
    template <typename T>
    T required(std::string_view key) const {
        const auto found = m_object->find(key);
        if (found == m_object->end()) {
            detail::fail(detail::memberPath(m_path, key), "missing");
        }
        return readValue<T>(*found, detail::memberPath(m_path, key));
    }

    // A missing key or a null is absent; a present value of another type throws DecodingError.
    template <typename T>
    std::optional<T> optional(std::string_view key) const {
        const auto found = m_object->find(key);
        if (found == m_object->end() || found->is_null()) {
            return std::nullopt;
        }
        return readValue<T>(*found, detail::memberPath(m_path, key));
    }

    const nlohmann::json& object() const { return *m_object; }
    const std::string& path() const { return m_path; }

private:
    const nlohmann::json* m_object;
    std::string m_path;
};

// Reads one JSON value as T: text (std::string), integer (std::int64_t: a JSON integer within
// signed 64 bits, nothing else), Boolean, service date (std::chrono::sys_seconds from its text
// form), a text enumeration, a vector of any of these, an object record or an element record.
// Throws DecodingError naming `path` and the expected type.
template <typename T>
T readValue(const nlohmann::json& value, const std::string& path) {
    if constexpr (ElementRecord<T>) {
        return T::readElement(value, path);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!value.is_string()) {
            detail::failType(path, "text", value);
        }
        return value.get_ref<const std::string&>();
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        if (value.is_number_unsigned()) {
            const auto unsignedValue = value.get<std::uint64_t>();
            if (unsignedValue > static_cast<std::uint64_t>(INT64_MAX)) {
                detail::fail(path, "expected integer within signed 64 bits");
            }
            return static_cast<std::int64_t>(unsignedValue);
        }
        if (!value.is_number_integer()) {
            detail::failType(path, "integer", value);
        }
        return value.get<std::int64_t>();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean()) {
            detail::failType(path, "Boolean", value);
        }
        return value.get<bool>();
    } else if constexpr (std::is_same_v<T, std::chrono::sys_seconds>) {
        if (!value.is_string()) {
            detail::failType(path, "date text", value);
        }
        const auto date = readServiceDate(value.get_ref<const std::string&>());
        if (!date) {
            detail::fail(path, "expected date yyyy-MM-ddTHH:mm:ss with offset");
        }
        return *date;
    } else if constexpr (TextEnum<T>) {
        if (!value.is_string()) {
            detail::failType(path, "text", value);
        }
        const auto parsed = enumFromRaw<T>(value.get_ref<const std::string&>());
        if (!parsed) {
            detail::fail(path, "expected one of " + enumTextList<T>());
        }
        return *parsed;
    } else if constexpr (IsVector<T>::value) {
        if (!value.is_array()) {
            detail::failType(path, "array", value);
        }
        T elements;
        elements.reserve(value.size());
        for (std::size_t index = 0; index < value.size(); ++index) {
            elements.push_back(
                readValue<typename T::value_type>(value[index], detail::elementPath(path, index)));
        }
        return elements;
    } else {
        static_assert(ObjectRecord<T>, "no JSON reading for this type");
        if (!value.is_object()) {
            detail::failType(path, "object", value);
        }
        return T::read(JsonObjectReader(value, path));
    }
}

// Parses received bytes strictly. Throws DecodingError for bytes that are not one JSON value
// and for nesting deeper than kMaxJsonDepth; the description gives the byte offset only.
inline constexpr int kMaxJsonDepth = 64;
nlohmann::json parseJson(std::string_view bytes);

// As parseJson, and refuses an object that names a key twice (which of the two counts would be
// the reader's guess): for documents also read by readers that keep the first, or leak on them.
nlohmann::json parseJsonUniqueKeys(std::string_view bytes);

// A whole body (an object record, or a vector of them for top-level arrays).
template <typename T>
T decodeJson(const nlohmann::json& value) {
    return readValue<T>(value, std::string());
}

template <typename T>
T decodeJson(std::string_view bytes) {
    return decodeJson<T>(parseJson(bytes));
}

}  // namespace api
