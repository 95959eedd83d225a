/*
 * Reads typed members out of parsed JSON and turns reply text into JSON. A getter first looks the
 * member up, which fails with the key's own code, and then checks or converts its type, which
 * fails with InvalidDatatype; the optional getter returns before the conversion when the member is
 * absent or null. Text goes to DirectReader first and to nlohmann's parser when that declines. The
 * functions share no mutable state.
 */
#include "cxjson/Json.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <utility>

#include "cxcrypto/Helper.h"
#include "cxjson/DirectReader.h"

namespace cxjson {
namespace {

constexpr std::size_t kShownPrefix = 16;

[[noreturn]] void throwMissing(std::string_view key) {
    throw CxJsonException(keys::errorCodeForKey(key), fmt::format("{} field is missing", key));
}

[[noreturn]] void throwType(std::string_view key, std::string_view expected) {
    throw CxJsonException(
        CxJsonException::InvalidDatatype,
        fmt::format("Invalid datatype for key {}. Expected datatype {}", key, expected));
}

// The member, or null when the value is not an object or lacks it.
const nlohmann::json* findMember(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto member = object.find(key);
    return member == object.end() ? nullptr : &*member;
}

// Checks presence only: a member holding null is found, so getValue reports it as a wrong type and
// not as missing.
const nlohmann::json& requireMember(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json* member = findMember(object, key);
    if (member == nullptr) {
        throwMissing(key);
    }
    return *member;
}

const nlohmann::json& requireArray(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json& member = requireMember(object, key);
    if (!member.is_array()) {
        throwType(key, "array");
    }
    return member;
}

template <typename T>
T toInteger(const nlohmann::json& member, std::string_view key) {
    // Must come before the signed test: is_number_integer() is true for unsigned values as well,
    // and one above the int64_t maximum would come out negative there.
    if (member.is_number_unsigned()) {
        const auto value = member.get<std::uint64_t>();
        if (std::in_range<T>(value)) {
            return static_cast<T>(value);
        }
    } else if (member.is_number_integer()) {
        const auto value = member.get<std::int64_t>();
        // in_range compares the mathematical values, whatever the signedness: -1 does not fit
        // uint32_t, where a plain comparison would convert it to 4294967295.
        if (std::in_range<T>(value)) {
            return static_cast<T>(value);
        }
    } else if (member.is_number_float()) {
        const double value = std::trunc(member.get<double>());
        // The upper bound is a power of two and so exact as a double.
        const double upper = std::ldexp(1.0, std::numeric_limits<T>::digits);
        // Casting a double that does not fit is undefined, so the bounds are tested first. For
        // int32_t, upper is 2147483648: 2147483647.9 is cut to 2147483647 and passes, 2147483648.0
        // does not. NaN compares false and is refused too.
        if (value >= static_cast<double>(std::numeric_limits<T>::min()) && value < upper) {
            return static_cast<T>(value);
        }
    }
    throwType(key, "number");
}

const std::string& stringOf(const nlohmann::json& member, std::string_view key) {
    if (!member.is_string()) {
        throwType(key, "string");
    }
    return member.get_ref<const std::string&>();
}

template <typename T>
T convert(const nlohmann::json& member, std::string_view key) {
    if constexpr (std::is_same_v<T, std::string>) {
        return stringOf(member, key);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!member.is_boolean()) {
            throwType(key, "bool");
        }
        return member.get<bool>();
    } else {
        return toInteger<T>(member, key);
    }
}

}  // namespace

nlohmann::json getArray(const nlohmann::json& object, std::string_view key) {
    return requireArray(object, key);
}

// Leaves null under the key, so taking the same array a second time throws InvalidDatatype.
nlohmann::json takeArray(nlohmann::json& object, std::string_view key) {
    // The object is the caller's to change; the look-up only reads.
    return std::move(const_cast<nlohmann::json&>(requireArray(object, key)));
}

nlohmann::json getObject(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json& member = requireMember(object, key);
    if (!member.is_object()) {
        throwType(key, "object");
    }
    return member;
}

nlohmann::json getObjectOrNull(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json& member = requireMember(object, key);
    if (!member.is_object() && !member.is_null()) {
        throwType(key, "object or null");
    }
    return member;
}

// Length and a prefix with letters and digits masked: enough to tell an HTML error page or a
// cut-off body from JSON, never a token.
std::string describeBody(std::string_view body) {
    std::string prefix;
    for (char c : body.substr(0, kShownPrefix)) {
        const auto u = static_cast<unsigned char>(c);
        // Punctuation stays visible, which keeps the shape of the text: the 14-byte body
        // {"token":"ab"} is shown as {"*****":"**"}.
        if (std::isalnum(u) || u >= 0x80) {
            prefix.push_back('*');
        } else if (u < 0x20 || u == 0x7f) {
            prefix.push_back(' ');
        } else {
            prefix.push_back(c);
        }
    }
    return fmt::format("{} bytes, begins with: {}", body.size(), prefix);
}

// Only an absent body counts as empty; one that is present but has no bytes goes to the parser and
// gives InvalidJson. The result can be any JSON value, not just an object, which the getters find
// out later.
nlohmann::json parseResponse(const std::optional<std::string>& body, bool bodyRequired) {
    if (!body) {
        if (bodyRequired) {
            throw CxJsonException(CxJsonException::EmptyJson, "Empty JSON object");
        }
        return nlohmann::json::object();
    }
    auto value = tryParse(*body);
    if (!value) {
        throw CxJsonException(
            CxJsonException::InvalidJson,
            fmt::format("Response contains invalid JSON string: {}", describeBody(*body)));
    }
    return std::move(*value);
}

std::optional<nlohmann::json> tryParse(std::string_view text) {
    nlohmann::json value;
    DirectReader reader(text);
    // atEnd() turns away text that goes on after the first value. The fallback parses from the
    // beginning again and overwrites whatever the reader left in value.
    if (reader.value(value) && reader.atEnd()) {
        return value;
    }
    value = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false,
                                  /*ignore_comments=*/false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

const std::string& getStringRef(const nlohmann::json& object, std::string_view key) {
    return stringOf(requireMember(object, key), key);
}

template <typename T>
T getValue(const nlohmann::json& object, std::string_view key) {
    return convert<T>(requireMember(object, key), key);
}

// A member that is present with the wrong type still throws; this getter is lenient about absence
// and null alone.
template <typename T>
std::optional<T> getOptionalValue(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json* member = findMember(object, key);
    if (member == nullptr || member->is_null()) {
        return std::nullopt;
    }
    return convert<T>(*member, key);
}

namespace detail {

void getB64Into(const nlohmann::json& object, std::string_view key, std::size_t expectedSize,
                std::span<std::byte> out) {
    // Read first, so a missing or non-string member is reported ahead of a size mismatch.
    const std::string text = getValue<std::string>(object, key);
    // Compares the two sizes the caller supplied, not the decoded length: an expectedSize of 32
    // with a span of 16 bytes throws before any decoding.
    if (expectedSize != out.size()) {
        throw CxJsonException(
            CxJsonException::EmptyJson,
            fmt::format("Expected size of {} for JSON base64 encoded value of {}. Actual size {}",
                        expectedSize, key, out.size()));
    }
    cxcrypto::helper::detail::fromBase64Into(text, out);
}

}  // namespace detail

// The template bodies are visible only in this file, so these instantiations supply what the
// extern declarations in Json.h promise. A further type, such as std::int16_t, needs a line in
// both files or its users fail to link.
#define CXJSON_DEFINE_GETTERS(T)                                     \
    template T getValue<T>(const nlohmann::json&, std::string_view); \
    template std::optional<T> getOptionalValue<T>(const nlohmann::json&, std::string_view);
CXJSON_DEFINE_GETTERS(std::string)
CXJSON_DEFINE_GETTERS(bool)
CXJSON_DEFINE_GETTERS(std::int32_t)
CXJSON_DEFINE_GETTERS(std::uint32_t)
CXJSON_DEFINE_GETTERS(std::int64_t)
CXJSON_DEFINE_GETTERS(std::uint64_t)
#undef CXJSON_DEFINE_GETTERS

}  // namespace cxjson
