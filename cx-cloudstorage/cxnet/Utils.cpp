#include "cxnet/Utils.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace cxnet {

namespace {

// Host characters; every one of them is also a path character.
bool isHostChar(char c) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return alnum || std::string_view("-@:%._+~#=").find(c) != std::string_view::npos;
}

bool isPathChar(char c) {
    return isHostChar(c) || std::string_view("(),?&/").find(c) != std::string_view::npos;
}

}  // namespace

// The language of ^https?://(www\.)?[host]{2,256}[path]*$ in one pass: host characters are path
// characters too, so the text after the scheme must hold at least two characters, begin with two
// host characters ("www." included) and continue with path characters only. A backtracking
// matcher recursed once per character here and overflowed the stack on long pre-signed URLs.
bool isValidUrl(const std::string& url) {
    std::string_view rest = url;
    if (rest.starts_with("https://")) {
        rest.remove_prefix(8);
    } else if (rest.starts_with("http://")) {
        rest.remove_prefix(7);
    } else {
        return false;
    }
    return rest.size() >= 2 && isHostChar(rest[0]) && isHostChar(rest[1]) &&
           std::all_of(rest.begin(), rest.end(), isPathChar);
}

std::string makeFullUrl(std::string_view base, std::optional<std::string_view> path) {
    std::string url;
    if (!base.starts_with("http://") && !base.starts_with("https://")) {
        url = "http://";
    }
    url += base;
    if (base.empty() || !base.ends_with('/')) {
        url += '/';
    }
    if (path) {
        url += path->starts_with('/') ? path->substr(1) : *path;
    }
    return url;
}

std::optional<std::pair<std::string, std::string>> splitIntoPair(const std::string& text,
                                                                 char separator) {
    const auto at = text.find(separator);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    auto valueStart = at + 1;
    if (valueStart < text.size() && text[valueStart] == ' ') {
        ++valueStart;
    }
    return std::pair{text.substr(0, at), text.substr(valueStart)};
}

std::string rstrip(std::string text, std::span<const char> characters) {
    while (!text.empty() &&
           std::find(characters.begin(), characters.end(), text.back()) != characters.end()) {
        text.pop_back();
    }
    return text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view withoutQuery(std::string_view url) {
    return url.substr(0, url.find('?'));
}

}  // namespace cxnet
