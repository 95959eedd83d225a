#include "api/records/JsonReader.h"

namespace api {

namespace detail {

void fail(const std::string& path, std::string_view what) {
    throw DecodingError((path.empty() ? std::string("body") : path) + ": " + std::string(what));
}

void failType(const std::string& path, std::string_view expected, const nlohmann::json& found) {
    // type_name() is the JSON type ("string", "null", ...), never the value.
    fail(path, "expected " + std::string(expected) + ", got " + found.type_name());
}

std::string memberPath(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

std::string elementPath(const std::string& path, std::size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

}  // namespace detail

namespace {

struct TooDeep {};

}  // namespace

nlohmann::json parseJson(std::string_view bytes) {
    // The callback sees every container as it opens, with the number of containers around it.
    const auto refuseDeepNesting = [](int depth, nlohmann::json::parse_event_t event,
                                      nlohmann::json&) {
        if ((event == nlohmann::json::parse_event_t::object_start ||
             event == nlohmann::json::parse_event_t::array_start) &&
            depth >= kMaxJsonDepth) {
            throw TooDeep{};
        }
        return true;
    };
    try {
        return nlohmann::json::parse(bytes.begin(), bytes.end(), refuseDeepNesting);
    } catch (const TooDeep&) {
        throw DecodingError("body: nested deeper than " + std::to_string(kMaxJsonDepth) +
                            " levels");
    } catch (const nlohmann::json::parse_error& error) {
        // The library's own message quotes the bytes it read last: give the offset only.
        throw DecodingError("body: not valid JSON at byte " + std::to_string(error.byte));
    } catch (const nlohmann::json::exception&) {
        // A number beyond the range of a double, quoted by the library's message as well.
        throw DecodingError("body: number out of range");
    }
}

}  // namespace api
