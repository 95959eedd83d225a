#pragma once

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "cxexception/CxCoreException.h"

namespace cxcore::vaults_v2 {

// Runs a reader of a record the service sent. What the JSON or the standard library raise on
// a record of an unexpected shape (a member of another type than the reader asked for, an
// index past the end) becomes CxCoreException 2008 "Invalid {record} in the response"; the
// core's own errors pass unchanged. The library's text is not kept: it may quote the record.
template <typename Read>
decltype(auto) readGuarded(std::string_view record, Read&& read) {
    try {
        return std::forward<Read>(read)();
    } catch (const nlohmann::json::exception& e) {
        throw CxCoreException(
            CxCoreException::InvalidResponseCode,
            fmt::format("Invalid {} in the response (JSON error {})", record, e.id));
    } catch (const std::logic_error&) {
        throw CxCoreException(CxCoreException::InvalidResponseCode,
                              fmt::format("Invalid {} in the response", record));
    }
}

}  // namespace cxcore::vaults_v2
