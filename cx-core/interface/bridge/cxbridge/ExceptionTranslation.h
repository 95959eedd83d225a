#pragma once

#include <exception>
#include <utility>

#include "cxinterface/CXInterfaceException.h"

namespace bridge {

// Runs one step of an interface operation; a standard exception that escapes it leaves the
// interface as CXInterfaceException carrying the exception's text.
template <typename F>
decltype(auto) translateExceptions(F&& step) {
    try {
        return std::forward<F>(step)();
    } catch (const CXInterfaceException&) {
        throw;
    } catch (const std::exception& e) {
        throw CXInterfaceException(e.what());
    }
}

}  // namespace bridge
