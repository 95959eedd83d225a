#pragma once

#include <string>
#include <vector>

namespace cryptfs::fusefrontend {

// The components of a relative path ("a/b/c" -> a, b, c); empty for the empty path.
inline std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) {
            slash = path.size();
        }
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// The last component of a relative path.
inline std::string LastComponent(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace cryptfs::fusefrontend
