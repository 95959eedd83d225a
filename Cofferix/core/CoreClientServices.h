#pragma once

#include <string_view>

#include "core/CXCoreClientProtocol.h"
#include "core/CXCoreListFilesService.h"
#include "core/CXCoreQuotaService.h"
#include "core/CXCoreSessionServices.h"
#include "core/CXCoreSyncService.h"
#include "foundation/ServiceName.h"

namespace cofferix {

class DependencySet;

// Stores the account session and quota services over the core client stored before them, in
// that order. Stops the start when no core client is stored.
void registerCoreClientServices(DependencySet& set);
// Stores the sync, locker creation and file listing services over the core client, in that
// order.
void registerCoreLockerServices(DependencySet& set);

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
template <>
struct cofferix::ServiceName<cofferix::CXCoreSyncService> {
    static constexpr std::string_view value = "CXCoreSyncServiceProtocol";
};
template <>
struct cofferix::ServiceName<cofferix::CXCoreCreateLockerService> {
    static constexpr std::string_view value = "CXCoreCreateLockerServiceProtocol";
};
template <>
struct cofferix::ServiceName<cofferix::CXCoreListFilesService> {
    static constexpr std::string_view value = "CXCoreListFilesServiceProtocol";
};
template <>
struct cofferix::ServiceName<cofferix::CXCoreForceRevertFilesService> {
    static constexpr std::string_view value = "CXCoreForceRevertFilesServiceProtocol";
};
