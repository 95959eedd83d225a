#include "api/records/ServiceDate.h"

#include <cstdio>

namespace api {

namespace {

// Reads exactly `count` ASCII digits at `pos`, advancing it.
std::optional<int> digits(std::string_view text, std::size_t& pos, std::size_t count) {
    if (text.size() < pos + count) {
        return std::nullopt;
    }
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    pos += count;
    return value;
}

bool literal(std::string_view text, std::size_t& pos, char expected) {
    if (pos >= text.size() || text[pos] != expected) {
        return false;
    }
    ++pos;
    return true;
}

// The offset east of UTC in minutes.
std::optional<int> offsetMinutes(std::string_view text, std::size_t& pos) {
    if (literal(text, pos, 'Z')) {
        return 0;
    }
    int sign = 1;
    if (literal(text, pos, '-')) {
        sign = -1;
    } else if (!literal(text, pos, '+')) {
        return std::nullopt;
    }
    const auto hours = digits(text, pos, 2);
    literal(text, pos, ':');
    const auto minutes = digits(text, pos, 2);
    if (!hours || !minutes || *hours > 23 || *minutes > 59) {
        return std::nullopt;
    }
    return sign * (*hours * 60 + *minutes);
}

}  // namespace

std::optional<std::chrono::sys_seconds> readServiceDate(std::string_view text) {
    using namespace std::chrono;
    std::size_t pos = 0;
    const auto y = digits(text, pos, 4);
    const bool dash1 = literal(text, pos, '-');
    const auto mo = digits(text, pos, 2);
    const bool dash2 = literal(text, pos, '-');
    const auto d = digits(text, pos, 2);
    const bool t = literal(text, pos, 'T');
    const auto h = digits(text, pos, 2);
    const bool colon1 = literal(text, pos, ':');
    const auto mi = digits(text, pos, 2);
    const bool colon2 = literal(text, pos, ':');
    const auto s = digits(text, pos, 2);
    if (!y || !mo || !d || !h || !mi || !s || !dash1 || !dash2 || !t || !colon1 || !colon2) {
        return std::nullopt;
    }
    const auto offset = offsetMinutes(text, pos);
    if (!offset || pos != text.size()) {
        return std::nullopt;
    }
    const year_month_day date{year{*y}, month{static_cast<unsigned>(*mo)},
                              day{static_cast<unsigned>(*d)}};
    if (!date.ok() || *h > 23 || *mi > 59 || *s > 59) {
        return std::nullopt;
    }
    return sys_days{date} + hours{*h} + minutes{*mi} + seconds{*s} - minutes{*offset};
}

std::string writeServiceDate(std::chrono::sys_seconds instant) {
    using namespace std::chrono;
    const auto day = floor<days>(instant);
    const year_month_day date{day};
    const hh_mm_ss time{instant - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d+0000",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

}  // namespace api
