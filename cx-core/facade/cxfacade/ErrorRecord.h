#pragma once

#include <exception>
#include <optional>
#include <utility>

#include "cxexception/CxException.h"
#include "cxrecords/ErrorInfo.h"
#include "cxutils/HandleException.h"

namespace cxcore::facade {

// Runs the body of one facade operation; whatever it throws becomes the operation's error
// record (core exceptions first, then any other), so nothing crosses the interface.
template <typename Body>
std::optional<ErrorInfo> errorOf(Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
        return std::nullopt;
    } catch (const cxexception::CxException& error) {
        return utils::handleException(error);
    } catch (const std::exception& error) {
        return utils::handleException(error);
    } catch (...) {
        return ErrorInfo(0, "Unknown exception");
    }
}

}  // namespace cxcore::facade
