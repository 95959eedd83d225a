#pragma once

#include <string>
#include <string_view>

namespace cxnet::curl {

inline constexpr std::string_view kLogCategory = "cxnet";
inline constexpr std::string_view kSecretMask = "<hidden>";

// Header text (one or several lines) fit for the log: the value of every Authorization header
// (any spelling of the name) is masked, and URLs, in a request line or a header value, lose
// their query, where pre-signed transfer URLs carry their signature.
std::string redactHeaders(std::string_view text);

// Free text fit for the log: every URL in it loses its query.
std::string redactUrls(std::string_view text);

}  // namespace cxnet::curl
