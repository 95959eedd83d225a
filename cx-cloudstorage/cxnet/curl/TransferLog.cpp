#include "cxnet/curl/TransferLog.h"

#include <algorithm>
#include <cctype>

#include "cxnet/Utils.h"

namespace cxnet::curl {

namespace {

bool endsUrl(char c) {
    return std::isspace(static_cast<unsigned char>(c)) || c == '"' || c == '\'' || c == '>';
}

std::string redactLine(std::string_view line) {
    if (equalsIgnoringCase(line.substr(0, line.find(':') + 1), "authorization:")) {
        std::string masked(line.substr(0, line.find(':') + 1));
        return masked + " " + std::string(kSecretMask);
    }
    // A request line "PUT /path?query HTTP/1.1" carries the target without scheme.
    if (const auto space = line.find(' '); space != std::string_view::npos &&
                                           line.size() > space + 1 && line[space + 1] == '/') {
        const auto query = line.find('?', space);
        if (query != std::string_view::npos) {
            auto end = query;
            while (end < line.size() && !endsUrl(line[end])) {
                ++end;
            }
            return std::string(line.substr(0, query)) + std::string(line.substr(end));
        }
    }
    return redactUrls(line);
}

}  // namespace

std::string redactUrls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const auto scheme = text.find("://", at);
        if (scheme == std::string_view::npos) {
            break;
        }
        auto end = scheme + 3;
        while (end < text.size() && !endsUrl(text[end]) && text[end] != '?') {
            ++end;
        }
        out.append(text.substr(at, end - at));
        if (end < text.size() && text[end] == '?') {
            while (end < text.size() && !endsUrl(text[end])) {
                ++end;
            }
        }
        at = end;
    }
    out.append(text.substr(std::min(at, text.size())));
    return out;
}

std::string redactHeaders(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        auto lineEnd = text.find('\n');
        lineEnd = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
        std::string_view line = text.substr(0, lineEnd);
        std::string_view ending;
        const auto content = line.find_last_not_of("\r\n");
        if (content == std::string_view::npos) {
            ending = line;
            line = {};
        } else {
            ending = line.substr(content + 1);
            line = line.substr(0, content + 1);
        }
        out += redactLine(line);
        out += ending;
        text.remove_prefix(lineEnd);
    }
    return out;
}

}  // namespace cxnet::curl
