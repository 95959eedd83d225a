#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace vexo {

using Timestamp = std::chrono::system_clock::time_point;

// Formats times in the system time zone with ASCII digits, from a date pattern of these letters:
// yyyy (year), MM, dd, HH (0-23), mm, ss, SSS (milliseconds), Z (offset such as +0100). Every
// other character is literal. Not shared between threads: see cachedDateFormatter.
class DateFormatter {
public:
    explicit DateFormatter(const std::string& format);

    std::string string(Timestamp time) const;

private:
    enum class Field { literal, year, month, day, hour, minute, second, millisecond, zone };
    struct Piece {
        Field field;
        std::string literal;
    };

    std::vector<Piece> m_pieces;
};

// The calling thread's formatter for the format, kept under "logFileDateFormatter." + format and
// made on the first request of that thread.
const DateFormatter& cachedDateFormatter(const std::string& format);

}  // namespace vexo
