/*
 * Splits a date pattern once into pieces, then writes each time by walking those pieces. A piece
 * is either literal text or one calendar field, so formatting never looks at the pattern again.
 * Formatters are cached per thread and per pattern.
 */
#include "VexoLogger/DateFormatter.h"

#include <ctime>
#include <memory>
#include <unordered_map>

namespace vexo {

namespace {

// Collects the digits backwards, then pads with zeros: 7 at width 2 gives "07". The width is a
// minimum, so longer numbers are kept whole. The value must not be negative.
void appendNumber(std::string& out, long value, int width) {
    char digits[24];
    int length = 0;
    // Runs at least once, so that 0 still yields a digit.
    do {
        digits[length++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int pad = length; pad < width; ++pad) {
        out += '0';
    }
    while (length > 0) {
        out += digits[--length];
    }
}

}  // namespace

DateFormatter::DateFormatter(const std::string& format) {
    for (std::size_t at = 0; at < format.size();) {
        const char letter = format[at];
        // A run of one letter makes one field whatever its length: "y" prints the same four digits
        // as "yyyy".
        std::size_t run = 1;
        while (at + run < format.size() && format[at + run] == letter) {
            ++run;
        }
        Field field = Field::literal;
        switch (letter) {
            case 'y':
                field = Field::year;
                break;
            case 'M':
                field = Field::month;
                break;
            case 'd':
                field = Field::day;
                break;
            case 'H':
                field = Field::hour;
                break;
            case 'm':
                field = Field::minute;
                break;
            case 's':
                field = Field::second;
                break;
            case 'S':
                field = Field::millisecond;
                break;
            case 'Z':
                field = Field::zone;
                break;
            default:
                break;
        }
        if (field == Field::literal) {
            // Neighbouring literal runs are joined, so two literal pieces never follow each other.
            if (m_pieces.empty() || m_pieces.back().field != Field::literal) {
                m_pieces.push_back({Field::literal, {}});
            }
            m_pieces.back().literal.append(run, letter);
        } else {
            m_pieces.push_back({field, {}});
        }
        at += run;
    }
}

std::string DateFormatter::string(Timestamp time) const {
    const auto sinceEpoch = time.time_since_epoch();
    // Rounds down rather than towards zero, so the rest is never negative: 0.25 s before the epoch
    // becomes second -1 and 750 ms.
    auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    const auto millisecond =
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - seconds).count();
    const std::time_t whole = seconds.count();
    std::tm local{};
    // Fills the caller's own struct, unlike localtime(), whose result is shared between threads.
    localtime_r(&whole, &local);

    std::string out;
    out.reserve(32);
    for (const Piece& piece : m_pieces) {
        switch (piece.field) {
            case Field::literal:
                out += piece.literal;
                break;
            case Field::year:
                // tm_year counts from 1900 and tm_mon from 0.
                appendNumber(out, local.tm_year + 1900L, 4);
                break;
            case Field::month:
                appendNumber(out, local.tm_mon + 1, 2);
                break;
            case Field::day:
                appendNumber(out, local.tm_mday, 2);
                break;
            case Field::hour:
                appendNumber(out, local.tm_hour, 2);
                break;
            case Field::minute:
                appendNumber(out, local.tm_min, 2);
                break;
            case Field::second:
                appendNumber(out, local.tm_sec, 2);
                break;
            case Field::millisecond:
                appendNumber(out, millisecond, 3);
                break;
            case Field::zone: {
                // The sign is written first and the magnitude split afterwards: -12600 s is -210
                // minutes, giving "-0330".
                const long offsetMinutes = local.tm_gmtoff / 60;
                out += offsetMinutes < 0 ? '-' : '+';
                const long magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
                appendNumber(out, magnitude / 60, 2);
                appendNumber(out, magnitude % 60, 2);
                break;
            }
        }
    }
    return out;
}

const DateFormatter& cachedDateFormatter(const std::string& format) {
    // Entries are never removed, so a returned reference holds until its thread ends. It must not
    // be kept beyond that.
    thread_local std::unordered_map<std::string, std::unique_ptr<DateFormatter>> formatters;
    const std::string key = "logFileDateFormatter." + format;
    // Inserts a null pointer for a new key, which the next lines fill.
    auto& formatter = formatters[key];
    if (!formatter) {
        formatter = std::make_unique<DateFormatter>(format);
    }
    return *formatter;
}

}  // namespace vexo
