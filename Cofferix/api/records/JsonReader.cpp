#include "api/records/JsonReader.h"

#include <string>
#include <unordered_set>
#include <vector>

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
struct DuplicateKey {};

nlohmann::json parseChecked(std::string_view bytes, bool uniqueKeys) {
    // The keys met so far in each object that is open, innermost last.
    std::vector<std::unordered_set<std::string>> openObjects;
    // The callback sees every container as it opens, with the number of containers around it.
    const auto check = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        if ((event == Event::object_start || event == Event::array_start) &&
            depth >= kMaxJsonDepth) {
            throw TooDeep{};
        }
        if (!uniqueKeys) {
            return true;
        }
        if (event == Event::object_start) {
            openObjects.emplace_back();
        } else if (event == Event::object_end) {
            openObjects.pop_back();
        } else if (event == Event::key) {
            if (!openObjects.back().insert(parsed.get_ref<const std::string&>()).second) {
                throw DuplicateKey{};
            }
        }
        return true;
    };
    try {
        return nlohmann::json::parse(bytes.begin(), bytes.end(), check);
    } catch (const TooDeep&) {
        throw DecodingError("body: nested deeper than " + std::to_string(kMaxJsonDepth) +
                            " levels");
    } catch (const DuplicateKey&) {
        throw DecodingError("body: an object names a key twice");
    } catch (const nlohmann::json::parse_error& error) {
        // The library's own message quotes the bytes it read last: give the offset only.
        throw DecodingError("body: not valid JSON at byte " + std::to_string(error.byte));
    } catch (const nlohmann::json::exception&) {
        // A number beyond the range of a double, quoted by the library's message as well.
        throw DecodingError("body: number out of range");
    }
}

}  // namespace

nlohmann::json parseJson(std::string_view bytes) {
    return parseChecked(bytes, false);
}

nlohmann::json parseJsonUniqueKeys(std::string_view bytes) {
    return parseChecked(bytes, true);
}

}  // namespace api
