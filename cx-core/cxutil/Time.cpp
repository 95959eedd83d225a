#include "cxutil/Time.h"

#include <date/date.h>

#include <cstring>
#include <iomanip>
#include <sstream>

namespace cxutil {

std::mutex g_time_mutex;

std::chrono::sys_seconds fromDateString(std::string_view text, std::string_view format) {
    std::istringstream in{std::string(text)};
    date::sys_seconds parsed{};
    in >> date::parse(std::string(format), parsed);
    if (in.fail()) {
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
