#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace cxnet {

// The whole URL matches the service URL pattern: http:// or https://, optional "www.", 2 to 256
// host characters, then path and query characters. Case-sensitive; no length limit.
bool isValidUrl(const std::string& url);

// Joins a base and a path with exactly one "/" between them; "http://" is put in front of a base
// without scheme. Only one leading "/" of the path is dropped.
std::string makeFullUrl(std::string_view base, std::optional<std::string_view> path = std::nullopt);

// Key before the first separator, value after it (one blank after the separator skipped).
std::optional<std::pair<std::string, std::string>> splitIntoPair(const std::string& text,
                                                                 char separator);

// The text without its trailing characters that belong to the set.
std::string rstrip(std::string text, std::span<const char> characters);

// ASCII comparison without regard to case, as header names are compared.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// The URL cut before its query: pre-signed transfer URLs carry their signature there.
std::string_view withoutQuery(std::string_view url);

}  // namespace cxnet
