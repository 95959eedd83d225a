#include "cxnet/Utils.h"

#include <algorithm>
#include <cctype>
#include <regex>

namespace cxnet {

bool isValidUrl(const std::string& url) {
    static const std::regex pattern(
        R"(^(http(s)?:\/\/)(www\.)?[-a-zA-Z0-9@:%._\+~#=]{2,256}[-a-zA-Z0-9()@:%_\+.,~#?&//=]*$)",
        std::regex::ECMAScript | std::regex::optimize);
    return std::regex_match(url, pattern);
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
