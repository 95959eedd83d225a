#include "cxutil/Time.h"

#include <date/date.h>

#include <cstring>
#include <iomanip>
#include <sstream>

namespace cxutil {

std::mutex g_time_mutex;

namespace {

// The date library's %T rounds its unread seconds (NaN) when the text stops early, which is
// undefined behaviour on a malformed service time; the spelled-out form checks each field.
std::string withoutCompositeTime(std::string_view format) {
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            out += format.substr(i + 1, 1) == "T" ? "%H:%M:%S" : std::string(format.substr(i, 2));
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

}  // namespace

std::chrono::sys_seconds fromDateString(std::string_view text, std::string_view format) {
    std::istringstream in{std::string(text)};
    date::sys_seconds parsed{};
    in >> date::parse(withoutCompositeTime(format), parsed);
    if (in.fail()) {
        return std::chrono::sys_seconds{};
    }
    // Callers keep times on the system clock, whose nanoseconds span only about 1678 to 2262;
    // a service time outside that would overflow there.
    using Clock = std::chrono::system_clock;
    const auto earliest = std::chrono::floor<std::chrono::seconds>(Clock::time_point::min());
    const auto latest = std::chrono::floor<std::chrono::seconds>(Clock::time_point::max());
    if (parsed < earliest || parsed > latest) {
        return std::chrono::sys_seconds{};
    }
    return std::chrono::sys_seconds{parsed.time_since_epoch()};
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
