#pragma once

#include <string_view>

#include "core/CXCoreClientProtocol.h"
#include "core/CXCoreQuotaService.h"
#include "core/CXCoreSessionServices.h"
#include "foundation/ServiceName.h"

namespace cofferix {

class DependencySet;

// Stores the account session and quota services over the core client stored before them, in
// that order. Stops the start when no core client is stored.
void registerCoreClientServices(DependencySet& set);

}  // namespace cofferix

// Each class is its own interface: registered under its protocol's name.
template <>
struct cofferix::ServiceName<cofferix::CXCoreAccountService> {
    static constexpr std::string_view value = "CXCoreAccountServiceProtocol";
};
template <>
struct cofferix::ServiceName<cofferix::CXCoreQuotaService> {
    static constexpr std::string_view value = "CXCoreQuotaServiceProtocol";
};
template <>
struct cofferix::ServiceName<cofferix::CXCoreDestroyService> {
    static constexpr std::string_view value = "CXCoreDestroyServiceProtocol";
};
