#include "cxutil/Time.h"

#include <date/date.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <sstream>

namespace cxutil {

std::mutex g_time_mutex;

std::chrono::sys_seconds fromDateString(std::string_view text, std::string_view format) {
    // Read as a floating-point count: the date library rounds its seconds into the target's
    // count even when it could not read them, and an unread value turned into an integer is
    // undefined behaviour. A failed read is thrown away below either way.
    using FloatSeconds = std::chrono::duration<long double>;
    std::istringstream in{std::string(text)};
    date::sys_time<FloatSeconds> parsed{};
    in >> date::parse(std::string(format), parsed);
    if (in.fail()) {
        return std::chrono::sys_seconds{};
    }
    // Callers keep times on the system clock, whose nanoseconds span only about 1678 to 2262;
    // a service time outside that would overflow there.
    using Clock = std::chrono::system_clock;
    const auto earliest = std::chrono::floor<std::chrono::seconds>(Clock::time_point::min());
    const auto latest = std::chrono::floor<std::chrono::seconds>(Clock::time_point::max());
    const long double seconds = std::floor(parsed.time_since_epoch().count());
    if (!std::isfinite(seconds) ||
        seconds < static_cast<long double>(earliest.time_since_epoch().count()) ||
        seconds > static_cast<long double>(latest.time_since_epoch().count())) {
        return std::chrono::sys_seconds{};
    }
    return std::chrono::sys_seconds{std::chrono::seconds{static_cast<std::int64_t>(seconds)}};
}

std::string toUtcString(std::time_t time, std::string_view format) {
    std::tm utc{};
    {
        std::lock_guard lock(g_time_mutex);
        gmtime_r(&time, &utc);
    }
    std::ostringstream out;
    out << std::put_time(&utc, std::string(format).c_str());
    return out.str();
}

std::string toErrorString(int error) {
    char buffer[256];
    // The GNU form returns the text, which may or may not be the buffer.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    return std::string(text) + " (" + std::to_string(error) + ")";
}

}  // namespace cxutil
