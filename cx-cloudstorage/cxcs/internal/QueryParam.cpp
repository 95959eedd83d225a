#include "cxcs/internal/QueryParam.h"

namespace cxcs::internal {

std::string QueryParam::toString(char separator) const {
    std::string text(1, separator);
    text += key;
    text += '=';
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        text += std::to_string(*number);
    } else {
        text += std::get<std::string>(value);
    }
    return text;
}

std::string uriWithQueries(std::string_view path, const std::vector<QueryParam>& params) {
    std::string uri(path);
    for (std::size_t i = 0; i < params.size(); ++i) {
        uri += params[i].toString(i == 0 ? '?' : '&');
    }
    return uri;
}

}  // namespace cxcs::internal
