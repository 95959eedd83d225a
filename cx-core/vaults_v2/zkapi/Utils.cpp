/*
 * Turns item types, times and JSON members into the texts that item code puts into its documents,
 * and reads members back out. The current time comes from the system clock and goes through the
 * formatting overload, so both time functions give one format. The member readers treat a value
 * that is not an object like an object lacking the key, and report both as ParsingError. No state
 * is kept between calls.
 */
#include "zkapi/Utils.h"

#include <fmt/format.h>

#include <ctime>

#include "cxexception/ZkApiException.h"
#include "cxjson/Writer.h"

namespace zkapi {

std::string item_type_to_str(item_type type) {
    switch (type) {
        case item_type::folder:
            return "folder";
        case item_type::option:
            return "option";
        case item_type::item:
            // Leaves the switch, so item and any value without an enumerator share the return
            // below.
            break;
    }
    return "item";
}

std::vector<std::string> item_types_to_str(std::span<const item_type> types) {
    std::vector<std::string> texts;
    texts.reserve(types.size());
    for (item_type type : types) {
        texts.push_back(item_type_to_str(type));
    }
    return texts;
}

std::string get_utc_string() {
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) {
        throw ZkApiException(ZkApiException::FailedToReadTime, "Unable to get current time");
    }
    // Seconds and nanoseconds are added as durations first, then cut to the clock's own tick,
    // which may be coarser than a nanosecond.
    return get_utc_string(std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec))));
}

std::string get_utc_string(std::chrono::system_clock::time_point time) {
    // floor rounds towards the past, so micros is never negative, even before 1970: -0.25 s
    // becomes second -1 with 750000 microseconds.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(time);
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(time - seconds).count();
    const std::time_t whole = std::chrono::system_clock::to_time_t(seconds);
    std::tm calendar{};
    if (gmtime_r(&whole, &calendar) == nullptr) {
        throw ZkApiException(ZkApiException::FailedToConvertTime, "Unable to convert time");
    }
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &calendar);
    // strftime returns 0 when the text does not fit; the buffer's content is then unspecified and
    // must not be read.
    if (length == 0) {
        throw ZkApiException(ZkApiException::FailedToConvertTime, "Unable to convert time");
    }
    return fmt::format("{}.{:06}", std::string_view(text, length), micros);
}

nlohmann::json get_json(const nlohmann::json& object, std::string_view key) {
    if (object.is_object()) {
        const auto member = object.find(key);
        if (member != object.end()) {
            return *member;
        }
    }
    throw ZkApiException(ZkApiException::ParsingError, fmt::format("json is missing {} key", key));
}

std::string to_string(const nlohmann::json& value) {
    return value.get<std::string>();
}

std::string to_string(const nlohmann::json& object, std::string_view key) {
    return string_ref(object, key);
}

const std::string& string_ref(const nlohmann::json& object, std::string_view key) {
    if (object.is_object()) {
        const auto member = object.find(key);
        if (member != object.end()) {
            // get_ref needs the stored type to match, so a member that is not a string leaves
            // through the throwing get first.
            if (!member->is_string()) {
                (void)member->get<std::string>();  // raises the library's type error
            }
            return member->get_ref<const std::string&>();
        }
    }
    throw ZkApiException(ZkApiException::ParsingError, fmt::format("json is missing {} key", key));
}

void to_json(nlohmann::json& object, std::string_view key,
             const std::optional<std::string>& value) {
    cxjson::putOptional(object, key, value);
}

void to_json(nlohmann::json& object, std::string_view key, const std::optional<bool>& value) {
    cxjson::putOptional(object, key, value);
}

void to_json(nlohmann::json& object, std::string_view key,
             const std::optional<std::uint32_t>& value) {
    cxjson::putOptional(object, key, value);
}

}  // namespace zkapi
