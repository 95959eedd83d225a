/*
 * Reads the kernel's mountinfo table into MountEntry values and picks out the lockers' mount
 * points. The text is cut into lines, each line into fields, and only then are the fields
 * unescaped into strings of their own. A line that breaks the format is dropped without affecting
 * its neighbours.
 */
#include "mountwatch/MountInfo.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>

namespace mountwatch {

namespace {

// Fields are separated by single spaces; runs of blanks would mean an unescaped blank.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    // With "<=" a blank at the end of the line still yields a last, empty field, so the field
    // count stays exact.
    while (start <= line.size()) {
        const std::size_t end = line.find(' ', start);
        const std::size_t stop = end == std::string_view::npos ? line.size() : end;
        fields.push_back(line.substr(start, stop - start));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return fields;
}

// The whole text must be a number that fits an int: "12x", an empty text and an overflow all give
// nothing.
std::optional<int> number(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

bool isOctal(char c) {
    return c >= '0' && c <= '7';
}

std::optional<MountEntry> parseLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    const std::vector<std::string_view> fields = splitFields(line);
    // id parent dev root point options, then at least the separator and three more.
    if (fields.size() < 10) {
        return std::nullopt;
    }
    // Optional fields start at index 6 and push the separator back: with one "shared:1" it is at
    // 7, and the line has 7 + 4 = 11 fields. If no "-" is found, the count check below fails too.
    std::size_t separator = 6;
    while (separator < fields.size() && fields[separator] != "-") {
        ++separator;
    }
    // After the separator: type, source, super options, and nothing more.
    if (separator + 4 != fields.size()) {
        return std::nullopt;
    }
    const std::optional<int> id = number(fields[0]);
    if (!id || !number(fields[1]) || fields[3].empty() || fields[4].empty() ||
        fields[2].find(':') == std::string_view::npos || fields[separator + 1].empty()) {
        return std::nullopt;
    }
    MountEntry entry;
    entry.mountId = *id;
    entry.device = std::string(fields[2]);
    // Unescaping must follow the split, because a decoded blank would otherwise cut the path in
    // two.
    entry.mountPoint = MountInfo::unescape(fields[4]);
    entry.fileSystemType = MountInfo::unescape(fields[separator + 1]);
    entry.superOptions = MountInfo::unescape(fields[separator + 3]);
    return entry;
}

}  // namespace

std::string MountInfo::unescape(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Three digits of at most 0377: one byte.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] <= '3' &&
            isOctal(field[i + 1]) && isOctal(field[i + 2]) && isOctal(field[i + 3])) {
            // "\040" gives 0 + 32 + 0 = 32, a blank, and "\377" gives 255. "\400" would not fit a
            // byte and stays as text.
            out.push_back(static_cast<char>(((field[i + 1] - '0') << 6) |
                                            ((field[i + 2] - '0') << 3) | (field[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

std::vector<MountEntry> MountInfo::parse(std::string_view table) {
    std::vector<MountEntry> entries;
    while (!table.empty()) {
        const std::size_t end = table.find('\n');
        const std::string_view line = table.substr(0, end);
        if (std::optional<MountEntry> entry = parseLine(line)) {
            entries.push_back(std::move(*entry));
        }
        if (end == std::string_view::npos) {
            break;
        }
        // Skips the newline too. A blank line has too few fields and yields no entry.
        table.remove_prefix(end + 1);
    }
    return entries;
}

std::vector<MountEntry> MountInfo::readOwn() {
    std::ifstream file("/proc/self/mountinfo", std::ios::binary);
    if (!file) {
        return {};
    }
    // Reads up to the end of the stream, since files in /proc do not tell their size beforehand.
    const std::string table((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    return parse(table);
}

std::vector<std::string> lockerMountPoints() {
    std::vector<std::string> points;
    // The entries belong to this loop alone, so their strings can be moved out.
    for (MountEntry& entry : MountInfo::readOwn()) {
        if (entry.fileSystemType == kLockerFileSystemType) {
            points.push_back(std::move(entry.mountPoint));
        }
    }
    return points;
}

}  // namespace mountwatch
