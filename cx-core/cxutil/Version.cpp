#include "cxutil/Version.h"

#include <sstream>
#include <vector>

namespace cxutil {

std::optional<Version> Version::parse(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::vector<std::int32_t> parts;
    for (;;) {
        std::int32_t part = 0;
        if (!(in >> part)) {
            break;
        }
        parts.push_back(part);
        if (in.peek() != std::char_traits<char>::eof() && parts.size() >= 3) {
            return std::nullopt;  // something after the third number
        }
        if (in.peek() == '.') {
            in.get();
        }
    }
    if (parts.size() != 3) {
        return std::nullopt;
    }
    return Version{parts[0], parts[1], parts[2]};
}

std::string Version::toString() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

}  // namespace cxutil
