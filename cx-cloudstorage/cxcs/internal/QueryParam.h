#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cxcs::internal {

// One query parameter; neither key nor value is percent-encoded (ids, numbers and the service's
// own page references need none).
struct QueryParam {
    std::string key;
    std::variant<std::int32_t, std::string> value;

    // Separator, key, "=", value.
    std::string toString(char separator) const;
};

// The path, then the parameters: the first after "?", every other after "&".
std::string uriWithQueries(std::string_view path, const std::vector<QueryParam>& params);

}  // namespace cxcs::internal
