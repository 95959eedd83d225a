#pragma once

#include <optional>
#include <string>

#include "cxnet/TransferSettings.h"

namespace cxcore {

// What the facade builds its service clients from: the base URLs of both deployments of the
// two services (absolute, "https://", a trailing "/") and the transfer settings of every
// client (which CAs are trusted, time limits; a session may name its own CA bundle).
struct FacadeSettings {
    std::string cloudStorageProductionUrl;
    std::string cloudStorageStagingUrl;
    std::string vaultsProductionUrl;
    std::string vaultsStagingUrl;
    cxnet::TransferSettings transfer;
    // The legacy storage units' base URL with "{}" for the unit number 1 to 4. The names under
    // which first-generation journals are found derive from it (a sync context's takeover and
    // the first-generation migration). Absent: the units' own address.
    std::optional<std::string> legacyUnitUrlPattern;

    // The services' and legacy units' own addresses; transfer settings from the environment.
    static FacadeSettings defaults();
};

}  // namespace cxcore
