/*
 * Reads the nested error object with both fields required; when decoding fails, mappedError keeps
 * the transport's error.
 */
#include "api/ApiErrors.h"

#include "api/records/JsonReader.h"

namespace cofferix {

ApiError ApiError::read(const api::JsonObjectReader& reader) {
    return ApiError{reader.required<std::int64_t>("code"), reader.required<std::string>("message")};
}

ApiErrors ApiErrors::read(const api::JsonObjectReader& reader) {
    return ApiErrors{reader.required<ApiError>("errors")};
}

}  // namespace cofferix
